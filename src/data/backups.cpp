#include "backups.h"

#include "record_format.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {

constexpr int KeptDays = 60;

// Makes different spellings of a path compare equal, such as "a/../b" and "b". It works on the
// text and does not resolve links.
QString Clean(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool Earlier(const BackupCopy& a, const BackupCopy& b) {
    return std::tie(a.fileName, a.date, a.number) < std::tie(b.fileName, b.date, b.number);
}

const QString CategoryFileName = QStringLiteral("開支種類.txt");

bool IsMonthFileName(const QString& name) {
    static const QRegularExpression form(QStringLiteral(R"(^(\d+年)(\d+月)份支出記錄\.txt$)"));
    const QRegularExpressionMatch match = form.match(name);
    return match.hasMatch() && IsMonth(match.captured(1), match.captured(2));
}

// The names of the files the program keeps copies of; 備份 may hold other things of the user's, which are never
// taken for copies.
bool IsOwnFileName(const QString& name) {
    return name == CategoryFileName || name == QFileInfo(SettingsFilePath(QString())).fileName() ||
           IsMonthFileName(name);
}

// "備份" and "備份/<name>" as a message names them.
QString InBackupFolder(const QString& name = {}) {
    const QString folder = QFileInfo(BackupFolderPath(QString())).fileName();
    return name.isEmpty() ? folder : folder + u'/' + name;
}

} // namespace

QString BackupFolderPath(const QString& programFolder) {
    return programFolder + QStringLiteral("/備份");
}

// Number 1 is left out of the name: the second copy of "開支種類.txt" on 2024-05-06 is "開支種類
// 2024-05-06 2.txt".
QString BackupCopyName(const QString& fileName, QDate date, int number) {
    const QFileInfo info(fileName);
    QString name = info.completeBaseName() + u' ' + date.toString(QStringLiteral("yyyy-MM-dd"));
    if (number > 1)
        name += u' ' + QString::number(number);
    if (!info.suffix().isEmpty())
        name += u'.' + info.suffix();
    return name;
}

BackupCopy ParseBackupCopyName(const QString& name) {
    // At most six digits for the number, so toInt cannot overflow.
    static const QRegularExpression form(
        QStringLiteral(R"(^(.+) (\d{4}-\d{2}-\d{2})(?: ([1-9]\d{0,5}))?(\.[^. ]+)?$)"));
    BackupCopy copy;
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return copy;
    copy.date = QDate::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd"));
    // The pattern lets 2024-02-30 through; the date check does not. An invalid date is how callers
    // recognise a name that is no copy.
    if (!copy.date.isValid())
        return copy;
    copy.fileName = match.captured(1) + match.captured(4);
    copy.number = match.hasCaptured(3) ? match.captured(3).toInt() : 1;
    return copy;
}

// Picks copies more than 60 days old, except the last of their file and month. On 2024-05-01, of
// copies from January 10 and January 20 the first goes and the second stays.
QList<BackupCopy> CopiesToPrune(const QList<BackupCopy>& copies, QDate today) {
    // The last copy of each file in each month: (file, year, month) → the latest (date, number).
    QMap<std::tuple<QString, int, int>, BackupCopy> last;
    for (const BackupCopy& copy : copies) {
        const auto key = std::make_tuple(copy.fileName, copy.date.year(), copy.date.month());
        const auto found = last.constFind(key);
        if (found == last.constEnd() || std::tie(found->date, found->number) < std::tie(copy.date, copy.number))
            last.insert(key, copy);
    }
    QList<BackupCopy> removed;
    for (const BackupCopy& copy : copies) {
        // Exactly 60 days is still kept, and so is a date in the future, whose distance is
        // negative.
        if (!copy.date.isValid() || copy.date.daysTo(today) <= KeptDays)
            continue;
        const BackupCopy& keep = last.value(std::make_tuple(copy.fileName, copy.date.year(), copy.date.month()));
        if (keep.date == copy.date && keep.number == copy.number)
            continue;
        removed.append(copy);
    }
    return removed;
}

Backups::Backups(QString programFolder, std::function<QDate()> today)
    : m_folder(std::move(programFolder)), m_today(std::move(today)) {}

bool Backups::keepsCopiesOf(const QString& path) const {
    const QString clean = Clean(path);
    if (clean == Clean(SettingsFilePath(m_folder)))
        return true;
    const QFileInfo info(clean);
    if (Clean(info.absolutePath()) != Clean(m_folder))
        return false;
    return info.fileName() == CategoryFileName || IsMonthFileName(info.fileName());
}

FileError Backups::folderInTheWay(const QString& path) const {
    // A link at 備份 would have the copies written, and old ones pruned, in a folder that is not the program's.
    const QString folder = BackupFolderPath(m_folder);
    if (PathKindOf(folder) != PathKind::Missing && !IsFolderItself(folder))
        return FileError::make(FileError::Kind::BackupInTheWay, path, InBackupFolder());
    return {};
}

