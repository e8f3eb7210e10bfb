#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One copy of the program per program folder: a lock file in the user's runtime folder whose name derives from
// the program folder. A lock that no live copy holds is taken over, whatever its content; a live holder is never
// robbed.
class SingleCopyGuard {
public:
    explicit SingleCopyGuard(const QString& programFolder);
    // Tries to take the lock; false when another copy holds it.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The per-user folder of the update markers: the user's cache folder.
QString DefaultMarkerFolder();

// Where the system lacks "細明體" (Windows without the Traditional Chinese fonts), the stand-in font that comes with
// the program takes its place. Nothing elsewhere: there the installed Noto faces stand in.
void RegisterStandInFont();
