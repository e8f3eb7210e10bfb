// Writes that check the file is still what the caller read, and hand back its bytes before and after.
#include "record_store.h"
#include "test_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Year and Month are what the store's calls take, and MonthName is the file those calls are
// expected to touch. The tests seed and read the file under MonthName directly, so the three must
// keep naming the same month.
const QString Year = u"2026年"_qs;
const QString Month = u"12月"_qs;
const QString MonthName = u"2026年12月份支出記錄.txt"_qs;
const QString CategoryName = u"開支種類.txt"_qs;

// One CP950 line ending in CRLF, with category 餐飲 and amount 10 fixed. The tail brings its own
// quotes, so a caller can choose quoted or bare closing fields.
QByteArray RecordBytes(const QString& day, const QString& content, const QString& tail = u"\"12\",\"12\",\"vx\""_qs) {
    return Cp950(u"\"%1\",\"餐飲\",\"%2\",\"10\",\"\",%3\r\n"_qs.arg(day, content, tail));
}

// These lines end in bare 12,12,0 rather than the quoted default tail, so a write that re-quoted a
// surviving line would show up in a byte comparison.
const QByteArray TwoRecords = RecordBytes(u"1日"_qs, u"早餐"_qs, u"12,12,0"_qs) + RecordBytes(u"2日"_qs, u"午餐"_qs);
const QByteArray Categories = Cp950(u"\"餐飲\"\r\n\"交通\"\r\n"_qs);

ExpenseRecord Record(const QString& day, const QString& content) {
    ExpenseRecord r;
    r.day = day;
    r.category = u"餐飲"_qs;
    r.content = content;
    r.amount = u"10"_qs;
    return r;
}

enum class Rewrite { Month, Delete, Categories };

// The edit goes both ways: its expected stamp is what the file is held to, and the write fills in
// the rest. Delete takes row 0, so it needs a file with at least one record.
FileError Run(RecordStore& store, Rewrite rewrite, FileEdit* edit) {
    switch (rewrite) {
    case Rewrite::Month:
        return store.RewriteMonth(Year, Month, {Record(u"3日"_qs, u"晚餐"_qs)}, edit);
    case Rewrite::Delete:
        return store.DeleteRecordAt(Year, Month, 0, edit);
    case Rewrite::Categories:
        return store.RewriteCategories({u"交通"_qs}, edit);
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

} // namespace

// Lets a QTest column carry a Rewrite inside a QVariant. The macro specialises a Qt template, so
// it has to stand at global scope, after the unnamed namespace closes.
Q_DECLARE_METATYPE(Rewrite)

class FileEditTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its rows by name, calling the one ending in _data first. Renaming
    // one of a pair means renaming the other.
    void rewritesRefuseAFileChangedSinceItWasRead_data();
    void rewritesRefuseAFileChangedSinceItWasRead();
    void writesHandBackTheBytesBeforeAndAfter();
    void anAppendOverAnotherProgramsChangeKeepsTheStaleView();
    void restoringPutsExactBytesBack_data();
    void restoringPutsExactBytesBack();
};

void FileEditTest::rewritesRefuseAFileChangedSinceItWasRead_data() {
    QTest::addColumn<Rewrite>("rewrite");
    QTest::addColumn<QByteArray>("other"); // what the other program left; empty: it removed the file
    QTest::addColumn<bool>("refused");
    // Same length as TwoRecords, so the file's size cannot give the change away and the content
    // has to be compared. The copy is needed because replace() edits in place.
    const QByteArray oneByte = QByteArray(TwoRecords).replace("10", "11");
    const struct {
        const char* name;
        Rewrite rewrite;
    } rewrites[] = {{"month", Rewrite::Month}, {"delete", Rewrite::Delete}, {"categories", Rewrite::Categories}};
    for (const auto& r : rewrites) {
        const QByteArray read = r.rewrite == Rewrite::Categories ? Categories : TwoRecords;
        // The bytes first read stay as a prefix, as when another program appends to the file.
        const QByteArray added =
            read + (r.rewrite == Rewrite::Categories ? Cp950(u"\"娛樂\"\r\n"_qs) : RecordBytes(u"9日"_qs, u"書"_qs));
        QTest::addRow("%s, line added", r.name) << r.rewrite << added << true;
        QTest::addRow("%s, one byte changed", r.name)
            << r.rewrite << (r.rewrite == Rewrite::Categories ? Cp950(u"\"餐飲\"\r\n\"交遊\"\r\n"_qs) : oneByte)
            << true;
        QTest::addRow("%s, removed", r.name) << r.rewrite << QByteArray() << true;
        // Written again with the same bytes (a newer time): nothing could be lost.
        QTest::addRow("%s, same bytes again", r.name) << r.rewrite << read << false;
    }
}

