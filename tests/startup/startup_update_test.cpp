// The look for a newer version against a real HTTP server on 127.0.0.1 started by the test.
#include "platform_download.h"
#include "startup_fixture.h"
#include "update_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Found and NotFound send a full response, Silent accepts the request and sends nothing back, and
// Refused gives up the port before a client can connect.
enum class Reply { Found, NotFound, Silent, Refused };

// A tiny HTTP server: answers every GET with the marker, with a 404, or never.
class MarkerServer : public QObject {
public:
    // Listening without a port number makes the system pick a free one, so tests do not clash over
    // a fixed port.
    explicit MarkerServer(Reply reply) : m_reply(reply) {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        // The port is read before the close below, because a QTcpServer that is not listening
        // reports port 0 and address() must still name the port that was given up.
        m_port = m_server.serverPort();
        if (reply == Reply::Refused) {
            m_server.close(); // nothing listens on the port any more
            return;
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time. Each socket gets its own readyRead handler.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The paths asked for, in order of arrival, one for each complete request. It is filled in
    // Silent mode too, and stays empty with Refused.
    QStringList paths;
    // Deliberately not empty: the tests expect an empty marker file, so a downloader that stored
    // the body would be noticed.
    static inline const QByteArray Body = "vx35 published\r\n";

private:
    // Called for each readyRead of a socket. TCP may deliver a request in pieces, so the bytes are
    // gathered until the blank line that ends the HTTP header has arrived.
    void answer(QTcpSocket* socket) {
        // The first access creates an empty buffer for the socket, and the reference lets the
        // append below change the stored one.
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /Download/vx/vx35.txt HTTP/1.1" split at the spaces has the path at index 1;
        // value(1) gives an empty string instead of failing if there is no such part.
        paths.append(QString::fromLatin1(request.split(' ').value(1)));
        // The path is recorded before this return, so tests with a silent server can still count
        // the requests.
        if (m_reply == Reply::Silent)
            return;
        const bool found = m_reply == Reply::Found;
        const QByteArray body = found ? Body : QByteArray("<html>not here</html>");
        // The brackets around the choice are needed, since + binds more tightly than ?: and would
        // otherwise join the headers to the 404 text alone.
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: text/plain\r\nConnection: close\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The socket closes only after the bytes still waiting have been written, so the response
        // is not cut short.
        socket->disconnectFromHost();
    }

    Reply m_reply;
    QTcpServer m_server;
    quint16 m_port = 0;
    // Kept for each socket, so that the pieces of two connections, as restartWhileDownloading
    // makes, do not mix.
    QHash<QTcpSocket*, QByteArray> m_requests;
};

// The deadline given to every NetworkDownloader here. It is short so that the silent server's
// tests end soon.
constexpr int ShortDeadlineMs = 600;

} // namespace

// Lets Reply travel through a QtTest data column. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reply)

class StartupUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void look_data();
    void look();
    void silentServerEndsWithinDeadline();
    void lookFromSettingsWhileMainWindowHidden();
    void restartWhileDownloading();
    void downloaderCancelCallsNothing();
    void aLinkAtTheMarkerIsNeverWrittenThrough_data();
    void aLinkAtTheMarkerIsNeverWrittenThrough();
    void noLookWithManualModeAndNoPassword();
};

// QtTest runs this after every test and data row. The open windows are listed first and deleted
// before the check, so that a failure does not pass its windows on to the next test.
void StartupUpdateTest::cleanup() {
    const auto open = OpenWindows();
    DeleteTopLevels();
    QVERIFY2(open.isEmpty(), "a window was left open");
}

// The notice column stands for two results at once: the marker exists at the end, and the user was
// asked exactly once.
void StartupUpdateTest::look_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("markerBefore");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("notice");

    QTest::newRow("200, Yes opens the site") << Reply::Found << false << MessageAnswer::Yes << true;
    QTest::newRow("200, No") << Reply::Found << false << MessageAnswer::No << true;
    QTest::newRow("404") << Reply::NotFound << false << MessageAnswer::Yes << false;
    QTest::newRow("refused") << Reply::Refused << false << MessageAnswer::Yes << false;
    // A marker that is already there brings the notice even when the server cannot be reached, and
    // a 404 in the next row does not remove it.
    QTest::newRow("earlier marker, refused") << Reply::Refused << true << MessageAnswer::No << true;
    QTest::newRow("earlier marker, 404 keeps it") << Reply::NotFound << true << MessageAnswer::No << true;
}

