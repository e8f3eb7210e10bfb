// Each write path, traced from outside by strace: the new bytes are synced before the rename that puts them in
// place, and the folder is synced after every rename, new file and new folder, all before the write returns.
#include "backups.h"
#include "test_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

namespace {

// The helper gets this day as an argument and the prepared copies are named by it, so the clock of
// the machine does not decide which copy is today's.
const QDate Today(2026, 12, 22);
const QString MonthName = QStringLiteral("2026年12月份支出記錄.txt");
const QString CategoryName = QStringLiteral("開支種類.txt");

QByteArray Line(const QString& day, const QString& content) {
    return Cp950(QStringLiteral("\"%1\",\"餐費\",\"%2\",\"10\",\"\",\"12\",\"12\",\"vx\"\r\n").arg(day, content));
}

// strace -xx writes every string as \xNN escapes.
QString Unescape(QStringView text) {
    // The bytes are gathered first and decoded together, because one character spans several
    // escapes: \xe5\x82\x99 is 備, and none of the three bytes is valid UTF-8 alone.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs three more characters after the backslash; a shorter tail is copied as
        // it stands.
        if (text[i] == u'\\' && i + 3 < text.size() && text[i + 1] == u'x') {
            bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            bytes += char(text[i].unicode());
        }
    }
    return QString::fromUtf8(bytes);
}

struct Call {
    QString name;
    QStringList strings; // the quoted arguments, then the paths that -y shows in <…>, in order
    QList<int> fds;      // the descriptors among the arguments, in order
    QString flags;
    // Stays -1, with the name empty, when the line is not a finished call.
    long result = -1;
    QString resultPath; // of a descriptor returned
    QString line;
};

// Takes one trace line apart. An openat relative to AT_FDCWD, shown with the path /, that opens
// "/a" gives the strings / and /a and the descriptor -100. The folder's own path therefore comes
// first, and CheckTrace has to count it in its indexes.
Call ParseCall(const QString& line) {
    // The leading number is a process id, which is optional. Strings arrive as escapes, so a
    // bracket or quote inside a file name cannot end a group early.
    static const QRegularExpression head(QStringLiteral(R"(^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?)"));
    static const QRegularExpression quoted(
        QStringLiteral(R"re("((?:\\x[0-9a-f]{2})*)"|(-?\d+|AT_FDCWD)<((?:\\x[0-9a-f]{2})*)>)re"));
    Call call;
    call.line = line;
    const QRegularExpressionMatch match = head.match(line);
    if (!match.hasMatch())
        return call;
    call.name = match.captured(1);
    const QString arguments = match.captured(2);
    call.result = match.captured(3).toLong();
    call.resultPath = Unescape(match.captured(4));
    call.flags = arguments;
    for (auto it = quoted.globalMatch(arguments); it.hasNext();) {
        const QRegularExpressionMatch part = it.next();
        // An empty string argument counts as captured too, so it keeps its place and the later
        // indexes stay right.
        if (part.hasCaptured(1)) {
            call.strings.append(Unescape(part.captured(1)));
        } else {
            // -100 is the value of AT_FDCWD on Linux, and no open descriptor has a negative
            // number.
            call.fds.append(part.captured(2) == u"AT_FDCWD" ? -100 : part.captured(2).toInt());
            call.strings.append(Unescape(part.captured(3)));
        }
    }
    return call;
}

