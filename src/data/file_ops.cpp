/*
 * Gives a file write its two durable steps: forcing written bytes to the disk and renaming a
 * finished file over another. A caller syncs the new file before renaming it, or a power cut could
 * leave the new name on incomplete content. A process-wide fault setting can make the rename
 * report failure.
 */
#include "file_ops.h"

#include "file_faults.h"

#include <QFile>
#include <QFileDevice>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
// <windows.h> turns the name into ReplaceFileW.
#undef ReplaceFile
#else
#include <unistd.h>
#endif

namespace {
// Atomic, so one thread may set it while another is in ReplaceFile; it holds until set again.
std::atomic<FileFault> g_fault{FileFault::None};
}

void SetFileFaultForTesting(FileFault fault) { g_fault = fault; }
FileFault CurrentFileFault() { return g_fault; }

bool SyncToDisk(QFileDevice& file) {
    // Qt's own buffer must reach the system first, since the sync below covers only bytes the
    // system already has.
    if (!file.flush())
        return false;
    // A device without an open system file gives -1, which counts as a failed sync.
    const int fd = file.handle();
    if (fd < 0)
        return false;
#if defined(_WIN32)
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool ReplaceFile(const QString& from, const QString& to, QString* why) {
    // Checked before either path is touched, so a simulated failure leaves both files as they
    // were.
    if (g_fault == FileFault::ReplaceFails) {
        if (why)
            *why = QStringLiteral("simulated failure");
        return false;
    }
#if defined(_WIN32)
    // Without the replace flag the move fails when `to` exists. No copying is allowed, so both
    // paths must be on one volume.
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
