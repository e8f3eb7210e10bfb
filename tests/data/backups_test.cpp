/*
 * Checks the dated copies kept in 備份 before the month files, the category file and the settings
 * are changed, with real files in a test folder. Most cases go through one chain: a Backups object
 * is set as the guard of a FileFaults, the store or SaveSettings writes with those faults, and the
 * test then compares the bytes of the file and of its copy. Subclasses of FileFaults and
 * WriteGuard bring in a full disk, a folder that cannot be synced and a second writer. The date is
 * handed to Backups as a function, so nothing depends on the clock. Copy names and the choice of
 * copies to prune are tested on plain values, without files.
 */
#include "backups.h"
#include "record_store.h"
#include "settings.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Late in December, so that 60 days back is 23 October: that month has days on both sides of the
// limit, and the September dates used below are all past it.
const QDate Today(2026, 12, 22);
const QString Year = QStringLiteral("2026年");
const QString Month = QStringLiteral("12月");
const QString MonthName = QStringLiteral("2026年12月份支出記錄.txt");
const QString CategoryName = QStringLiteral("開支種類.txt");
const QString SettingsName = QStringLiteral("設定/設定記錄.bat");

// Fills the fields the tests need and leaves the others of the record as they are by default. The
// amount and category are the same as in Line.
ExpenseRecord Record(const QString& day, const QString& content) {
    ExpenseRecord r;
    r.day = day;
    r.category = QStringLiteral("餐費");
    r.content = content;
    r.amount = QStringLiteral("10");
    return r;
}

// The exact bytes of one record line, with its CR LF, so that comparisons are made on bytes and
// not on parsed records. Both texts go in with one arg call, so a percent sign in the day would
// not be taken for a place marker.
QByteArray Line(const QString& day, const QString& content) {
    return Cp950(QStringLiteral("\"%1\",\"餐費\",\"%2\",\"10\",\"\",\"12\",\"12\",\"vx\"\r\n").arg(day, content));
}

// Hidden and system entries are listed too, so a leftover temporary file or a link whose target is
// missing shows up in a comparison. The list is sorted by name, and a folder that does not exist
// gives an empty list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The write paths of the store and of the settings, each on the file it changes.
enum class Change { Append, Rewrite, Delete, AppendCategory, RewriteCategories, SaveSettings };

struct Target {
    QString name;      // relative to the program folder
    QByteArray before; // what the file holds when the change comes
};

// The file a change works on and its contents before it. The month has four records, enough for
// the three deletes in a row that firstChangeOfADayKeepsTheFileAsItWas makes, and has no 3日, the
// day that Make appends.
Target TargetOf(Change change) {
    switch (change) {
    case Change::Append:
    case Change::Rewrite:
    case Change::Delete:
        return {MonthName, Line(u"1日"_qs, u"早餐"_qs) + Line(u"2日"_qs, u"午餐"_qs) + Line(u"4日"_qs, u"茶"_qs) +
                               Line(u"6日"_qs, u"麵包"_qs)};
    case Change::AppendCategory:
    case Change::RewriteCategories:
        return {CategoryName, Cp950(u"\"餐費\"\r\n\"交通\"\r\n"_qs)};
    case Change::SaveSettings:
        return {SettingsName, Cp950(u"\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"30\"\r\n"_qs)};
    }
    // Reached only by a value that is none of the enumerators; each of the cases above returns.
    return {};
}

// Makes one change through the real write path. The number n makes repeated calls write different
// contents; a delete does not use it, since each call takes away another first record.
FileError Make(Change change, const QString& folder, const FileFaults& faults, int n = 0) {
    // A new store for each call: what carries over from one change to the next is the folder and
    // the guard set in the faults, not anything a store might remember.
    RecordStore store(folder, faults);
    const QString tag = QString::number(n);
    switch (change) {
    case Change::Append:
        return store.AppendRecord(Year, Month, Record(u"3日"_qs, u"晚餐"_qs + tag));
    case Change::Rewrite: {
        QList<ExpenseRecord> records = store.ReadMonth(Year, Month);
        // The tag is added to what the file holds now, so calls with 1, 2 and 3 give 早餐1, 早餐12 and
        // 早餐123. The month must have at least one record, or first() has nothing to refer to.
        records.first().content += tag;
        return store.RewriteMonth(Year, Month, records);
    }
    case Change::Delete:
        return store.DeleteRecordAt(Year, Month, 0);
    case Change::AppendCategory:
        return store.AppendCategory(u"雜支"_qs + tag);
    case Change::RewriteCategories:
        return store.RewriteCategories({u"交通"_qs + tag, u"餐費"_qs});
    case Change::SaveSettings: {
        SettingsRecord record;
        // Alternates between the two values: n of 1, 2 and 3 writes 1, 0 and 1, so each save
        // differs from the one before it.
        record.UpdateMode() = QString::number(n % 2);
        return SaveSettings(folder, record, faults);
    }
    }
    return {};
}

