/*
 * Builds month files and category lists as bytes in a test's own folder, runs an operation of the
 * record store on them, then compares the bytes left, the kind of error and the names in the
 * folder. Deleting gets the closest look: the quick path over lines in the program's own forms is
 * held against a plain field-by-field walk of the same bytes, and the shape it reports is used to
 * cut lines out again. Helpers at the top make records and raw lines, valid or broken; failing
 * writes, links, pipes and leftover temporary files supply the trouble.
 */
#include "backups.h"
#include "month_table.h"
#include "record_store.h"
#include "settings.h"
#include "test_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>

#include <functional>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Sets the five text fields and leaves reserved1, reserved2 and tag as a fresh ExpenseRecord has
// them. An append of such a record is expected to end in "12","12","vx", so a change to those
// initial values shows up in the byte comparisons.
ExpenseRecord Record(const QString& day, const QString& category, const QString& content, const QString& amount,
                     const QString& remark) {
    ExpenseRecord r;
    r.day = day;
    r.category = category;
    r.content = content;
    r.amount = amount;
    r.remark = remark;
    return r;
}

// The suffix characters belong to the value: the store takes 2006年 and 3月 and refuses 2006 or 12
// without them.
const QString Year = QStringLiteral("2006年");
const QString Month = QStringLiteral("3月");
// Written out rather than put together from Year and Month, so that a change in how the store
// names its files makes the comparison with MonthFilePath fail.
const QString MonthName = QStringLiteral("2006年3月份支出記錄.txt");
// Differs from MonthName in the ending alone, ._txt for .txt. A delete builds the new month under
// this name, so tests look here for what an operation left behind.
const QString TempName = QStringLiteral("2006年3月份支出記錄._txt");

// Ends each line with CR LF, the last one too, so an empty list gives no bytes at all. The quotes
// and commas have to be in the texts already. A test that needs a line without its end calls Cp950
// directly.
QByteArray Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Cp950(line) + "\r\n";
    return bytes;
}

// A record line as the program writes it, with raw bytes standing in the content.
QByteArray RawLine(const QByteArray& day, const QByteArray& content, const QByteArray& tail = "\"12\",\"12\",\"vx\"") {
    // Day, content and tail go in as bytes without a check, so a caller can place half a character
    // or a comma there; the category is encoded here. The tail brings its own quotes: RawLine("5",
    // "x", "12,12,0") ends in the bare numbers 12,12,0, and leaving the tail out gives the quoted
    // form.
    return "\"" + day + "\",\"" + Cp950(u"餐費"_qs) + "\",\"" + content + "\",\"10\",\"\"," + tail + "\r\n";
}

// Takes bytes and not a string, so that a row can put a broken sequence, such as a lone FF, behind
// a valid mark.
QByteArray Utf8Marked(const QByteArray& utf8) {
    return "\xEF\xBB\xBF" + utf8;
}

// The mark FF FE is put in front by hand, since an encoder made without the flag for it writes
// none. Two bytes make a unit here, so a caller that appends a single byte gets a text cut inside
// a unit.
QByteArray Utf16Marked(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return "\xFF\xFE" + QByteArray(encoder(text));
}

// The names in a folder, hidden ones and links included.
QStringList Entries(const QString& folder) {
    // QDir::System matters: without it Qt leaves out dangling links and named pipes, which are
    // just what some tests put into the folder. The names come back sorted, so two lists can be
    // compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Lets an ExpenseRecord stand in a data column, as recordsSurviveTheRoundTrip fetches one. The
// macro specialises a Qt template, so it must stay at global scope and cannot move into the
// unnamed namespace above.
Q_DECLARE_METATYPE(ExpenseRecord)

class RecordStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a test's rows by name, the slot's own name followed by _data, and runs the
    // slot once for each row. Rename one without the other and the test runs once with no row,
    // where QFETCH has nothing to fetch.
    void appendWritesTheExactLineAndCreatesTheFile();
    void recordsSurviveTheRoundTrip_data();
    void recordsSurviveTheRoundTrip();
    void readingRule_data();
    void readingRule();
    void recordsAreEightFieldsRegardlessOfLineEnds_data();
    void recordsAreEightFieldsRegardlessOfLineEnds();
    void deleteWritesTheNumberFormThroughTheTemporaryFile();
    void deleteOfTheOnlyRecordLeavesAnEmptyFile();
    void deleteOutsideTheMonthChangesNothing_data();
    void deleteOutsideTheMonthChangesNothing();
    void refusesTextThatCannotBeStored_data();
    void refusesTextThatCannotBeStored();
    void interruptedWritesLeaveTheOldFileWhole_data();
    void interruptedWritesLeaveTheOldFileWhole();
    void deleteFailsWhenTheTemporaryFileCannotBeMade();
    void appendAfterACutOffLineStartsANewLine();
    void categoriesSkipEmptyAndRepeatedNames();
    void categoriesAreWrittenOnePerLine();
    void missingAndUnreadableFiles();
    void readsIntoAKeptBuffer();
    void textsThatNameNoMonthTouchNoFile_data();
    void textsThatNameNoMonthTouchNoFile();
    void deleteKeepsTheOtherRecordsByteForByte_data();
    void deleteKeepsTheOtherRecordsByteForByte();
    void deleteOfWrittenLinesGivesWhatTheFieldWalkGives_data();
    void deleteOfWrittenLinesGivesWhatTheFieldWalkGives();
    void aDeleteTellsWhetherEachRecordLeftIsALine_data();
    void aDeleteTellsWhetherEachRecordLeftIsALine();
    void deletesOneAfterAnotherCutTheLineOut();
    void aLargeDeleteStoppedPartWayLeavesTheMonthWhole();
    void writesNeverGoThroughALink_data();
    void writesNeverGoThroughALink();
    void theDeletesTemporaryFileIsAlwaysANewOne_data();
    void theDeletesTemporaryFileIsAlwaysANewOne();
    void aLeftoverTemporaryFileGoesAtTheNextTouch_data();
    void aLeftoverTemporaryFileGoesAtTheNextTouch();
    void tellsWhenSomeTextCannotBeDecoded_data();
    void tellsWhenSomeTextCannotBeDecoded();
};

void RecordStoreTest::appendWritesTheExactLineAndCreatesTheFile() {
    TestContext t;
    RecordStore store(t.folder());
    // Asked while the file does not exist yet: the path comes from the two texts and needs nothing
    // on the disk.
    QCOMPARE(store.MonthFilePath(Year, Month), t.path(MonthName));
    QVERIFY(!store.MonthFileExists(Year, Month));

    const ExpenseRecord lunch = Record(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString());
    const ExpenseRecord bus = Record(u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs);
    QVERIFY(store.AppendRecord(Year, Month, lunch).ok());
    QVERIFY(store.MonthFileExists(Year, Month));
    QVERIFY(store.AppendRecord(Year, Month, bus).ok());

    // The empty remark of the first record is still written, as "". A record is found by counting
    // eight fields, so a field left out would shift the records that follow it.
    QCOMPARE(t.readBytes(MonthName), Lines({u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\""_qs,
                                            u"\"12日\",\"交通\",\"Bus\",\"15\",\"月票\",\"12\",\"12\",\"vx\""_qs}));
    FileError error;
    QCOMPARE(store.ReadMonth(Year, Month, &error), (QList<ExpenseRecord>{lunch, bus}));
    QVERIFY(error.ok());
}

// Values that a less literal format would change: commas inside fields, and amounts that have to
// come back as typed, 12.50 and not 12.5, .5 and not 0.5.
void RecordStoreTest::recordsSurviveTheRoundTrip_data() {
    QTest::addColumn<ExpenseRecord>("record");
    QTest::newRow("comma in category and content") << Record(u"1日"_qs, u"餐,飲"_qs, u"a,b,c"_qs, u"5"_qs, u"x"_qs);
    QTest::newRow("amount as typed 12.50") << Record(u"2日"_qs, u"雜"_qs, u"筆"_qs, u"12.50"_qs, QString());
    QTest::newRow("amount as typed .5") << Record(u"3日"_qs, u"雜"_qs, u"筆"_qs, u".5"_qs, QString());
    QTest::newRow("negative amount") << Record(u"3日"_qs, u"雜"_qs, u"退款"_qs, u"-30"_qs, QString());
    // In code page 950 the second byte of 許, of 功 and of 蓋 is 5C, the byte of a backslash, and the
    // remark ends in a real backslash. Code that took 5C for an escape, or searched bytes without
    // minding pairs, would damage them.
    QTest::newRow("second byte 5C") << Record(u"31日"_qs, u"餐費"_qs, u"許功蓋"_qs, u"1"_qs, u"餐\\"_qs);
    QTest::newRow("euro and blanks inside") << Record(u"4日"_qs, u"旅 行"_qs, u"€ 20"_qs, u"700"_qs, u"a  b"_qs);
}

void RecordStoreTest::recordsSurviveTheRoundTrip() {
    QFETCH(ExpenseRecord, record);
    TestContext t;
    RecordStore store(t.folder());
    QVERIFY(store.AppendRecord(Year, Month, record).ok());
    const QByteArray appended = t.readBytes(MonthName);
    // RecordLine holds the line end as well, so encoding its result gives the whole file and
    // nothing has to be added here.
    QCOMPARE(appended, Cp950(RecordLine(record)));
    QCOMPARE(store.ReadMonth(Year, Month), QList<ExpenseRecord>{record});
    // A rewrite writes the same bytes as the append.
    QVERIFY(store.RewriteMonth(Year, Month, {record, record}).ok());
    QCOMPARE(t.readBytes(MonthName), appended + appended);
}

