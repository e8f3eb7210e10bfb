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
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {
constexpr std::chrono::milliseconds NewLockAge(10);
// How long a second start waits for the copy that runs to take its request.
constexpr int AskTimeoutMs = 1000;
// The one request between copies; nothing else is read or sent.
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
}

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
    const QString base = runtime + QStringLiteral("/XeLorvan-") + QString::fromLatin1(key.toHex().left(16));
    m_path = base + QStringLiteral(".lock");
#if defined(_WIN32)
    // A named pipe: one name space for the whole machine, so the name carries this user's folder of the lock too.
    const QByteArray own = QCryptographicHash::hash(m_path.toUtf8(), QCryptographicHash::Sha256);
    m_serverName = QStringLiteral("XeLorvan-") + QString::fromLatin1(own.toHex().left(32));
#else
    // A socket beside the lock, in the user's own runtime folder, not in the shared temporary folder.
    m_serverName = base + QStringLiteral(".socket");
#endif
}

SingleCopyGuard::~SingleCopyGuard() = default;

bool SingleCopyGuard::acquire(std::function<void()> asked) {
    if (asked)
        m_asked = std::move(asked);
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A live copy keeps its lock file open under a native lock (flock; on Windows a handle that forbids deleting
    // it), and QLockFile removes a lock it deems stale only when it can take that native lock itself. So age alone
    // never robs a live copy, and every lock that no live copy holds is taken over, whatever it holds: a killed
    // copy's, or an empty or garbled one as a power cut leaves it. The few milliseconds spare a lock that another
    // copy is creating at this very moment, before its native lock is on.
    m_lock->setStaleLockTime(NewLockAge);
    if (!m_lock->tryLock(0))
        return false;
    listen();
    return true;
}

void SingleCopyGuard::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, no live copy listens: a socket file left by a killed copy is in the way only.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        // The single copy holds all the same; a later start just ends without bringing this one up.
        qWarning("no request of a later start can reach this copy: %s", qPrintable(m_server->errorString()));
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            auto take = [this, socket] {
                if (socket->bytesAvailable() < ShowRequest.size())
                    return;
                const bool show = socket->read(ShowRequest.size()) == ShowRequest;
                socket->disconnectFromServer();
                if (show && m_asked)
                    m_asked();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            take();
        }
    });
}

bool SingleCopyGuard::askToShow() {
#if defined(_WIN32)
    // The start the user just made may take the front; Windows lets the copy that runs take it only by this leave.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AskTimeoutMs))
        return false;
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(AskTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(AskTimeoutMs);
    return sent;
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
    ctx->setClipboardTable = [](const QString& text, const QString& html) {
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    };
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
    ctx->anotherCopyRunning = [guard, context = ctx.get()] {
        return !guard->acquire([context] { context->bringToFront(); });
    };
    ctx->askRunningCopyToShow = [guard] { guard->askToShow(); };
    ctx->endProgram = [] { QCoreApplication::exit(0); };
    ctx->chooseInvoiceFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("選擇電子發票檔"),
                                            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                            QStringLiteral("電子發票檔 (*.csv *.txt);;所有檔案 (*)"));
    };
    // The folder chosen last, for the next save of the run; the user's documents at first.
    auto saveFolder = std::make_shared<QString>(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    ctx->chooseSaveFile = [saveFolder](QWidget* parent, const QString& title, const QString& suggestedName,
                                       const QString& filter) {
        // A desktop without a documents folder starts in the home folder, never in the program's working folder.
        const QString folder = QDir(*saveFolder).exists() ? *saveFolder : QDir::homePath();
        const QString path = QFileDialog::getSaveFileName(parent, title, QDir(folder).filePath(suggestedName), filter);
        if (!path.isEmpty())
            *saveFolder = QFileInfo(path).absolutePath();
        return path;
    };
    KeepBackups(*ctx);
    return ctx;
}