QString FolderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// What the trace shows against the rules; empty when it keeps them all.
// `placed` receives the files that a rename or a link put in place.
QStringList CheckTrace(const QList<Call>& calls, const QSet<QString>& newFiles, QSet<QString>* placed) {
    // Replays the calls in order. For a rewrite through a temporary file, the write puts its
    // descriptor into unsynced, fsync takes it out and sets dataSynced, the rename uses that up
    // and leaves an entry in pending, and fsync on the folder's descriptor clears the entry. What
    // is still in pending or unsynced at the end is a fault.
    QStringList faults;
    QSet<int> folders;                      // descriptors opened on a folder
    QSet<int> unsynced;                     // files written to since their last sync
    bool dataSynced = false;                // a file's bytes were synced since the last rename
    QList<QPair<QString, QString>> pending; // folder → what waits for its sync
    for (const Call& call : calls) {
        // A failed call changed nothing on the disk, so it neither needs a sync nor counts as one.
        if (call.result < 0)
            continue;
        const QString& n = call.name;
        if (n == u"openat" || n == u"open") {
            const QString path = call.strings.value(n == u"openat" ? 1 : 0);
            // The flags are searched in the raw argument text. Only a creation the row expects has
            // to wait for a folder sync here; a temporary file matters once it is renamed or
            // linked.
            if (call.flags.contains(u"O_DIRECTORY"))
                folders.insert(int(call.result));
            else if (call.flags.contains(u"O_CREAT") && newFiles.contains(QFileInfo(path).fileName()))
                pending.append({FolderOf(path), u"the new file "_qs + path});
        } else if (n == u"close") {
            // The system hands out the same number again, so a closed descriptor must be
            // forgotten, or a later file would pass for a folder.
            folders.remove(call.fds.value(0));
            if (unsynced.contains(call.fds.value(0)))
                faults.append(u"closed without a sync: "_qs + call.line);
            unsynced.remove(call.fds.value(0));
        } else if (n == u"write" || n == u"pwrite64" || n == u"writev") {
            // Only the files' own writes; a sanitizer's pipes and the terminal are no concern here.
            if (call.strings.value(0).startsWith(u'/'))
                unsynced.insert(call.fds.value(0));
        } else if (n == u"fsync" || n == u"fdatasync") {
            const int fd = call.fds.value(0);
            // A folder sync settles only the entries of that very path, compared as text with what
            // FolderOf gave.
            if (folders.contains(fd)) {
                const QString folder = call.strings.value(0);
                pending.removeIf([&folder](const auto& p) { return p.first == folder; });
            } else if (unsynced.remove(fd)) {
                // Reached only for a descriptor with writes outstanding: syncing an untouched file
                // does not clear the way for a rename.
                dataSynced = true;
            }
        } else if (n == u"rename" || n == u"renameat" || n == u"renameat2") {
            if (!dataSynced || !unsynced.isEmpty())
                faults.append(u"renamed before its bytes were synced: "_qs + call.line);
            // Used up by this rename, so where two files are put in place the second needs a data
            // sync of its own.
            dataSynced = false;
            // rename has two strings, old and new. The other two calls name a folder before each
            // path, which moves them to 1 and 3.
            const QString from = n == u"rename" ? call.strings.value(0) : call.strings.value(1);
            const QString to = n == u"rename" ? call.strings.value(1) : call.strings.value(3);
            // A file first linked under a temporary name and then renamed counts once, under its
            // final name.
            placed->remove(from);
            placed->insert(to);
            pending.append({FolderOf(to), u"the rename to "_qs + to});
        } else if (n == u"linkat" && call.strings.value(1).startsWith(u"/proc/self/fd/")) {
            // A file written unnamed (O_TMPFILE) and given its name, directly or on the way to a rename.
            if (!dataSynced || !unsynced.isEmpty())
                faults.append(u"named before its bytes were synced: "_qs + call.line);
            // dataSynced stays set here, because the same synced bytes may go on to a rename.
            placed->insert(call.strings.value(3));
            pending.append({FolderOf(call.strings.value(3)), u"the new name "_qs + call.strings.value(3)});
        } else if (n == u"mkdir" || n == u"mkdirat") {
            const QString path = call.strings.value(n == u"mkdir" ? 0 : 1);
            pending.append({FolderOf(path), u"the new folder "_qs + path});
        }
    }
    for (const auto& p : pending)
        faults.append(QStringLiteral("returned before %1 was synced into %2").arg(p.second, p.first));
    if (!unsynced.isEmpty())
        faults.append(u"returned with bytes that were never synced"_qs);
    return faults;
}

// Bits, so that a row can combine them: Month | CopyOfToday is 5. A single one is cast in the
// table, since the column's type is int.
enum Prepared { Nothing = 0, Month = 1, Categories = 2, CopyOfToday = 4, OldCopy = 8 };

} // namespace

class DurableWritesTest : public QObject {
    Q_OBJECT

private slots:
    void everyWriteIsSyncedBeforeItReturns_data();
    void everyWriteIsSyncedBeforeItReturns();
};