FileError Backups::keep(const QString& path, const QByteArray& bytes, int number, const FileFaults& faults) const {
    const QString folder = BackupFolderPath(m_folder);
    if (FileError error = folderInTheWay(path))
        return error;
    if (!MakeFolder(folder))
        return FileError::make(FileError::Kind::CannotBackUp, path, folder);
    const QString name = BackupCopyName(QFileInfo(path).fileName(), m_today(), number);
    const QString copy = folder + u'/' + name;
    const PathKind there = PathKindOf(copy);
    if (there == PathKind::Link || there == PathKind::Other)
        return FileError::make(FileError::Kind::BackupInTheWay, path, InBackupFolder(name));
    if (FileError error = WriteWholeFile(copy, bytes, faults))
        return FileError::make(FileError::Kind::CannotBackUp, path,
                               error.detail.isEmpty() ? error.message : error.detail);
    return {};
}

FileError Backups::beforeChange(const QString& path, const FileFaults& faults, const FileAsRead* read) const {
    // A missing file has nothing to keep; a link or a folder is refused by the write itself.
    if (!keepsCopiesOf(path) || PathKindOf(path) != PathKind::RegularFile)
        return {};
    if (FileError error = folderInTheWay(path))
        return error;
    // Only a regular file is the day's copy; anything else under its name (a link, a folder) is none, and is not
    // written through either.
    const QString name = BackupCopyName(QFileInfo(path).fileName(), m_today());
    switch (PathKindOf(BackupFolderPath(m_folder) + u'/' + name)) {
    case PathKind::RegularFile:
        return {};
    case PathKind::Link:
    case PathKind::Other:
        return FileError::make(FileError::Kind::BackupInTheWay, path, InBackupFolder(name));
    case PathKind::Missing:
        break;
    }
    // A month of megabytes that the writer has just read and checked is not read a second time for its copy; a
    // file written since (another size or time) is copied as it stands now.
    QByteArray bytes;
    if (read && read->stamp.size == read->bytes.size() && read->stamp.stillStands(path)) {
        bytes = read->bytes;
    } else {
        FileError error;
        bytes = ReadWholeFile(path, &error);
        if (error)
            return FileError::make(FileError::Kind::CannotBackUp, path, error.detail);
    }
    if (FileError kept = keep(path, bytes, 1, faults))
        return kept;
    // Once a day at most, right after the day's first copy.
    prune();
    return {};
}

QList<BackupCopy> Backups::copies() const {
    QList<BackupCopy> found;
    // Only what the program made: regular files under a copy's name of its own files, in 備份 itself, never
    // through a link, so that neither the pruning nor a restore takes anything else for a copy.
    const QString folder = BackupFolderPath(m_folder);
    if (!IsFolderItself(folder))
        return found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        BackupCopy copy = ParseBackupCopyName(entry.fileName());
        if (!copy.date.isValid() || !IsOwnFileName(copy.fileName) ||
            entry.fileName() != BackupCopyName(copy.fileName, copy.date, copy.number) ||
            PathKindOf(entry.absoluteFilePath()) != PathKind::RegularFile)
            continue;
        copy.path = entry.absoluteFilePath();
        copy.size = entry.size();
        found.append(copy);
    }
    std::sort(found.begin(), found.end(), Earlier);
    return found;
}

// A copy that cannot be removed is not counted and comes up again next time.
int Backups::prune() const {
    int removed = 0;
    for (const BackupCopy& copy : CopiesToPrune(copies(), m_today()))
        removed += RemoveFile(copy.path) ? 1 : 0;
    return removed;
}

FileError Backups::restore(const BackupCopy& copy, const FileFaults& faults, QString* keptAs) const {
    if (keptAs)
        keptAs->clear();
    const QString path = m_folder + u'/' + copy.fileName;
    if (!keepsCopiesOf(path))
        return FileError::make(FileError::Kind::CannotWrite, path);
    if (FileError error = folderInTheWay(path))
        return error;
    if (PathKindOf(copy.path) != PathKind::RegularFile)
        return FileError::make(FileError::Kind::BackupInTheWay, path, InBackupFolder(QFileInfo(copy.path).fileName()));
    FileError error;
    const QByteArray bytes = ReadWholeFile(copy.path, &error);
    if (error)
        return error;
    if (PathKindOf(path) == PathKind::RegularFile) {
        const QByteArray current = ReadWholeFile(path, &error);
        if (error)
            return error;
        if (current == bytes)
            return {};
        // The file as it is now may hold today's changes, which no copy has yet.
        const QDate today = m_today();
        QString kept;
        int next = 1;
        for (const BackupCopy& other : copies()) {
            if (other.fileName != copy.fileName || other.date != today)
                continue;
            next = std::max(next, other.number + 1);
            if (ReadWholeFile(other.path) == current)
                kept = QFileInfo(other.path).fileName();
        }
        if (kept.isEmpty()) {
            if (FileError failed = keep(path, current, next, faults))
                return failed;
            kept = BackupCopyName(copy.fileName, today, next);
        }
        if (keptAs)
            *keptAs = kept;
    }
    return WriteWholeFile(path, bytes, faults);
}
