// Robustness of the data layer with files that fail or come from elsewhere: one executable, one class per piece.
#include <QCoreApplication>

int RunWriteFaultsTests(int argc, char** argv);
int RunForeignFilesTests(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
#if defined(_WIN32)
    // The write faults need mount namespaces and file-size limits, which Windows does not have.
    for (auto run : {RunForeignFilesTests})
#else
    for (auto run : {RunWriteFaultsTests, RunForeignFilesTests})
#endif
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
