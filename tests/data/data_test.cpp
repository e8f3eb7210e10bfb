// The data layer's tests: one executable, one Qt Test class per piece.
#include <QCoreApplication>

int RunCodecNumbersTests(int argc, char** argv);
int RunRecordStoreTests(int argc, char** argv);
int RunSettingsTests(int argc, char** argv);
int RunMonthTableTests(int argc, char** argv);
int RunBackupsTests(int argc, char** argv);
int RunFileEditTests(int argc, char** argv);
int RunMonthLinesTests(int argc, char** argv);
int RunContentHashTests(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    // A runner has to stand in this list as well; declared above alone, it never runs.
    for (auto run : {RunCodecNumbersTests, RunRecordStoreTests, RunSettingsTests, RunMonthTableTests, RunBackupsTests,
                     RunFileEditTests, RunMonthLinesTests, RunContentHashTests})
        failures += run(argc, argv);
    // The sum becomes 0 or 1 because Linux keeps only the low eight bits of an exit status: 256
    // failures would read as success.
    return failures == 0 ? 0 : 1;
}