// Commas and line ends both end a field, and the list of fields does not tell which of the two it
// was. The records are cut from that list afterwards, by count.
void RecordStoreTest::readingRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    // No text means no field, not one empty field; otherwise an empty month file would read as one
    // blank record.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("comma inside quotes") << u"\"a,b\",c"_qs << QStringList{u"a,b"_qs, u"c"_qs};
    QTest::newRow("unquoted fields lose their blanks")
        << u"  12 , \t0\t,\"  kept  \""_qs << QStringList{u"12"_qs, u"0"_qs, u"  kept  "_qs};
    // After the closing quote everything up to the next comma is skipped: in "y"z,w the z is lost
    // and w is the second field.
    QTest::newRow("text after a closing quote is dropped") << u"\"y\"z,w"_qs << QStringList{u"y"_qs, u"w"_qs};
    // A comma announces one more field, so the line end right after it closes an empty one: three
    // fields. In the row of blank lines below no comma stands before the line ends, and they add
    // nothing.
    QTest::newRow("a trailing comma gives an empty field") << u"a,\r\nb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
    // The second field opens with a quote and the text ends there. The end of the text closes it,
    // which gives two empty fields.
    QTest::newRow("empty quoted fields") << u"\"\",\"\""_qs << QStringList{QString(), QString()};
    QTest::newRow("blank lines separate nothing") << u"\"a\"\r\n\r\n\r\n\"b\"\r\n"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("line feeds only") << u"\"a\",1\n\"b\"\n"_qs << QStringList{u"a"_qs, u"1"_qs, u"b"_qs};
    QTest::newRow("carriage returns only") << u"\"a\"\r\"b\""_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("quoted field spans a line end") << u"\"x\r\ny\",z"_qs << QStringList{u"x\r\ny"_qs, u"z"_qs};
    // Once a quote has opened a field, commas and line ends are text until the closing one.
    // Without it the rest of the file is a single field, here b,c, a line end and d.
    QTest::newRow("unbalanced quote runs to the end") << u"a,\"b,c\r\nd"_qs << QStringList{u"a"_qs, u"b,c\r\nd"_qs};
    // A quote opens a quoted field only at the field's start; inside ab"c it is an ordinary
    // character. Such a field can be read but not written back in quotes, which the delete tests
    // further down rely on.
    QTest::newRow("quote inside an unquoted field") << u"ab\"c,d"_qs << QStringList{u"ab\"c"_qs, u"d"_qs};
    QTest::newRow("lone quote at the end") << u"a,\""_qs << QStringList{u"a"_qs, QString()};
}

void RecordStoreTest::readingRule() {
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(ReadFields(text), fields);
}

// The expected lists hold all eight fields of a record. Where the text ends inside a record, the
// fields that are missing read as empty and the record still counts.
void RecordStoreTest::recordsAreEightFieldsRegardlessOfLineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("records");
    const QStringList first{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString(), u"12"_qs, u"12"_qs, u"vx"_qs};
    const QStringList afterDelete{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString(), u"12"_qs, u"12"_qs, u"0"_qs};
    QTest::newRow("both forms of the trailing fields")
        << Lines({u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\""_qs,
                  u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",12,12,0"_qs})
        << QList<QStringList>{first, afterDelete};
    // Three fields on one line and five on the next make up the eight, so the line end between
    // them is no border between records.
    QTest::newRow("a record split over two lines")
        << Lines({u"\"5日\",\"餐費\",\"午餐\""_qs, u"\"120\",\"\",\"12\",\"12\",\"vx\""_qs})
        << QList<QStringList>{first};
    // Nine and eight fields make 17, that is two full records and one field over. The word extra
    // becomes the day of the second record, and the last 0 begins a third record with seven empty
    // fields.
    QTest::newRow("a line of nine fields shifts the next record")
        << Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",12,12,0,\"extra\""_qs, u"\"2日\",\"c\",\"d\",\"2\",\"\",12,12,0"_qs})
        << QList<QStringList>{{u"1日"_qs, u"a"_qs, u"b"_qs, u"1"_qs, QString(), u"12"_qs, u"12"_qs, u"0"_qs},
                              {u"extra"_qs, u"2日"_qs, u"c"_qs, u"d"_qs, u"2"_qs, QString(), u"12"_qs, u"12"_qs},
                              {u"0"_qs, QString(), QString(), QString(), QString(), QString(), QString(), QString()}};
    // The cut falls inside the quotes of the third field, so 捷 runs to the end of the text and the
    // other five fields are filled in empty.
    QTest::newRow("cut off in the middle of a record")
        << QByteArray(Lines({u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\""_qs}) +
                      Cp950(u"\"6日\",\"交通\",\"捷"_qs))
        << QList<QStringList>{first,
                              {u"6日"_qs, u"交通"_qs, u"捷"_qs, QString(), QString(), QString(), QString(), QString()}};
    // A5 begins a character whose second byte never comes. It decodes to U+FFFD behind 交 and does
    // not disappear.
    QTest::newRow("cut off in the middle of a character")
        << QByteArray(Cp950(u"\"6日\",\"交"_qs) + "\xA5")
        << QList<QStringList>{
               {u"6日"_qs, u"交\uFFFD"_qs, QString(), QString(), QString(), QString(), QString(), QString()}};
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs.toUtf8())
        << QList<QStringList>{first};
    // FF and 80 decode to characters of their own, while 81 finds a comma where its second byte
    // should be and gives U+FFFD; the comma still separates. The quote then opens a field that
    // takes in the line end, the zero byte and all nine commas, so two fields are left. The zero
    // byte is added separately because a string literal would end at it.
    QTest::newRow("bad bytes and a stray quote")
        << (QByteArray("\xFF\x80\x81,\"\r\n") + QByteArray(1, '\0') + ",,,,,,,,,")
        << QList<QStringList>{{u"\uF8F8\u0080\uFFFD"_qs, u"\r\n"_qs + QChar(0) + u",,,,,,,,,"_qs, QString(), QString(),
                               QString(), QString(), QString(), QString()}};
}

void RecordStoreTest::recordsAreEightFieldsRegardlessOfLineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, records);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    // The records are flattened to lists again so that the three trailing fields are compared too,
    // and a failure shows which text differs.
    QList<QStringList> read;
    for (const ExpenseRecord& r : store.ReadMonth(Year, Month))
        read.append({r.day, r.category, r.content, r.amount, r.remark, r.reserved1, r.reserved2, r.tag});
    QCOMPARE(read, records);
}

void RecordStoreTest::deleteWritesTheNumberFormThroughTheTemporaryFile() {
    TestContext t;
    RecordStore store(t.folder());
    const QList<ExpenseRecord> records{Record(u"1日"_qs, u"餐費"_qs, u"早餐"_qs, u"40"_qs, QString()),
                                       Record(u"2日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs),
                                       Record(u"3日"_qs, u"餐,費"_qs, u"晚餐"_qs, u"12.50"_qs, u"x"_qs)};
    QVERIFY(store.RewriteMonth(Year, Month, records).ok());
    QVERIFY(store.DeleteRecordAt(Year, Month, 1).ok());
    // The line before the deleted record changes its ending as well as the line after it: both are
    // written with bare numbers, and the text vx comes out as 0.
    QCOMPARE(t.readBytes(MonthName), Lines({u"\"1日\",\"餐費\",\"早餐\",\"40\",\"\",12,12,0"_qs,
                                            u"\"3日\",\"餐,費\",\"晚餐\",\"12.50\",\"x\",12,12,0"_qs}));
    QVERIFY(!t.exists(TempName));
    // A second delete reads the number form and writes it again.
    QVERIFY(store.DeleteRecordAt(Year, Month, 0).ok());
    QCOMPARE(t.readBytes(MonthName), Lines({u"\"3日\",\"餐,費\",\"晚餐\",\"12.50\",\"x\",12,12,0"_qs}));
    // Any later rewrite brings back the quoted form.
    QVERIFY(store.RewriteMonth(Year, Month, store.ReadMonth(Year, Month)).ok());
    // The records handed over were read from the number form, where the last field is 0. The
    // rewrite still ends in vx, so it writes trailing fields of its own and not those that were
    // read.
    QCOMPARE(t.readBytes(MonthName), Lines({u"\"3日\",\"餐,費\",\"晚餐\",\"12.50\",\"x\",\"12\",\"12\",\"vx\""_qs}));
}

void RecordStoreTest::deleteOfTheOnlyRecordLeavesAnEmptyFile() {
    TestContext t;
    RecordStore store(t.folder());
    QVERIFY(store.AppendRecord(Year, Month, Record(u"1日"_qs, u"a"_qs, u"b"_qs, u"1"_qs, QString())).ok());
    QVERIFY(store.DeleteRecordAt(Year, Month, 0).ok());
    // A month emptied by a delete keeps its file, with no bytes in it. It exists and reads as
    // empty.
    QVERIFY(store.MonthFileExists(Year, Month));
    QCOMPARE(t.readBytes(MonthName), QByteArray());
    QVERIFY(store.ReadMonth(Year, Month).isEmpty());
    QVERIFY(!t.exists(TempName));
}

void RecordStoreTest::deleteOutsideTheMonthChangesNothing_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("position");
    // The file holds two records, at positions 0 and 1, so 2 is the first position outside.
    QTest::newRow("past the end") << true << 2;
    QTest::newRow("negative") << true << -1;
    // A missing file reads as an empty month, in which even position 0 is outside. The error is
    // therefore about the position, not about reading.
    QTest::newRow("no month file") << false << 0;
}

