#pragma once

#include "file_error.h"
#include "file_stamp.h"
#include "files.h"
#include "record_format.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The month files and the category file of one program folder. Every write refuses to go through a symbolic link
// or into anything but a regular file (FileError::Kind::NotRegularFile), and every operation on a month refuses
// texts that name no month (FileError::Kind::InvalidMonth).
//
// A caller that hands a write a FileEdit gets the file's bytes before and after it, for taking the write back; a
// rewrite (RewriteMonth, DeleteRecordAt, RewriteCategories) is then refused with FileError::Kind::ChangedElsewhere
// when the file no longer holds what the caller read (FileEdit::expected). An append adds to whatever stands there,
// as ever; when the file had changed since the caller read it, `left` stays what the caller read, so that a later
// rewrite from the caller's stale view is refused.
class RecordStore {
public:
    // Every write takes its steps through `faults`, which must outlive the store.
    explicit RecordStore(QString programFolder, const FileFaults& faults = NoFileFaults());

    const QString& programFolder() const { return m_folder; }
    const FileFaults& faults() const { return *m_faults; }

    // "<folder>/<year text><month text>份支出記錄.txt", e.g. year text "2006年", month text "3月".
    QString MonthFilePath(const QString& yearText, const QString& monthText) const;
    // The file that a delete writes before it takes the month file's place ("…份支出記錄._txt").
    QString temporaryMonthFilePath(const QString& yearText, const QString& monthText) const;
    // Ordinary files only: a folder of that name is no month file, and texts that name no month have none.
    bool MonthFileExists(const QString& yearText, const QString& monthText) const;

    // The bytes of the month file, as every reading of a month takes them; a missing file gives none and no error.
    // Reading a month is also what clears a temporary file that a delete cut short left beside it (it is never
    // read); reading creates nothing.
    // `stamp` (when given) receives the stamp of the bytes read.
    QByteArray readMonthFile(const QString& yearText, const QString& monthText, FileError* error = nullptr,
                             FileStamp* stamp = nullptr) const;

    // Adds one line at the end, creating the file when absent. Refuses text outside code page 950.
    FileError AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record,
                           FileEdit* edit = nullptr);
    // Adds several lines at the end in one write, creating the file when absent: either all of them stand in the
    // file afterwards or, when anything fails, the file is as it was. Nothing is written when one record is refused.
    FileError AppendRecords(const QString& yearText, const QString& monthText, const QList<ExpenseRecord>& records,
                            FileEdit* edit = nullptr);
    // All records in file order; a missing file gives none and no error. `undecodable` (when given) tells whether
    // some bytes of the records could not be decoded and stand as U+FFFD; the file is left as it is.
    QList<ExpenseRecord> ReadMonth(const QString& yearText, const QString& monthText, FileError* error = nullptr,
                                   bool* undecodable = nullptr) const;
    // Replaces the whole month atomically; the old file stays whole when anything fails.
    FileError RewriteMonth(const QString& yearText, const QString& monthText, const QList<ExpenseRecord>& records,
                           FileEdit* edit = nullptr);
    // Removes the record at `position` (0 = first line) through the temporary file, created afresh and renamed
    // over the month file in one step. Every other record keeps the bytes of its first five fields; the remaining
    // lines end in 12,12,0. A delete that takes only the record's own line out of the bytes read leaves
    // `FileEdit::after` empty and says so in `FileEdit::cut`.
    FileError DeleteRecordAt(const QString& yearText, const QString& monthText, int position, FileEdit* edit = nullptr);

    QString categoryFilePath() const; // "<folder>/開支種類.txt"
    // The names in file order; empty names and repeats (compared exactly) skipped; no file gives an empty list.
    QStringList ReadCategories(FileError* error = nullptr, FileStamp* stamp = nullptr) const;
    FileError AppendCategory(const QString& name, FileEdit* edit = nullptr);
    FileError RewriteCategories(const QStringList& names, FileEdit* edit = nullptr);

    // Puts exact bytes back into a file of this folder (a month file or the category file), atomically; no bytes
    // remove the file. Refused (ChangedElsewhere) unless the file holds `expected` now (none: no file stands there).
    // `left` (when given) receives the stamp of the file as it is afterwards.
    FileError RestoreFile(const QString& path, const std::optional<QByteArray>& expected,
                          const std::optional<QByteArray>& bytes, FileStamp* left = nullptr);
    // The same for a caller that keeps only a part of the file: `rebuild` gets the bytes that stand there now (none:
    // no file) and gives the bytes to put there (none: remove the file), or false when the file is not as the
    // caller left it (ChangedElsewhere, nothing written).
    using Rebuild = std::function<bool(const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes)>;
    FileError RebuildFile(const QString& path, const Rebuild& rebuild, FileStamp* left = nullptr);

private:
    void removeLeftoverTemporary(const QString& yearText, const QString& monthText) const;

    QString m_folder;
    const FileFaults* m_faults;
    // The month file as the last delete left it, when each of its records stands on a line of its own as a delete
    // writes it: a delete from the same bytes (known by their stamp) takes the record's line out where it stands,
    // with no walk through the month.
    struct PlainMonth {
        QString path;
        FileStamp stamp;
        int records = 0;
    };
    std::optional<PlainMonth> m_plain;
};