// The rows shared by the tests that must hold for all the write paths. A new enumerator of Change
// needs a row here as well as a case in TargetOf and in Make.
void AddChanges() {
    QTest::addColumn<Change>("change");
    QTest::newRow("append a record") << Change::Append;
    QTest::newRow("rewrite a month") << Change::Rewrite;
    QTest::newRow("delete a record") << Change::Delete;
    QTest::newRow("append a category") << Change::AppendCategory;
    QTest::newRow("rewrite the categories") << Change::RewriteCategories;
    QTest::newRow("save the settings") << Change::SaveSettings;
}

QString CopyName(const Target& target, QDate date, int number = 1) {
    return BackupCopyName(QFileInfo(target.name).fileName(), date, number);
}

// A full disk for the copies only: every write into 備份 stops half-way.
class FullBackupDisk final : public FileFaults {
public:
    // The file is told by its path, so writes to the record files themselves go through whole and
    // a failure can come from the copy alone. The caller gets the result for half the bytes, as
    // from a disk that fills up during the write.
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        if (file.fileName().contains(u"/備份/"))
            return FileFaults::write(file, bytes.first(bytes.size() / 2));
        return FileFaults::write(file, bytes);
    }
};

// The folder's entries cannot be forced to the disk (an I/O error of the disk).
class UnsyncableFolders final : public FileFaults {
public:
    // The reason is optional and may be null. The text given here is what
    // aFolderThatCannotBeSyncedIsReported expects to find again in the error's detail.
    bool syncFolder(const QString&, QString* why) const override {
        if (why)
            *why = QStringLiteral("Input/output error");
        return false;
    }
};

struct Dated {
    QString fileName;
    QDate date;
    int number;
};

// Builds the list as if it had been read from a folder. The path is the bare copy name, with no
// file behind it, which is enough because Names looks at the last part of the path.
QList<BackupCopy> Copies(const QList<Dated>& dated) {
    QList<BackupCopy> copies;
    for (const Dated& d : dated) {
        BackupCopy copy;
        copy.fileName = d.fileName;
        copy.date = d.date;
        copy.number = d.number;
        copy.path = BackupCopyName(d.fileName, d.date, d.number);
        copies.append(copy);
    }
    return copies;
}

// A month with bytes that are no valid code page 950: a lead byte with no valid second byte, FF, a lead byte
// before the closing quote.
QByteArray MonthWithBadBytes() {
    // The damaged line is put together from raw bytes, since encoding text would not produce them.
    // It stands between two good lines, so deleting record 0 takes away a good line and leaves the
    // damaged one in the month.
    return Line(u"1日"_qs, u"早餐"_qs) +
           QByteArray("\"2\xa4\xe9\",\"\x81\xff\",\"\xc0\",\"10\",\"\",\"12\",\"12\",\"vx\"\r\n") +
           Line(u"4日"_qs, u"茶"_qs);
}

// Another program writes `added` at the end of the file between the writer's reading and the guard's copy.
class WritesInBetween final : public WriteGuard {
public:
    // Keeps a reference to the Backups, which must therefore outlive this guard; the added bytes
    // are its own. With nothing to add it passes the call on and just notes whether a reading came
    // with it.
    WritesInBetween(const Backups& backups, QByteArray added) : m_backups(backups), m_added(std::move(added)) {}
    // The reading is passed on unchanged although the file may have grown since, so the real guard
    // meets a stamp that no longer fits. If the extra bytes cannot be written, the error stops the
    // change and the test fails there instead of passing without the interference.
    FileError beforeChange(const QString& path, const FileFaults& faults, const FileAsRead* read) const override {
        // Stays true once any call brought a reading, even if a later call brings none.
        handed = handed || read;
        QFile file(path);
        if (!m_added.isEmpty() && (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(m_added) < 0))
            return FileError::make(FileError::Kind::CannotWrite, path);
        // QFile buffers its writes: the added bytes must have reached the file before the real
        // guard looks at its size and copies it.
        file.close();
        return m_backups.beforeChange(path, faults, read);
    }
    // Mutable because beforeChange is const and has to record this.
    mutable bool handed = false; // the writer handed over what it read

private:
    const Backups& m_backups;
    QByteArray m_added;
};

