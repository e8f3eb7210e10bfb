#pragma once

#include "file_error.h"
#include "file_faults.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One expense line. On disk: "day","category","content","amount","remark","12","12","vx" CR LF, in code page 950.
struct ExpenseRecord {
    QString day;      // "1日" to "31日"
    QString category; // at most 20 characters
    QString content;  // the description, at most 50 characters
    QString amount;   // exactly as typed: "12.50" stays "12.50"
    QString remark;   // possibly empty
    // Fields 6 to 8 carry no information. Appends and rewrites write "12","12","vx"; a delete writes back the
    // numbers it read (12,12,0). Readers accept both forms; these hold the texts as read.
    QString reserved1 = QStringLiteral("12");
    QString reserved2 = QStringLiteral("12");
    QString tag = QStringLiteral("vx");

    bool operator==(const ExpenseRecord&) const = default;
};

// The reading rule of every data file: fields separated by commas and line ends; a field that begins with a
// double quote runs to the next double quote (commas inside belong to it, the quotes are dropped); an unquoted
// field runs to the next comma or line end and loses its surrounding blanks. Any content is read without a crash;
// an unbalanced quote runs to the end of the text.
QStringList ReadFields(QStringView text);

// Records from decoded file text: eight fields each, regardless of line ends. A final record cut short by the end
// of the text keeps what it has; its missing fields are empty.
QList<ExpenseRecord> ParseRecords(QStringView text);

// The line of one record as appended or rewritten ("12","12","vx"), CR LF included.
QString RecordLine(const ExpenseRecord& record);

// Whether a year text and a month text name a month: "<year>年" with a year of four digits from 1900 on, and
// "<month>月" with a month from 1 to 12 without a leading zero ("2026年", "3月"). The store touches no file for
// texts that do not: a month file under any other name would be one that no window ever reads.
bool IsMonth(const QString& yearText, const QString& monthText);

// The month files and the category file of one program folder. Every write refuses to go through a symbolic link
// or into anything but a regular file (FileError::Kind::NotRegularFile), and every operation on a month refuses
// texts that name no month (FileError::Kind::InvalidMonth).
class RecordStore {
public:
    // Every write takes its steps through `faults`, which must outlive the store.
    explicit RecordStore(QString programFolder, const FileFaults& faults = NoFileFaults());

    const QString& programFolder() const { return m_folder; }

    // "<folder>/<year text><month text>份支出記錄.txt", e.g. year text "2006年", month text "3月".
    QString MonthFilePath(const QString& yearText, const QString& monthText) const;
    // The file that a delete writes before it takes the month file's place ("…份支出記錄._txt").
    QString TemporaryMonthFilePath(const QString& yearText, const QString& monthText) const;
    // Ordinary files only: a folder of that name is no month file, and texts that name no month have none.
    bool MonthFileExists(const QString& yearText, const QString& monthText) const;

    // The bytes of the month file, as every reading of a month takes them; a missing file gives none and no error.
    // Reading a month is also what clears a temporary file that a delete cut short left beside it (it is never
    // read); reading creates nothing.
    QByteArray ReadMonthFile(const QString& yearText, const QString& monthText, FileError* error = nullptr) const;

    // Adds one line at the end, creating the file when absent. Refuses text outside code page 950.
    FileError AppendRecord(const QString& yearText, const QString& monthText, const ExpenseRecord& record);
    // All records in file order; a missing file gives none and no error. `undecodable` (when given) tells whether
    // some bytes of the records could not be decoded and stand as U+FFFD; the file is left as it is.
    QList<ExpenseRecord> ReadMonth(const QString& yearText, const QString& monthText, FileError* error = nullptr,
                                   bool* undecodable = nullptr) const;
    // Replaces the whole month atomically; the old file stays whole when anything fails.
    FileError RewriteMonth(const QString& yearText, const QString& monthText, const QList<ExpenseRecord>& records);
    // Removes the record at `position` (0 = first line) through the temporary file, created afresh and renamed
    // over the month file in one step. Every other record keeps the bytes of its first five fields; the remaining
    // lines end in 12,12,0.
    FileError DeleteRecordAt(const QString& yearText, const QString& monthText, int position);

    QString CategoryFilePath() const; // "<folder>/開支種類.txt"
    // The names in file order; empty names and repeats (compared exactly) skipped; no file gives an empty list.
    QStringList ReadCategories(FileError* error = nullptr) const;
    FileError AppendCategory(const QString& name);
    FileError RewriteCategories(const QStringList& names);

private:
    void RemoveLeftoverTemporary(const QString& yearText, const QString& monthText) const;

    QString m_folder;
    const FileFaults* m_faults;
};

// Reads a whole file; a missing file gives an empty array and no error.
QByteArray ReadWholeFile(const QString& path, FileError* error = nullptr);
// Writes a whole file atomically (write beside it, flush, fsync, rename over it). Refuses, writing nothing, when a
// symbolic link (dangling or not) or anything but a regular file stands at the path.
FileError WriteWholeFile(const QString& path, const QByteArray& bytes, const FileFaults& faults = NoFileFaults());

// The bytes of a month in code page 950 without the record at `position`, as a delete writes them: every other
// record's fields 1 to 5 copied byte for byte between quotes, fields 6 to 8 as the small whole numbers they read
// as. Refuses (UnknownContent) a record whose fields 6 to 8 carry text, or whose fields 1 to 5 hold a double quote,
// which a quoted field cannot carry; InvalidPosition when the month has no such record.
FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path, QByteArray* out);
