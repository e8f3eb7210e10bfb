/*
 * Gives a new context default services that need no network, printer or window, and attaches
 * backups to file writes in a separate step. The constructor leaves `backups` null, so writes have
 * no guard from here until KeepBackups runs.
 */
#include "app_context.h"

#include <QObject>
#include <QPrinter>
#include <QTimer>

namespace {

class InertMessages final : public Messages {
public:
    MessageAnswer ask(const QString&, const QString&, MessageIcon, MessageButtons buttons) override {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

// Fails every download, after the caller has returned, as a download without a network would.
class InertDownloader final : public Downloader {
public:
    void download(const QUrl&, const QString&, std::function<void(bool ok)> done) override {
        // The zero timer fires from the event loop, so `done` is never called if no loop runs.
        QTimer::singleShot(0, m_pending.get(), [done = std::move(done)] { done(false); });
    }
    // Dropping the object that carries the pending failures drops them too.
    void cancel() override { m_pending = std::make_unique<QObject>(); }

private:
    std::unique_ptr<QObject> m_pending = std::make_unique<QObject>();
};

} // namespace

// The height is 1024 * 15 = 15360 twips, and 15360 / 15 gives 1024 pixels; replace both callables
// consistently.
AppContext::AppContext()
    : now([] { return QDateTime::currentDateTime(); }), messages(std::make_unique<InertMessages>()),
      openUrl([](const QUrl&) { return false; }), downloader(std::make_unique<InertDownloader>()),
      defaultPrinter([]() -> std::unique_ptr<QPrinter> { return nullptr; }),
      screenHeightTwips([] { return 1024 * 15; }), twipsPerPixelY([] { return 15; }),
      anotherCopyRunning([] { return false; }), askRunningCopyToShow([] {}), bringToFront([] {}), endProgram([] {}),
      chooseInvoiceFile([](QWidget*) { return QString(); }),
      chooseSaveFile([](QWidget*, const QString&, const QString&, const QString&) { return QString(); }) {
    // Both lambdas share this string and keep it alive; replacing just one separates reading from
    // writing.
    auto clipboard = std::make_shared<QString>();
    setClipboardText = [clipboard](const QString& text) { *clipboard = text; };
    clipboardText = [clipboard] { return *clipboard; };
    // Looks up setClipboardText at each call, so a replacement receives tables too.
    setClipboardTable = [this](const QString& text, const QString&) { setClipboardText(text); };
}

AppContext::~AppContext() = default;

void KeepBackups(AppContext& ctx) {
    // The day is read through `ctx` at each call, so a replaced `now` takes effect.
    ctx.backups = std::make_unique<Backups>(ctx.programFolder, [&ctx] { return ctx.today(); });
    ctx.fileFaults->setGuard(ctx.backups.get());
}
