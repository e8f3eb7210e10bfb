/*
 * Checks how the records of one month file become table rows with a running total, and how those
 * rows become lines of padded columns. The file-based tests write raw bytes into a folder of their
 * own, open a RecordStore on it, then call ReadMonthTable and pass its count to AlignColumns for a
 * layout. The running-total and size tests skip the file and give records straight to
 * FillMonthTable. Order counts, because a layout also trims the cells it was given. The last
 * comparison takes the same bytes down two paths and wants equal rows.
 */
#include "codec.h"
#include "month_table.h"
#include "test_context.h"

#include <QTest>

namespace {

const QString Year = QStringLiteral("2006年");
const QString Month = QStringLiteral("3月");
const QString MonthName = QStringLiteral("2006年3月份支出記錄.txt");

// The five texts go in with a single arg call, so a percent sign in one of them is not filled in
// again by the next. Nothing is escaped: a comma is harmless inside the quotes, but a double quote
// in an argument would end its field early.
QByteArray RecordBytes(const QString& day, const QString& category, const QString& content, const QString& amount,
                       const QString& remark) {
    return Cp950(u"\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\""_qs.arg(day, category, content, amount,
                                                                                   remark)) +
           "\r\n";
}

// The worked example: a lunch and a bus ticket.
QByteArray ExampleMonth() {
    return RecordBytes(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString()) +
           RecordBytes(u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs);
}

QString Spaces(int n) {
    return QString(n, u' ');
}

// Row r of the result belongs to amount r. Category, content and remark stay empty, so column 5
// depends on the amounts alone.
MonthTable TableWithAmounts(const QStringList& amounts) {
    QList<ExpenseRecord> records;
    for (const QString& amount : amounts) {
        ExpenseRecord r;
        r.day = u"1日"_qs;
        r.amount = amount;
        records.append(r);
    }
    MonthTable table;
    FillMonthTable(records, table);
    return table;
}

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The two names must change together.
class MonthTableTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheWorkedExample();
    void laysOutTheWorkedExample_data();
    void laysOutTheWorkedExample();
    void runningTotalsGoThroughTheirText_data();
    void runningTotalsGoThroughTheirText();
    void emptyAndMissingMonths();
    void layoutTrimsTrailingSpacesFromTheCells();
    void layoutHasNoFixedLimits();
    void readingFromBytesMatchesTheRecordReader_data();
    void readingFromBytesMatchesTheRecordReader();
};

void MonthTableTest::readsTheWorkedExample() {
    TestContext t;
    t.writeBytes(MonthName, ExampleMonth());
    RecordStore store(t.folder());
    MonthTable table;
    table.rows.append(MonthTable::titleRow()); // whatever was there before goes
    FileError error;
    QCOMPARE(ReadMonthTable(store, Year, Month, table, &error), 2);
    QVERIFY(error.ok());
    QCOMPARE(table.recordCount, 2);
    // One row more than there are records: the title row stands after them, at index recordCount,
    // so a loop over the records has to stop before it.
    QCOMPARE(table.rows.size(), 3);
    QCOMPARE(table.rows[0], (MonthTable::Row{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString(), u"120"_qs}));
    // The last cell is the running total after this row: 120 + 15 = 135.
    QCOMPARE(table.rows[1], (MonthTable::Row{u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs, u"135"_qs}));
    QCOMPARE(table.rows[2], MonthTable::titleRow());
}

