// The category reader on any bytes, and the category file that a rewrite makes of what was read.
#include "codec.h"
#include "fuzz_support.h"
#include "record_store.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordStore store(FuzzFolder());
    WriteFuzzFile(QStringLiteral("開支種類.txt"), data, size);
    FileError error;
    const QStringList names = store.ReadCategories(&error);
    FUZZ_CHECK(error.ok(), error.detail);

    // No empty name and no name twice.
    QSet<QString> seen;
    for (const QString& name : names) {
        FUZZ_CHECK(!name.isEmpty(), QString());
        FUZZ_CHECK(!seen.contains(name), name);
        seen.insert(name);
    }

    // A rewrite either refuses and leaves the file as it was, or writes names that read back the same.
    const FileError rewritten = store.RewriteCategories(names);
    if (rewritten.ok()) {
        FUZZ_CHECK(store.ReadCategories(&error) == names, names.join(u'|'));
    } else {
        FUZZ_CHECK(rewritten.kind == FileError::Kind::NotRepresentable, rewritten.detail);
        const QByteArray now = ReadWholeFile(store.categoryFilePath());
        FUZZ_CHECK(now == QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), QString());
    }
    return 0;
}