// Follows one look through its states 1, 2, 3 and 10, then checks what it left behind: the
// request, the marker file, the message and the opened address.
void StartupUpdateTest::look() {
    QFETCH(Reply, reply);
    QFETCH(bool, markerBefore);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, notice);
    MarkerServer server(reply);
    TestContext t;
    t->updateServerAddress = server.address();
    t->downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    const QString marker = t->markerFolder + QStringLiteral("/vx35.txt");
    // The old marker gets some content, so that the end of the test can tell an untouched file
    // from a rewritten one.
    if (markerBefore) {
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from an earlier run");
    }
    // The answer is prepared for every row; in rows without a notice nobody asks for it.
    t.messages().answers = {answer};
    主視窗 w(t.ctx());
    w.show();
    UpdateCheck& look = w.updateCheck();

    w.StartUpdateCheck();
    QVERIFY(look.timer().isActive());
    QCOMPARE(look.timer().interval(), 150);
    QCOMPARE(look.state(), QStringLiteral("1"));
    QTRY_COMPARE(look.state(), QStringLiteral("2"));
    QVERIFY(look.splash()->isVisible());
    QTRY_COMPARE(look.state(), QStringLiteral("3"));
    // State 3 lasts one 2000 ms interval, so the 4000 ms allowed for reaching state 10 is twice
    // what is needed.
    QCOMPARE(look.timer().interval(), 2000);
    QVERIFY(look.timer().isActive());
    // The question must not come before state 3 has run out, even if the download has already
    // finished.
    QVERIFY(t.messages().asked.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(look.state(), QStringLiteral("10"), 4000);
    QTRY_VERIFY(!look.timer().isActive());
    QVERIFY(!look.splash()->isVisible());

    // With Refused no request can reach the server, so there is no path to compare.
    if (reply != Reply::Refused)
        QCOMPARE(server.paths, QStringList{QStringLiteral("/Download/vx/vx35.txt")});
    QCOMPARE(QFile::exists(marker), notice);
    if (reply == Reply::Found) {
        // Only the marker's presence counts: what the server sent is not stored.
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray());
    } else if (markerBefore) {
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("from an earlier run"));
    }
    QCOMPARE(t.messages().asked.size(), notice ? 1 : 0);
    if (notice) {
        const auto& asked = t.messages().asked[0];
        QCOMPARE(asked.title, QStringLiteral("新版通知"));
        QCOMPARE(asked.text, QStringLiteral("查詢到最新版、請上網下載更新"));
        QCOMPARE(asked.icon, MessageIcon::Question);
        QCOMPARE(asked.buttons, MessageButtons::YesNo);
    }
    // Yes opens the bare server address, not the path of the marker.
    const bool opens = notice && answer == MessageAnswer::Yes;
    QCOMPARE(t.openedUrls, opens ? QList<QUrl>{QUrl(server.address())} : QList<QUrl>{});
}

// A server that accepts but never answers must not hold the look up: the downloader's deadline
// moves it on to state 3, without marker or message.
void StartupUpdateTest::silentServerEndsWithinDeadline() {
    MarkerServer server(Reply::Silent);
    TestContext t;
    t->updateServerAddress = server.address();
    t->downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    主視窗 w(t.ctx());
    UpdateCheck& look = w.updateCheck();
    w.StartUpdateCheck();
    QTRY_VERIFY(look.downloading());
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(look.state(), QStringLiteral("3"), 3000);
    // The clock starts once the download is seen running, so 600 + 500 = 1100 ms is the limit. The
    // wait above allows 3000 ms, so a late end fails here and prints the time it took.
    QVERIFY2(clock.elapsed() < ShortDeadlineMs + 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.paths.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(look.state(), QStringLiteral("10"), 4000);
    QTRY_VERIFY(!look.timer().isActive());
    QVERIFY(!QFile::exists(t->markerFolder + QStringLiteral("/vx35.txt")));
    QVERIFY(t.messages().asked.isEmpty());
}

void StartupUpdateTest::lookFromSettingsWhileMainWindowHidden() {
    MarkerServer server(Reply::Found);
    TestContext t;
    t->updateServerAddress = server.address();
    t->downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    主視窗 w(t.ctx());
    QVERIFY(!w.isVisible());
    bool hiddenDuringNotice = false;
    // Visibility is noted at the moment of the question, since the checks after the look could not
    // tell whether the window had appeared in between.
    t.messages().onAsk = [&](const ScriptedMessages::Asked&) { hiddenDuringNotice = !w.isVisible(); };
    w.StartUpdateCheck(); // as the settings window's look-now does
    QTRY_COMPARE_WITH_TIMEOUT(w.updateCheck().state(), QStringLiteral("10"), 5000);
    QTRY_VERIFY(!w.updateCheck().timer().isActive());
    QCOMPARE(t.messages().asked.size(), 1);
    QVERIFY(hiddenDuringNotice);
    QVERIFY(!w.isVisible());
    // A child of a hidden window is never isVisible(), so that check would prove nothing;
    // isVisibleTo() tells whether the splash would appear if the window were shown.
    QVERIFY(!w.updateCheck().splash()->isVisibleTo(&w));
}

// A second start during a download must drop the first one and begin again from state 1.
void StartupUpdateTest::restartWhileDownloading() {
    MarkerServer server(Reply::Silent);
    TestContext t;
    t->updateServerAddress = server.address();
    auto downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    // Ownership moves to the context on the next line; this plain pointer is only for asking
    // busy() later.
    NetworkDownloader* raw = downloader.get();
    t->downloader = std::move(downloader);
    主視窗 w(t.ctx());
    UpdateCheck& look = w.updateCheck();
    w.StartUpdateCheck();
    QTRY_VERIFY(look.downloading());
    w.StartUpdateCheck();
    // No event loop runs between the second start and these checks, so the cancelling must have
    // happened inside the call itself.
    QCOMPARE(look.state(), QStringLiteral("1"));
    QVERIFY(!look.downloading());
    QVERIFY(!raw->busy());
    QTRY_COMPARE_WITH_TIMEOUT(look.state(), QStringLiteral("10"), 6000);
    QTRY_VERIFY(!look.timer().isActive());
    // One request for each start: the cancelled look had already sent its own, and the second look
    // sends another.
    QCOMPARE(server.paths.size(), 2);
    QVERIFY(t.messages().asked.isEmpty());
}

void StartupUpdateTest::downloaderCancelCallsNothing() {
    MarkerServer server(Reply::Found);
    NetworkDownloader downloader(ShortDeadlineMs);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("m.txt"));
    int calls = 0;
    // The event loop does not run before cancel(), so the download is still under way then. Had
    // its callback been called at any time, the count at the end would be 2 and not 1.
    downloader.download(QUrl(server.address() + QStringLiteral("/Download/vx/vx35.txt")), target,
                        [&](bool) { ++calls; });
    QVERIFY(downloader.busy());
    downloader.cancel();
    QVERIFY(!downloader.busy());
    // A fresh download after the cancel still works, and only its own end is reported.
    bool ok = false;
    downloader.download(QUrl(server.address() + QStringLiteral("/Download/vx/vx35.txt")), target, [&](bool result) {
        ++calls;
        ok = result;
    });
    QTRY_VERIFY(!downloader.busy());
    QCOMPARE(calls, 1);
    QVERIFY(ok);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The result is reported as true, yet the file is empty: the body is not stored by the
    // downloader itself.
    QCOMPARE(file.readAll(), QByteArray());
}

