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
#include <cmath>
#include <cstdint>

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
FileError AppendToFile(const QString& path, const QString& text) {
    QFile file(path);
    // ReadWrite creates the file and lets us look at what it holds. Unbuffered, so that after a failed write no
    // bytes wait in a buffer: Qt flushes before it resizes and would refuse to cut the partial line off.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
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
    const bool failHalfWay = CurrentFileFault() == FileFault::WriteFails;
    const qint64 toWrite = failHalfWay ? out.size() / 2 : out.size();
    const bool written = file.seek(oldSize) && file.write(out.constData(), toWrite) == toWrite && !failHalfWay &&
                         SyncToDisk(file);
    if (!written) {
        const QString why = failHalfWay ? QStringLiteral("simulated failure") : file.errorString();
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

// The first character that a rewrite in code page 950 would turn into '?', other than U+FFFD, which stands for
// bytes that could not be read in the first place.
QString FirstLostCharacter(QStringView text) {
    qsizetype from = 0;
    for (;;) {
        const QString bad = FirstNonCp950Character(text.sliced(from));
        if (bad != QString(QChar::ReplacementCharacter))
            return bad;
        from = text.indexOf(QChar::ReplacementCharacter, from) + 1;
    }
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
// A double quote cannot stand inside a quoted field, so one that came from an unquoted field is left out.
QString DeletedFormLine(const ExpenseRecord& record) {
    QString line;
    for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
        QString text = *field;
        text.remove(u'"');
        AppendQuoted(line, text);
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

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Whole files

QByteArray ReadWholeFile(const QString& path, FileError* error) {
    if (error)
        *error = {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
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

FileError WriteWholeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes a file beside the target and renames it over the target on commit; until then the old
    // file is untouched, and a failure anywhere leaves it whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
    const FileFault fault = CurrentFileFault();
    const qint64 toWrite = fault == FileFault::WriteFails ? bytes.size() / 2 : bytes.size();
    if (file.write(bytes.constData(), toWrite) != toWrite || fault == FileFault::WriteFails || !SyncToDisk(file)) {
        const QString why = fault == FileFault::WriteFails ? QStringLiteral("simulated failure") : file.errorString();
        file.cancelWriting(); // the temporary file goes when `file` does
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    if (fault == FileFault::ReplaceFails) {
        file.cancelWriting();
        return FileError::make(FileError::Kind::CannotReplace, path, QStringLiteral("simulated failure"));
    }
    if (!file.commit())
        return FileError::make(FileError::Kind::CannotReplace, path, file.errorString());
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// The store

RecordStore::RecordStore(QString programFolder) : m_folder(std::move(programFolder)) {}

QString RecordStore::MonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄.txt");
}

QString RecordStore::TemporaryMonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄._txt");
}

bool RecordStore::MonthFileExists(const QString& yearText, const QString& monthText) const {
    return QFileInfo(MonthFilePath(yearText, monthText)).isFile();
}

FileError RecordStore::AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record) {
    const QString path = MonthFilePath(yearText, monthText);
    if (FileError error = CheckRecord(record, path))
        return error;
    return AppendToFile(path, RecordLine(record));
}

QList<ExpenseRecord> RecordStore::ReadMonth(const QString& yearText, const QString& monthText,
                                            FileError* error) const {
    const QByteArray bytes = ReadWholeFile(MonthFilePath(yearText, monthText), error);
    return ParseRecords(DecodeDataFile(bytes));
}

FileError RecordStore::RewriteMonth(const QString& yearText, const QString& monthText,
                                    const QList<ExpenseRecord>& records) {
    const QString path = MonthFilePath(yearText, monthText);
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
    return WriteWholeFile(path, bytes);
}

FileError RecordStore::DeleteRecordAt(const QString& yearText, const QString& monthText, int position) {
    const QString path = MonthFilePath(yearText, monthText);
    FileError error;
    const QByteArray old = ReadWholeFile(path, &error);
    if (error)
        return error;
    if (!QFileInfo(path).isFile())
        return FileError::make(FileError::Kind::InvalidPosition, path);
    const QList<ExpenseRecord> records = ParseRecords(DecodeDataFile(old));
    if (position < 0 || position >= records.size())
        return FileError::make(FileError::Kind::InvalidPosition, path);

    QString text;
    for (int i = 0; i < records.size(); ++i) {
        if (FileError error = CheckTrailingFields(records[i], path))
            return error;
        if (i != position)
            text += DeletedFormLine(records[i]);
    }
    // Everything here was read from the file: bytes that were no valid code page 950 became U+FFFD and go back
    // as '?', rather than leaving a damaged line that cannot be deleted. A real character that the page lacks
    // (from a file saved as UTF-8 elsewhere) would be lost, so the delete refuses it.
    const QString lost = FirstLostCharacter(text);
    if (!lost.isEmpty())
        return FileError::make(FileError::Kind::NotRepresentable, path, lost);
    const QByteArray bytes = EncodeCp950Lossy(text);

    // The month file stays as it was until the temporary file is complete; then one rename puts it in place.
    const QString temporary = TemporaryMonthFilePath(yearText, monthText);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
    const bool failHalfWay = CurrentFileFault() == FileFault::WriteFails;
    const qint64 toWrite = failHalfWay ? bytes.size() / 2 : bytes.size();
    if (file.write(bytes.constData(), toWrite) != toWrite || failHalfWay || !SyncToDisk(file)) {
        const QString why = failHalfWay ? QStringLiteral("simulated failure") : file.errorString();
        file.close();
        QFile::remove(temporary);
        return FileError::make(FileError::Kind::CannotWrite, path, why);
    }
    file.close();
    QString why;
    if (!ReplaceFile(temporary, path, &why)) {
        QFile::remove(temporary);
        return FileError::make(FileError::Kind::CannotReplace, path, why);
    }
    return {};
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
    return AppendToFile(path, u'"' + name + QStringLiteral("\"\r\n"));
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
    return WriteWholeFile(path, bytes);
}
