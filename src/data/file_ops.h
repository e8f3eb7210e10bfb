#pragma once

#include <QIODevice>
#include <QString>

class QFile;
class QFileDevice;

// The file steps that Qt does not offer in the form the store needs, kept here so that another platform can
// supply its own calls (on Windows: FlushFileBuffers and MoveFileExW with MOVEFILE_REPLACE_EXISTING).

// Forces the written bytes of an open file to the disk.
bool SyncToDisk(QFileDevice& file);

// Renames `from` over `to` in one step: `to` holds either its old content or the new one, never neither.
// On failure `why` receives the system's words.
bool ReplaceFile(const QString& from, const QString& to, QString* why);

// What stands at a path, judged by its last component itself: a symbolic link there is not followed, and on
// Windows every reparse point (a symbolic link, a junction) counts as a link.
enum class PathKind { Missing, RegularFile, Link, Other };
PathKind PathKindOf(const QString& path);

enum class OpenOutcome {
    Opened,
    NotRegular, // a link, a folder, a device or a pipe stands at the path; nothing was opened or created
    Failed,     // `why` says what the system refused
};

// Opens `file` (by its file name) without ever following a link at the last component of the path, and only when
// what it opens is a regular file. `mode` is ReadWrite, which creates the file when absent, or WriteOnly | NewOnly,
// which creates it and fails when anything at all stands at the path; Unbuffered may be added.
OpenOutcome OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* why);