void MonthTableTest::laysOutTheWorkedExample_data() {
    QTest::addColumn<ShownColumns>("shown");
    QTest::addColumn<QStringList>("lines");
    // Lines run opposite to the table: the title, which is its last row, comes first and record 0
    // comes last. A Chinese character counts as two columns, so 12日 is 4 wide and 5日 is 3. Each
    // cell is filled up to its column's width plus two spaces, which gives 5日 three spaces.
    const QStringList all{u"日期"_qs + Spaces(2) + u"類別"_qs + Spaces(2) + u"開支內容"_qs + Spaces(2) + u"金額"_qs +
                              Spaces(2) + u"備註"_qs + Spaces(2) + u"累積花費"_qs + Spaces(2),
                          u"12日"_qs + Spaces(2) + u"交通"_qs + Spaces(2) + u"Bus"_qs + Spaces(7) + u"15"_qs +
                              Spaces(4) + u"月票"_qs + Spaces(2) + u"135"_qs + Spaces(7),
                          u"5日"_qs + Spaces(3) + u"餐費"_qs + Spaces(2) + u"午餐"_qs + Spaces(6) + u"120"_qs +
                              Spaces(3) + Spaces(6) + u"120"_qs + Spaces(7)};
    QTest::newRow("all columns") << AllColumns << all;
    // Hiding a column leaves the others exactly as wide: the widths are taken over all six.
    const QStringList withoutTotal = {all[0].chopped(6), all[1].chopped(10), all[2].chopped(10)};
    // Chopping counts characters, not display columns. The title's last cell is 4 characters and 2
    // spaces, 6 in all; 135 and 120 are 3 digits and 7 spaces, 10 in all.
    QTest::newRow("running total hidden") << ShownColumns{true, true, true, true, true, false} << withoutTotal;
    QTest::newRow("only the day") << ShownColumns{true, false, false, false, false, false}
                                  << QStringList{u"日期  "_qs, u"12日  "_qs, u"5日   "_qs};
    // With no column shown there is still one line for each row, each of them empty.
    QTest::newRow("nothing shown") << ShownColumns{} << QStringList{QString(), QString(), QString()};
}

void MonthTableTest::laysOutTheWorkedExample() {
    QFETCH(ShownColumns, shown);
    QFETCH(QStringList, lines);
    TestContext t;
    t.writeBytes(MonthName, ExampleMonth());
    RecordStore store(t.folder());
    MonthTable table;
    const int n = ReadMonthTable(store, Year, Month, table);
    const AlignedLines laid = AlignColumns(table, n, shown);
    QCOMPARE(laid.lines, lines);
    QCOMPARE(laid.widths, (std::array<int, 6>{4, 4, 8, 4, 4, 8}));
    // The widths add up to 4 + 4 + 8 + 4 + 4 + 8 = 32, and two spaces after each of the six
    // columns make 44.
    if (shown == AllColumns) {
        for (const QString& line : laid.lines)
            QCOMPARE(DisplayWidth(line), 44);
    }
    // The cells keep their texts; the filling lives in the lines only.
    QCOMPARE(table.rows[0][0], u"5日"_qs);
    QCOMPARE(table.rows[0][4], QString());
}

void MonthTableTest::runningTotalsGoThroughTheirText_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("a text without a number adds 0")
        << QStringList{u"100"_qs, u"25.5"_qs, u"abc"_qs} << QStringList{u"100"_qs, u"125.5"_qs, u"125.5"_qs};
    // In binary, 0.1 + 0.2 gives 0.30000000000000004. Cut to 15 digits the text is 0.3, and the
    // third step adds to that text, not to the longer sum.
    QTest::newRow("each step rounded to 15 digits")
        << QStringList{u"0.1"_qs, u"0.2"_qs, u"0.3"_qs} << QStringList{u"0.1"_qs, u"0.3"_qs, u"0.6"_qs};
    // The total is written as a plain number, whatever form the amount had: -30 + 12.50 gives
    // -17.5, without the final zero.
    QTest::newRow("negative, as typed, empty")
        << QStringList{u"-30"_qs, u"12.50"_qs, QString()} << QStringList{u"-30"_qs, u"-17.5"_qs, u"-17.5"_qs};
    // &H10 is read as hexadecimal 16, the blank in "1 2" is skipped to give 12, and 3元 stops at
    // the first character that is no digit: 16, 28, 31.
    QTest::newRow("leading-number rules")
        << QStringList{u"&H10"_qs, u"1 2"_qs, u"3元"_qs} << QStringList{u"16"_qs, u"28"_qs, u"31"_qs};
    // 1E+15 + 1 has 16 digits; its text drops the 1, and the next step starts from that text.
    QTest::newRow("exponent form") << QStringList{u"1E15"_qs, u"1"_qs, u"1"_qs}
                                   << QStringList{u"1E+15"_qs, u"1E+15"_qs, u"1E+15"_qs};
}