// Sorted, so the order in which the copies are returned does not matter; the expected names are
// sorted by the test in the same way.
QStringList Names(const QList<BackupCopy>& copies) {
    QStringList names;
    for (const BackupCopy& copy : copies)
        names.append(QFileInfo(copy.path).fileName());
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class BackupsTest : public QObject {
    Q_OBJECT

private slots:
    void copyNames_data();
    void copyNames();
    void pruning_data();
    void pruning();
    void firstChangeOfADayKeepsTheFileAsItWas_data();
    void firstChangeOfADayKeepsTheFileAsItWas();
    void nothingIsCopiedWhenNoCopyIsDue();
    void theCopyFromTheBytesReadIsTheFileAsItStands_data();
    void theCopyFromTheBytesReadIsTheFileAsItStands();
    void aCheckedRewriteHandsItsReadingToTheCopy_data();
    void aCheckedRewriteHandsItsReadingToTheCopy();
    void aCopyThatCannotBeWrittenStopsTheChange_data();
    void aCopyThatCannotBeWrittenStopsTheChange();
    void oldCopiesArePrunedWhenACopyIsMade();
    void restoreKeepsTheCurrentFileFirst_data();
    void restoreKeepsTheCurrentFileFirst();
    void aFolderThatCannotBeSyncedIsReported_data();
    void aFolderThatCannotBeSyncedIsReported();
};

void BackupsTest::copyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName"); // empty: no copy
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    QTest::newRow("a month") << u"2026年12月份支出記錄 2026-12-22.txt"_qs << MonthName << Today << 1;
    QTest::newRow("a second copy of a day") << u"開支種類 2026-12-22 2.txt"_qs << CategoryName << Today << 2;
    QTest::newRow("the settings") << u"設定記錄 2026-01-05.bat"_qs << u"設定記錄.bat"_qs << QDate(2026, 1, 5) << 1;
    // The plain name of a record file must not be taken for a copy of it. A refused name is told
    // by an empty file name, and its date is invalid.
    QTest::newRow("no date") << u"2026年12月份支出記錄.txt"_qs << QString() << QDate() << 1;
    QTest::newRow("no such day") << u"開支種類 2026-02-30.txt"_qs << QString() << QDate() << 1;
    // The first copy of a day carries no number and the next one carries 2, so a written 0 is no
    // name of a copy.
    QTest::newRow("number zero") << u"開支種類 2026-12-22 0.txt"_qs << QString() << QDate() << 1;
}

// Goes both ways: the name is parsed, then built again from its parts and must come out the same.
// A refused name has no parts to build from, so its check ends after the empty file name and the
// invalid date.
void BackupsTest::copyNames() {
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QFETCH(QDate, date);
    QFETCH(int, number);
    const BackupCopy copy = ParseBackupCopyName(name);
    QCOMPARE(copy.fileName, fileName);
    QCOMPARE(copy.date, date);
    if (fileName.isEmpty())
        return;
    QCOMPARE(copy.number, number);
    QCOMPARE(BackupCopyName(fileName, date, number), name);
}