void RecordStoreTest::deleteOutsideTheMonthChangesNothing() {
    QFETCH(bool, fileExists);
    QFETCH(int, position);
    TestContext t;
    RecordStore store(t.folder());
    const QByteArray bytes = Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs,
                                    u"\"2日\",\"a\",\"b\",\"2\",\"\",\"12\",\"12\",\"vx\""_qs});
    if (fileExists)
        t.writeBytes(MonthName, bytes);
    const FileError error = store.DeleteRecordAt(Year, Month, position);
    QCOMPARE(error.kind, FileError::Kind::InvalidPosition);
    QVERIFY(!error.message.isEmpty());
    // Where there was no month file, the refused delete must not have made one.
    QCOMPARE(t.exists(MonthName), fileExists);
    if (fileExists)
        QCOMPARE(t.readBytes(MonthName), bytes);
    QVERIFY(!t.exists(TempName));
}

// The second column is what error.detail has to name: the one offending character, not the whole
// field. The emoji is two UTF-16 units, and both must be in the detail.
void RecordStoreTest::refusesTextThatCannotBeStored_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("offending");
    QTest::newRow("emoji") << u"午餐😀"_qs << u"😀"_qs;
    QTest::newRow("simplified only") << u"这个"_qs << u"这"_qs;
    QTest::newRow("double quote") << u"a\"b"_qs << u"\""_qs;
    // The reader accepts a line end inside quotes as text, but the writer refuses it. Of the pair,
    // the detail names the CR, which comes first.
    QTest::newRow("line break") << u"a\r\nb"_qs << u"\r"_qs;
}

void RecordStoreTest::refusesTextThatCannotBeStored() {
    QFETCH(QString, content);
    QFETCH(QString, offending);
    TestContext t;
    RecordStore store(t.folder());
    const ExpenseRecord bad = Record(u"1日"_qs, u"餐費"_qs, content, u"1"_qs, QString());

    FileError error = store.AppendRecord(Year, Month, bad);
    QCOMPARE(error.kind, FileError::Kind::NotRepresentable);
    QCOMPARE(error.detail, offending);
    QVERIFY(error.message.contains(u"無法儲存"_qs));
    // The text is checked before the file is touched, so a first append that is refused does not
    // leave an empty month file behind.
    QVERIFY(!t.exists(MonthName));

    const QByteArray old = Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs});
    t.writeBytes(MonthName, old);
    QCOMPARE(store.AppendRecord(Year, Month, bad).kind, FileError::Kind::NotRepresentable);
    // A good record stands before the bad one. The rewrite has to refuse the whole list and must
    // not store the part that would have fitted.
    QCOMPARE(store.RewriteMonth(Year, Month, {store.ReadMonth(Year, Month).first(), bad}).kind,
             FileError::Kind::NotRepresentable);
    QCOMPARE(t.readBytes(MonthName), old);

    // Category names go through the same check as the texts of a record, for adding one and for
    // writing the whole list.
    QCOMPARE(store.AppendCategory(content).kind, FileError::Kind::NotRepresentable);
    QCOMPARE(store.RewriteCategories({u"餐費"_qs, content}).kind, FileError::Kind::NotRepresentable);
    QVERIFY(!t.exists(u"開支種類.txt"_qs));
}

void RecordStoreTest::interruptedWritesLeaveTheOldFileWhole_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("expectedKind");
    const QStringList operations{u"append"_qs, u"rewrite"_qs, u"delete"_qs, u"append category"_qs,
                                 u"rewrite categories"_qs};
    // Five operations with a failing write and three of them with a failing replacement give eight
    // rows.
    for (const QString& operation : operations) {
        QTest::addRow("%s, write fails", qPrintable(operation))
            << int(FailingWrites::Step::Write) << operation << int(FileError::Kind::CannotWrite);
        if (!operation.startsWith(u"append"_qs)) // an append has no replacing step
            QTest::addRow("%s, replace fails", qPrintable(operation))
                << int(FailingWrites::Step::Replace) << operation << int(FileError::Kind::CannotReplace);
    }
}

void RecordStoreTest::interruptedWritesLeaveTheOldFileWhole() {
    QFETCH(int, fault);
    QFETCH(QString, operation);
    QFETCH(int, expectedKind);
    TestContext t;
    // Declared before the store that is given it, so it is destroyed after the store and is there
    // for as long as the store may call it.
    const FailingWrites faults{FailingWrites::Step(fault)};
    RecordStore store(t.folder(), faults);
    // One line in each form, quoted and with numbers. A failed operation that had already
    // rewritten the month would change at least one of the two endings, and the byte comparison
    // below would show it.
    const QByteArray month = Lines({u"\"1日\",\"餐費\",\"早餐\",\"40\",\"\",\"12\",\"12\",\"vx\""_qs,
                                    u"\"2日\",\"交通\",\"Bus\",\"15\",\"月票\",12,12,0"_qs});
    const QByteArray categories = Lines({u"\"餐費\""_qs, u"\"交通\""_qs});
    t.writeBytes(MonthName, month);
    t.writeBytes(u"開支種類.txt"_qs, categories);
    const ExpenseRecord extra = Record(u"9日"_qs, u"雜"_qs, u"筆記本"_qs, u"35"_qs, QString());

    FileError error;
    // The texts must match the list of operations in the data function: a name not tested for here
    // ends up in the last branch and rewrites the categories.
    if (operation == u"append")
        error = store.AppendRecord(Year, Month, extra);
    else if (operation == u"rewrite")
        error = store.RewriteMonth(Year, Month, {extra});
    else if (operation == u"delete")
        error = store.DeleteRecordAt(Year, Month, 0);
    else if (operation == u"append category")
        error = store.AppendCategory(u"書籍"_qs);
    else
        error = store.RewriteCategories({u"書籍"_qs});
    QCOMPARE(int(error.kind), expectedKind);
    QVERIFY(!error.message.isEmpty());
    // Both files are compared after each operation, so a month operation that touched the category
    // list would fail here too, and the other way round.
    QCOMPARE(t.readBytes(MonthName), month);
    QCOMPARE(t.readBytes(u"開支種類.txt"_qs), categories);
    // Nothing half-written is left lying beside them.
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{u"2006年3月份支出記錄.txt"_qs, u"開支種類.txt"_qs}));
}

void RecordStoreTest::deleteFailsWhenTheTemporaryFileCannotBeMade() {
    TestContext t;
    RecordStore store(t.folder());
    const QByteArray month = Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs});
    t.writeBytes(MonthName, month);
    QVERIFY(QDir(t.folder()).mkdir(TempName)); // a folder where the temporary file should go
    const FileError error = store.DeleteRecordAt(Year, Month, 0);
    QCOMPARE(error.kind, FileError::Kind::CannotWrite);
    QCOMPARE(t.readBytes(MonthName), month);

    // A month file that cannot be replaced: the folder refuses new entries (only when not running as root,
    // which may write anywhere; not on Windows, where a folder's permission bits do not refuse entries).
#if !defined(_WIN32)
    if (::geteuid() != 0) {
        TestContext ro;
        RecordStore roStore(ro.folder());
        ro.writeBytes(MonthName, month);
        // The folder can still be entered and read, but no new name can be made in it, which stops
        // the delete at its temporary file.
        QFile::setPermissions(ro.folder(), QFile::ReadOwner | QFile::ExeOwner);
        // A FileError counts as true when there is an error, so QVERIFY on the bare result demands
        // a failure. The calls that must succeed are written with ok() or with a leading
        // exclamation mark.
        QVERIFY(roStore.DeleteRecordAt(Year, Month, 0));
        QVERIFY(roStore.RewriteMonth(Year, Month, {}));
        // The permission goes back before the comparison because a failing QCOMPARE leaves the
        // function at once.
        QFile::setPermissions(ro.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ro.readBytes(MonthName), month);
    }
#endif
}

void RecordStoreTest::appendAfterACutOffLineStartsANewLine() {
    TestContext t;
    RecordStore store(t.folder());
    // Encoded with Cp950 and not with Lines, since the point is a record whose line end is
    // missing.
    t.writeBytes(MonthName, Cp950(u"\"1日\",\"a\",\"b\",\"1\",\"\",12,12,0"_qs));
    const ExpenseRecord next = Record(u"2日"_qs, u"c"_qs, u"d"_qs, u"2"_qs, QString());
    QVERIFY(store.AppendRecord(Year, Month, next).ok());
    QCOMPARE(store.ReadMonth(Year, Month).size(), 2);
    // The count alone would not show a missing line break. Appended directly, the new line would
    // turn the last 0 into the single field 0"2日", leaving 15 fields. These still make two
    // records, the second shifted by one place and filled up, so only the comparison of the texts
    // tells.
    QCOMPARE(store.ReadMonth(Year, Month).last(), next);
}

void RecordStoreTest::categoriesSkipEmptyAndRepeatedNames() {
    TestContext t;
    t.writeBytes(u"開支種類.txt"_qs, Lines({u"\"餐費\""_qs, u"\"交通\""_qs, u"\"\""_qs, u"\"餐費\""_qs, u"\"Bus\""_qs,
                                            u"\"bus\""_qs, u"\"餐費 \""_qs}));
    RecordStore store(t.folder());
    FileError error;
    // Seven lines give five names, in the order of their first appearance. The empty name and the
    // second 餐費 go; Bus and bus stay apart, and so does the 餐費 with a blank behind it, because
    // names are compared exactly.
    QCOMPARE(store.ReadCategories(&error), (QStringList{u"餐費"_qs, u"交通"_qs, u"Bus"_qs, u"bus"_qs, u"餐費 "_qs}));
    QVERIFY(error.ok());
}

