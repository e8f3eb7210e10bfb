#include "record_store.h"

#include "codec.h"

#include <QSet>

namespace {

FileError InvalidMonthError(const QString& path, const QString& yearText, const QString& monthText) {
    return FileError::make(FileError::Kind::InvalidMonth, path, yearText + monthText);
}

// Takes the file's bytes before a write that `edit` follows. `check`: refused unless the file still holds what the
// caller read. `known`: the bytes just read by the write itself, and their stamp.
FileError TakeBefore(const QString& path, FileEdit* edit, bool check, const QByteArray* known = nullptr,
                     const FileStamp* knownStamp = nullptr) {
    if (!edit)
        return {};
    FileError error;
    const bool exists = PathKindOf(path) != PathKind::Missing;
    const QByteArray bytes = known ? *known : ReadWholeFile(path, &error);
    if (error)
        return error;
    if (knownStamp)
        edit->beforeStamp = *knownStamp;
    else if (edit->expected.taken)
        edit->beforeStamp = FileStamp::of(path, bytes);
    const bool same = !edit->expected.taken || edit->beforeStamp.sameContent(edit->expected);
    if (check && !same)
        return FileError::make(FileError::Kind::ChangedElsewhere, path);
    edit->before = exists ? std::optional<QByteArray>(bytes) : std::nullopt;
    edit->asExpected = same;
    edit->left = same ? FileStamp() : edit->expected;
    return {};
}

void TakeAfter(const QString& path, FileEdit* edit, const QByteArray* written = nullptr,
               const FileStamp* writtenStamp = nullptr) {
    if (!edit)
        return;
    edit->after = written ? *written : ReadWholeFile(path);
    edit->afterStamp = writtenStamp ? *writtenStamp : FileStamp::of(path, edit->after);
    if (!edit->left.taken)
        edit->left = edit->afterStamp;
}

// What TakeBefore read and stamped of the file, for the write guard; none when it stamped nothing.
std::optional<FileAsRead> AsRead(const FileEdit* edit) {
    if (!edit || !edit->before || !edit->beforeStamp.taken)
        return std::nullopt;
    return FileAsRead{*edit->before, edit->beforeStamp};
}

// A whole rewrite made from what the caller read: refused when the file no longer holds it.
FileError RewriteChecked(const QString& path, const QByteArray& bytes, FileEdit* edit, const FileFaults& faults) {
    if (FileError error = TakeBefore(path, edit, true))
        return error;
    const std::optional<FileAsRead> read = AsRead(edit);
    if (FileError error = WriteWholeFile(path, bytes, faults, read ? &*read : nullptr))
        return error;
    TakeAfter(path, edit, &bytes);
    return {};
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

QByteArray RecordStore::readMonthFile(const QString& yearText, const QString& monthText, FileError* error,
                                      FileStamp* stamp) const {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText)) {
        if (error)
            *error = InvalidMonthError(path, yearText, monthText);
        return {};
    }
    removeLeftoverTemporary(yearText, monthText);
    QByteArray bytes = ReadWholeFile(path, error);
    if (stamp)
        *stamp = FileStamp::of(path, bytes);
    return bytes;
}

FileError RecordStore::AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record,
                                    FileEdit* edit) {
    return AppendRecords(yearText, monthText, {record}, edit);
}

FileError RecordStore::AppendRecords(const QString& yearText, const QString& monthText,
                                     const QList<ExpenseRecord>& records, FileEdit* edit) {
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
    if (FileError error = TakeBefore(path, edit, false))
        return error;
    // One write of all the lines, which a failure cuts back to the old size.
    if (FileError error = AppendToFile(path, text, *m_faults))
        return error;
    TakeAfter(path, edit);
    return {};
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
                                    const QList<ExpenseRecord>& records, FileEdit* edit) {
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
    return RewriteChecked(path, bytes, edit, *m_faults);
}

