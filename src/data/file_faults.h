#pragma once

#include <QByteArrayView>
#include <QString>

class QFileDevice;
class QSaveFile;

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
};

// The policy of the program's own runs: no step fails but by the machine.
const FileFaults& NoFileFaults();
