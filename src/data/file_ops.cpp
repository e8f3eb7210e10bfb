#include "file_ops.h"

#include "file_faults.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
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
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool ReplaceFile(const QString& from, const QString& to, QString* why) {
#if defined(_WIN32)
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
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