void StartupUpdateTest::aLinkAtTheMarkerIsNeverWrittenThrough_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file") << true;
    QTest::newRow("a dangling link") << false;
}

// Whoever can create files in the marker folder must not make the program write where they want.
void StartupUpdateTest::aLinkAtTheMarkerIsNeverWrittenThrough() {
    QFETCH(bool, targetExists);
#if defined(_WIN32)
    QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with developer rights");
#endif
    MarkerServer server(Reply::Found);
    TestContext t;
    t->updateServerAddress = server.address();
    t->downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    QTemporaryDir elsewhere;
    // The leading dot makes the file hidden, which is why the listing below asks for QDir::Hidden.
    const QString target = elsewhere.filePath(QStringLiteral(".bashrc"));
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("alias ls='ls -F'\n");
    }
    const QString marker = t->markerFolder + QStringLiteral("/vx35.txt");
    // Makes a link named marker that points to target. The target need not exist, which gives the
    // dangling row.
    QVERIFY(QFile::link(target, marker));
    主視窗 w(t.ctx());
    w.StartUpdateCheck();
    QTRY_COMPARE_WITH_TIMEOUT(w.updateCheck().state(), QStringLiteral("10"), 5000);
    QTRY_VERIFY(!w.updateCheck().timer().isActive());
    // Proves that the look really reached the server, so the untouched link is not merely the
    // result of a look that never ran.
    QCOMPARE(server.paths.size(), 1);
    QCOMPARE(QFileInfo(marker).symLinkTarget(), target);
    // In the dangling row the folder must still be empty: creating a file through the link would
    // show up here.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
             targetExists ? QStringList{QStringLiteral(".bashrc")} : QStringList());
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("alias ls='ls -F'\n"));
    }
}

// Mode "1" with no password shows the menu at once and starts no look, so the state stays "0" and
// the server is never asked.
void StartupUpdateTest::noLookWithManualModeAndNoPassword() {
    MarkerServer server(Reply::Found);
    TestContext t;
    t->updateServerAddress = server.address();
    t->downloader = std::make_unique<NetworkDownloader>(ShortDeadlineMs);
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    QVERIFY(w->isVisible());
    QVERIFY(!w->updateCheck().timer().isActive());
    QCOMPARE(w->updateCheck().state(), QStringLiteral("0"));
    QVERIFY(!w->updateCheck().splash()->isVisible());
    QVERIFY(server.paths.isEmpty());
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// after it.
QTEST_MAIN(StartupUpdateTest)
#include "startup_update_test.moc"
