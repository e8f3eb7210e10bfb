#include "settings.h"

#include "codec.h"
#include "field_reader.h"
#include "files.h"
#include "numbers.h"

#include <QRandomGenerator>

#include <sodium.h>

QString SettingsFolderPath(const QString& programFolder) { return programFolder + QStringLiteral("/設定"); }

QString SettingsFilePath(const QString& programFolder) {
    return programFolder + QStringLiteral("/設定/設定記錄.bat");
}

bool SettingsRecord::LooksAtStart() const {
    return NumberFromText(UpdateMode()) == 0;
}

void ParseSettings(QStringView text, SettingsRecord& record) {
    // Groups of twelve one after the other: a later group overwrites an earlier one, and a group cut short by the
    // end of the text overwrites only the fields it has.
    FieldReader reader(text);
    QStringView field;
    std::size_t index = 0;
    while (reader.next(&field)) {
        record.fields[index] = field.toString();
        index = (index + 1) % record.fields.size();
    }
}

FileError LoadSettings(const QString& programFolder, SettingsRecord& record) {
    FileError error;
    const QByteArray bytes = ReadWholeFile(SettingsFilePath(programFolder), &error);
    if (error)
        return error;
    ParseSettings(DecodeDataFile(bytes), record);
    return {};
}

QString SettingsLine(const SettingsRecord& record) {
    QString line;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += u'"';
        line += record.fields[i];
        line += u'"';
    }
    line += QStringLiteral("\r\n");
    return line;
}

FileError SaveSettings(const QString& programFolder, const SettingsRecord& record, const FileFaults& faults) {
    const QString path = SettingsFilePath(programFolder);
    for (const QString& field : record.fields) {
        for (QChar ch : field) {
            if (ch == u'"' || ch == u'\r' || ch == u'\n')
                return FileError::make(FileError::Kind::NotRepresentable, path, QString(ch));
        }
    }
    const QString line = SettingsLine(record);
    QByteArray bytes;
    if (!EncodeCp950(line, &bytes))
        return FileError::make(FileError::Kind::NotRepresentable, path, FirstNonCp950Character(line));
    // The start-up creates the folder; make sure of it here too, since a missing folder would lose the save.
    if (!MakeFolder(SettingsFolderPath(programFolder)))
        return FileError::make(FileError::Kind::CannotWrite, path);
    return WriteWholeFile(path, bytes, faults);
}

// ---------------------------------------------------------------------------------------------------------------
// The older scrambler

QString Encode(const QString& text) { return Encode(text, int(QRandomGenerator::global()->bounded(65, 91))); }

QString Encode(const QString& text, int shift) {
    // A character that the code page lacks stands as '?', as the system's converter writes it.
    const QByteArray bytes = EncodeCp950Lossy(text);
    const int k = shift & 0xFF;
    QString out;
    out.reserve(2 + 2 * bytes.size());
    const auto hex = [&out](int v) {
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        out += QChar(digits[(v >> 4) & 0xF]);
        out += QChar(digits[v & 0xF]);
    };
    hex(k);
    for (char b : bytes)
        hex((std::uint8_t(b) + k) & 0xFF);
    return out;
}

namespace {

// A digit pair read as hexadecimal up to its first character that is no hexadecimal digit: "4G" is 4, "G4" 0.
int DigitPair(QStringView pair) {
    int value = 0;
    for (QChar ch : pair) {
        const char16_t c = ch.unicode();
        int d = 0;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString Decode(const QString& scrambled) {
    const QStringView all(scrambled);
    const int k = DigitPair(all.left(2));
    const QStringView h = all.size() > 2 ? all.sliced(2) : QStringView();
    // Half the length, halves to the even neighbour: 1 gives 0, 3 gives 2, 5 gives 2, 7 gives 4.
    const auto n = qsizetype(RoundHalfEven(double(h.size()) / 2));
    QByteArray bytes;
    bytes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        int v = DigitPair(h.sliced(2 * i, std::min<qsizetype>(2, h.size() - 2 * i))) - k;
        if (v < 0)
            v += 256;
        bytes.append(char(v));
    }
    return DecodeCp950(bytes);
}

// ---------------------------------------------------------------------------------------------------------------
// The password hash

namespace {

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString HashPassword(const QString& password) {
    if (!SodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool VerifyPassword(const QString& stored, const QString& typed) {
    if (stored.isEmpty())
        return false;
    if (IsPasswordHash(stored)) {
        if (!SodiumReady())
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    const QString expected = Decode(stored);
    // A field that decodes to nothing is no password (the older form of fewer than two digits after the shift).
    return !expected.isEmpty() && expected == typed;
}

bool HasPassword(const QString& stored) { return IsPasswordHash(stored) || !Decode(stored).isEmpty(); }

std::optional<QString> PasswordToStore(const QString& stored, const QString& boxText, bool maskUntouched,
                                       const std::function<QString(const QString&)>& hash) {
    if (maskUntouched && boxText == PasswordMask && !stored.isEmpty()) {
        if (IsPasswordHash(stored))
            return stored;
        // Replacing the older form is a bonus: without a hash it stays, and the password is kept all the same.
        const QString older = Decode(stored);
        const QString hashed = older.isEmpty() ? QString() : hash(older);
        return hashed.isEmpty() ? stored : hashed;
    }
    if (boxText.isEmpty())
        return QString();
    QString hashed = hash(boxText);
    if (hashed.isEmpty())
        return std::nullopt;
    return hashed;
}
