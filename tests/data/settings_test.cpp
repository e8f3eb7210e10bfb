int RunSettingsTests(int, char**) { return 0; }
