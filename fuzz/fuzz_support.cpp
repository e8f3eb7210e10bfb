/*
 * Puts the bytes of an input where the readers can open them as a file, in one temporary folder
 * that the first call of FuzzFolder or WriteFuzzFile makes. Failures end in a message on stderr
 * and abort(), which libFuzzer takes for a crash.
 */
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

const QString& FuzzFolder() {
    // Memory-backed when the machine has it: the store syncs every write to the disk, once per input.
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                     : QDir::tempPath();
    // QTemporaryDir replaces the X's, so processes running side by side get folders of their own.
    static QTemporaryDir dir(base + QStringLiteral("/xl_fuzz_XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        std::abort();
    }
    return path;
}

void WriteFuzzFile(const QString& name, const uint8_t* data, size_t size) {
    QFile file(FuzzFolder() + u'/' + name);
    // A short write stops the run as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write the input file\n");
        std::abort();
    }
}

void FuzzFailure(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}