void RecordStoreTest::categoriesAreWrittenOnePerLine() {
    TestContext t;
    RecordStore store(t.folder());
    // A category file that does not exist yet reads as an empty list, so the first append can
    // start from nothing.
    QVERIFY(store.ReadCategories().isEmpty());
    QVERIFY(store.AppendCategory(u"餐費"_qs).ok());
    QVERIFY(store.AppendCategory(u"交,通"_qs).ok());
    QCOMPARE(t.readBytes(u"開支種類.txt"_qs), Lines({u"\"餐費\""_qs, u"\"交,通\""_qs}));
    // The list is written in the order given, neither sorted nor merged with what the file held
    // before.
    QVERIFY(store.RewriteCategories({u"交,通"_qs, u"雜支"_qs, u"餐費"_qs}).ok());
    QCOMPARE(t.readBytes(u"開支種類.txt"_qs), Lines({u"\"交,通\""_qs, u"\"雜支\""_qs, u"\"餐費\""_qs}));
    QCOMPARE(store.ReadCategories(), (QStringList{u"交,通"_qs, u"雜支"_qs, u"餐費"_qs}));
    // An empty list is a valid list: the file stays and has no bytes, like a month whose last
    // record was deleted.
    QVERIFY(store.RewriteCategories({}).ok());
    QCOMPARE(t.readBytes(u"開支種類.txt"_qs), QByteArray());
}

void RecordStoreTest::readsIntoAKeptBuffer() {
    TestContext t;
    // Far larger than the file read after it. If the buffer kept its old length, the short text
    // would be followed by letters left from this one.
    const QByteArray large(300000, 'a');
    const QByteArray small = "\"1日\",\"餐費\"";
    t.writeBytes(u"large"_qs, large);
    t.writeBytes(u"small"_qs, small);
    t.writeBytes(u"empty"_qs, QByteArray());
    QByteArray bytes;
    FileError error;
    // Each read holds exactly the file read, whatever the buffer held before; a missing file or a folder leaves it
    // empty, the folder with an error.
    for (const auto& [name, expected] : {std::pair{u"large"_qs, large}, {u"small"_qs, small}, {u"empty"_qs, QByteArray()},
                                         {u"large"_qs, large}, {u"missing"_qs, QByteArray()}}) {
        ReadWholeFileInto(t.path(name), bytes, &error);
        QVERIFY(error.ok());
        QCOMPARE(bytes, expected);
    }
    // Fills the buffer again. The loop ended on the missing file, which left it empty, so without
    // this line the check after the folder would hold even if nothing had been cleared.
    ReadWholeFileInto(t.path(u"small"_qs), bytes);
    QVERIFY(QDir(t.folder()).mkdir(u"folder"_qs));
    ReadWholeFileInto(t.path(u"folder"_qs), bytes, &error);
    QCOMPARE(error.kind, FileError::Kind::CannotRead);
    QVERIFY(bytes.isEmpty());
}

void RecordStoreTest::missingAndUnreadableFiles() {
    TestContext t;
    RecordStore store(t.folder());
    FileError error;
    QVERIFY(store.ReadMonth(Year, Month, &error).isEmpty());
    QVERIFY(error.ok());
    // A folder under the month file's name is no month file, and reading it is an error, not an empty month.
    QVERIFY(QDir(t.folder()).mkdir(MonthName));
    QVERIFY(!store.MonthFileExists(Year, Month));
    QVERIFY(store.ReadMonth(Year, Month, &error).isEmpty());
    QCOMPARE(error.kind, FileError::Kind::CannotRead);
    QVERIFY(error.message.contains(MonthName));
    // Wants an error: with a folder at the month's name the append has no file to write to.
    QVERIFY(store.AppendRecord(Year, Month, Record(u"1日"_qs, u"a"_qs, u"b"_qs, u"1"_qs, QString())));
}

// Each row spoils one of the two texts and keeps the other valid, so a refusal can come only from
// the text under test.
void RecordStoreTest::textsThatNameNoMonthTouchNoFile_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::newRow("a digit typed after the month") << Year << u"12月3"_qs;
    QTest::newRow("a day typed into the month") << Year << u"3月5日"_qs;
    QTest::newRow("the month without 月") << Year << u"12"_qs;
    QTest::newRow("month 0") << Year << u"0月"_qs;
    QTest::newRow("month 13") << Year << u"13月"_qs;
    // A month has one spelling. 3月 is accepted and 03月 is not, so the same month cannot go by two
    // names.
    QTest::newRow("a leading zero") << Year << u"03月"_qs;
    QTest::newRow("full-width digits") << Year << u"３月"_qs;
    QTest::newRow("the year without 年") << u"2006"_qs << Month;
    QTest::newRow("a digit typed after the year") << u"2006年1"_qs << Month;
    QTest::newRow("five digits") << u"20066年"_qs << Month;
    QTest::newRow("no year") << u"年"_qs << Month;
    // The year becomes part of a file's name; with ../ in front, the path would lead out of the
    // store's folder.
    QTest::newRow("a path in the year") << u"../2006年"_qs << Month;
    QTest::newRow("a blank") << u"2006年 "_qs << Month;
}

void RecordStoreTest::textsThatNameNoMonthTouchNoFile() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    TestContext t;
    RecordStore store(t.folder());
    QVERIFY(!IsMonth(year, month));
    const ExpenseRecord record = Record(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString());
    // The three operations have all run by the time the loop checks the first result, and the list
    // holds their errors in that order.
    for (const FileError& error : {store.AppendRecord(year, month, record), store.RewriteMonth(year, month, {record}),
                                   store.DeleteRecordAt(year, month, 0)}) {
        QCOMPARE(error.kind, FileError::Kind::InvalidMonth);
        QVERIFY2(error.message.contains(year + month), qPrintable(error.message));
    }
    FileError error;
    QVERIFY(store.ReadMonth(year, month, &error).isEmpty());
    QCOMPARE(error.kind, FileError::Kind::InvalidMonth);
    QVERIFY(!store.MonthFileExists(year, month));
    // Appending, rewriting, deleting, reading and asking whether the file exists have all been
    // tried by now, and none may have made a file.
    QCOMPARE(Entries(t.folder()), QStringList());
    // The months the windows offer are months.
    QVERIFY(IsMonth(u"2006年"_qs, u"1月"_qs));
    QVERIFY(IsMonth(u"2026年"_qs, u"12月"_qs));
}

void RecordStoreTest::deleteKeepsTheOtherRecordsByteForByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("refusal"); // the FileError kind when the delete is refused and the file stays as it was

    const QByteArray lunch = Cp950(u"午餐"_qs);
    const QByteArray afterDelete = "12,12,0";
    const int none = int(FileError::Kind::None);
    // A3 FE is no character of the code page; A5 is the first byte of a character.
    QTest::newRow("an invalid double-byte pair in another record")
        << RawLine("1", lunch) + RawLine("2", "x\xA3\xFEy") + RawLine("3", lunch) << 0
        << RawLine("2", "x\xA3\xFEy", afterDelete) + RawLine("3", lunch, afterDelete) << none;
    // The bad pair leaves with its record, and the third line, already in the number form, comes
    // out unchanged. Only the first line gets a new ending.
    QTest::newRow("the record with the invalid pair deleted")
        << RawLine("1", lunch) + RawLine("2", "\xA3\xFE") + RawLine("3", lunch, afterDelete) << 1
        << RawLine("1", lunch, afterDelete) + RawLine("3", lunch, afterDelete) << none;
    // The quote that follows A5 is no second byte for it and still closes the field. The lone A5
    // has to be written back as it was, not as a replacement character.
    QTest::newRow("a first byte alone before the closing quote")
        << RawLine("1", lunch) + RawLine("2", "\xA5") << 0 << RawLine("2", "\xA5", afterDelete) << none;
    // The record left has two fields, the second cut short. The delete closes its quote, adds
    // three empty text fields and writes the missing trailing fields as 0,0,0 where a whole line
    // has 12,12,0.
    QTest::newRow("the file cut inside a double-byte character")
        << RawLine("1", lunch) + "\"6\",\"" + Cp950(u"交"_qs) + "\xA5" << 0
        << "\"6\",\"" + Cp950(u"交"_qs) + "\xA5\",\"\",\"\",\"\",0,0,0\r\n"
        << none;
    // The record is written afresh: blanks around unquoted fields go and the five text fields get
    // quotes. Of the trailing fields "12" becomes 12, while the empty one and vx both become 0.
    QTest::newRow("unquoted, empty and blank-padded fields of another record")
        << QByteArray(" \"1\" , x\xA3\xFE ,,\"c\", 5 ,\"12\",,vx\r\n") + RawLine("2", lunch) << 1
        << QByteArray("\"1\",\"x\xA3\xFE\",\"\",\"c\",\"5\",12,0,0\r\n") << none;
    // The line end between two fields goes, so the record stands on one line. The line end inside
    // the quoted field is text and stays.
    QTest::newRow("a record split over two lines, a field over a line end")
        << QByteArray("\"1\",\"a\",\"b\r\nc\"\r\n\"1\",\"\",12,12,0\r\n") + RawLine("2", lunch) << 1
        << QByteArray("\"1\",\"a\",\"b\r\nc\",\"1\",\"\",12,12,0\r\n") << none;
    // No quoted field can carry a double quote back; a modify of the same file refuses it too.
    QTest::newRow("a double quote inside an unquoted field of another record")
        << RawLine("1", lunch) + "\"2\",a\"b,\"c\",\"1\",\"\",12,12,0\r\n"
        << 0 << QByteArray() << int(FileError::Kind::UnknownContent);
    // The quote that would be refused in a record that stays does no harm here, because the
    // deleted record is never written.
    QTest::newRow("a double quote inside the deleted record")
        << "\"2\",a\"b,\"c\",\"1\",\"\",12,12,0\r\n" + RawLine("1", lunch) << 0 << RawLine("1", lunch, afterDelete)
        << none;
    // A file saved as UTF-8 goes back in code page 950, as a rewrite stores it; bytes that were no UTF-8 could not.
    QTest::newRow("UTF-8 with a mark and a broken sequence")
        << Utf8Marked(u"\"1日\",\"餐費\",\"午餐\",\"10\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs.toUtf8() +
                      "\"2\",\"a\",\"b\xFF\",\"1\",\"\",12,12,0\r\n")
        << 0 << QByteArray() << int(FileError::Kind::NotRepresentable);
    // The single byte 41 is half a unit and gives no character. What replaces it has no place in
    // code page 950, so the month cannot be stored again and the delete is refused.
    QTest::newRow("UTF-16 cut inside a unit")
        << Utf16Marked(u"\"1日\",\"餐費\",\"午餐\",\"10\",\"\",12,12,0\r\n\"2日\",\"a\",\"b"_qs) + "\x41" << 0
        << QByteArray() << int(FileError::Kind::NotRepresentable);
}

