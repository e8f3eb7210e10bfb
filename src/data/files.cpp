#include "files.h"

#include "codec.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
// <windows.h> turns the name into ReplaceFileW.
#undef ReplaceFile
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

qint64 FileFaults::write(QFileDevice& file, QByteArrayView bytes) const {
    return file.write(bytes.data(), bytes.size());
}

bool FileFaults::commit(QSaveFile& file) const {
    return file.commit();
}

bool FileFaults::replace(const QString& from, const QString& to, QString* why) const {
    return ReplaceFile(from, to, why);
}

bool FileFaults::syncFolder(const QString& folder, QString* why) const {
    return SyncFolder(folder, why);
}

const FileFaults& NoFileFaults() {
    static const FileFaults none;
    return none;
}

bool SyncToDisk(QFileDevice& file) {
    if (!file.flush())
        return false;
    const int fd = file.handle();
    if (fd < 0)
        return false;
#if defined(_WIN32)
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool SyncFolder(const QString& folder, QString* why) {
#if defined(_WIN32)
    Q_UNUSED(folder);
    Q_UNUSED(why);
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    const int code = errno;
    ::close(fd);
    // A file system that cannot sync a folder at all (some network and FUSE ones) says so; nothing more can be done
    // there, and the write itself went well.
    if (result == 0 || code == EINVAL || code == ENOTSUP)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(code));
    return false;
#endif
}

bool ReplaceFile(const QString& from, const QString& to, QString* why) {
#if defined(_WIN32)
    const bool ok =
        MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok && why)
        *why = QStringLiteral("MoveFileEx error %1").arg(GetLastError());
    return ok;
#else
    // rename(2) replaces the target atomically.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

PathKind PathKindOf(const QString& path) {
#if defined(_WIN32)
    const QString native = QDir::toNativeSeparators(path);
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(native.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return PathKind::Link;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return PathKind::Other;
    return PathKind::RegularFile;
#else
    struct stat st {};
    // A path that cannot be looked at (a missing folder, a file where a folder should be) holds nothing that a
    // write could go through; the write itself then says what is wrong.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    if (S_ISLNK(st.st_mode))
        return PathKind::Link;
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
#endif
}

bool IsFolderItself(const QString& path) {
#if defined(_WIN32)
    const QString native = QDir::toNativeSeparators(path);
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(native.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

OpenOutcome OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* why) {
    const QString path = file.fileName();
#if defined(_WIN32)
    // Checked just before the open: CreateFile has no flag that refuses a reparse point at the last component
    // while still opening ordinary files alike.
    const PathKind kind = PathKindOf(path);
    if (kind == PathKind::Link || kind == PathKind::Other)
        return OpenOutcome::NotRegular;
    if (!file.open(mode)) {
        if (why)
            *why = file.errorString();
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
#else
    // O_NOFOLLOW leaves no moment between a check and the open in which a link could be put in the file's place.
    // O_NONBLOCK keeps a named pipe from holding the open until a reader comes; it is cleared once the file is
    // known to be a regular one.
    int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP || code == EEXIST || code == EISDIR || code == ENXIO) {
            const PathKind kind = PathKindOf(path);
            if (kind == PathKind::Link || kind == PathKind::Other)
                return OpenOutcome::NotRegular;
        }
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(code));
        return OpenOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenOutcome::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode & ~QIODevice::OpenMode(QIODevice::NewOnly), QFileDevice::AutoCloseHandle)) {
        if (why)
            *why = file.errorString();
        ::close(fd);
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
#endif
}

// ---------------------------------------------------------------------------------------------------------------
// Whole files

namespace {

FileError AskGuard(const QString& path, const FileFaults& faults, const FileAsRead* read = nullptr) {
    if (const WriteGuard* guard = faults.guard())
        return guard->beforeChange(path, faults, read);
    return {};
}

// The write is done, but until its folder is synced a power cut can take the renamed or new file back.
FileError SyncFolderOf(const QString& path, const FileFaults& faults) {
    QString why;
    if (!faults.syncFolder(QFileInfo(path).absolutePath(), &why))
        return FileError::make(FileError::Kind::CannotSync, path, why);
    return {};
}

// A file of more than `largest` bytes, also one that grows past it while it is read, is not kept.
void ReadFileInto(const QString& path, QByteArray& bytes, qint64 largest, bool* tooLarge, FileError* error) {
    if (error)
        *error = {};
    if (tooLarge)
        *tooLarge = false;
    bytes.resize(0);
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    const auto failed = [&] {
        bytes.resize(0);
        if (error)
            *error = FileError::make(FileError::Kind::CannotRead, path, file.errorString());
    };
    const auto over = [&] {
        bytes.resize(0);
        if (tooLarge)
            *tooLarge = true;
    };
    // Not a folder, nor a pipe or a device, which could hold the read forever.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return failed();
    // The size as the file is opened, then whatever it grew by meanwhile.
    const qint64 size = file.size();
    if (size > largest)
        return over();
    if (size > 0 && size < std::numeric_limits<qsizetype>::max()) {
        bytes.resize(qsizetype(size));
        const qint64 read = file.read(bytes.data(), size);
        if (read < 0)
            return failed();
        bytes.resize(qsizetype(read));
    }
    const bool limited = largest < std::numeric_limits<qint64>::max();
    const QByteArray rest = limited ? file.read(largest + 1 - bytes.size()) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed();
    bytes += rest;
    if (bytes.size() > largest)
        return over();
}

} // namespace

QByteArray ReadWholeFile(const QString& path, FileError* error) {
    QByteArray bytes;
    ReadFileInto(path, bytes, std::numeric_limits<qint64>::max(), nullptr, error);
    return bytes;
}

