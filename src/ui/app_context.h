#pragma once

#include "messages.h"

#include "backups.h"
#include "settings.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// Asks for one address, asynchronously, and leaves a file at `targetFile` when the reply succeeds: `done(true)` only
// after a successful reply and a complete write of the file; a failure or a time-out leaves no file behind.
class Downloader {
public:
    virtual ~Downloader() = default;
    virtual void download(const QUrl& address, const QString& targetFile, std::function<void(bool ok)> done) = 0;
    // Stops a download under way; its `done` is not called.
    virtual void cancel() = 0;
};

// Everything that differs between a user's run and a test. One instance is handed to every window. Its services
// are plain callables so that a test can replace each one; main() fills in the real ones. A context as constructed
// is inert, so that no service is ever missing: the real clock, boxes that answer No or OK unseen, no web browser,
// downloads that fail at once, a clipboard of its own, no printer, no file chosen to open or to save, a 1024-pixel
// screen, no other copy to ask or be asked, and an end of the program that does nothing.
struct AppContext {
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    QString programFolder; // the folder of the executable: month files, categories, settings, acceptance marker
    QString markerFolder;  // where the update markers live (a per-user folder)
    QString programTitle;
    QString updateServerAddress; // no trailing slash
    QString homePageAddress;     // no trailing slash

    SettingsRecord settings; // 共用記存: the one settings record of the run

    std::function<QDateTime()> now;
    // Makes the stored form of a password; empty when it cannot be made (Argon2id finds no memory).
    std::function<QString(const QString&)> hashPassword = HashPassword;
    // The steps of every file write; a test hands in one that fails at a chosen step.
    std::unique_ptr<FileFaults> fileFaults = std::make_unique<FileFaults>();
    // The copies kept in 備份 before the program folder's files change; none until KeepBackups.
    std::unique_ptr<Backups> backups;
    std::unique_ptr<Messages> messages;
    std::function<bool(const QUrl&)> openUrl;
    std::unique_ptr<Downloader> downloader;
    std::function<void(const QString&)> setClipboardText;
    std::function<QString()> clipboardText;
    // A table: the plain text beside an HTML table of typed cells, which spreadsheets take first. As constructed it
    // hands the text to setClipboardText and drops the HTML.
    std::function<void(const QString& text, const QString& html)> setClipboardTable;
    // The system's default printer; null when there is none.
    std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
    // Height of the screen in twips, and twips per pixel in the vertical direction.
    std::function<int()> screenHeightTwips;
    std::function<int()> twipsPerPixelY;
    // Whether another copy of the program runs on this program folder.
    std::function<bool()> anotherCopyRunning;
    // Asks the copy that runs to bring its window to the front: a second start calls it before it ends.
    std::function<void()> askRunningCopyToShow;
    // What the copy that runs does when a later start asks it so: the main window puts its own in here.
    std::function<void()> bringToFront;
    // Ends the program.
    std::function<void()> endProgram;
    // Asks the user for a file of e-invoices to import; empty when none was chosen (the inert context chooses none).
    std::function<QString(QWidget* parent)> chooseInvoiceFile;
    // Asks the user where to save a file, offering `suggestedName` (a file name) and the types of `filter`; the path
    // chosen, or empty when the user chose none (the inert context chooses none). A file already there has been
    // confirmed for replacing.
    std::function<QString(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter)>
        chooseSaveFile;

    Messages& box() const { return *messages; }
    QDate today() const { return now().date(); }
};

// Keeps copies of the program folder's files (on the context's clock) before every write through `fileFaults`.
// Called once the program folder is set, and again after it or `fileFaults` is replaced.
void KeepBackups(AppContext& ctx);

// The real context of a user's run: program folder = the folder of the executable.
std::unique_ptr<AppContext> MakeRealContext();