void RecordStoreTest::deleteKeepsTheOtherRecordsByteForByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(QByteArray, expected);
    QFETCH(int, refusal);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    const FileError error = store.DeleteRecordAt(Year, Month, position);
    QCOMPARE(int(error.kind), refusal);
    if (error) {
        QVERIFY(!error.message.isEmpty());
        QCOMPARE(t.readBytes(MonthName), bytes);
    } else {
        QCOMPARE(t.readBytes(MonthName), expected);
    }
    // Holds after a success and after a refusal: no temporary file stays beside the month.
    QCOMPARE(Entries(t.folder()), QStringList{MonthName});
}

void RecordStoreTest::deleteOfWrittenLinesGivesWhatTheFieldWalkGives_data() {
    // The rows give no expected result. The field-by-field walk works it out when the test runs,
    // so a row needs only bytes that might lead the quick search astray and a position.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");

    const QByteArray lunch = Cp950(u"午餐"_qs);
    const QByteArray quoted = RawLine("1", lunch) + RawLine("2", "") + RawLine("3", "a,b");
    const QByteArray numbers = RawLine("4", lunch, "12,12,0") + RawLine("5", "x", "12,12,0");
    // Seven records: 0 to 2 quoted, 3 and 4 with numbers, 5 quoted, 6 with numbers. Position 7,
    // used further down, is thus the first one outside.
    const QByteArray mixed = quoted + numbers + RawLine("6", lunch) + RawLine("7", lunch, "12,12,0");
    QTest::newRow("quoted trailing fields, first") << quoted << 0;
    QTest::newRow("quoted trailing fields, last") << quoted << 2;
    QTest::newRow("numbers, first") << numbers << 0;
    QTest::newRow("numbers, last") << numbers << 1;
    // Many blocks of the writer: a run of lines in the delete's form longer than a block, then lines rewritten (a
    // field over a line end keeps it from being plain, so that no delete of every record follows).
    QByteArray many = numbers.repeated(2000) + quoted.repeated(2000);
    // The first 4000 records have the number form and take about 134,000 bytes; 6000 quoted ones
    // follow. A third of the whole is near byte 125,000, so the extra line lands late in the
    // number part, well behind record 2500, the one deleted.
    many.insert(many.indexOf('\n', many.size() / 3) + 1, RawLine("8", "a\r\nb"));
    QTest::newRow("blocks, a run then rewritten lines") << many << 2500;
    // The first record, the two on either side of the change from quoted to numbers, the last one
    // before the form changes back, and the last of all.
    for (int position : {0, 2, 3, 4, 6})
        QTest::newRow(qPrintable(QStringLiteral("both forms mixed, record %1").arg(position))) << mixed << position;
    QTest::newRow("the only record") << RawLine("1", lunch) << 0;
    // The closing quote falls just before, on and just after the sixteenth byte counted from the
    // start of the field, and once far beyond it.
    QTest::newRow("fields of 15, 16, 17 and 40 bytes")
        << RawLine("1", QByteArray(15, 'a')) + RawLine("2", QByteArray(16, 'b'), "12,12,0") +
               RawLine("3", QByteArray(17, 'c')) + RawLine(QByteArray(40, '4'), QByteArray(40, 'd'), "12,12,0")
        << 2;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("past the end") << mixed << 7;
    QTest::newRow("far past the end") << mixed << 1000;
    QTest::newRow("negative") << mixed << -1;
    QTest::newRow("other small numbers") << RawLine("1", lunch, "3,-7,32767") +
                                                RawLine("2", lunch, "\"5\",\"-1\",\"0\"") +
                                                RawLine("3", lunch, "\"12\",12,\"vx\"") + RawLine("4", lunch, "0,0,0") +
                                                RawLine("5", lunch)
                                         << 4;
    // These are numbers, but spelled as 012, -0 or 00, or larger than the small ones above. A line
    // may be copied as it stands only if the walk would write the very same bytes, so such
    // spellings must not pass for finished ones.
    QTest::newRow("numbers not as a delete writes them")
        << RawLine("1", lunch, "012,12,0") + RawLine("2", lunch, "-0,12,0") + RawLine("3", lunch, "99999,-99999,0") +
               RawLine("4", lunch, "12,12,00") + RawLine("5", lunch, "12,12,0")
        << 4;
    QTest::newRow("empty and vx unquoted") << RawLine("1", lunch, "12,,vx") + numbers << 2;
    QTest::newRow("empty quoted fields") << QByteArray("\"\",\"\",\"\",\"\",\"\",12,12,0\r\n") + quoted << 1;
    QTest::newRow("a field over a line end")
        << RawLine("1", lunch) + RawLine("2", "b\r\nc") + RawLine("3", "d\ne", "12,12,0") + numbers << 0;
    QTest::newRow("a record split over two lines")
        << quoted + "\"1\",\"a\",\"b\r\n\"1\",\"\",12,12,0\r\n" + numbers << 1;
    // The blank line belongs to no record and the reading rule ignores it. A quick path that
    // copied the lines around it unchanged would carry it into the new file.
    QTest::newRow("a blank line") << quoted + "\r\n" + numbers << 4;
    QTest::newRow("blank lines at the start and the end") << "\r\n\r\n" + mixed + "\r\n" << 3;
    QTest::newRow("blanks around a field") << quoted + " \"8\" ,\"a\",\"b\",\"1\",\"\", 12,12,0\r\n" + numbers << 0;
    QTest::newRow("a blank before a quoted field")
        << quoted + "\"8\", \"a\",\"b\",\"1\",\"\",12,12,0\r\n" + numbers << 0;
    QTest::newRow("a quote closing an unquoted field") << numbers + "\"8\",x\",\"c\",\"1\",\"\",12,12,0\r\n" << 0;
    QTest::newRow("a blank before the line end") << quoted + RawLine("8", lunch, "12,12,0 ") + numbers << 0;
    QTest::newRow("unquoted fields") << quoted + "8,a,\"b\",1,,12,12,0\r\n" + numbers << 5;
    // With seven fields on this line, its record takes the first field of the next line, and the
    // records after it no longer match the lines. The row below has nine fields and shifts them
    // the other way.
    QTest::newRow("a field too few") << numbers + "\"8\",\"a\",\"b\",\"1\",12,12,0\r\n" + numbers << 0;
    QTest::newRow("a field too many") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",\"\",12,12,0\r\n" + numbers << 0;
    // The text ab has no number form. A trailing field like it makes the large delete further down
    // end in UnknownContent; here the quick path must come to whatever the walk decides.
    QTest::newRow("text carried in a trailing field") << numbers + RawLine("8", lunch, "\"12\",\"12\",\"ab\"") << 0;
    QTest::newRow("a trailing number too long") << RawLine("8", lunch, "12,123456,0") + numbers << 1;
    QTest::newRow("text after a closing quote") << numbers + "\"8\"x,\"a\",\"b\",\"1\",\"\",12,12,0\r\n" + numbers << 0;
    QTest::newRow("a quote inside an unquoted field") << numbers + "\"8\",a\"b,\"c\",\"1\",\"\",12,12,0\r\n" << 0;
    QTest::newRow("a quote inside the deleted record") << numbers + "\"8\",a\"b,\"c\",\"1\",\"\",12,12,0\r\n" << 2;
    QTest::newRow("a quote in a trailing field") << numbers + RawLine("8", lunch, "12,1\"2,0") + numbers << 3;
    QTest::newRow("a refusal after the deleted record") << numbers + RawLine("8", lunch, "12,12,x") << 0;
    // Two things are wrong at once: position 9 lies outside three records, and the x cannot be
    // written as a number. Both paths have to report the same one.
    QTest::newRow("a refusal past a position outside") << numbers + RawLine("8", lunch, "12,12,x") << 9;
    QTest::newRow("an unbalanced quote") << numbers + "\"8\",\"a\",\"b" << 0;
    // This row and the three below end the file at different points of the last record: after the
    // last field, between CR and LF, inside a quoted trailing field and right after a comma.
    QTest::newRow("cut off after the last field") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",12,12,0" << 2;
    QTest::newRow("cut off before the line end's LF") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",12,12,0\r" << 0;
    QTest::newRow("cut off in a trailing field") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",\"12" << 2;
    QTest::newRow("cut off after field 5") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\"," << 0;
    QTest::newRow("LF line ends") << numbers +
                                         "\"8\",\"a\",\"b\",\"1\",\"\",12,12,0\n\"9\",\"a\",\"b\",\"1\",\"\","
                                         "\"12\",\"12\",\"vx\"\n" +
                                         numbers
                                  << 3;
    // A CR without LF ends a field for the reader too, so a search that looks for LF alone would
    // take this line and the next for one.
    QTest::newRow("a lone CR line end") << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",12,12,0\r" + numbers << 3;
}

