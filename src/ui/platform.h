#pragma once

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One copy of the program per program folder: a lock file in the user's runtime folder whose name derives from
// the program folder. A lock that no live copy holds is taken over, whatever its content; a live holder is never
// robbed. The copy that holds it listens, under a name of the same derivation that only this user can reach, for a
// later start's one request: come to the front.
class SingleCopyGuard {
public:
    explicit SingleCopyGuard(const QString& programFolder);
    ~SingleCopyGuard();
    // Tries to take the lock; false when another copy holds it. Once it holds the lock, a later start's askToShow
    // calls `asked`, on this thread's event loop.
    bool acquire(std::function<void()> asked = {});
    // Asks the copy that holds the lock to come to the front, waiting a moment at most; false when none answered.
    bool askToShow();
    QString lockPath() const { return m_path; }
    QString serverName() const { return m_serverName; }

private:
    void listen();

    QString m_path;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_asked;
};

// The per-user folder of the update markers: the user's cache folder.
QString DefaultMarkerFolder();

// Where the system lacks "細明體" (Windows without the Traditional Chinese fonts), the stand-in font that comes with
// the program takes its place. Nothing elsewhere: there the installed Noto faces stand in.
void RegisterStandInFont();