// The rows fix two conditions that must both hold for a copy to go: it is more than 60 days old,
// and a later copy of the same file exists in the same calendar month.
void BackupsTest::pruning_data() {
    QTest::addColumn<QList<BackupCopy>>("copies");
    QTest::addColumn<QStringList>("removed");
    const QString a = MonthName;
    const QString b = CategoryName;
    const auto name = [](const QString& file, QDate date, int number = 1) {
        return BackupCopyName(file, date, number);
    };
    QTest::newRow("60 days old and younger stay")
        << Copies({{a, Today, 1}, {a, Today.addDays(-30), 1}, {a, Today.addDays(-60), 1}}) << QStringList();
    QTest::newRow("older ones but the last of their month go")
        << Copies({{a, QDate(2026, 9, 1), 1}, {a, QDate(2026, 9, 15), 1}, {a, QDate(2026, 9, 30), 1}})
        << QStringList{name(a, QDate(2026, 9, 1)), name(a, QDate(2026, 9, 15))};
    QTest::newRow("the last of a month stays however old")
        << Copies({{a, QDate(2024, 8, 31), 1}, {a, QDate(2025, 2, 3), 1}}) << QStringList();
    // 1 October is 82 days back and 30 October 53. The younger one is under the limit but still
    // counts as the last of October, so the older one goes.
    QTest::newRow("a younger copy is the last of its month")
        << Copies({{a, QDate(2026, 10, 1), 1}, {a, QDate(2026, 10, 30), 1}})
        << QStringList{name(a, QDate(2026, 10, 1))};
    // Counted together, the copy of 1 September would have a later one on 15 September; counted
    // for each file, both are the last of their month.
    QTest::newRow("each file has its own last copies")
        << Copies({{a, QDate(2026, 9, 1), 1}, {b, QDate(2026, 9, 15), 1}}) << QStringList();
    QTest::newRow("a later number of the same day is the later copy")
        << Copies({{a, QDate(2026, 9, 30), 1}, {a, QDate(2026, 9, 30), 2}})
        << QStringList{name(a, QDate(2026, 9, 30), 1)};
    // 61 days back is 22 October and 60 days back is 23 October. Both are in one month, so the
    // limit itself decides and not the month's end.
    QTest::newRow("61 days is older than 60")
        << Copies({{a, Today.addDays(-61), 1}, {a, Today.addDays(-60), 1}}) << QStringList{name(a, Today.addDays(-61))};
    // 1 March has a later copy in its month but lies after today, as when the clock was once set
    // wrong, so its age does not reach the limit.
    QTest::newRow("a copy dated after today stays")
        << Copies({{a, QDate(2027, 3, 1), 1}, {a, QDate(2027, 3, 2), 1}}) << QStringList();
}

void BackupsTest::pruning() {
    QFETCH(QList<BackupCopy>, copies);
    QFETCH(QStringList, removed);
    removed.sort();
    QCOMPARE(Names(CopiesToPrune(copies, Today)), removed);
}

void BackupsTest::firstChangeOfADayKeepsTheFileAsItWas_data() {
    AddChanges();
}

// Makes three changes over two days with one Backups object and checks after each which copies
// exist and what they hold.
void BackupsTest::firstChangeOfADayKeepsTheFileAsItWas() {
    QFETCH(Change, change);
    TestFolder t;
    const Target target = TargetOf(change);
    t.writeBytes(target.name, target.before);
    QDate today = Today;
    FileFaults faults;
    // The date is captured by reference and asked for anew, so setting the variable further down
    // brings the next day without making a new Backups.
    Backups backups(t.folder(), [&today] { return today; });
    faults.setGuard(&backups);

    QVERIFY(Make(change, t.folder(), faults, 1).ok());
    const QByteArray afterFirst = t.readBytes(target.name);
    // Makes sure the change really changed the file; otherwise a copy made after the write would
    // look just like one made before it.
    QVERIFY(afterFirst != target.before);
    // The whole listing is compared, so a second copy or a leftover temporary file in 備份 fails
    // here too.
    QCOMPARE(Entries(BackupFolderPath(t.folder())), QStringList{CopyName(target, Today)});
    QCOMPARE(t.readBytes(u"備份/"_qs + CopyName(target, Today)), target.before);

    // Later changes of the same day keep the copy of the morning.
    QVERIFY(Make(change, t.folder(), faults, 2).ok());
    QCOMPARE(Entries(BackupFolderPath(t.folder())), QStringList{CopyName(target, Today)});
    QCOMPARE(t.readBytes(u"備份/"_qs + CopyName(target, Today)), target.before);

    // The next day's first change keeps the file as the day before left it.
    const QByteArray evening = t.readBytes(target.name);
    today = Today.addDays(1);
    QVERIFY(Make(change, t.folder(), faults, 3).ok());
    // Yesterday's copy stays beside the new one. The dates are written year first, so sorting by
    // name puts them in order of time.
    QCOMPARE(Entries(BackupFolderPath(t.folder())),
             (QStringList{CopyName(target, Today), CopyName(target, Today.addDays(1))}));
    QCOMPARE(t.readBytes(u"備份/"_qs + CopyName(target, Today.addDays(1))), evening);
}