// Lines in the program's own forms are taken by a faster search than the field-by-field walk; whatever the lines,
// the result must be the walk's, byte for byte and refusal for refusal.
void RecordStoreTest::deleteOfWrittenLinesGivesWhatTheFieldWalkGives() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    const QString path = QStringLiteral("month");
    // Both outputs start with the same text that belongs to neither result. If one path cleared or
    // filled its output on a refusal and the other did not, the comparison below would tell.
    QByteArray walked = "left over";
    const FileError expected = DeleteRecordFromBytesGeneric(bytes, position, path, &walked);
    QByteArray fast = "left over";
    const FileError error = DeleteRecordFromBytes(bytes, position, path, &fast);
    QCOMPARE(int(error.kind), int(expected.kind));
    QCOMPARE(error.detail, expected.detail);
    QCOMPARE(error.message, expected.message);
    QCOMPARE(fast, walked);

    // The records that the same look reads for the summary are those of the walk, field for field.
    QByteArrayList looked, read;
    ForEachRecordView(bytes, [&](const std::array<QByteArrayView, 4>& fields) {
        for (QByteArrayView field : fields)
            looked.append(field.toByteArray());
    });
    // std::identity passes the bytes of a field on as the reader finds them. Four fields of each
    // record are kept here, the same number that ForEachRecordView hands out.
    ByteFieldReader reader(bytes);
    WalkRecords<4>(reader, std::identity(), [&](std::array<QByteArrayView, 4>&& fields) {
        for (QByteArrayView field : fields)
            read.append(field.toByteArray());
    });
    QCOMPARE(looked, read);

    // Asked for the shape of what it made, the delete makes the same month, as a cut of the bytes where it is one;
    // so it does when it hands the month to a sink a block at a time.
    QByteArray shaped = "left over";
    DeleteShape shape;
    QCOMPARE(int(DeleteRecordFromBytes(bytes, position, path, &shaped, &shape).kind), int(expected.kind));
    QByteArray sunk;
    DeleteShape sunkShape;
    // Collects the pieces in the order they come and answers true to each, so that the whole month
    // has been gathered when the call returns.
    const auto sink = [&](QByteArrayView piece) {
        sunk += piece;
        return true;
    };
    QCOMPARE(int(DeleteRecordFromBytes(bytes, position, path, sink, &sunkShape).kind), int(expected.kind));
    // After a refusal only the kinds are compared. A month handed over in blocks can be partly
    // delivered before the line that stops it is reached, so the pieces collected mean nothing
    // then.
    if (expected)
        return;
    QCOMPARE(sunkShape.cut, shape.cut);
    QCOMPARE(sunkShape.plainRecords, shape.plainRecords);
    // For a cut neither the output nor the sink gets any bytes, and even the text put into shaped
    // beforehand is gone. The new month is described by two lengths alone.
    if (shape.cut) {
        QVERIFY(shaped.isEmpty());
        QVERIFY(sunk.isEmpty());
        QVERIFY(shape.head + shape.tail <= bytes.size());
        QCOMPARE(sunkShape.head, shape.head);
        QCOMPARE(sunkShape.tail, shape.tail);
        // The new month is the first head bytes and the last tail bytes of the old one. Four lines
        // of 35, 32, 35 and 32 bytes make 134; with the third deleted, a head of 67 and a tail of
        // 32 give the month that is left.
        shaped = bytes.first(shape.head) + bytes.last(shape.tail);
        sunk = shaped;
    }
    QCOMPARE(shaped, walked);
    QCOMPARE(sunk, walked);
    // Where it calls each record left a line of its own, a delete of any of them cuts out exactly that line.
    for (int record = 0; record < shape.plainRecords; ++record) {
        // The pair holds two offsets into the month, the start of the line and the place just
        // after its end. What lies before the first and from the second on is the month without
        // that record.
        const auto line = PlainRecordLine(walked, shape.plainRecords, record);
        QVERIFY2(line.has_value(), qPrintable(u"record %1"_qs.arg(record)));
        QByteArray next;
        QVERIFY(DeleteRecordFromBytesGeneric(walked, record, path, &next).ok());
        QCOMPARE(walked.first(line->first) + walked.sliced(line->second), next);
    }
    // A negative count means that the records left are not known to be one line each. Zero is a
    // real count, for a month with nothing left, so the test must be for zero or more.
    if (shape.plainRecords >= 0) {
        QVERIFY(!PlainRecordLine(walked, shape.plainRecords, shape.plainRecords));
        QVERIFY(!PlainRecordLine(walked, shape.plainRecords, -1));
    }
}

void RecordStoreTest::aDeleteTellsWhetherEachRecordLeftIsALine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("plainRecords");

    const QByteArray lunch = Cp950(u"午餐"_qs);
    const QByteArray quoted = RawLine("1", lunch) + RawLine("2", "") + RawLine("3", "a,b");
    const QByteArray numbers = RawLine("4", lunch, "12,12,0") + RawLine("5", "x", "12,12,0");
    // Deleting one of three quoted lines means rewriting the other two, so it is no cut. Once
    // rewritten, both stand on lines of their own.
    QTest::newRow("quoted trailing fields, rewritten") << quoted << 1 << false << 2;
    QTest::newRow("numbers, the first") << numbers + numbers << 0 << true << 3;
    QTest::newRow("numbers, one in the middle") << numbers + numbers << 2 << true << 3;
    QTest::newRow("numbers, the last") << numbers + numbers << 3 << true << 3;
    // The bytes up to and including the first LF are one whole line. Cutting it out leaves an
    // empty month with a count of 0, not -1.
    QTest::newRow("the only record") << numbers.first(numbers.indexOf('\n') + 1) << 0 << true << 0;
    // The second number line could stay, but the three quoted lines behind it need new endings, so
    // the month is rewritten. Four of five records are left, each on its line.
    QTest::newRow("quoted after the deleted one") << numbers + quoted << 0 << false << 4;
    // The two answers are independent: the first line can be cut out as it is, yet one record left
    // runs over two lines, so counting lines would no longer find a record.
    QTest::newRow("a field over a line end")
        << numbers + RawLine("2", "b\r\nc", "12,12,0") + numbers << 0 << true << -1;
    // The last record has to be given its line end, so the bytes that stay are not simply a part
    // of the old ones.
    QTest::newRow("the last line without its end")
        << numbers + "\"8\",\"a\",\"b\",\"1\",\"\",12,12,0" << 0 << false << -1;
    QTest::newRow("a blank line") << numbers + "\r\n" + numbers << 0 << false << -1;
}

// A delete from bytes in the form it writes is a cut, and one whose month is all such lines says how many are left,
// so that the next delete can go straight to the line.
void RecordStoreTest::aDeleteTellsWhetherEachRecordLeftIsALine() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(bool, cut);
    QFETCH(int, plainRecords);
    QByteArray out;
    DeleteShape shape;
    QVERIFY(DeleteRecordFromBytes(bytes, position, u"month"_qs, &out, &shape).ok());
    QCOMPARE(shape.cut, cut);
    QCOMPARE(shape.plainRecords, plainRecords);
}

