#include "record_store.h"

#include "codec.h"
#include "field_reader.h"
#include "file_faults.h"
#include "file_ops.h"
#include "numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Reading

QStringList ReadFields(QStringView text) {
    QStringList fields;
    FieldReader reader(text);
    QStringView field;
    while (reader.next(&field))
        fields.append(field.toString());
    return fields;
}

namespace {

// The trailing fields repeat the same few texts on every line: share one string instead of a copy per record.
QString TrailingField(QStringView field) {
    static const QString twelve = QStringLiteral("12");
    static const QString vx = QStringLiteral("vx");
    static const QString zero = QStringLiteral("0");
    if (field == twelve)
        return twelve;
    if (field == vx)
        return vx;
    if (field == zero)
        return zero;
    return field.toString();
}

} // namespace

QList<ExpenseRecord> ParseRecords(QStringView text) {
    QList<ExpenseRecord> records;
    // A written line is about 40 to 60 characters; a close guess saves the list from growing many times.
    records.reserve(text.size() / 48 + 1);
    FieldReader reader(text);
    QStringView field;
    ExpenseRecord record;
    int k = 0;
    while (reader.next(&field)) {
        switch (k) {
        case 0: record.day = field.toString(); break;
        case 1: record.category = field.toString(); break;
        case 2: record.content = field.toString(); break;
        case 3: record.amount = field.toString(); break;
        case 4: record.remark = field.toString(); break;
        case 5: record.reserved1 = TrailingField(field); break;
        case 6: record.reserved2 = TrailingField(field); break;
        default: record.tag = TrailingField(field); break;
        }
        if (++k == 8) {
            records.append(std::move(record));
            record = ExpenseRecord();
            k = 0;
        }
    }
    if (k > 0) {
        // Cut short by the end of the file: keep what it has, the rest empty.
        QString* fields[] = {&record.day,    &record.category,  &record.content,   &record.amount,
                             &record.remark, &record.reserved1, &record.reserved2, &record.tag};
        for (int i = k; i < 8; ++i)
            fields[i]->clear();
        records.append(std::move(record));
    }
    return records;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

const QString& FixedTrailingFields() {
    static const QString fields = QStringLiteral("\"12\",\"12\",\"vx\"\r\n");
    return fields;
}

void AppendQuoted(QString& line, const QString& field) {
    line += u'"';
    line += field;
    line += u'"';
}

// A field must hold no double quote and no line break, which the reading rule cannot carry, and only characters
// of the code page, since the converter would write '?' for the others and silently change the record.
FileError CheckStorable(const QString& text, const QString& path) {
    for (QChar ch : text) {
        if (ch == u'"' || ch == u'\r' || ch == u'\n')
            return FileError::make(FileError::Kind::NotRepresentable, path, QString(ch));
    }
    const QString bad = FirstNonCp950Character(text);
    if (!bad.isEmpty())
        return FileError::make(FileError::Kind::NotRepresentable, path, bad);
    return {};
}

FileError CheckRecord(const ExpenseRecord& record, const QString& path) {
    for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
        if (FileError error = CheckStorable(*field, path))
            return error;
    }
    return {};
}

FileError EncodeChecked(const QString& text, const QString& path, QByteArray* bytes) {
    if (!EncodeCp950(text, bytes))
        return FileError::make(FileError::Kind::NotRepresentable, path, FirstNonCp950Character(text));
    return {};
}

