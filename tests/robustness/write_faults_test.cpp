// Writes that the machine refuses: a program folder that cannot be written, a full disk, a month file replaced by a
// folder, a category file that cannot be opened. Each operation gives an error with a message in Chinese and
// leaves every file as it was.
#include "record_store.h"
#include "settings.h"
#include "test_context.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <optional>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

const QString Year = QStringLiteral("2026年");
const QString Month = QStringLiteral("12月");
const QString MonthName = QStringLiteral("2026年12月份支出記錄.txt");
const QString CategoryName = QStringLiteral("開支種類.txt");
const QString SettingsName = QStringLiteral("設定/設定記錄.bat");

// Mounting needs a mount namespace of our own, so that nothing is left mounted when the test ends, however it ends.
bool g_canMount = false;

// A file-size limit for this process, as a full disk would refuse the write; the signal it raises is ignored so
// that the write fails with an error instead.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

QByteArray ReadRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

struct Mounted {
    QString path;
    ~Mounted() {
        if (!path.isEmpty())
            umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

ExpenseRecord Record(const QString& content) {
    ExpenseRecord r;
    r.day = QStringLiteral("9日");
    r.category = QStringLiteral("餐費");
    r.content = content;
    r.amount = QStringLiteral("35");
    return r;
}

FileError Run(RecordStore& store, const QString& operation) {
    if (operation == u"append")
        return store.AppendRecord(Year, Month, Record(QStringLiteral("晚餐")));
    if (operation == u"rewrite")
        return store.RewriteMonth(Year, Month, {Record(QStringLiteral("改寫")), Record(QStringLiteral("午餐"))});
    if (operation == u"delete")
        return store.DeleteRecordAt(Year, Month, 0);
    if (operation == u"append category")
        return store.AppendCategory(QStringLiteral("書籍"));
    if (operation == u"rewrite categories")
        return store.RewriteCategories({QStringLiteral("書籍"), QStringLiteral("餐費")});
    SettingsRecord settings;
    settings.UpdateMode() = QStringLiteral("1");
    return SaveSettings(store.programFolder(), settings);
}

QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, ReadRaw(dir.filePath(name)));
    for (const QString& name : QDir(dir.filePath(QStringLiteral("設定"))).entryList(QDir::Files | QDir::Hidden))
        files.insert(QStringLiteral("設定/") + name, ReadRaw(dir.filePath(QStringLiteral("設定/") + name)));
    return files;
}

} // namespace

class WriteFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedWritesLoseNothing_data();
    void refusedWritesLoseNothing();
};

void WriteFaultsTest::initTestCase() {
    g_canMount = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!g_canMount)
        qInfo("no mount namespace here: the tmpfs cases are skipped, the file-size limit stands in for a full disk");
}

void WriteFaultsTest::refusedWritesLoseNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("operation");
    const QStringList faults{u"read-only tmpfs"_qs, u"full tmpfs"_qs, u"file-size limit"_qs,
                             u"folder under a file"_qs, u"month is a folder"_qs, u"categories are a folder"_qs};
    const QStringList operations{u"append"_qs, u"rewrite"_qs, u"delete"_qs, u"append category"_qs,
                                 u"rewrite categories"_qs, u"save settings"_qs};
    for (const QString& fault : faults) {
        for (const QString& operation : operations) {
            const bool touchesMonth = !operation.contains(u"categor") && operation != u"save settings";
            if (fault == u"month is a folder" && !touchesMonth)
                continue;
            if (fault == u"categories are a folder" && !operation.contains(u"categor"))
                continue;
            QTest::addRow("%s, %s", qPrintable(fault), qPrintable(operation)) << fault << operation;
        }
    }
}

void WriteFaultsTest::refusedWritesLoseNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, operation);
    TestContext t;
    QString folder = t.folder();
    Mounted mounted;
    if (fault.contains(u"tmpfs")) {
        if (!g_canMount)
            QSKIP("mounting is not allowed here");
        folder = t.path(u"mnt"_qs);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0);
        mounted.path = folder;
    } else if (fault == u"folder under a file") {
        t.writeBytes(u"plain file"_qs, "not a folder");
        folder = t.path(u"plain file/program"_qs);
    }

    const QByteArray month = Cp950(u"\"1日\",\"餐費\",\"早餐\",\"40\",\"\",\"12\",\"12\",\"vx\"\r\n"
                                   u"\"2日\",\"交通\",\"捷運\",\"15\",\"月票\",12,12,0\r\n"_qs);
    const QByteArray categories = Cp950(u"\"餐費\"\r\n\"交通\"\r\n"_qs);
    const QByteArray settings = Cp950(u"\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"_qs);
    if (fault != u"folder under a file") {
        QVERIFY(QDir().mkpath(folder + u"/設定"_qs));
        WriteRaw(folder + u'/' + SettingsName, settings);
        if (fault == u"month is a folder") {
            QVERIFY(QDir().mkpath(folder + u'/' + MonthName));
            WriteRaw(folder + u'/' + MonthName + u"/inside.txt"_qs, month);
        } else {
            WriteRaw(folder + u'/' + MonthName, month);
        }
        if (fault == u"categories are a folder")
            QVERIFY(QDir().mkpath(folder + u'/' + CategoryName));
        else
            WriteRaw(folder + u'/' + CategoryName, categories);
    }
    if (fault == u"read-only tmpfs")
        QVERIFY(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
                0);
    if (fault == u"full tmpfs") {
        // Fill what is left, to the last byte, so that not even a line end fits.
        QFile filler(folder + u"/filler"_qs);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    const QMap<QString, QByteArray> before = Snapshot(folder);

    RecordStore store(folder);
    FileError error;
    {
        std::optional<FileSizeLimit> limit;
        if (fault == u"file-size limit")
            // An append gets a few bytes in before it fails; every other write makes a new file, which may not
            // grow beyond a few bytes.
            limit.emplace(rlim_t(operation == u"append" ? month.size() + 8 : 8));
        error = Run(store, operation);
    }
    // On a full tmpfs an append still fits when it stays within the file's last page: then it must be whole.
    if (fault == u"full tmpfs" && operation.startsWith(u"append") && error.ok()) {
        if (operation == u"append")
            QCOMPARE(store.ReadMonth(Year, Month).size(), 3);
        else
            QCOMPARE(store.ReadCategories().size(), 3);
        return;
    }
    QVERIFY2(!error.ok(), qPrintable(operation));
    QVERIFY(!error.message.isEmpty());
    QVERIFY2(error.message.contains(u"檔案"), qPrintable(error.message));
    QCOMPARE(Snapshot(folder), before);
    if (fault == u"month is a folder")
        QCOMPARE(ReadRaw(folder + u'/' + MonthName + u"/inside.txt"_qs), month);
    // Nothing half-written is left beside the files, and the month reads as before.
    if (fault != u"folder under a file" && fault != u"month is a folder")
        QCOMPARE(store.ReadMonth(Year, Month).size(), 2);
}

#include "write_faults_test.moc"

int RunWriteFaultsTests(int argc, char** argv) {
    WriteFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}