// A month deleted from line by line, first, middle and last: from the second delete on the store finds the line by
// what the first left, and each month written is the walk's, byte for byte. Bytes another program put there in
// between, of the same size and other lines, are read afresh; so is the store's own append.
void RecordStoreTest::deletesOneAfterAnotherCutTheLineOut() {
    TestContext t;
    RecordStore store(t.folder());
    QByteArray month;
    // Forty quoted lines, with a,b as the content of every third. The commas inside those contents
    // are needed later, when one of them is turned into a line end without changing the size.
    for (int day = 1; day <= 40; ++day)
        month += RawLine(QByteArray::number(day % 28 + 1), day % 3 ? Cp950(u"午餐"_qs) : QByteArray("a,b"));
    t.writeBytes(MonthName, month);
    // Keeps month in step with the file: the walk works out what the delete should give, the store
    // deletes, and the file is read back as the starting point of the next call. A failed check
    // returns from this lambda only, not from the test.
    const auto deleteAt = [&](int position, bool cut) {
        QByteArray expected;
        QVERIFY2(DeleteRecordFromBytesGeneric(month, position, u"month"_qs, &expected).ok(),
                 qPrintable(u"record %1 of %2 lines"_qs.arg(position).arg(month.count('\n'))));
        FileEdit edit;
        // The edit goes in with what a reading just before the delete saw, and comes back telling
        // what the delete did. A new one is used for each delete so that nothing is carried over.
        store.readMonthFile(Year, Month, nullptr, &edit.expected);
        QVERIFY(store.DeleteRecordAt(Year, Month, position, &edit).ok());
        month = t.readBytes(MonthName);
        QCOMPARE(month, expected);
        QCOMPARE(edit.cut.has_value(), cut);
        // The stamp that comes back must describe the bytes now in the file, although for a cut
        // the delete never had to hold them in one piece.
        QVERIFY(edit.afterStamp.sameContent(FileStamp::ofBytes(true, expected)));
        if (cut) {
            QCOMPARE(edit.afterBytes(), expected);
            return;
        }
        // A month rewritten goes to the file as it is made: the edit keeps no copy, only what it shares with before.
        const QByteArray before = edit.before.value_or(QByteArray());
        QVERIFY(edit.shared.has_value());
        QVERIFY(edit.after.isEmpty());
        // The tail may use only what the head leaves of the shorter text. For aaa turned into aa
        // the head is 2 and the limit 2 - 2 = 0; without it the tail would count the same two
        // letters again.
        QCOMPARE(edit.shared->head, SharedStart(before, expected));
        QCOMPARE(edit.shared->tail,
                 SharedEnd(before, expected, std::min(before.size(), expected.size()) - edit.shared->head));
    };
    deleteAt(5, false); // the quoted form throughout: every line rewritten
    // After the first delete 39 records are left. The positions hit the first, the last of 38, two
    // in the middle, the second, and the last of 34, which leaves 33.
    for (const int position : {0, 37, 17, 17, 1, 33})
        deleteAt(position, true);

    // Another program's lines: as many bytes, one field now running over a line end.
    QByteArray other = month;
    const qsizetype comma = other.indexOf("a,b");
    QVERIFY(comma > 0);
    // indexOf gives the place of the a, so the comma is one byte further on. Replacing that one
    // byte keeps the file's size, and a check of the size alone would not notice the change.
    other[comma + 1] = '\n';
    t.writeBytes(MonthName, other);
    month = other;
    deleteAt(0, true);
    deleteAt(3, true); // the line is found by the walk, not where the earlier lines stood
    QVERIFY(store.AppendRecord(Year, Month, Record(u"9日"_qs, u"餐費"_qs, u"茶"_qs, u"30"_qs, QString())).ok());
    month = t.readBytes(MonthName);
    // Two deletes and the append turn 33 records into 32. Position 30 is the one before the
    // appended line, so that line stays and has to be rewritten.
    deleteAt(30, false); // the appended line is rewritten in the number form
    for (const int position : {0, 12})
        deleteAt(position, true);
    // A check that fails before month is read back leaves it as it was, and the loop would repeat
    // the same delete without end. Asking whether the test has failed stops it.
    while (!month.isEmpty() && !QTest::currentTestFailed())
        deleteAt(int(month.count('\n')) / 2, true);
    QVERIFY(!t.exists(TempName));
}

// A month of many blocks goes to its temporary file a block at a time as the delete makes it: a disk that fills up
// after the first blocks, or a line near the end that no delete may rewrite, leaves the month and the folder as
// they were, with no day's copy made for a change that never came.
void RecordStoreTest::aLargeDeleteStoppedPartWayLeavesTheMonthWhole() {
    // A disk that takes two pieces of a write and half of the third.
    class FullAfter final : public FileFaults {
    public:
        explicit FullAfter(bool full) : m_full(full) {}
        qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
            // The count goes up only when the disk is to fill up, since the second half of the
            // condition is otherwise not evaluated. Calls one and two pass whole; from the third
            // on, half of the bytes are written and the caller gets a short count.
            const bool half = m_full && ++writes > 2;
            return FileFaults::write(file, half ? bytes.first(bytes.size() / 2) : bytes);
        }
        // Mutable because write is const in the base class, yet the calls have to be counted.
        mutable int writes = 0;

    private:
        bool m_full;
    };
    QByteArray month;
    for (int i = 0; i < 20000; ++i)
        month += RawLine(QByteArray::number(i % 28 + 1), Cp950(u"午餐"_qs));
    // A line has 42 or 43 bytes, so 20,000 of them come to at least 840,000, well above the
    // 524,288 asked for. A month of fewer pieces would never reach the third write, where the full
    // disk begins.
    QVERIFY(month.size() > 4 * 128 * 1024);
    QByteArray stopped = month;
    // Searching back from 200 bytes before the end finds the start of the last five lines, 42
    // bytes each and 210 in all. The line that cannot be rewritten goes in front of them, so
    // nearly the whole month has been worked through before it is met.
    stopped.insert(stopped.lastIndexOf('\n', stopped.size() - 200) + 1, RawLine("9", "x", "\"12\",\"12\",\"text\""));
    for (const bool full : {true, false}) {
        TestContext t;
        FullAfter faults(full);
        Backups backups(t.folder(), [] { return QDate(2026, 12, 22); });
        // With the guard in place, a copy made too early would appear as a further name in the
        // folder and fail the last check. The fixed date keeps the run independent of the day it
        // is made on.
        faults.setGuard(&backups);
        RecordStore store(t.folder(), faults);
        const QByteArray bytes = full ? month : stopped;
        t.writeBytes(MonthName, bytes);
        const FileError error = store.DeleteRecordAt(Year, Month, 3);
        QCOMPARE(error.kind, full ? FileError::Kind::CannotWrite : FileError::Kind::UnknownContent);
        // Makes sure that the failure really came in the middle: at least three pieces had been
        // handed over when the full disk stopped the delete.
        QVERIFY(!full || faults.writes > 2);
        QCOMPARE(t.readBytes(MonthName), bytes);
        QCOMPARE(QDir(t.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{MonthName}));
    }
}

void RecordStoreTest::writesNeverGoThroughALink_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("what"); // what stands at the file's name
    const QStringList operations{
        u"append"_qs,        u"rewrite"_qs, u"delete"_qs, u"append category"_qs, u"rewrite categories"_qs,
        u"save settings"_qs, u"marker"_qs};
    // Seven operations with three kinds of entry at the file's name make 21 rows.
    for (const QString& operation : operations) {
        for (const char* what : {"a link to a file", "a dangling link", "a named pipe"})
            QTest::addRow("%s, %s", qPrintable(operation), what) << operation << QString::fromLatin1(what);
    }
}

void RecordStoreTest::writesNeverGoThroughALink() {
    QFETCH(QString, operation);
    QFETCH(QString, what);
#if defined(_WIN32)
    QSKIP("symbolic links and named pipes are made here the POSIX way; on Windows a link is a reparse point");
#else
    TestContext t;
    RecordStore store(t.folder());
    // Picks the file that the operation would write. The part categor is found in both category
    // operations, and append, rewrite and delete fall through to the month file.
    const QString name = operation.contains(u"categor"_qs) ? u"開支種類.txt"_qs
                         : operation == u"save settings"   ? u"設定/設定記錄.bat"_qs
                         : operation == u"marker"          ? u"已經同意使用條約"_qs
                                                           : MonthName;
    // One of the names lies inside this folder, so it must exist before a link or pipe can be made
    // there. It is made for each row, before the names are listed, so it appears in both lists.
    QVERIFY(QDir(t.folder()).mkpath(u"設定"_qs));
    QVERIFY(QDir(t.folder()).mkpath(u"elsewhere"_qs));
    const QString target = t.path(u"elsewhere/target.txt"_qs);
    // What a write that followed the link would find there: a month and a category list, both whole.
    const QByteArray targetBytes = Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs,
                                          u"\"2日\",\"a\",\"c\",\"2\",\"\",\"12\",\"12\",\"vx\""_qs});
    if (what == u"a link to a file")
        t.writeBytes(u"elsewhere/target.txt"_qs, targetBytes);
    if (what == u"a named pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(t.path(name)).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(target, t.path(name)));
    // Taken after the link or pipe is in place, so the later comparison shows both that this entry
    // is still there and that nothing was added.
    const QStringList before = Entries(t.folder());

    FileError error;
    if (operation == u"append")
        error = store.AppendRecord(Year, Month, Record(u"9日"_qs, u"雜"_qs, u"筆"_qs, u"3"_qs, QString()));
    else if (operation == u"rewrite")
        error = store.RewriteMonth(Year, Month, {Record(u"9日"_qs, u"雜"_qs, u"筆"_qs, u"3"_qs, QString())});
    else if (operation == u"delete")
        error = store.DeleteRecordAt(Year, Month, 0);
    else if (operation == u"append category")
        error = store.AppendCategory(u"書籍"_qs);
    else if (operation == u"rewrite categories")
        error = store.RewriteCategories({u"書籍"_qs});
    else if (operation == u"save settings")
        error = SaveSettings(t.folder(), SettingsRecord());
    else
        error = WriteWholeFile(t.path(name), "accepted");

    QCOMPARE(error.kind, FileError::Kind::NotRegularFile);
    QVERIFY2(error.message.contains(QFileInfo(name).fileName()), qPrintable(error.message));
    // The pipe gets the same message as the links, so the words for a symbolic link are expected
    // in all three cases.
    QVERIFY(error.message.contains(u"符號連結"_qs));
    // Nothing changed: the link is still the same link, its target as it was (or still absent), no file beside it.
    QCOMPARE(Entries(t.folder()), before);
    // Opening a dangling link for writing would create the file it points to. An empty list here
    // shows that this did not happen.
    QCOMPARE(Entries(t.path(u"elsewhere"_qs)),
             what == u"a link to a file" ? QStringList{u"target.txt"_qs} : QStringList());
    if (what == u"a link to a file")
        QCOMPARE(t.readBytes(u"elsewhere/target.txt"_qs), targetBytes);
    if (what == u"a named pipe")
        QVERIFY(QFileInfo(t.path(name)).isSymLink() == false && !QFileInfo(t.path(name)).isFile());
    else
        QCOMPARE(QFileInfo(t.path(name)).symLinkTarget(), target);
    // A reading follows a link to a file (it writes nothing), and never waits on a pipe.
    if (name == MonthName) {
        store.ReadMonth(Year, Month, &error);
        // A dangling link reads like a missing month, with no error. The pipe is an error, since
        // there is something at the name that cannot be read as a file.
        QCOMPARE(error.kind, what == u"a named pipe" ? FileError::Kind::CannotRead : FileError::Kind::None);
    }
#endif
}

