#include "record_store.h"

#include "codec.h"

#include <QSet>

namespace {

FileError InvalidMonthError(const QString& path, const QString& yearText, const QString& monthText) {
    return FileError::make(FileError::Kind::InvalidMonth, path, yearText + monthText);
}

} // namespace

RecordStore::RecordStore(QString programFolder, const FileFaults& faults)
    : m_folder(std::move(programFolder)), m_faults(&faults) {}

QString RecordStore::MonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄.txt");
}

QString RecordStore::temporaryMonthFilePath(const QString& yearText, const QString& monthText) const {
    return m_folder + u'/' + yearText + monthText + QStringLiteral("份支出記錄._txt");
}

bool RecordStore::MonthFileExists(const QString& yearText, const QString& monthText) const {
    return IsMonth(yearText, monthText) && IsFile(MonthFilePath(yearText, monthText));
}

void RecordStore::removeLeftoverTemporary(const QString& yearText, const QString& monthText) const {
    // A delete renames its temporary file over the month file in one step, so one that is still there beside the
    // month file was left by a delete that was cut short, and holds nothing the month file lacks. Without a month
    // file it is left alone: a delete of the older kind, which removed the month file before renaming, may have
    // left the only copy of the month in it.
    const QString temporary = temporaryMonthFilePath(yearText, monthText);
    if (PathKindOf(temporary) == PathKind::Missing ||
        PathKindOf(MonthFilePath(yearText, monthText)) == PathKind::Missing)
        return;
    RemoveFile(temporary);
}

QByteArray RecordStore::readMonthFile(const QString& yearText, const QString& monthText, FileError* error) const {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText)) {
        if (error)
            *error = InvalidMonthError(path, yearText, monthText);
        return {};
    }
    removeLeftoverTemporary(yearText, monthText);
    return ReadWholeFile(path, error);
}

FileError RecordStore::AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    if (FileError error = CheckRecord(record, path))
        return error;
    removeLeftoverTemporary(yearText, monthText);
    return AppendToFile(path, RecordLine(record), *m_faults);
}

FileError RecordStore::AppendRecords(const QString& yearText, const QString& monthText,
                                     const QList<ExpenseRecord>& records) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    QString text;
    for (const ExpenseRecord& record : records) {
        if (FileError error = CheckRecord(record, path))
            return error;
        text += RecordLine(record);
    }
    if (text.isEmpty())
        return {};
    removeLeftoverTemporary(yearText, monthText);
    // One write of all the lines, which a failure cuts back to the old size.
    return AppendToFile(path, text, *m_faults);
}

QList<ExpenseRecord> RecordStore::ReadMonth(const QString& yearText, const QString& monthText, FileError* error,
                                            bool* undecodable) const {
    // Straight from the bytes, as the month table reads them: a field that repeats is decoded once and shared.
    const QByteArray bytes = readMonthFile(yearText, monthText, error);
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
    removeLeftoverTemporary(yearText, monthText);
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
    return WriteThroughTemporary(temporaryMonthFilePath(yearText, monthText), path, bytes, *m_faults);
}

QString RecordStore::categoryFilePath() const {
    return m_folder + QStringLiteral("/開支種類.txt");
}

QStringList RecordStore::ReadCategories(FileError* error) const {
    const QByteArray bytes = ReadWholeFile(categoryFilePath(), error);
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
    const QString path = categoryFilePath();
    if (FileError error = CheckStorable(name, path))
        return error;
    return AppendToFile(path, CategoryLine(name), *m_faults);
}

FileError RecordStore::RewriteCategories(const QStringList& names) {
    const QString path = categoryFilePath();
    QString text;
    for (const QString& name : names) {
        if (FileError error = CheckStorable(name, path))
            return error;
        text += CategoryLine(name);
    }
    QByteArray bytes;
    if (FileError error = EncodeChecked(text, path, &bytes))
        return error;
    return WriteWholeFile(path, bytes, *m_faults);
}