void MonthTableTest::runningTotalsGoThroughTheirText() {
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, totals);
    const MonthTable table = TableWithAmounts(amounts);
    QStringList read;
    for (int r = 0; r < table.recordCount; ++r)
        read.append(table.rows[r][5]);
    QCOMPARE(read, totals);
}

void MonthTableTest::emptyAndMissingMonths() {
    const QString titleLine = u"日期  類別  開支內容  金額  備註  累積花費  "_qs;
    for (const bool fileExists : {true, false}) {
        TestContext t;
        // An empty file and no file at all must look the same to the caller: count 0, no error,
        // and the title as the only row.
        if (fileExists)
            t.writeBytes(MonthName, QByteArray());
        RecordStore store(t.folder());
        MonthTable table;
        FileError error;
        QCOMPARE(ReadMonthTable(store, Year, Month, table, &error), 0);
        QVERIFY(error.ok());
        QCOMPARE(table.rows, QList<MonthTable::Row>{MonthTable::titleRow()});
        QCOMPARE(AlignColumns(table, 0).lines, QStringList{titleLine});
    }
    // A layout before any reading: one line of filling for each shown column.
    MonthTable never;
    // A table with no rows still gives one line for count 0. Its columns are 0 wide, so only the
    // two spaces after each remain: 6 × 2 = 12, and 4 when two columns are shown.
    QCOMPARE(AlignColumns(never, 0).lines, QStringList{Spaces(12)});
    QCOMPARE(AlignColumns(never, 0, {true, false, true, false, false, false}).lines, QStringList{Spaces(4)});
}

void MonthTableTest::layoutTrimsTrailingSpacesFromTheCells() {
    TestContext t;
    t.writeBytes(MonthName, RecordBytes(u"3日"_qs, u"餐費  "_qs, u"午餐 \t "_qs, u"10"_qs, u"  "_qs) +
                                RecordBytes(u"12日"_qs, u"餐費"_qs, u"午餐 \t"_qs, u"5"_qs, QString()));
    RecordStore store(t.folder());
    MonthTable table;
    const int n = ReadMonthTable(store, Year, Month, table);
    // Reading keeps the trailing spaces; it is the layout below that removes them, in the table
    // itself.
    QCOMPARE(table.rows[0][1], u"餐費  "_qs);
    const AlignedLines first = AlignColumns(table, n);
    // The first layout measures the cells as read: the category column is 6 wide, so 8 with its filling.
    QCOMPARE(first.widths[1], 6);
    QVERIFY(first.lines[2].startsWith(u"3日   餐費    "_qs));
    QVERIFY(first.lines[1].startsWith(u"12日  餐費    "_qs));
    QCOMPARE(table.rows[0][1], u"餐費"_qs);
    QCOMPARE(table.rows[1][1], table.rows[0][1]);
    // Trimming stops at the tab: the space after it is gone, the one before it stays.
    QCOMPARE(table.rows[0][2], u"午餐 \t"_qs); // only spaces go
    QCOMPARE(table.rows[0][4], QString());
    // The cells were trimmed by the first call, so the same table now measures 4 where it measured
    // 6.
    const AlignedLines second = AlignColumns(table, n);
    QCOMPARE(second.widths[1], 4);
}