// Covers two reasons for making no copy: there is no file yet, or the file is not one of the
// program's records. All the writes use the faults that carry the guard.
void BackupsTest::nothingIsCopiedWhenNoCopyIsDue() {
    TestFolder t;
    FileFaults faults;
    Backups backups(t.folder(), [] { return Today; });
    faults.setGuard(&backups);
    RecordStore store(t.folder(), faults);
    // A new month, a new category file: there is nothing to keep.
    QVERIFY(store.AppendRecord(Year, Month, Record(u"1日"_qs, u"早餐"_qs)).ok());
    QVERIFY(store.AppendCategory(u"餐費"_qs).ok());
    // Files that are none of the program's records.
    t.writeBytes(u"其他.txt"_qs, "old");
    QVERIFY(WriteWholeFile(t.path(u"其他.txt"_qs), "new", faults).ok());
    QDir().mkpath(t.path(u"舊資料"_qs));
    // The name is that of a month file, but it lies in a subfolder: the place counts as well as
    // the name.
    t.writeBytes(u"舊資料/"_qs + MonthName, Line(u"1日"_qs, u"早餐"_qs));
    QVERIFY(AppendToFile(t.path(u"舊資料/"_qs + MonthName), u"x\r\n"_qs, faults).ok());

    // 備份 is not in the list, so not even an empty folder may be made. The expected names stand in
    // sorted order, as Entries returns them.
    QCOMPARE(Entries(t.folder()), (QStringList{MonthName, u"其他.txt"_qs, u"舊資料"_qs, CategoryName}));
    QCOMPARE(t.readBytes(MonthName), Line(u"1日"_qs, u"早餐"_qs));
    QVERIFY(backups.copies().isEmpty());
}

void BackupsTest::theCopyFromTheBytesReadIsTheFileAsItStands_data() {
    QTest::addColumn<bool>("handed");       // the writer hands the guard the bytes it read, with their stamp
    QTest::addColumn<QByteArray>("stands"); // what the file holds when the guard is asked; empty: what was read
    QTest::addColumn<bool>("laterTime");    // the file's time of last write is later than the stamp's
    QTest::addColumn<QByteArray>("copied");
    const QByteArray read = MonthWithBadBytes();
    QByteArray sameSize = read;
    // Changes one byte in place: the length stays that of the reading, so a size check alone
    // cannot tell the two apart.
    sameSize[2] = '9';
    const QByteArray longer = read + Line(u"9日"_qs, u"晚餐"_qs);
    QTest::newRow("as read, bytes no valid code page 950") << true << QByteArray() << false << read;
    QTest::newRow("a line added since") << true << longer << true << longer;
    QTest::newRow("a line added since, at the same time") << true << longer << false << longer;
    QTest::newRow("the same size, written later") << true << sameSize << true << sameSize;
    // Size and time are all the guard looks at: the file is not read again.
    QTest::newRow("the same size at the same time: taken as read") << true << sameSize << false << read;
    QTest::newRow("nothing handed") << false << sameSize << false << sameSize;
}

// Asks the guard directly, without a store, so that contents, size and time of the file can each
// be set against the stamp.
void BackupsTest::theCopyFromTheBytesReadIsTheFileAsItStands() {
    QFETCH(bool, handed);
    QFETCH(QByteArray, stands);
    QFETCH(bool, laterTime);
    QFETCH(QByteArray, copied);
    TestFolder t;
    const QByteArray read = MonthWithBadBytes();
    t.writeBytes(MonthName, read);
    // The stamp must be taken here, while the file still holds exactly the bytes read; the lines
    // below then change the file behind it.
    const FileAsRead asRead{read, FileStamp::of(t.path(MonthName), read)};
    if (!stands.isEmpty())
        t.writeBytes(MonthName, stands);
    {
        // The time is set in both cases, because writing the file again would move it by an amount
        // the test does not control. Opening with ReadWrite keeps the contents, and the block
        // closes the file before the guard is asked.
        QFile file(t.path(MonthName));
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime time = laterTime ? asRead.stamp.modified.addSecs(2) : asRead.stamp.modified;
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    Backups backups(t.folder(), [] { return Today; });

    QVERIFY(backups.beforeChange(t.path(MonthName), NoFileFaults(), handed ? &asRead : nullptr).ok());
    QCOMPARE(t.readBytes(u"備份/"_qs + BackupCopyName(MonthName, Today)), copied);
}

void BackupsTest::aCheckedRewriteHandsItsReadingToTheCopy_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("month");
    QTest::addColumn<QByteArray>("added"); // by another program after the writer's reading
    // The same month as in the other tests, taken from TargetOf; any change of the month gives the
    // same contents, Delete is just one of them.
    const QByteArray month = TargetOf(Change::Delete).before;
    const QByteArray line = Line(u"9日"_qs, u"晚餐"_qs);
    QTest::newRow("a delete, bytes no valid code page 950") << Change::Delete << MonthWithBadBytes() << QByteArray();
    QTest::newRow("a delete, a line added in between") << Change::Delete << month << line;
    QTest::newRow("a rewrite") << Change::Rewrite << month << QByteArray();
    QTest::newRow("a rewrite, a line added in between") << Change::Rewrite << month << line;
}