void RecordStoreTest::theDeletesTemporaryFileIsAlwaysANewOne_data() {
    QTest::addColumn<QString>("what"); // what stands at the temporary file's name before the delete
    QTest::newRow("a link to a file") << u"a link to a file"_qs;
    QTest::newRow("a dangling link") << u"a dangling link"_qs;
    QTest::newRow("a stale file") << u"a stale file"_qs;
}

void RecordStoreTest::theDeletesTemporaryFileIsAlwaysANewOne() {
    QFETCH(QString, what);
    TestContext t;
    RecordStore store(t.folder());
    t.writeBytes(MonthName, Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs,
                                   u"\"2日\",\"a\",\"c\",\"2\",\"\",\"12\",\"12\",\"vx\""_qs}));
    QVERIFY(QDir(t.folder()).mkpath(u"elsewhere"_qs));
    const QString target = t.path(u"elsewhere/.profile"_qs);
    if (what == u"a link to a file")
        t.writeBytes(u"elsewhere/.profile"_qs, "export PATH\n");
    // The stale text is longer than the single line the delete writes. If the old file were reused
    // without being cut to length, its end would show behind the new month.
    if (what == u"a stale file")
        t.writeBytes(TempName, "stale, and longer than the month that the delete writes into it\r\n");
    else
        QVERIFY(QFile::link(target, t.path(TempName)));

    QVERIFY(store.DeleteRecordAt(Year, Month, 0).ok());
    // Had the delete written through a link at the temporary name and then renamed it, the month
    // file itself would now be that link.
    QVERIFY(!QFileInfo(t.path(MonthName)).isSymLink());
    QCOMPARE(t.readBytes(MonthName), Lines({u"\"2日\",\"a\",\"c\",\"2\",\"\",12,12,0"_qs}));
    QCOMPARE(Entries(t.folder()), (QStringList{MonthName, u"elsewhere"_qs}));
    QCOMPARE(Entries(t.path(u"elsewhere"_qs)),
             what == u"a link to a file" ? QStringList{u".profile"_qs} : QStringList());
    if (what == u"a link to a file")
        QCOMPARE(t.readBytes(u"elsewhere/.profile"_qs), QByteArray("export PATH\n"));
    // The next append goes to the month file, not through any link.
    QVERIFY(store.AppendRecord(Year, Month, Record(u"3日"_qs, u"a"_qs, u"d"_qs, u"3"_qs, QString())).ok());
    QCOMPARE(store.ReadMonth(Year, Month).size(), 2);
}

void RecordStoreTest::aLeftoverTemporaryFileGoesAtTheNextTouch_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("monthFile");
    QTest::addColumn<bool>("removed");
    // With a month file beside it, the leftover is expected to go whichever of the five operations
    // comes first, the two that only read included.
    for (const char* operation : {"read", "read the table", "append", "rewrite", "delete"})
        QTest::addRow("%s", operation) << QString::fromLatin1(operation) << true << true;
    // With no month file beside it, it may hold the only copy of the month (a delete that removed the month file
    // before renaming, as older versions did): it stays.
    QTest::newRow("read, no month file") << u"read"_qs << false << false;
    QTest::newRow("read the table, no month file") << u"read the table"_qs << false << false;
}

void RecordStoreTest::aLeftoverTemporaryFileGoesAtTheNextTouch() {
    QFETCH(QString, operation);
    QFETCH(bool, monthFile);
    QFETCH(bool, removed);
    TestContext t;
    RecordStore store(t.folder());
    const QByteArray month = Lines({u"\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\""_qs});
    // Its content is the word leftover, which the month does not contain, so a record that came
    // from this file can be told from the others.
    const QByteArray leftover = Lines({u"\"7日\",\"x\",\"leftover\",\"7\",\"\",12,12,0"_qs});
    if (monthFile)
        t.writeBytes(MonthName, month);
    t.writeBytes(TempName, leftover);
    // Another month's leftover is not this month's business.
    t.writeBytes(u"2006年4月份支出記錄.txt"_qs, month);
    t.writeBytes(u"2006年4月份支出記錄._txt"_qs, leftover);

    const ExpenseRecord added = Record(u"2日"_qs, u"a"_qs, u"c"_qs, u"2"_qs, QString());
    // Filled by the two reading operations only. After an append, a rewrite or a delete it stays
    // empty and the loop at the end has nothing to check.
    QList<ExpenseRecord> read;
    if (operation == u"read") {
        read = store.ReadMonth(Year, Month);
    } else if (operation == u"read the table") {
        MonthTable table;
        ReadMonthTable(store, Year, Month, table);
        for (int r = 0; r < table.recordCount; ++r)
            read.append(
                Record(table.rows[r][0], table.rows[r][1], table.rows[r][2], table.rows[r][3], table.rows[r][4]));
    } else if (operation == u"append") {
        QVERIFY(store.AppendRecord(Year, Month, added).ok());
    } else if (operation == u"rewrite") {
        QVERIFY(store.RewriteMonth(Year, Month, {added}).ok());
    } else {
        QVERIFY(store.DeleteRecordAt(Year, Month, 0).ok());
    }
    QCOMPARE(t.exists(TempName), !removed);
    if (!removed)
        QCOMPARE(t.readBytes(TempName), leftover);
    // It is never read.
    for (const ExpenseRecord& r : read)
        QVERIFY(r.content != u"leftover"_qs);
    QCOMPARE(t.readBytes(u"2006年4月份支出記錄._txt"_qs), leftover);
}

// The flag concerns bytes inside a field that give no character. The rows cover the code page,
// both marked encodings and a file without any bytes.
void RecordStoreTest::tellsWhenSomeTextCannotBeDecoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("undecodable");
    const QByteArray lunch = Cp950(u"午餐"_qs);
    QTest::newRow("the program's own file") << RawLine("1", lunch) + RawLine("2", Cp950(u"許功蓋 €"_qs)) << false;
    QTest::newRow("an invalid double-byte pair") << RawLine("1", lunch) + RawLine("2", "x\xA3\xFEy") << true;
    QTest::newRow("the file cut inside a double-byte character") << RawLine("1", lunch) + "\"6\",\"\xA5" << true;
    QTest::newRow("an invalid pair repeated in many records")
        << RawLine("1", "\xA3\xFE") + RawLine("2", "\xA3\xFE") + RawLine("3", "\xA3\xFE") << true;
    // Bytes after a closing quote belong to no field and are shown nowhere.
    QTest::newRow("invalid bytes outside every field")
        << QByteArray(RawLine("1", lunch)).replace("\"10\"", "\"10\"\xA3\xFE") << false;
    QTest::newRow("UTF-8 without a mark") << u"\"1日\",\"们\",\"b\",\"1\",\"\",12,12,0\r\n"_qs.toUtf8() << false;
    QTest::newRow("UTF-8 with a mark and a broken sequence")
        << Utf8Marked("\"1\",\"a\",\"b\xFF\",\"1\",\"\",12,12,0\r\n") << true;
    QTest::newRow("UTF-16 cut inside a unit") << Utf16Marked(u"\"1日\",\"a\",\"b"_qs) + "\x41" << true;
    QTest::newRow("an empty file") << QByteArray() << false;
}

void RecordStoreTest::tellsWhenSomeTextCannotBeDecoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, undecodable);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    // Starts as the opposite of what is expected, so a reading that never sets the flag fails in
    // the rows for true and for false alike. The table's flag is prepared the same way below.
    bool told = !undecodable;
    FileError error;
    const QList<ExpenseRecord> records = store.ReadMonth(Year, Month, &error, &told);
    QVERIFY(error.ok());
    QCOMPARE(told, undecodable);
    MonthTable table;
    table.undecodable = !undecodable;
    ReadMonthTable(store, Year, Month, table, &error);
    QVERIFY(error.ok());
    QCOMPARE(table.undecodable, undecodable);
    QCOMPARE(table.recordCount, records.size());
    // What could not be decoded stands as U+FFFD, and the file stays as it was.
    bool replaced = false;
    for (const MonthTable::Row& row : table.rows)
        for (const QString& cell : row)
            replaced = replaced || cell.contains(QChar::ReplacementCharacter);
    // Ties the flag to what a user would see: it is set exactly when some cell shows the
    // replacement character.
    QCOMPARE(replaced, undecodable);
    QCOMPARE(t.readBytes(MonthName), bytes);
    QCOMPARE(Entries(t.folder()), QStringList{MonthName});
}

// Hands the arguments to Qt Test, which uses them to pick tests and output, and returns its
// result: 0 when all passed, otherwise the number of failures. The .moc include below supplies the
// code that Q_OBJECT needs for a class declared in a source file.
int RunRecordStoreTests(int argc, char** argv) {
    RecordStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "record_store_test.moc"