FileError RecordStore::DeleteRecordAt(const QString& yearText, const QString& monthText, int position, FileEdit* edit) {
    const QString path = MonthFilePath(yearText, monthText);
    if (!IsMonth(yearText, monthText))
        return InvalidMonthError(path, yearText, monthText);
    switch (PathKindOf(path)) {
    case PathKind::RegularFile:
        break;
    case PathKind::Missing:
        if (edit && edit->expected.taken && edit->expected.exists)
            return FileError::make(FileError::Kind::ChangedElsewhere, path);
        return FileError::make(FileError::Kind::InvalidPosition, path);
    case PathKind::Link:
    case PathKind::Other:
        return FileError::make(FileError::Kind::NotRegularFile, path);
    }
    FileError error;
    const QByteArray old = ReadWholeFile(path, &error);
    if (error)
        return error;
    const FileStamp read = FileStamp::of(path, old);
    if (FileError changed = TakeBefore(path, edit, true, &old, &read))
        return changed;
    // The program's own files are copied byte for byte, so that bytes which are no valid code page 950 (from
    // another editor, or a file cut in the middle of a character) stay exactly as they were, and no decoding of
    // the whole month is needed.
    DeleteShape shape;
    const std::optional<std::pair<qsizetype, qsizetype>> line =
        m_plain && m_plain->path == path && read.sameContent(m_plain->stamp)
            ? PlainRecordLine(old, m_plain->records, position)
            : std::nullopt;
    if (line)
        shape = {true, line->first, old.size() - line->second, m_plain->records - 1};
    // A cut is written as the runs of the bytes read around it; a month whose lines the delete rewrites goes to the
    // file as it is made, and is stamped where it lies, with no block of its size in memory.
    const auto produce = [&](const PieceWriter& write) -> FileError {
        if (!line) {
            if (DetectDataFileEncoding(old) == DataFileEncoding::Cp950) {
                if (FileError error = DeleteRecordFromBytes(old, position, path, write, &shape))
                    return error;
            } else {
                QByteArray bytes;
                if (FileError error = DeleteFromDecodedText(old, position, path, &bytes))
                    return error;
                write(bytes);
            }
        }
        if (shape.cut) {
            write(QByteArrayView(old).first(shape.head));
            write(QByteArrayView(old).last(shape.tail));
        }
        return {};
    };
    FileStamp written;
    FileEdit::Ends shared;
    const auto look = [&](QByteArrayView bytes) {
        if (shape.cut)
            return;
        written = FileStamp::ofBytes(true, bytes);
        shared = SharedEnds(old, bytes);
    };
    const std::optional<FileAsRead> asRead = AsRead(edit);
    if (FileError failed = WriteThroughTemporary(temporaryMonthFilePath(yearText, monthText), path, produce, *m_faults,
                                                 asRead ? &*asRead : nullptr, look))
        return failed;
    if (shape.cut)
        written = FileStamp::of(path, QByteArrayView(old).first(shape.head), QByteArrayView(old).last(shape.tail));
    else
        LastWritten(path, &written.modified);
    const QByteArray none;
    TakeAfter(path, edit, &none, &written);
    if (edit && shape.cut)
        edit->cut = FileEdit::Ends{shape.head, shape.tail};
    else if (edit)
        edit->shared = shared;
    if (shape.plainRecords >= 0)
        m_plain = PlainMonth{path, written, shape.plainRecords};
    else
        m_plain.reset();
    return {};
}

QString RecordStore::categoryFilePath() const {
    return m_folder + QStringLiteral("/開支種類.txt");
}

QStringList RecordStore::ReadCategories(FileError* error, FileStamp* stamp) const {
    const QByteArray bytes = ReadWholeFile(categoryFilePath(), error);
    if (stamp)
        *stamp = FileStamp::of(categoryFilePath(), bytes);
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

FileError RecordStore::AppendCategory(const QString& name, FileEdit* edit) {
    const QString path = categoryFilePath();
    if (FileError error = CheckStorable(name, path))
        return error;
    if (FileError error = TakeBefore(path, edit, false))
        return error;
    if (FileError error = AppendToFile(path, CategoryLine(name), *m_faults))
        return error;
    TakeAfter(path, edit);
    return {};
}

FileError RecordStore::RewriteCategories(const QStringList& names, FileEdit* edit) {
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
    return RewriteChecked(path, bytes, edit, *m_faults);
}

FileError RecordStore::RestoreFile(const QString& path, const std::optional<QByteArray>& expected,
                                   const std::optional<QByteArray>& bytes, FileStamp* left) {
    return RebuildFile(
        path,
        [&](const std::optional<QByteArray>& now, std::optional<QByteArray>* out) {
            if (now != expected)
                return false;
            *out = bytes;
            return true;
        },
        left);
}

FileError RecordStore::RebuildFile(const QString& path, const Rebuild& rebuild, FileStamp* left) {
    const PathKind kind = PathKindOf(path);
    if (kind == PathKind::Link || kind == PathKind::Other)
        return FileError::make(FileError::Kind::NotRegularFile, path);
    FileError error;
    QByteArray read = ReadWholeFile(path, &error);
    if (error)
        return error;
    const bool exists = kind == PathKind::RegularFile;
    const std::optional<QByteArray> now = exists ? std::optional<QByteArray>(std::move(read)) : std::nullopt;
    std::optional<QByteArray> bytes;
    if (!rebuild(now, &bytes))
        return FileError::make(FileError::Kind::ChangedElsewhere, path);
    if (bytes && (!exists || *now != *bytes)) {
        if (FileError failed = WriteWholeFile(path, *bytes, *m_faults))
            return failed;
    } else if (!bytes && exists && !RemoveFile(path)) {
        return FileError::make(FileError::Kind::CannotReplace, path);
    }
    if (left)
        *left = FileStamp::of(path, bytes.value_or(QByteArray()));
    return {};
}