// A rewrite from what the window read (a FileEdit with its stamp) reads the month once; the day's copy is still
// the file as it stood before the write.
void BackupsTest::aCheckedRewriteHandsItsReadingToTheCopy() {
    QFETCH(Change, change);
    QFETCH(QByteArray, month);
    QFETCH(QByteArray, added);
    TestFolder t;
    t.writeBytes(MonthName, month);
    Backups backups(t.folder(), [] { return Today; });
    // Stands between the store and the real guard, so the foreign line arrives after the store has
    // read the month and before the copy is made.
    const WritesInBetween guard(backups, added);
    FileFaults faults;
    faults.setGuard(&guard);
    RecordStore store(t.folder(), faults);
    FileEdit edit;
    // Besides returning the raw bytes, the call fills in the stamp that the edit expects. This has
    // to come before the change, which is checked against that stamp.
    QCOMPARE(store.readMonthFile(Year, Month, nullptr, &edit.expected), month);

    FileError error;
    if (change == Change::Delete) {
        error = store.DeleteRecordAt(Year, Month, 0, &edit);
    } else {
        QList<ExpenseRecord> records = store.ReadMonth(Year, Month);
        records.first().content += u"改"_qs;
        error = store.RewriteMonth(Year, Month, records, &edit);
    }
    QVERIFY2(error.ok(), qPrintable(error.message));
    QVERIFY(guard.handed);
    // The copy holds the line added in between, although the reading handed over lacks it: the
    // guard must have noticed that the reading was out of date.
    QCOMPARE(t.readBytes(u"備份/"_qs + BackupCopyName(MonthName, Today)), month + added);
    // The edit reports what the writer itself read, without the line added afterwards; this is
    // where it differs from the copy.
    QCOMPARE(*edit.before, month);
}

void BackupsTest::aCopyThatCannotBeWrittenStopsTheChange_data() {
    AddChanges();
}

// A change without its copy must not happen: the error is CannotBackUp, the file keeps its bytes,
// and the same change goes through once the disk has room.
void BackupsTest::aCopyThatCannotBeWrittenStopsTheChange() {
    QFETCH(Change, change);
    TestFolder t;
    const Target target = TargetOf(change);
    t.writeBytes(target.name, target.before);
    FullBackupDisk faults;
    Backups backups(t.folder(), [] { return Today; });
    faults.setGuard(&backups);

    const FileError error = Make(change, t.folder(), faults, 1);
    QCOMPARE(error.kind, FileError::Kind::CannotBackUp);
    // The message has to name both the file that was to be changed and the folder where the copy
    // failed, so the user knows where to look.
    QVERIFY2(error.message.contains(QFileInfo(target.name).fileName()) && error.message.contains(u"備份"),
             qPrintable(error.message));
    QCOMPARE(t.readBytes(target.name), target.before);
    // No half copy either, so that the next try makes a whole one.
    QCOMPARE(Entries(BackupFolderPath(t.folder())), QStringList());

    // The same Backups is used again on purpose: the failed try must not be remembered as today's
    // copy, or this change would go through with nothing kept.
    FileFaults healthy;
    healthy.setGuard(&backups);
    QVERIFY(Make(change, t.folder(), healthy, 1).ok());
    QCOMPARE(t.readBytes(u"備份/"_qs + CopyName(target, Today)), target.before);
}