// Adds text at the end of a file, creating it when absent, in the encoding the file was saved in: a month saved as
// UTF-8 by another editor and then given a line of code page 950 could no longer be read whole in either. A file
// whose last line lacks its line end gets one first, so that the new line does not run into the last field. A
// failed write cuts the file back to its old size.
FileError AppendToFile(const QString& path, const QString& text, const FileFaults& faults) {
    QFile file(path);
    // ReadWrite creates the file and lets us look at what it holds. Unbuffered, so that after a failed write no
    // bytes wait in a buffer: Qt flushes before it resizes and would refuse to cut the partial line off.
    QString why;
    switch (OpenRegularFile(file, QIODevice::ReadWrite | QIODevice::Unbuffered, &why)) {
    case OpenOutcome::Opened:
        break;
    case OpenOutcome::NotRegular:
        return FileError::make(FileError::Kind::NotRegularFile, path);
    case OpenOutcome::Failed:
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    const qint64 oldSize = file.size();
    QString toAdd = text;
    DataFileEncoding encoding = DataFileEncoding::Cp950;
    if (oldSize > 0) {
        const QByteArray old = file.readAll();
        if (old.size() != oldSize)
            return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
        encoding = DetectDataFileEncoding(old);
        // In code page 950 and UTF-8 no byte of a character is a CR or LF; UTF-16 has its line end in two bytes.
        char16_t last = char16_t(std::uint8_t(old.back()));
        if (encoding == DataFileEncoding::Utf16LE && old.size() >= 4)
            last = char16_t(std::uint8_t(old[old.size() - 2]) | std::uint8_t(old.back()) << 8);
        else if (encoding == DataFileEncoding::Utf16BE && old.size() >= 4)
            last = char16_t(std::uint8_t(old[old.size() - 2]) << 8 | std::uint8_t(old.back()));
        if (last != u'\n' && last != u'\r')
            toAdd.prepend(QStringLiteral("\r\n"));
    }
    QByteArray out;
    if (!EncodeForDataFile(toAdd, encoding, &out))
        return FileError::make(FileError::Kind::NotRepresentable, path, FirstNonCp950Character(toAdd));
    const bool written = file.seek(oldSize) && faults.write(file, out) == out.size() && SyncToDisk(file);
    if (!written) {
        why = file.errorString();
        file.resize(oldSize);
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    file.close();
    return {};
}

// Fields 6 to 8 carry nothing when they hold what the writers write: empty, "vx" or a small whole number. Anything
// else came from a line with a field too few or too many in a file edited elsewhere, where the reading rule shifts
// the next line's first field into them; a rewrite would drop it.
bool CarriesNothing(const QString& field) {
    if (field.isEmpty() || field == u"vx")
        return true;
    const qsizetype digitsFrom = field.startsWith(u'-') ? 1 : 0;
    if (field.size() == digitsFrom || field.size() - digitsFrom > 5)
        return false;
    for (qsizetype i = digitsFrom; i < field.size(); ++i) {
        if (field[i] < u'0' || field[i] > u'9')
            return false;
    }
    return true;
}

FileError CheckTrailingFields(const ExpenseRecord& record, const QString& path) {
    for (const QString* field : {&record.reserved1, &record.reserved2, &record.tag}) {
        if (!CarriesNothing(*field))
            return FileError::make(FileError::Kind::UnknownContent, path, *field);
    }
    return {};
}

} // namespace

QString RecordLine(const ExpenseRecord& record) {
    QString line;
    line.reserve(record.day.size() + record.category.size() + record.content.size() + record.amount.size() +
                 record.remark.size() + 30);
    AppendQuoted(line, record.day);
    line += u',';
    AppendQuoted(line, record.category);
    line += u',';
    AppendQuoted(line, record.content);
    line += u',';
    AppendQuoted(line, record.amount);
    line += u',';
    AppendQuoted(line, record.remark);
    line += u',';
    line += FixedTrailingFields();
    return line;
}

namespace {

// The trailing fields as a delete writes them back: the small whole number each reads as ("vx" reads as 0).
int SmallWholeNumber(const QString& field) {
    const double value = RoundHalfEven(NumberFromText(field));
    return int(std::clamp(value, -32768.0, 32767.0));
}

// The line of a record as a delete writes it: fields 1 to 5 as read, quoted; 6 to 8 as numbers, unquoted.
QString DeletedFormLine(const ExpenseRecord& record) {
    QString line;
    for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
        AppendQuoted(line, *field);
        line += u',';
    }
    line += QString::number(SmallWholeNumber(record.reserved1));
    line += u',';
    line += QString::number(SmallWholeNumber(record.reserved2));
    line += u',';
    line += QString::number(SmallWholeNumber(record.tag));
    line += QStringLiteral("\r\n");
    return line;
}

// The number a delete writes back for one of fields 6 to 8, from its bytes; false for a field that carries text
// (see CarriesNothing): empty and "vx" read as 0, a whole number of at most five digits as itself.
bool TrailingNumber(QByteArrayView field, int* value) {
    const qsizetype size = field.size();
    if (size == 0 || (size == 2 && field[0] == 'v' && field[1] == 'x')) {
        *value = 0;
        return true;
    }
    const bool negative = field[0] == '-';
    const qsizetype digits = size - (negative ? 1 : 0);
    if (digits == 0 || digits > 5)
        return false;
    int number = 0;
    for (qsizetype i = size - digits; i < size; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        number = number * 10 + (field[i] - '0');
    }
    *value = std::clamp(negative ? -number : number, -32768, 32767);
    return true;
}

// Appends to a byte array through a pointer: a delete of a large month writes some forty pieces per record, and
// QByteArray::append costs several times the copy itself.
class ByteWriter {
public:
    ByteWriter(QByteArray& out, qsizetype capacity) : m_out(out) {
        m_out.resize(capacity);
        m_begin = m_out.data();
    }
    void put(const char* data, qsizetype size) {
        if (size == 0)
            return; // an empty field may have no bytes behind it at all
        if (m_size + size > m_out.size()) {
            m_out.resize(std::max(2 * m_out.size(), m_size + size));
            m_begin = m_out.data();
        }
        std::memcpy(m_begin + m_size, data, size_t(size));
        m_size += size;
    }
    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }
    void put(int number) {
        char digits[8];
        put(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    }
    void finish() { m_out.truncate(m_size); }

private:
    QByteArray& m_out;
    char* m_begin = nullptr;
    qsizetype m_size = 0;
};

// The length of the bytes from the opening quote of field 1 to the comma after field 5 when they read exactly
// "f1","f2","f3","f4","f5", (as the program writes them), so that they can be copied as they stand; 0 otherwise.
qsizetype WrittenSpan(QByteArrayView bytes, const std::array<QByteArrayView, 8>& fields) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* first = fields[0].data();
    if (first == nullptr || first <= begin || first[-1] != '"')
        return 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const char* at = fields[i].data();
        if (at == nullptr)
            return 0;
        const char* after = at + fields[i].size(); // the closing quote, then the comma
        if (end - after < 2 || after[0] != '"' || after[1] != ',')
            return 0;
        if (i < 4 && (fields[i + 1].data() != after + 3 || after[2] != '"'))
            return 0;
        if (i == 4)
            return after + 2 - (first - 1);
    }
    return 0;
}

} // namespace

FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path, QByteArray* out) {
    // Each record loses its blanks and gains quotes and numbers: a little more room than the bytes themselves.
    ByteWriter writer(*out, bytes.size() + bytes.size() / 8 + 64);
    // The same reading as every reader's, on the bytes themselves: the separators all lie below 40, where no byte
    // of a double-byte character does, so a record is cut where the windows cut it, whatever bytes it holds.
    ByteFieldReader reader(bytes);
    std::array<QByteArrayView, 8> fields;
    std::size_t k = 0;
    qsizetype count = 0;
    QByteArrayView carried; // what a field that must carry nothing carried, or a field with a double quote
    bool quote = false;
    const auto take = [&]() -> bool {
        for (std::size_t i = k; i < fields.size(); ++i)
            fields[i] = {}; // a record cut short by the end of the file
        int numbers[3];
        for (std::size_t i = 0; i < 3; ++i) {
            if (!TrailingNumber(fields[5 + i], &numbers[i])) {
                carried = fields[5 + i];
                return false;
            }
        }
        if (count++ == position)
            return true;
        if (const qsizetype span = WrittenSpan(bytes, fields); span > 0) {
            writer.put(fields[0].data() - 1, span); // the usual case: fields 1 to 5 stand as they are written
        } else {
            for (std::size_t i = 0; i < 5; ++i) {
                // Only an unquoted field can hold a double quote, and no quoted one can carry it back.
                if (fields[i].contains('"')) {
                    quote = true;
                    return false;
                }
                writer.put("\"", 1);
                writer.put(fields[i]);
                writer.put("\",", 2);
            }
        }
        if (numbers[0] == 12 && numbers[1] == 12 && numbers[2] == 0) {
            writer.put("12,12,0\r\n", 9);
            return true;
        }
        writer.put(numbers[0]);
        writer.put(",", 1);
        writer.put(numbers[1]);
        writer.put(",", 1);
        writer.put(numbers[2]);
        writer.put("\r\n", 2);
        return true;
    };
    QByteArrayView field;
    bool ok = true;
    while (ok && reader.next(&field)) {
        fields[k] = field;
        if (++k == fields.size()) {
            ok = take();
            k = 0;
        }
    }
    if (ok && k > 0)
        ok = take();
    writer.finish();
    if (!ok) {
        out->clear();
        return FileError::make(FileError::Kind::UnknownContent, path,
                               quote ? QStringLiteral("\"") : DecodeCp950(carried));
    }
    if (position < 0 || position >= count) {
        out->clear();
        return FileError::make(FileError::Kind::InvalidPosition, path);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Whole files

QByteArray ReadWholeFile(const QString& path, FileError* error) {
    if (error)
        *error = {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    // Not a folder, nor a pipe or a device, which could hold the read forever.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileError::make(FileError::Kind::CannotRead, path, file.errorString());
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = FileError::make(FileError::Kind::CannotRead, path, file.errorString());
        return {};
    }
    return bytes;
}

FileError WriteWholeFile(const QString& path, const QByteArray& bytes, const FileFaults& faults) {
    // QSaveFile would write to the target of a link (and create a dangling link's target): it never sees one here.
    const PathKind kind = PathKindOf(path);
    if (kind == PathKind::Link || kind == PathKind::Other)
        return FileError::make(FileError::Kind::NotRegularFile, path);
    // QSaveFile writes a file beside the target and renames it over the target on commit; until then the old
    // file is untouched, and a failure anywhere leaves it whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
    if (faults.write(file, bytes) != bytes.size() || !SyncToDisk(file)) {
        const QString why = file.errorString();
        file.cancelWriting(); // the temporary file goes when `file` does
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    if (!faults.commit(file))
        return FileError::make(FileError::Kind::CannotReplace, path, file.errorString());
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// The store

namespace {

// A whole number of at most `maxDigits` decimal digits without a leading zero, or -1.
int PlainNumber(QStringView digits, int maxDigits) {
    if (digits.isEmpty() || digits.size() > maxDigits || digits.front() == u'0')
        return -1;
    int value = 0;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

FileError InvalidMonthError(const QString& path, const QString& yearText, const QString& monthText) {
    return FileError::make(FileError::Kind::InvalidMonth, path, yearText + monthText);
}

// Writes the month without one record into the delete's temporary file and puts that in the month file's place.
FileError WriteThroughTemporary(const QString& temporary, const QString& path, const QByteArray& bytes,
                                const FileFaults& faults) {
    // The temporary file is always a new one: a stale one, or a link planted under its name, is removed (a link
    // itself, never its target), and the exclusive create fails rather than open anything that stands there.
    QFile::remove(temporary);
    QFile file(temporary);
    QString why;
    if (OpenRegularFile(file, QIODevice::WriteOnly | QIODevice::NewOnly, &why) != OpenOutcome::Opened)
        return FileError::make(FileError::Kind::CannotWrite, path, why.isEmpty() ? temporary : why);
    if (faults.write(file, bytes) != bytes.size() || !SyncToDisk(file)) {
        why = file.errorString();
        file.close();
        QFile::remove(temporary);
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    file.close();
    // The month file stays as it was until the temporary file is complete; then one rename puts it in place.
    if (!faults.replace(temporary, path, &why)) {
        QFile::remove(temporary);
        return FileError::make(FileError::Kind::CannotReplace, path, why);
    }
    return {};
}

// A month saved in another encoding by another editor: decoded whole and stored again in code page 950, as a
// rewrite does. Nothing that could not come back is written: no character that the page lacks, no bytes that
// could not be decoded in the first place (U+FFFD), no double quote.
FileError DeleteFromDecodedText(QByteArrayView old, int position, const QString& path, QByteArray* out) {
    const QList<ExpenseRecord> records = ParseRecords(DecodeDataFile(old));
    if (position < 0 || position >= records.size())
        return FileError::make(FileError::Kind::InvalidPosition, path);
    QString text;
    for (int i = 0; i < records.size(); ++i) {
        const ExpenseRecord& record = records[i];
        if (FileError error = CheckTrailingFields(record, path))
            return error;
        if (i == position)
            continue;
        for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
            if (field->contains(u'"'))
                return FileError::make(FileError::Kind::UnknownContent, path, QStringLiteral("\""));
        }
        text += DeletedFormLine(record);
    }
    const QString lost = FirstNonCp950Character(text);
    if (!lost.isEmpty())
        return FileError::make(FileError::Kind::NotRepresentable, path, lost);
    return EncodeChecked(text, path, out);
}

} // namespace

bool IsMonth(const QString& yearText, const QString& monthText) {
    if (!yearText.endsWith(u'年') || !monthText.endsWith(u'月'))
        return false;
    const int year = PlainNumber(QStringView(yearText).chopped(1), 4);
    const int month = PlainNumber(QStringView(monthText).chopped(1), 2);
    return year >= 1900 && month >= 1 && month <= 12;
}

RecordStore::RecordStore(QString programFolder, const FileFaults& faults)
    : m_folder(std::move(programFolder)), m_faults(&faults) {}

QString RecordStore::MonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄.txt");
}

QString RecordStore::TemporaryMonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄._txt");
}

bool RecordStore::MonthFileExists(const QString& yearText, const QString& monthText) const {
    return IsMonth(yearText, monthText) && QFileInfo(MonthFilePath(yearText, monthText)).isFile();
}

void RecordStore::RemoveLeftoverTemporary(const QString& yearText, const QString& monthText) const {
    // A delete renames its temporary file over the month file in one step, so one that is still there beside the
    // month file was left by a delete that was cut short, and holds nothing the month file lacks. Without a month
    // file it is left alone: a delete of the older kind, which removed the month file before renaming, may have
    // left the only copy of the month in it.
    const QString temporary = TemporaryMonthFilePath(yearText, monthText);
    if (PathKindOf(temporary) == PathKind::Missing ||
        PathKindOf(MonthFilePath(yearText, monthText)) == PathKind::Missing)
        return;
    QFile::remove(temporary);
}

QByteArray RecordStore::ReadMonthFile(const QString& yearText, const QString& monthText, FileError* error) const {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText)) {
        if (error)
            *error = InvalidMonthError(path, yearText, monthText);
        return {};
    }
    RemoveLeftoverTemporary(yearText, monthText);
    return ReadWholeFile(path, error);
}

FileError RecordStore::AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    if (FileError error = CheckRecord(record, path))
        return error;
    RemoveLeftoverTemporary(yearText, monthText);
    return AppendToFile(path, RecordLine(record), *m_faults);
}

