// The single-copy guard: a live copy is refused, and a lock that no live copy holds is taken over.
#include "platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>

namespace {

// The other copy: takes the guard of a program folder, says whether it got it, and keeps it until its input ends.
int HoldCopy(const QString& programFolder) {
    SingleCopyGuard guard(programFolder);
    const bool held = guard.acquire();
    std::cout << (held ? "held" : "refused") << std::endl;
    if (!held)
        return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// A later start: refused the guard of a program folder, it asks the copy that holds it to come to the front, and
// says what happened: "refused asked", "refused unanswered" or "held".
int AskToShow(const QString& programFolder) {
    SingleCopyGuard guard(programFolder);
    if (guard.acquire()) {
        std::cout << "held" << std::endl;
        return 1;
    }
    std::cout << (guard.askToShow() ? "refused asked" : "refused unanswered") << std::endl;
    return 0;
}

// A lock file left an hour ago, as a power cut or a killed copy leaves it.
void WriteOldLock(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray OwnPid() {
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

class SingleCopyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void takesOverALockNoCopyHolds_data();
    void takesOverALockNoCopyHolds();
    void refusesALiveCopyAndTakesOverAKilledOne();
    void eachProgramFolderHasItsOwnCopy();
    void aLaterStartAsksTheCopyThatRunsToShow();
    void onlyTheShowRequestIsTaken_data();
    void onlyTheShowRequestIsTaken();
    void noCopyToAskEndsAtOnce();

private:
    // Starts the other copy on a program folder and waits for its word: "held" or "refused".
    QByteArray startOtherCopy(QProcess& other, const QString& programFolder) {
        other.setProgram(QCoreApplication::applicationFilePath());
        other.setArguments({QStringLiteral("--hold-copy"), programFolder});
        other.start();
        if (!other.waitForStarted(10000))
            return {};
        while (!other.canReadLine() && other.waitForReadyRead(10000)) {
        }
        return other.readLine().trimmed();
    }
    // A later start on a program folder, as a separate process; its word.
    QByteArray askFromLaterStart(const QString& programFolder) {
        QProcess later;
        later.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--ask-to-show"), programFolder});
        if (!later.waitForFinished(10000))
            later.kill();
        later.waitForFinished(10000);
        return later.readAllStandardOutput().trimmed();
    }
    void endOtherCopy(QProcess& other) {
        other.closeWriteChannel();
        if (!other.waitForFinished(10000))
            other.kill();
        other.waitForFinished(10000);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_programs;
};

void SingleCopyTest::initTestCase() {
    QVERIFY(m_runtime.isValid());
    // The guard's lock lives in the user's runtime folder; the other copies inherit this one.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), m_runtime.path());
}

void SingleCopyTest::cleanup() {
    const SingleCopyGuard guard(m_programs.path());
    QFile::remove(guard.lockPath());
    QFile::remove(guard.serverName());
}

void SingleCopyTest::takesOverALockNoCopyHolds_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("empty, as a power cut leaves it") << QByteArray();
    QTest::newRow("garbled") << QByteArray("\xff\xfe\x00garbage\n\n\x01", 13);
    QTest::newRow("cut inside the process id") << QByteArray("12");
    QTest::newRow("names a dead process") << "2147483646\nXeLorvan\n" + host + '\n';
    // A process id used again by a live process of this name, which holds no lock.
    QTest::newRow("names a live process that holds nothing")
        << OwnPid() + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' + host + '\n';
}

void SingleCopyTest::takesOverALockNoCopyHolds() {
    QFETCH(QByteArray, content);
    SingleCopyGuard guard(m_programs.path());
    WriteOldLock(guard.lockPath(), content);

    QVERIFY(guard.acquire());
    QVERIFY(ReadFile(guard.lockPath()).startsWith(OwnPid() + '\n'));
    // Now held for real: another copy is refused.
    QProcess other;
    QCOMPARE(startOtherCopy(other, m_programs.path()), QByteArray("refused"));
    endOtherCopy(other);
    QCOMPARE(other.exitCode(), 1);
}

void SingleCopyTest::refusesALiveCopyAndTakesOverAKilledOne() {
    QProcess other;
    QCOMPARE(startOtherCopy(other, m_programs.path()), QByteArray("held"));
    SingleCopyGuard guard(m_programs.path());
    const QByteArray held = ReadFile(guard.lockPath());
    QVERIFY(held.startsWith(QByteArray::number(other.processId()) + '\n'));
    // However old its lock is, and whatever it holds, a live copy keeps it.
    WriteOldLock(guard.lockPath(), held);
    QVERIFY(!guard.acquire());
    QVERIFY(!guard.acquire());
    QCOMPARE(ReadFile(guard.lockPath()), held);
    WriteOldLock(guard.lockPath(), {});
    QVERIFY(!guard.acquire());
    QVERIFY(QFile::exists(guard.lockPath()));
    QCOMPARE(other.state(), QProcess::Running);

    other.kill();
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(guard.acquire());
    QVERIFY(ReadFile(guard.lockPath()).startsWith(OwnPid() + '\n'));
}

void SingleCopyTest::eachProgramFolderHasItsOwnCopy() {
    QTemporaryDir elsewhere;
    SingleCopyGuard guard(m_programs.path());
    QVERIFY(guard.acquire());
    QVERIFY(guard.acquire()); // asking again keeps what it has
    QProcess other;
    QCOMPARE(startOtherCopy(other, elsewhere.path()), QByteArray("held"));
    endOtherCopy(other);
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(SingleCopyGuard(elsewhere.path()).lockPath() != guard.lockPath());
}

void SingleCopyTest::aLaterStartAsksTheCopyThatRunsToShow() {
    // The copy that runs was started after one that was killed, whose lock and socket stayed behind.
    QProcess killed;
    QCOMPARE(startOtherCopy(killed, m_programs.path()), QByteArray("held"));
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    SingleCopyGuard guard(m_programs.path());
    int asked = 0;
    QVERIFY(guard.acquire([&asked] { ++asked; }));

    // Reachable by this user only: beside the lock in the user's runtime folder, closed to others.
    QCOMPARE(QFileInfo(guard.serverName()).absolutePath(), m_runtime.path());
    QVERIFY(!(QFileInfo(guard.serverName()).permissions() &
              (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)));

    for (int start = 1; start <= 2; ++start) {
        QCOMPARE(askFromLaterStart(m_programs.path()), QByteArray("refused asked"));
        QTRY_COMPARE(asked, start);
    }
}

void SingleCopyTest::onlyTheShowRequestIsTaken_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("asked");
    QTest::newRow("show") << QByteArray("show\n") << 1;
    QTest::newRow("another word") << QByteArray("open\n") << 0;
    QTest::newRow("cut short") << QByteArray("sho") << 0;
    QTest::newRow("nothing") << QByteArray() << 0;
}

void SingleCopyTest::onlyTheShowRequestIsTaken() {
    QFETCH(QByteArray, request);
    QFETCH(int, asked);
    SingleCopyGuard guard(m_programs.path());
    int shown = 0;
    QVERIFY(guard.acquire([&shown] { ++shown; }));
    QLocalSocket socket;
    socket.connectToServer(guard.serverName());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    socket.flush();
    socket.disconnectFromServer();
    // The show request is answered at once; give any other its chance to be taken wrongly.
    QTest::qWait(100);
    QCOMPARE(shown, asked);
}

void SingleCopyTest::noCopyToAskEndsAtOnce() {
    SingleCopyGuard guard(m_programs.path());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!guard.askToShow());
    QVERIFY(clock.elapsed() < 1000);
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--hold-copy") == 0) {
        QCoreApplication app(argc, argv);
        return HoldCopy(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--ask-to-show") == 0) {
        QCoreApplication app(argc, argv);
        return AskToShow(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    SingleCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_copy_test.moc"
