#pragma once

#include "file_error.h"
#include "file_stamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>
#include <initializer_list>

class QDateTime;
class QFile;
class QFileDevice;
class QSaveFile;
class WriteGuard;

// The only code of the data layer that touches the file system. The steps that Qt does not offer in the form the
// store needs are kept here so that another platform can supply its own calls (on Windows: FlushFileBuffers and
// MoveFileExW with MOVEFILE_REPLACE_EXISTING).

// The steps of a file write at which the machine can fail it: a full disk stops a write half-way, a crash or a
// pulled cable keeps the new file from taking the old one's place. The store and the settings writer take these
// steps through the policy they are given; this one takes them plainly, and a test hands in one that fails at a
// chosen step to show that the old file stays whole.
class FileFaults {
public:
    virtual ~FileFaults() = default;

    // Writes the bytes to the open file; the number written, which the caller checks against the size.
    virtual qint64 write(QFileDevice& file, QByteArrayView bytes) const;
    // Puts a save file's finished new file in the old one's place (QSaveFile::commit).
    virtual bool commit(QSaveFile& file) const;
    // Renames `from` over `to` in one step (ReplaceFile); on failure `why` receives the system's words.
    virtual bool replace(const QString& from, const QString& to, QString* why) const;
    // Forces a folder's entries (a rename into it, a new file) to the disk (SyncFolder).
    virtual bool syncFolder(const QString& folder, QString* why) const;

    // Asked by every write before it changes a file; none by default. The program's runs keep their backups so.
    void setGuard(const WriteGuard* guard) { m_guard = guard; }
    const WriteGuard* guard() const { return m_guard; }

private:
    const WriteGuard* m_guard = nullptr;
};

// The bytes a writer has just read of the file it is about to change, and their stamp (FileStamp::of).
struct FileAsRead {
    QByteArray bytes;
    FileStamp stamp;
};

// What a write asks before it changes the file at `path` (which may be missing): an error stops the write, and
// nothing is changed. `faults` is the policy of the write, for the guard's own writes. `read` (may be null): what
// the writer read of the file, which the guard may take for the file while it still stands as stamped.
class WriteGuard {
public:
    virtual ~WriteGuard() = default;
    virtual FileError beforeChange(const QString& path, const FileFaults& faults, const FileAsRead* read) const = 0;
};

// The policy of the program's own runs: no step fails but by the machine.
const FileFaults& NoFileFaults();

// Reads a whole file; a missing file gives an empty array and no error.
QByteArray ReadWholeFile(const QString& path, FileError* error = nullptr);
// The same for a file of at most `largest` bytes: a larger one is not read, and `tooLarge` is set.
QByteArray ReadWholeFileUpTo(const QString& path, qint64 largest, bool* tooLarge, FileError* error = nullptr);
// The same into `bytes`, whose storage is kept from one file to the next: a run over many files of about one size
// takes fresh memory from the system once, not for every file. `bytes` is empty after a failure.
void ReadWholeFileInto(const QString& path, QByteArray& bytes, FileError* error = nullptr);
// Every write below asks the policy's guard first, and returns success only once the file's folder is synced after
// the rename, or after the new file was created.
//
// `read` (when given) is what the caller read of the file just before, handed to the guard.
//
// Writes a whole file atomically (write beside it, flush, fsync, rename over it). Refuses, writing nothing, when a
// symbolic link (dangling or not) or anything but a regular file stands at the path.
FileError WriteWholeFile(const QString& path, const QByteArray& bytes, const FileFaults& faults = NoFileFaults(),
                         const FileAsRead* read = nullptr);
// Adds text at the end of a file, creating it when absent, in the encoding the file was saved in; a file whose last
// line lacks its line end gets one first. A failed write cuts the file back to its old size. Refuses text that the
// file's encoding cannot hold, and what is no regular file, as WriteWholeFile does.
FileError AppendToFile(const QString& path, const QString& text, const FileFaults& faults = NoFileFaults());
// Writes `bytes` into `temporary`, always a new file (a stale one, or a link planted under its name, is removed
// first), then renames it over `path` in one step; errors name `path`. Nothing is left at `temporary` on failure.
FileError WriteThroughTemporary(const QString& temporary, const QString& path, const QByteArray& bytes,
                                const FileFaults& faults = NoFileFaults(), const FileAsRead* read = nullptr);
// The same for bytes given in runs, written one after the other.
FileError WriteThroughTemporary(const QString& temporary, const QString& path,
                                std::initializer_list<QByteArrayView> pieces, const FileFaults& faults = NoFileFaults(),
                                const FileAsRead* read = nullptr);
// Takes one piece of a file being written; false once a piece could not be written.
using PieceWriter = std::function<bool(QByteArrayView)>;
// The same for bytes made as they are written: `produce` hands them to the writer it is given piece by piece, so that
// a month of megabytes needs no block of its size, and returns what refused them (a piece that could not be written
// is reported as the write's own failure). Once all are written, `written` (when given) sees the whole file as it
// is about to be put in place. The write guard is asked only once the bytes are made: a refusal changes nothing.
FileError WriteThroughTemporary(const QString& temporary, const QString& path,
                                const std::function<FileError(const PieceWriter&)>& produce,
                                const FileFaults& faults = NoFileFaults(), const FileAsRead* read = nullptr,
                                const std::function<void(QByteArrayView)>& written = {});

// Whether anything stands at the path, as a reading sees it, and when it was last written (UTC).
bool LastWritten(const QString& path, QDateTime* modified);

// Whether a file stands at the path, or a link to one, as a reading sees it; a folder is none.
bool IsFile(const QString& path);
// Removes the file at the path; a link there goes itself, never its target.
bool RemoveFile(const QString& path);
// Makes the folder and the folders above it that are missing, each made one synced into its parent; true when it
// stands afterwards.
bool MakeFolder(const QString& path);
// The same for a folder that only the user may enter (on Windows, as the folders above it allow); false when
// anything but a folder itself (a link) stands there afterwards.
bool MakePrivateFolder(const QString& path);
// Forces the entries of a folder to the disk, so that a file renamed or created in it is found there after a power
// cut. On Windows the rename (MOVEFILE_WRITE_THROUGH) and the flush of a new file carry the entry with them.
bool SyncFolder(const QString& folder, QString* why);

// Forces the written bytes of an open file to the disk.
bool SyncToDisk(QFileDevice& file);

// Renames `from` over `to` in one step: `to` holds either its old content or the new one, never neither.
// On failure `why` receives the system's words.
bool ReplaceFile(const QString& from, const QString& to, QString* why);

// What stands at a path, judged by its last component itself: a symbolic link there is not followed, and on
// Windows every reparse point (a symbolic link, a junction) counts as a link.
enum class PathKind { Missing, RegularFile, Link, Other };
PathKind PathKindOf(const QString& path);
// Whether a folder itself stands at the path: not a link (or reparse point) to one, not a file.
bool IsFolderItself(const QString& path);

enum class OpenOutcome {
    Opened,
    NotRegular, // a link, a folder, a device or a pipe stands at the path; nothing was opened or created
    Failed,     // `why` says what the system refused
};

// Opens `file` (by its file name) without ever following a link at the last component of the path, and only when
// what it opens is a regular file. `mode` is ReadWrite, which creates the file when absent, or WriteOnly | NewOnly,
// which creates it and fails when anything at all stands at the path; Unbuffered may be added.
OpenOutcome OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* why);