void MonthTableTest::layoutHasNoFixedLimits() {
    // Far more records than 9,999, and a cell far wider than 255.
    QList<ExpenseRecord> records(12000);
    for (ExpenseRecord& r : records) {
        r.day = u"1日"_qs;
        r.amount = u"1"_qs;
    }
    // Only the last record has a content. Its 300 characters of two columns each set the width of
    // 600 for the other lines too.
    records.last().content = QString(300, u'餐');
    MonthTable table;
    FillMonthTable(records, table);
    QCOMPARE(table.rows[11999][5], u"12000"_qs);
    const AlignedLines laid = AlignColumns(table, table.recordCount);
    QCOMPARE(laid.widths[2], 600);
    QCOMPARE(laid.lines.size(), 12001);
    QCOMPARE(DisplayWidth(laid.lines.first()), DisplayWidth(laid.lines.last()));
    // The last line is record 0. Its empty content fills 600 + 2 columns, its amount 1 takes 3 + 2
    // spaces in a column of 4, and its total 1 takes 7 + 2 in a column of 8.
    QCOMPARE(laid.lines.last(),
             u"1日"_qs + Spaces(3) + Spaces(6) + Spaces(602) + u"1"_qs + Spaces(5) + Spaces(6) + u"1"_qs + Spaces(9));
}

// The month table and the record store read the bytes directly, sharing repeated fields; they must see exactly what
// the reading rule gives on the decoded text, whatever the file holds.
void MonthTableTest::readingFromBytesMatchesTheRecordReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the worked example twice") << ExampleMonth() + ExampleMonth();
    QTest::newRow("long fields and repeats")
        << RecordBytes(u"1日"_qs, u"餐費"_qs, QString(40, u'飯'), u"12.50"_qs, u"很長的備註很長的備註很長的備註"_qs) +
               RecordBytes(u"1日"_qs, u"餐費"_qs, QString(40, u'飯'), u".5"_qs, QString()) +
               RecordBytes(u"2日"_qs, u"餐,費"_qs, u"許功蓋"_qs, u"-3"_qs, u"x"_qs);
    QTest::newRow("line feeds only, blanks, number form") << QByteArray(
        " \"5日\" , 餐費 ,\"午餐\",120 ,,12,12,0\n\n\"6日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\"\n");
    QTest::newRow("bad bytes and a cut-off character")
        << QByteArray("\"\xFF\x80\",\"\x81\",\"\xC0\x5C\xA4\",\"1\",\"\",12,12,0\r\n\"\xA4");
    // The second field opens before the 2 and closes at the quote before the 9, taking commas and
    // the line end with it. What follows that quote is dropped.
    QTest::newRow("unbalanced quote") << QByteArray("\"1\",\"2,3,4,5,6,7,8\r\n\"9\"");
    QTest::newRow("UTF-8 without a mark")
        << u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\n\"5日\",\"餐費\",\"晚餐\",\"80\",\"\",12,12,0\n"_qs
               .toUtf8();
    const QString utf16 = u"\"5日\",\"餐費\",\"午餐\",\"1.5\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs;
    // The string's own memory is copied, two bytes for each unit, so the mark FF FE fits on a
    // little-endian machine.
    QTest::newRow("UTF-16 with a mark") << QByteArray("\xFF\xFE") +
                                               QByteArray(reinterpret_cast<const char*>(utf16.utf16()),
                                                          utf16.size() * 2);
    QTest::newRow("UTF-8 with a byte-order mark, cut off") << QByteArray(
        "\xEF\xBB\xBF" + u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",12,12,0\r\n\"6日\",\"交"_qs.toUtf8() + "\xE9");
}

void MonthTableTest::readingFromBytesMatchesTheRecordReader() {
    QFETCH(QByteArray, bytes);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    MonthTable direct;
    ReadMonthTable(store, Year, Month, direct);
    // This path decodes the whole file first and splits the text afterwards, which makes it the
    // measure for the direct one.
    const QList<ExpenseRecord> fromText = ParseRecords(DecodeDataFile(bytes));
    QCOMPARE(store.ReadMonth(Year, Month), fromText);
    MonthTable viaRecords;
    FillMonthTable(fromText, viaRecords);
    QCOMPARE(direct.recordCount, viaRecords.recordCount);
    QCOMPARE(direct.rows, viaRecords.rows);
}

// Returns 0 when the tests pass and another value when one fails, so the caller can add up or test
// the results.
int RunMonthTableTests(int argc, char** argv) {
    MonthTableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "month_table_test.moc"