QList<ExpenseRecord> RecordStore::ReadMonth(const QString& yearText, const QString& monthText, FileError* error,
                                            bool* undecodable) const {
    // Straight from the bytes, as the month table reads them: a field that repeats is decoded once and shared.
    const QByteArray bytes = ReadMonthFile(yearText, monthText, error);
    QList<ExpenseRecord> records;
    records.reserve(bytes.size() / 40 + 1);
    ForEachRecord<8>(
        bytes,
        [&records](std::array<QString, 8>&& f) {
            records.append({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4]),
                            std::move(f[5]), std::move(f[6]), std::move(f[7])});
        },
        undecodable);
    return records;
}

FileError RecordStore::RewriteMonth(const QString& yearText, const QString& monthText,
                                    const QList<ExpenseRecord>& records) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    QString text;
    for (const ExpenseRecord& record : records) {
        if (FileError error = CheckRecord(record, path))
            return error;
        if (FileError error = CheckTrailingFields(record, path))
            return error;
        text += RecordLine(record);
    }
    QByteArray bytes;
    if (FileError error = EncodeChecked(text, path, &bytes))
        return error;
    RemoveLeftoverTemporary(yearText, monthText);
    return WriteWholeFile(path, bytes, *m_faults);
}

FileError RecordStore::DeleteRecordAt(const QString& yearText, const QString& monthText, int position) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    switch (PathKindOf(path)) {
    case PathKind::RegularFile:
        break;
    case PathKind::Missing:
        return FileError::make(FileError::Kind::InvalidPosition, path);
    case PathKind::Link:
    case PathKind::Other:
        return FileError::make(FileError::Kind::NotRegularFile, path);
    }
    FileError error;
    const QByteArray old = ReadWholeFile(path, &error);
    if (error)
        return error;
    // The program's own files are copied byte for byte, so that bytes which are no valid code page 950 (from
    // another editor, or a file cut in the middle of a character) stay exactly as they were, and no decoding of
    // the whole month is needed.
    QByteArray bytes;
    error = DetectDataFileEncoding(old) == DataFileEncoding::Cp950 ? DeleteRecordFromBytes(old, position, path, &bytes)
                                                                   : DeleteFromDecodedText(old, position, path, &bytes);
    if (error)
        return error;
    return WriteThroughTemporary(TemporaryMonthFilePath(yearText, monthText), path, bytes, *m_faults);
}

