#pragma once

#include <QString>

class QFileDevice;

// The two file steps that Qt does not offer in the form the store needs, kept here so that another platform can
// supply its own calls (on Windows: FlushFileBuffers and MoveFileExW with MOVEFILE_REPLACE_EXISTING).

// Forces the written bytes of an open file to the disk.
bool SyncToDisk(QFileDevice& file);

// Renames `from` over `to` in one step: `to` holds either its old content or the new one, never neither.
// On failure `why` receives the system's words.
bool ReplaceFile(const QString& from, const QString& to, QString* why);
