// Kills a process that changes a month, at random moments, and checks after every kill that the month file holds
// the records from before the change in progress or those after it: never fewer, never a broken line, and never
// the month only in the delete's temporary file.
#include "codec.h"
#include "crash_state.h"
#include "record_store.h"
#include "test_context.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

struct Logged {
    QByteArray done;                   // the state after the last finished change
    std::optional<QByteArray> pending; // the state that the change in progress leaves
    QByteArray failure;
    int finished = 0;
};

Logged ReadLog(const QString& path, const QByteArray& before) {
    Logged logged;
    logged.done = before;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return logged;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("B ")) {
            const qsizetype space = line.indexOf(' ', 2);
            logged.pending = space < 0 ? QByteArray() : line.mid(space + 1);
        } else if (line.startsWith("E ") && logged.pending) {
            logged.done = *logged.pending;
            logged.pending.reset();
            ++logged.finished;
        } else if (line.startsWith("F ")) {
            logged.failure = line;
        }
    }
    return logged;
}

// Every line ends in CR LF and holds exactly the eight fields of one record.
QString BrokenLine(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    if (!bytes.endsWith("\r\n"))
        return QStringLiteral("the file does not end in a line end");
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const QString text = DecodeCp950(line);
        if (!line.endsWith('\r') || ReadFields(text).size() != 8)
            return QStringLiteral("broken line: ") + text;
    }
    return {};
}

ExpenseRecord Seed(int i) {
    ExpenseRecord r;
    r.day = QStringLiteral("%1日").arg(i + 1);
    r.category = QStringLiteral("餐費");
    r.content = QStringLiteral("原有%1").arg(i);
    r.amount = QString::number(10 * (i + 1));
    return r;
}

} // namespace

class CrashConsistencyTest : public QObject {
    Q_OBJECT

private slots:
    void killedAtAnyMomentTheMonthStaysWhole();
};

void CrashConsistencyTest::killedAtAnyMomentTheMonthStaysWhole() {
    TestContext t;
    RecordStore store(t.folder());
    QList<ExpenseRecord> start;
    for (int i = 0; i < 5; ++i)
        start.append(Seed(i));
    QVERIFY(store.RewriteMonth(CrashYear, CrashMonth, start).ok());
    QByteArray state = StateText(start);
    const QString monthPath = store.MonthFilePath(CrashYear, CrashMonth);
    const QString temporaryPath = store.temporaryMonthFilePath(CrashYear, CrashMonth);

    // Bounded in time as well as in kills, for slow machines.
    constexpr int Kills = 300;
    constexpr qint64 TimeLimitMs = 50'000;
    QElapsedTimer clock;
    clock.start();
    int finished = 0;
    for (int kill = 0; kill < Kills && clock.elapsed() < TimeLimitMs; ++kill) {
        const quint32 seed = 20261222u + quint32(kill);
        const QString log = t.path(QStringLiteral("log-%1.txt").arg(kill));
        QProcess helper;
        // Under Wine a start now and then fails with an internal error while many processes come and go: a start
        // that failed is no kill, and is tried again.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            helper.start(QStringLiteral(XL_CRASH_HELPER), {t.folder(), QString::number(seed), log});
            started = helper.waitForStarted(10'000);
        }
        QVERIFY2(started, qPrintable(helper.errorString()));
        QVERIFY2(helper.waitForReadyRead(10'000), "the helper did not start its changes");
        // Anywhere from the first change to a few dozen later, whichever step each is in.
        QRandomGenerator random(seed);
        QThread::usleep(random.bounded(25'000));
        helper.kill();
        QVERIFY(helper.waitForFinished(10'000));
        const QString where = QStringLiteral("after kill %1 (seed %2)").arg(kill).arg(seed);
        QVERIFY2(helper.exitStatus() == QProcess::CrashExit,
                 qPrintable(where + u": the helper stopped by itself: "_qs +
                            QString::fromLocal8Bit(helper.readAllStandardError())));

        const Logged logged = ReadLog(log, state);
        QVERIFY2(logged.failure.isEmpty(), qPrintable(where + u": "_qs + QString::fromUtf8(logged.failure)));
        QVERIFY2(QFileInfo(monthPath).isFile(),
                 qPrintable(where + (QFileInfo::exists(temporaryPath) ? u": the month is only in the temporary file"_qs
                                                                      : u": the month file is gone"_qs)));
        const QByteArray bytes = ReadWholeFile(monthPath);
        const QString broken = BrokenLine(bytes);
        QVERIFY2(broken.isEmpty(), qPrintable(where + u": "_qs + broken));
        const QByteArray now = StateText(store.ReadMonth(CrashYear, CrashMonth));
        QVERIFY2(now == logged.done || (logged.pending && now == *logged.pending),
                 qPrintable(where +
                            u": the month holds neither the records before the change nor those after it:\n"_qs +
                            DecodeCp950(bytes)));
        state = now;
        finished += logged.finished;
        QFile::remove(log);
    }
    // The kills must have met the helper at work, or the checks above proved nothing.
    QVERIFY2(finished > 0, "no change was finished before a kill");
}

QTEST_GUILESS_MAIN(CrashConsistencyTest)
#include "crash_consistency_test.moc"
