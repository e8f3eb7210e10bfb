#include "platform.h"

#include "app_context.h"
#include "fonts.h"
#include "platform_download.h"
#include "xl_config.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>

SingleCopyGuard::SingleCopyGuard(const QString& programFolder) {
#if defined(_WIN32)
    // Windows has no runtime folder: Qt answers with the user's profile folder, no place for a lock file.
    QString runtime;
#else
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (runtime.isEmpty()) {
        // Never the shared temporary folder: another user could hold the lock there and keep this copy from starting.
        runtime = DefaultMarkerFolder();
        QDir().mkpath(runtime);
    }
    const QByteArray key = QCryptographicHash::hash(QDir(programFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    m_path = runtime + QStringLiteral("/XeLorvan-") + QString::fromLatin1(key.toHex().left(16)) + QStringLiteral(".lock");
}

bool SingleCopyGuard::acquire() {
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead holder's lock counts as stale
    return m_lock->tryLock(0);
}

QString DefaultMarkerFolder() {
    // On Windows too: a user without administrator rights cannot create files in the root of drive C.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/XeLorvan");
}

void RegisterStandInFont() {
#if defined(_WIN32)
    if (QFontDatabase::hasFamily(MingLiU) || QFontDatabase::hasFamily(QStringLiteral("MingLiU")))
        return;
    // The Windows build puts Noto Sans Mono CJK TC, cut to code page 950, into the fonts folder of the program.
    QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/fonts/NotoSansMonoCJKtc-Regular.otf"));
#endif
}

std::unique_ptr<AppContext> MakeRealContext() {
    auto ctx = std::make_unique<AppContext>();
    ctx->programFolder = QCoreApplication::applicationDirPath();
    ctx->markerFolder = DefaultMarkerFolder();
    QDir().mkpath(ctx->markerFolder);
    ctx->programTitle = QStringLiteral(XL_PROGRAM_TITLE);
    ctx->updateServerAddress = QStringLiteral(XL_UPDATE_SERVER_ADDRESS);
    ctx->homePageAddress = QStringLiteral(XL_HOME_PAGE_ADDRESS);
    ctx->now = [] { return QDateTime::currentDateTime(); };
    ctx->messages = std::make_unique<BoxMessages>();
    ctx->openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    ctx->downloader = std::make_unique<NetworkDownloader>();
    ctx->setClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    ctx->clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    ctx->defaultPrinter = []() -> std::unique_ptr<QPrinter> {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    };
    ctx->screenHeightTwips = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().height() * 15 : 0;
    };
    ctx->twipsPerPixelY = [] { return 15; };
    auto guard = std::make_shared<SingleCopyGuard>(ctx->programFolder);
    ctx->anotherCopyRunning = [guard] { return !guard->acquire(); };
    ctx->endProgram = [] { QCoreApplication::exit(0); };
    return ctx;
}
