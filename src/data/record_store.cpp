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

// Adds bytes at the end of a file, creating it when absent. A file whose last line lacks its line end gets one
// first, so that the new line does not run into the last field. A failed write cuts the file back to its old size.
FileError AppendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) // ReadWrite creates the file and lets us look at its last byte
        return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
    const qint64 oldSize = file.size();
    QByteArray out;
    if (oldSize > 0) {
        char last = 0;
        if (!file.seek(oldSize - 1) || file.read(&last, 1) != 1)
            return FileError::make(FileError::Kind::CannotWrite, path, file.errorString());
        if (last != '\n' && last != '\r')
            out = "\r\n";
    }
    out += bytes;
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
    QByteArray bytes;
    if (FileError error = EncodeChecked(RecordLine(record), path, &bytes))
        return error;
    return AppendToFile(path, bytes);
}

QList<ExpenseRecord> RecordStore::ReadMonth(const QString& yearText, const QString& monthText,
                                            FileError* error) const {
    // Straight from the bytes, as the month table reads them: a field that repeats is decoded once and shared.
    const QByteArray bytes = ReadWholeFile(MonthFilePath(yearText, monthText), error);
    QList<ExpenseRecord> records;
    records.reserve(bytes.size() / 40 + 1);
    ForEachRecord<8>(bytes, [&records](std::array<QString, 8>&& f) {
        records.append({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4]),
                        std::move(f[5]), std::move(f[6]), std::move(f[7])});
    });
    return records;
}

FileError RecordStore::RewriteMonth(const QString& yearText, const QString& monthText,
                                    const QList<ExpenseRecord>& records) {
    const QString path = MonthFilePath(yearText, monthText);
    QString text;
    for (const ExpenseRecord& record : records) {
        if (FileError error = CheckRecord(record, path))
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
        if (i != position)
            text += DeletedFormLine(records[i]);
    }
    // Everything here was read from the file: bytes that were no valid code page 950 became U+FFFD and go back
    // as '?', rather than leaving a damaged line that cannot be deleted.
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
    QByteArray bytes;
    if (FileError error = EncodeChecked(u'"' + name + QStringLiteral("\"\r\n"), path, &bytes))
        return error;
    return AppendToFile(path, bytes);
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