QString RecordStore::CategoryFilePath() const { return m_folder + QStringLiteral("/開支種類.txt"); }

QStringList RecordStore::ReadCategories(FileError* error) const {
    const QByteArray bytes = ReadWholeFile(CategoryFilePath(), error);
    const QString text = DecodeDataFile(bytes);
    QStringList names;
    QSet<QStringView> seen;
    FieldReader reader(text);
    QStringView field;
    while (reader.next(&field)) {
        if (field.isEmpty() || seen.contains(field))
            continue;
        seen.insert(field);
        names.append(field.toString());
    }
    return names;
}

FileError RecordStore::AppendCategory(const QString& name) {
    const QString path = CategoryFilePath();
    if (FileError error = CheckStorable(name, path))
        return error;
    return AppendToFile(path, u'"' + name + QStringLiteral("\"\r\n"), *m_faults);
}

FileError RecordStore::RewriteCategories(const QStringList& names) {
    const QString path = CategoryFilePath();
    QString text;
    for (const QString& name : names) {
        if (FileError error = CheckStorable(name, path))
            return error;
        text += u'"' + name + QStringLiteral("\"\r\n");
    }
    QByteArray bytes;
    if (FileError error = EncodeChecked(text, path, &bytes))
        return error;
    return WriteWholeFile(path, bytes, *m_faults);
}
