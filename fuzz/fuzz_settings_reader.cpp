// The settings reader on any bytes: the text rule, the file, and the password field as the start-up reads it.
#include "codec.h"
#include "fuzz_support.h"
#include "settings.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SettingsRecord parsed;
    ParseSettings(DecodeDataFile(bytes), parsed);

    static const bool made = QDir().mkpath(SettingsFolderPath(FuzzFolder()));
    FUZZ_CHECK(made, QString());
    WriteFuzzFile(QStringLiteral("設定/設定記錄.bat"), data, size);
    SettingsRecord loaded;
    const FileError error = LoadSettings(FuzzFolder(), loaded);
    FUZZ_CHECK(error.ok(), error.detail);
    FUZZ_CHECK(loaded.fields == parsed.fields, QString());

    // The start-up asks whether there is a password and compares what is typed; a hash is checked by libsodium
    // only, which costs a tenth of a second, so the older form alone is fuzzed here.
    const QString& stored = loaded.ScrambledPassword();
    if (!IsPasswordHash(stored)) {
        const bool has = HasPassword(stored);
        FUZZ_CHECK(has == !Decode(stored).isEmpty(), stored);
        FUZZ_CHECK(!VerifyPassword(stored, QString()), stored);
        if (has)
            FUZZ_CHECK(VerifyPassword(stored, Decode(stored)), stored);
    }

    // A save writes one line that loads back as saved, or refuses.
    if (SaveSettings(FuzzFolder(), loaded).ok()) {
        SettingsRecord again;
        FUZZ_CHECK(LoadSettings(FuzzFolder(), again).ok(), QString());
        FUZZ_CHECK(again.fields == loaded.fields, SettingsLine(loaded));
    }
    return 0;
}
