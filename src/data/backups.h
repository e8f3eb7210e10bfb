#pragma once

#include "file_error.h"
#include "files.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// One kept copy of a program file, in "<folder>/備份", named "<file's base name> <yyyy-MM-dd>[ <n>].<extension>":
// "2026年12月份支出記錄 2026-12-22.txt" is December's month file as it was before its first change on that day.
// A further copy of the same day (the file as a restore found it) carries a number from 2 on.
struct BackupCopy {
    QString path;     // of the copy
    QString fileName; // of the file it copies, e.g. "2026年12月份支出記錄.txt"
    QDate date;
    int number = 1;
    qint64 size = 0;

    bool operator==(const BackupCopy&) const = default;
};

QString BackupFolderPath(const QString& programFolder); // "<folder>/備份"
// The name of a copy, and back; a name of another form gives a copy with no date.
QString BackupCopyName(const QString& fileName, QDate date, int number = 1);
BackupCopy ParseBackupCopyName(const QString& name);

// Of the copies given, those the pruning removes on `today`: copies older than 60 days, except, for each file, the
// last copy of each month. Copies dated after today stay.
QList<BackupCopy> CopiesToPrune(const QList<BackupCopy>& copies, QDate today);

// Keeps the copies of the month files, the category file and the settings file of one program folder. Every write
// asks it first (it is the write policy's guard): before a file of these is changed for the first time on a day, a
// copy of it as it was goes into 備份, and the copies that have grown old are pruned. A copy that cannot be written
// stops the change.
class Backups final : public WriteGuard {
public:
    Backups(QString programFolder, std::function<QDate()> today);

    // The day's first copy is made from `read` while the file still stands as it was stamped, without reading it
    // again; otherwise from the file as it stands.
    FileError beforeChange(const QString& path, const FileFaults& faults, const FileAsRead* read) const override;

    // Whether the file at the path gets copies: a month file or the category file in the program folder, or the
    // settings file.
    bool keepsCopiesOf(const QString& path) const;
    // Every copy in 備份, by file name, then date and number.
    QList<BackupCopy> copies() const;
    // Removes what CopiesToPrune names; the number removed.
    int prune() const;

    // Puts the copy's bytes in place of the file it copies, atomically. The file as it is now is kept first, as a
    // further copy of today unless one of today's copies already holds exactly its bytes; `keptAs` receives that
    // copy's file name (empty when there was no file, or it already held the copy's bytes).
    FileError restore(const BackupCopy& copy, const FileFaults& faults, QString* keptAs) const;

    const QString& programFolder() const { return m_folder; }

private:
    // An error when anything but a folder stands at 備份.
    FileError folderInTheWay(const QString& path) const;
    FileError keep(const QString& path, const QByteArray& bytes, int number, const FileFaults& faults) const;

    QString m_folder;
    std::function<QDate()> m_today;
};