// Plays both programs in turn: the store reads the file and stamps it into edit.expected, the test
// then changes the file behind its back, and the rewrite runs with that stamp.
void FileEditTest::rewritesRefuseAFileChangedSinceItWasRead() {
    QFETCH(Rewrite, rewrite);
    QFETCH(QByteArray, other);
    QFETCH(bool, refused);
    TestFolder folder;
    const QString name = rewrite == Rewrite::Categories ? CategoryName : MonthName;
    folder.writeBytes(name, rewrite == Rewrite::Categories ? Categories : TwoRecords);
    RecordStore store(folder.folder());
    FileEdit edit;
    if (rewrite == Rewrite::Categories)
        store.ReadCategories(nullptr, &edit.expected);
    else
        store.readMonthFile(Year, Month, nullptr, &edit.expected);
    // Without a taken stamp the rewrite would go unchecked, as the end of this test shows, and the
    // row with the same bytes would then pass without proving anything.
    QVERIFY(edit.expected.taken && edit.expected.exists);

    QTest::qWait(20); // a later modification time
    if (other.isEmpty())
        QVERIFY(QFile::remove(folder.path(name)));
    else
        folder.writeBytes(name, other);
    const FileError error = Run(store, rewrite, &edit);
    if (!refused) {
        QVERIFY(error.ok());
        // The rewrite's new content differs from what was there, so this shows that it did write
        // and did not merely report success.
        QVERIFY(folder.readBytes(name) != other);
        return;
    }
    QCOMPARE(error.kind, FileError::Kind::ChangedElsewhere);
    QVERIFY(error.message.contains(QFileInfo(name).fileName()));
    // A refusal leaves the other program's work alone: changed bytes stay as they are, and a
    // removed file is not made again.
    QCOMPARE(folder.exists(name), !other.isEmpty());
    QCOMPARE(folder.readBytes(name), other);
    // Nor may a refused rewrite leave a ._txt file of the month behind.
    QVERIFY(!folder.exists(u"2026年12月份支出記錄._txt"_qs));
    // Without a reading to hold it to, the same rewrite goes through as ever.
    FileEdit unchecked;
    // Deleting row 0 needs a file to delete from, so that case is skipped after a removal. The
    // month and category rewrites can make the file anew.
    if (!other.isEmpty() || rewrite != Rewrite::Delete)
        QVERIFY(Run(store, rewrite, &unchecked).ok());
}

void FileEditTest::writesHandBackTheBytesBeforeAndAfter() {
    TestFolder folder;
    RecordStore store(folder.folder());
    // An append that makes the file: nothing stood there before.
    FileEdit add;
    QVERIFY(store.AppendRecord(Year, Month, Record(u"1日"_qs, u"早餐"_qs), &add).ok());
    // No value means there was no file, which is different from a file holding zero bytes.
    QVERIFY(!add.before.has_value());
    QCOMPARE(add.after, folder.readBytes(MonthName));
    QVERIFY(add.left.sameContent(FileStamp::of(folder.path(MonthName), folder.readBytes(MonthName))));

    folder.writeBytes(MonthName, TwoRecords);
    FileEdit remove;
    // The file was just replaced from outside the store, so the stamp in add.left no longer fits
    // and a new one is read.
    store.readMonthFile(Year, Month, nullptr, &remove.expected);
    QVERIFY(store.DeleteRecordAt(Year, Month, 1, &remove).ok());
    QCOMPARE(remove.before, std::optional<QByteArray>(TwoRecords));
    // A delete of one line hands back the cut instead of a copy of what is left.
    QVERIFY(remove.cut.has_value());
    // Index 1 is the record of 2日, so the line of 1日 remains, with its bare tail byte for byte.
    // afterBytes() gives the whole remaining file although the edit holds a cut.
    QCOMPARE(remove.afterBytes(), RecordBytes(u"1日"_qs, u"早餐"_qs, u"12,12,0"_qs));
    QCOMPARE(folder.readBytes(MonthName), remove.afterBytes());

    // What a write left is what the next rewrite is held to: two in a row go through.
    FileEdit first;
    first.expected = remove.left;
    QVERIFY(store.RewriteMonth(Year, Month, {Record(u"1日"_qs, u"早餐"_qs)}, &first).ok());
    FileEdit second;
    second.expected = first.left;
    QVERIFY(store.RewriteMonth(Year, Month, {Record(u"2日"_qs, u"午餐"_qs)}, &second).ok());
    QCOMPARE(second.before, std::optional<QByteArray>(first.after));
    QCOMPARE(folder.readBytes(MonthName), second.after);
}