// Runs the pruning on real files, as a side effect of the first copy of the day, among entries
// that look like copies but are none.
void BackupsTest::oldCopiesArePrunedWhenACopyIsMade() {
    TestFolder t;
    const QByteArray before = TargetOf(Change::Append).before;
    t.writeBytes(MonthName, before);
    // For each file, 2 September and 1 October go: both are past 60 days and have a later copy in
    // their month. 20 September stays as the last of its month, 30 October is 53 days old and 1
    // December 21.
    const QList<QDate> dates{QDate(2026, 9, 2), QDate(2026, 9, 20), QDate(2026, 10, 1), QDate(2026, 10, 30),
                             QDate(2026, 12, 1)};
    for (const QDate& date : dates) {
        t.writeBytes(u"備份/"_qs + BackupCopyName(MonthName, date), "old");
        t.writeBytes(u"備份/"_qs + BackupCopyName(CategoryName, date), "old");
    }
    t.writeBytes(u"備份/說明.txt"_qs, "not a copy");
    // Old and dated, but none of them a copy the program made of its own files: they stay, and a link is never
    // followed.
    QTemporaryDir outside;
#if !defined(_WIN32) // a shortcut there, which is a file
    // Dated 1 September, with later copies of that month beside it, so it would be removed if it
    // counted as a copy. The target is never created, which makes it a broken link; Entries lists
    // it all the same.
    QVERIFY(QFile::link(outside.path() + u"/target.txt"_qs,
                        t.path(u"備份/"_qs + BackupCopyName(MonthName, QDate(2026, 9, 1)))));
#endif
    // A folder with the name of an old copy must stay as well.
    QVERIFY(QDir().mkpath(t.path(u"備份/"_qs + BackupCopyName(CategoryName, QDate(2026, 9, 1)))));
    // Near misses of the name pattern: two files that are not the program's, a month numbered 13,
    // and a date placed after the extension.
    const QStringList strangers{u"photo 2025-03-01.jpg"_qs, u"notes 2025-01-01.txt"_qs,
                                u"2026年13月份支出記錄 2026-09-01.txt"_qs, u"開支種類.txt 2026-09-01"_qs};
    for (const QString& name : strangers)
        t.writeBytes(u"備份/"_qs + name, "theirs");
    FileFaults faults;
    Backups backups(t.folder(), [] { return Today; });
    faults.setGuard(&backups);

    // Only the day's first copy prunes: a listing of 備份 is not needed at every write.
    QVERIFY(Make(Change::Append, t.folder(), faults, 1).ok());
    QStringList expected{u"說明.txt"_qs, BackupCopyName(MonthName, Today), BackupCopyName(CategoryName, QDate(2026, 9, 1))};
#if !defined(_WIN32)
    expected.append(BackupCopyName(MonthName, QDate(2026, 9, 1)));
#endif
    expected += strangers;
    // Copies of the category file are pruned too, although the change was made to the month: one
    // new copy clears up for all files in 備份.
    for (const QString& file : {MonthName, CategoryName}) {
        for (const QDate& date : {QDate(2026, 9, 20), QDate(2026, 10, 30), QDate(2026, 12, 1)})
            expected.append(BackupCopyName(file, date));
    }
    expected.sort();
    QCOMPARE(Entries(BackupFolderPath(t.folder())), expected);
}

// keptAs is the name under which the current file can be found after the restore, whether a new
// copy was made or an equal one was already there.
void BackupsTest::restoreKeepsTheCurrentFileFirst_data() {
    QTest::addColumn<QByteArray>("current");    // empty: no month file
    QTest::addColumn<QByteArray>("todaysCopy"); // empty: none yet
    QTest::addColumn<QString>("keptAs");
    QTest::addColumn<int>("copiesOfToday");
    const QByteArray morning = Line(u"1日"_qs, u"早餐"_qs);
    const QByteArray now = morning + Line(u"5日"_qs, u"晚餐"_qs);
    QTest::newRow("no copy of today yet") << now << QByteArray() << BackupCopyName(MonthName, Today) << 1;
    QTest::newRow("today's copy is older") << now << morning << BackupCopyName(MonthName, Today, 2) << 2;
    // The copy of today already holds the same bytes, so it is named as the kept one and no copy
    // with number 2 is made.
    QTest::newRow("today's copy holds the file") << now << now << BackupCopyName(MonthName, Today) << 1;
    QTest::newRow("no file") << QByteArray() << QByteArray() << QString() << 0;
}

