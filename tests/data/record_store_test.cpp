int RunRecordStoreTests(int, char**) { return 0; }