// An append loses nothing of the other program's, so it goes through on a changed file. It must
// not refresh the caller's stamp, though: the caller has not seen the line of 9日, and a later
// rewrite from its old view would wipe that line out.
void FileEditTest::anAppendOverAnotherProgramsChangeKeepsTheStaleView() {
    TestFolder folder;
    folder.writeBytes(MonthName, TwoRecords);
    RecordStore store(folder.folder());
    FileEdit edit;
    store.readMonthFile(Year, Month, nullptr, &edit.expected);
    const QByteArray other = TwoRecords + RecordBytes(u"9日"_qs, u"書"_qs);
    folder.writeBytes(MonthName, other);
    QVERIFY(store.AppendRecord(Year, Month, Record(u"3日"_qs, u"晚餐"_qs), &edit).ok());
    QVERIFY(folder.readBytes(MonthName).startsWith(other));
    // The bytes before are those found on disk at the append, not those the caller had read.
    QCOMPARE(edit.before, std::optional<QByteArray>(other));
    QCOMPARE(edit.left.hash, edit.expected.hash);
    // A rewrite from the view before the other program's line is refused.
    FileEdit rewrite;
    rewrite.expected = edit.left;
    QCOMPARE(store.RewriteMonth(Year, Month, {Record(u"1日"_qs, u"早餐"_qs)}, &rewrite).kind,
             FileError::Kind::ChangedElsewhere);
    // The file is now the other program's three lines plus the appended 3日, hence a prefix check.
    // The line of 9日 has survived the refused rewrite.
    QVERIFY(folder.readBytes(MonthName).startsWith(other));
}

// Each flag and the bytes after it form one optional in the test. The flag is needed because empty
// bytes alone could mean either no file or an empty one.
void FileEditTest::restoringPutsExactBytesBack_data() {
    QTest::addColumn<QByteArray>("now"); // empty: no file
    QTest::addColumn<bool>("expectFile");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("restoreFile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    const QByteArray one = RecordBytes(u"1日"_qs, u"早餐"_qs, u"12,12,0"_qs);
    QTest::newRow("lines back") << one << true << one << true << TwoRecords << false;
    QTest::newRow("file removed") << one << true << one << false << QByteArray() << false;
    QTest::newRow("file made again") << QByteArray() << false << QByteArray() << true << TwoRecords << false;
    // Differs from "file removed" only in restoreFile: here a file of zero bytes must remain.
    QTest::newRow("an empty file") << one << true << one << true << QByteArray() << false;
    // The restoring bytes match nothing else in the table, so they would be noticed if a refused
    // restore wrote them.
    QTest::newRow("changed elsewhere") << TwoRecords << true << one << true << QByteArray("x") << true;
    QTest::newRow("made elsewhere") << one << false << QByteArray() << true << TwoRecords << true;
    QTest::newRow("removed elsewhere") << QByteArray() << true << one << true << TwoRecords << true;
}

void FileEditTest::restoringPutsExactBytesBack() {
    QFETCH(QByteArray, now);
    QFETCH(bool, expectFile);
    QFETCH(QByteArray, expected);
    QFETCH(bool, restoreFile);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    TestFolder folder;
    if (!now.isEmpty())
        folder.writeBytes(MonthName, now);
    RecordStore store(folder.folder());
    const QString path = store.MonthFilePath(Year, Month);
    FileStamp left;
    // The first optional is what must be on disk now, the second what to put there. No value
    // stands for no file, so restoring can also remove a file or make one.
    const FileError error = store.RestoreFile(path, expectFile ? std::optional(expected) : std::nullopt,
                                              restoreFile ? std::optional(bytes) : std::nullopt, &left);
    if (refused) {
        QCOMPARE(error.kind, FileError::Kind::ChangedElsewhere);
        QCOMPARE(folder.exists(MonthName), !now.isEmpty());
        QCOMPARE(folder.readBytes(MonthName), now);
        return;
    }
    QVERIFY2(error.ok(), qPrintable(error.message));
    QCOMPARE(folder.exists(MonthName), restoreFile);
    QCOMPARE(folder.readBytes(MonthName), bytes);
    QVERIFY(left.sameContent(FileStamp::of(path, bytes)));
    // A removed file and an emptied one both read back as no bytes, so the stamp's exists flag is
    // checked to tell them apart.
    QCOMPARE(left.exists, restoreFile);
}

// Returns qExec's result, which is 0 when all tests pass, so a caller can combine several suites
// in one program.
int RunFileEditTests(int argc, char** argv) {
    FileEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "file_edit_test.moc"
