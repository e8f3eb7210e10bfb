int RunMonthTableTests(int, char**) { return 0; }