// Restoring overwrites the month, so what it held must be found in a copy afterwards, even when
// today already has one with other contents.
void BackupsTest::restoreKeepsTheCurrentFileFirst() {
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, todaysCopy);
    QFETCH(QString, keptAs);
    QFETCH(int, copiesOfToday);
    TestFolder t;
    const QByteArray old = Line(u"9日"_qs, u"舊的"_qs);
    // Twelve days old, well within the 60 days, so pruning leaves it alone when the restore makes
    // a copy.
    t.writeBytes(u"備份/"_qs + BackupCopyName(MonthName, QDate(2026, 12, 10)), old);
    if (!current.isEmpty())
        t.writeBytes(MonthName, current);
    if (!todaysCopy.isEmpty())
        t.writeBytes(u"備份/"_qs + BackupCopyName(MonthName, Today), todaysCopy);
    FileFaults faults;
    Backups backups(t.folder(), [] { return Today; });
    faults.setGuard(&backups);

    // Set to a text that restore does not give, so the empty name expected for a missing file
    // shows that restore really wrote the result.
    QString kept = u"unset"_qs;
    // Relies on copies() giving the copy of 10 December before any copy of today. If the order
    // were changed, the comparison with the old contents below would fail.
    QVERIFY(backups.restore(backups.copies().first(), faults, &kept).ok());
    QCOMPARE(kept, keptAs);
    QCOMPARE(t.readBytes(MonthName), old);
    if (!keptAs.isEmpty())
        QCOMPARE(t.readBytes(u"備份/"_qs + keptAs), current);
    // The copy restored from stays, for a change of mind.
    QCOMPARE(t.readBytes(u"備份/"_qs + BackupCopyName(MonthName, QDate(2026, 12, 10))), old);
    // Counted by date, which finds a second copy of today that a check of the kept name alone
    // would miss.
    const QList<BackupCopy> copies = backups.copies();
    QCOMPARE(std::count_if(copies.cbegin(), copies.cend(), [](const BackupCopy& c) { return c.date == Today; }),
             copiesOfToday);
}

// Creating, rewriting or deleting from a month has to sync the folder, so the failure shows.
// Appending to an existing file leaves the folder's entries as they are, and its success must not
// depend on that sync.
void BackupsTest::aFolderThatCannotBeSyncedIsReported_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("monthExists");
    QTest::addColumn<bool>("reported");
    QTest::newRow("append creating the month") << u"append"_qs << false << true;
    QTest::newRow("append to a month") << u"append"_qs << true << false;
    QTest::newRow("rewrite") << u"rewrite"_qs << true << true;
    QTest::newRow("delete") << u"delete"_qs << true << true;
}

// No guard is set on these faults, so no copy is made and the error can only come from the change
// itself.
void BackupsTest::aFolderThatCannotBeSyncedIsReported() {
    QFETCH(QString, path);
    QFETCH(bool, monthExists);
    QFETCH(bool, reported);
    TestFolder t;
    if (monthExists)
        t.writeBytes(MonthName, Line(u"1日"_qs, u"早餐"_qs) + Line(u"2日"_qs, u"午餐"_qs));
    UnsyncableFolders faults;
    RecordStore store(t.folder(), faults);
    FileError error;
    if (path == u"append")
        error = store.AppendRecord(Year, Month, Record(u"3日"_qs, u"晚餐"_qs));
    else if (path == u"rewrite")
        error = store.RewriteMonth(Year, Month, {Record(u"3日"_qs, u"晚餐"_qs)});
    else
        error = store.DeleteRecordAt(Year, Month, 0);
    if (!reported) {
        QVERIFY(error.ok());
        return;
    }
    // Written, but not yet safe: never reported as a success, and never as a change that did not happen.
    QCOMPARE(error.kind, FileError::Kind::CannotSync);
    // The user must learn from the message which file it is and that the data has been written
    // (已經寫入); otherwise the same change might be entered a second time.
    QVERIFY2(error.message.contains(MonthName) && error.message.contains(u"已經寫入"), qPrintable(error.message));
    QCOMPARE(error.detail, u"Input/output error"_qs);
}

// This file has no main of its own; the caller gets the result of qExec, which is 0 when all tests
// passed and otherwise not 0.
int RunBackupsTests(int argc, char** argv) {
    BackupsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "backups_test.moc"