QByteArray ReadWholeFileUpTo(const QString& path, qint64 largest, bool* tooLarge, FileError* error) {
    QByteArray bytes;
    ReadFileInto(path, bytes, largest, tooLarge, error);
    return bytes;
}

void ReadWholeFileInto(const QString& path, QByteArray& bytes, FileError* error) {
    ReadFileInto(path, bytes, std::numeric_limits<qint64>::max(), nullptr, error);
}

FileError WriteWholeFile(const QString& path, const QByteArray& bytes, const FileFaults& faults,
                         const FileAsRead* read) {
    // QSaveFile would write to the target of a link (and create a dangling link's target): it never sees one here.
    const PathKind kind = PathKindOf(path);
    if (kind == PathKind::Link || kind == PathKind::Other)
        return FileError::make(FileError::Kind::NotRegularFile, path);
    if (FileError error = AskGuard(path, faults, read))
        return error;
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
    return SyncFolderOf(path, faults);
}

// Adds text at the end of a file, creating it when absent, in the encoding the file was saved in: a month saved as
// UTF-8 by another editor and then given a line of code page 950 could no longer be read whole in either. A file
// whose last line lacks its line end gets one first, so that the new line does not run into the last field. A
// failed write cuts the file back to its old size.
FileError AppendToFile(const QString& path, const QString& text, const FileFaults& faults) {
    const PathKind before = PathKindOf(path);
    if (FileError error = AskGuard(path, faults))
        return error;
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
    if (before == PathKind::Missing)
        return SyncFolderOf(path, faults);
    return {};
}

FileError WriteThroughTemporary(const QString& temporary, const QString& path, const QByteArray& bytes,
                                const FileFaults& faults, const FileAsRead* read) {
    return WriteThroughTemporary(temporary, path, {QByteArrayView(bytes)}, faults, read);
}

FileError WriteThroughTemporary(const QString& temporary, const QString& path,
                                std::initializer_list<QByteArrayView> pieces, const FileFaults& faults,
                                const FileAsRead* read) {
    return WriteThroughTemporary(
        temporary, path,
        [pieces](const PieceWriter& write) {
            for (QByteArrayView piece : pieces)
                write(piece);
            return FileError();
        },
        faults, read);
}

FileError WriteThroughTemporary(const QString& temporary, const QString& path,
                                const std::function<FileError(const PieceWriter&)>& produce, const FileFaults& faults,
                                const FileAsRead* read, const std::function<void(QByteArrayView)>& written) {
    // The temporary file is always a new one: a stale one, or a link planted under its name, is removed (a link
    // itself, never its target), and the exclusive create fails rather than open anything that stands there.
    QFile::remove(temporary);
    QFile file(temporary);
    QString why;
    // Readable too, so that what was written can be looked at where it lies.
    if (OpenRegularFile(file, QIODevice::ReadWrite | QIODevice::NewOnly, &why) != OpenOutcome::Opened)
        return FileError::make(FileError::Kind::CannotWrite, path, why.isEmpty() ? temporary : why);
    const auto giveUp = [&](FileError error) {
        file.close();
        QFile::remove(temporary);
        return error;
    };
    bool failed = false;
    const FileError refused = produce([&](QByteArrayView piece) {
        failed = failed || faults.write(file, piece) != piece.size();
        return !failed;
    });
    if (failed || !file.flush())
        return giveUp(FileError::make(FileError::Kind::CannotWrite, path, file.errorString()));
    if (refused)
        return giveUp(refused);
    if (FileError error = AskGuard(path, faults, read))
        return giveUp(error);
    if (written) {
        const qint64 size = file.size();
        if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
            written(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
            file.unmap(mapped);
        } else {
            // A file system that maps no files: read back.
            if (!file.seek(0))
                return giveUp(FileError::make(FileError::Kind::CannotWrite, path, file.errorString()));
            const QByteArray bytes = file.readAll();
            if (bytes.size() != size)
                return giveUp(FileError::make(FileError::Kind::CannotWrite, path, file.errorString()));
            written(bytes);
        }
    }
    if (!SyncToDisk(file))
        return giveUp(FileError::make(FileError::Kind::CannotWrite, path, file.errorString()));
    file.close();
    // The month file stays as it was until the temporary file is complete; then one rename puts it in place.
    if (!faults.replace(temporary, path, &why)) {
        QFile::remove(temporary);
        return FileError::make(FileError::Kind::CannotReplace, path, why);
    }
    return SyncFolderOf(path, faults);
}

bool IsFile(const QString& path) {
    return QFileInfo(path).isFile();
}

bool RemoveFile(const QString& path) {
    return QFile::remove(path);
}

bool MakeFolder(const QString& path) {
    // The folders that are missing, from the top down, so that each made one can be synced into its parent.
    QStringList missing;
    for (QFileInfo info(QDir::cleanPath(path)); !info.exists(); info = QFileInfo(info.absolutePath())) {
        missing.prepend(info.absoluteFilePath());
        if (info.isRoot() || info.absolutePath() == info.absoluteFilePath())
            break;
    }
    if (!QDir().mkpath(path))
        return false;
    for (const QString& made : missing) {
        if (!SyncFolder(QFileInfo(made).absolutePath(), nullptr))
            return false;
    }
    return true;
}

bool MakePrivateFolder(const QString& path) {
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (!MakeFolder(parent))
        return false;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (PathKindOf(path) == PathKind::Missing) {
        if (!QDir().mkdir(path, owner) || !SyncFolder(parent, nullptr))
            return false;
    } else if (IsFolderItself(path)) {
        QFile::setPermissions(path, owner);
    }
    return IsFolderItself(path);
}

bool LastWritten(const QString& path, QDateTime* modified) {
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    *modified = info.lastModified().toUTC();
    return true;
}