void DurableWritesTest::everyWriteIsSyncedBeforeItReturns_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("prepared");
    QTest::addColumn<QStringList>("newFiles");
    QTest::addColumn<int>("placed"); // files put in place by a rename or a link
    QTest::newRow("an append that creates the month") << u"append"_qs << int(Nothing) << QStringList{MonthName} << 0;
    QTest::newRow("an append to a month") << u"append"_qs << (Month | CopyOfToday) << QStringList() << 0;
    QTest::newRow("a rewrite") << u"rewrite"_qs << (Month | CopyOfToday) << QStringList() << 1;
    QTest::newRow("a delete") << u"delete"_qs << (Month | CopyOfToday) << QStringList() << 1;
    QTest::newRow("a category that creates the file")
        << u"append category"_qs << int(Nothing) << QStringList{CategoryName} << 0;
    QTest::newRow("the categories rewritten")
        << u"rewrite categories"_qs << (Categories | CopyOfToday) << QStringList() << 1;
    QTest::newRow("the settings, their folder made") << u"save settings"_qs << int(Nothing) << QStringList() << 1;
    // Without a copy of today the same rewrite puts two files in place, the copy and the month,
    // where the row above with a copy ready expects one.
    QTest::newRow("a day's first change, its copy and 備份 made") << u"rewrite"_qs << int(Month) << QStringList() << 2;
    QTest::newRow("a restore") << u"restore"_qs << (Month | OldCopy) << QStringList() << 2;
}

void DurableWritesTest::everyWriteIsSyncedBeforeItReturns() {
    QFETCH(QString, path);
    QFETCH(int, prepared);
    QFETCH(QStringList, newFiles);
    QFETCH(int, placed);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/install-deps --test)");

    TestFolder t;
    // All of this is written by the test itself before strace starts, so none of it shows up in
    // the trace.
    if (prepared & Month)
        t.writeBytes(MonthName, Line(u"1日"_qs, u"早餐"_qs) + Line(u"2日"_qs, u"午餐"_qs));
    if (prepared & Categories)
        t.writeBytes(CategoryName, Cp950(u"\"餐費\"\r\n"_qs));
    if (prepared & CopyOfToday) {
        t.writeBytes(u"備份/"_qs + BackupCopyName(MonthName, Today), "morning");
        t.writeBytes(u"備份/"_qs + BackupCopyName(CategoryName, Today), "morning");
    }
    if (prepared & OldCopy)
        t.writeBytes(u"備份/"_qs + BackupCopyName(MonthName, Today.addDays(-3)), Line(u"9日"_qs, u"舊的"_qs));

    const QString trace = t.path(u"trace.txt"_qs);
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak checker cannot work under a tracer.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    helper.setProcessEnvironment(environment);
    // After strace's own options come the helper and its three arguments: the folder, the write
    // path to take and the day.
    helper.start(strace,
                 {u"-qq"_qs, u"-xx"_qs, u"-y"_qs, u"-o"_qs, trace, u"-e"_qs,
                  u"trace=openat,open,creat,write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2,linkat,"
                  "mkdir,mkdirat,access,faccessat,faccessat2,close"_qs,
                  QStringLiteral(XL_WRITE_TRACE_HELPER), t.folder(), path, Today.toString(Qt::ISODate)});
    QVERIFY(helper.waitForFinished(60000));
    QVERIFY2(helper.exitCode() == 0, helper.readAllStandardError().constData());

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<Call> calls;
    bool inside = false;
    bool ended = false;
    while (!file.atEnd()) {
        const Call call = ParseCall(QString::fromLatin1(file.readLine()).trimmed());
        // The helper marks the start and end of the write by asking for two names, @begin and
        // @end. Whether they exist does not matter, as the result is not looked at. Calls outside
        // the marks, such as those of program start, are dropped.
        if (call.name == u"access" && call.strings.value(0).endsWith(u"/@begin")) {
            inside = true;
        } else if (call.name == u"access" && call.strings.value(0).endsWith(u"/@end")) {
            ended = true;
            break;
        } else if (inside && !call.name.isEmpty()) {
            calls.append(call);
        }
    }
    // Without the end mark the list could be short or empty, and an empty list has no faults.
    QVERIFY2(ended, "the trace holds both marks");

    QSet<QString> files;
    const QStringList faults = CheckTrace(calls, QSet<QString>(newFiles.cbegin(), newFiles.cend()), &files);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // Guards the rows with a count above 0 against passing because no rename or link was
    // recognised.
    QCOMPARE(files.size(), placed);
}

QTEST_GUILESS_MAIN(DurableWritesTest)
#include "durable_writes_test.moc"
