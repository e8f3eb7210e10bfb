/*
 * Checks the rules behind the browser without opening a window: which files count as months, which
 * values a clicked line gives, what a query finds and what an export contains. Apart from the
 * listing test, which writes real files to a TestFolder, the tests build their months in memory
 * from Record and compare the resulting cells. Records keep their file order in the table's rows
 * with the title row after them, while list lines and exports start with the title and run
 * backwards through the records. Many expected values are therefore in reverse order of the
 * records given.
 */
#include "browser_query.h"
#include "clipboard_export.h"
#include "month_files.h"
#include "test_folder.h"

#include <QDir>
#include <QTest>

namespace {

ExpenseRecord Record(const QString& day, const QString& category, const QString& content, const QString& amount,
                     const QString& remark = {}) {
    ExpenseRecord record;
    record.day = day;
    record.category = category;
    record.content = content;
    record.amount = amount;
    record.remark = remark;
    return record;
}

MonthTable Month(const QList<ExpenseRecord>& records) {
    MonthTable table;
    FillMonthTable(records, table);
    return table;
}

// Day, amount and running total of each row of a query result, the title row excluded.
QStringList Rows(const MonthTable& table) {
    QStringList rows;
    // The title row is the last entry of rows, at index recordCount, so stopping before it leaves
    // it out.
    for (int r = 0; r < table.recordCount; ++r)
        rows << table.rows.at(r)[0] + u'|' + table.rows.at(r)[2] + u'|' + table.rows.at(r)[3] + u'|' +
                    table.rows.at(r)[5];
    return rows;
}

} // namespace

class BrowserRulesTest : public QObject {
    Q_OBJECT
private slots:
    void listsMonthFilesInCalendarOrder_data();
    void listsMonthFilesInCalendarOrder();
    void picksTheValuesOfTheClickedLine();
    void queriesMatchExactly_data();
    void queriesMatchExactly();
    void queryTableHasRunningTotalsOfItsOwn();
    void exportCopiesCellsAsTheyAre();
    void theCompactMonthAnswersAsTheTable();
    void exportCellsAreTyped();
};

void BrowserRulesTest::listsMonthFilesInCalendarOrder_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("listed");
    // Months compare as numbers: 3 comes before 11, although the text "11" sorts before "3".
    QTest::newRow("calendar order, not name order")
        << QStringList{u"2013年1月份支出記錄.txt"_qs, u"2012年3月份支出記錄.txt"_qs, u"2012年11月份支出記錄.txt"_qs}
        << QStringList{}
        << QStringList{u"2012年3月份支出記錄"_qs, u"2012年11月份支出記錄"_qs, u"2013年1月份支出記錄"_qs};
    // Together with 1999年12月 and 2027年1月 in the next row, these two names test both ends of the
    // range from inside and outside.
    QTest::newRow("first and last month of the range")
        << QStringList{u"2026年12月份支出記錄.txt"_qs, u"2000年1月份支出記錄.txt"_qs} << QStringList{}
        << QStringList{u"2000年1月份支出記錄"_qs, u"2026年12月份支出記錄"_qs};
    // Each name fails for one reason: a zero before the month, a year before or after the range,
    // month 13, month 0, or an ending other than .txt.
    QTest::newRow("names that are no month of the range")
        << QStringList{u"2013年03月份支出記錄.txt"_qs,   u"1999年12月份支出記錄.txt"_qs, u"2027年1月份支出記錄.txt"_qs,
                       u"2013年13月份支出記錄.txt"_qs,   u"2013年0月份支出記錄.txt"_qs,  u"2013年5月份支出記錄._txt"_qs,
                       u"2013年6月份支出記錄.txt.bak"_qs}
        << QStringList{} << QStringList{};
    // The folder's name would pass as a month, so it stays out only if the listing also checks
    // that an entry is a file.
    QTest::newRow("a folder named like a month file")
        << QStringList{u"2014年2月份支出記錄.txt"_qs} << QStringList{u"2014年1月份支出記錄.txt"_qs}
        << QStringList{u"2014年2月份支出記錄"_qs};
}

void BrowserRulesTest::listsMonthFilesInCalendarOrder() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, listed);
    TestFolder test;
    // Every file holds the same valid record, so the names alone decide what is listed.
    for (const QString& file : files)
        test.writeBytes(file, Cp950(u"\"1日\",\"餐費\",\"午餐\",\"10\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs));
    for (const QString& folder : folders)
        QVERIFY(QDir(test.folder()).mkdir(folder));

    QStringList names;
    // The year passed here closes the range: 2026年12月 is listed and 2027年1月 is not.
    for (const MonthEntry& entry : ListMonthFiles(RecordStore(test.folder()), 2026))
        names << entry.entry;
    QCOMPARE(names, listed);
}

void BrowserRulesTest::picksTheValuesOfTheClickedLine() {
    const MonthTable month = Month(
        {Record(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs), Record(u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs)});
    // Three lines: the title on top, then the last record of the file, row 0 at the bottom.
    QCOMPARE(PickQueryValues(month, 1, 3), (QueryValues{u"12日"_qs, u"交通"_qs, u"Bus"_qs}));
    QCOMPARE(PickQueryValues(month, 2, 3), (QueryValues{u"5日"_qs, u"餐費"_qs, u"午餐"_qs}));
    QVERIFY(!PickQueryValues(month, 0, 3)); // the title line
    QVERIFY(!PickQueryValues(month, 3, 3)); // below the list
    QVERIFY(!PickQueryValues(month, 1, 9)); // lines of a longer table than this one
    // A month without records still has its title line, and that one line gives no values.
    QVERIFY(!PickQueryValues(Month({}), 0, 1));
}

void BrowserRulesTest::queriesMatchExactly_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("contents");
    QTest::newRow("category, letter case counts") << 1 << u"Food"_qs << QStringList{u"a"_qs, u"d"_qs};
    QTest::newRow("category, lower case") << 1 << u"food"_qs << QStringList{u"b"_qs};
    QTest::newRow("category, full-width letters") << 1 << u"Ｆｏｏｄ"_qs << QStringList{u"c"_qs};
    // One record has the title's own text as its content. A query that also searched the title row
    // would find two rows here instead of one.
    QTest::newRow("content named like the header, the title row never")
        << 2 << u"開支內容"_qs << QStringList{u"開支內容"_qs};
    QTest::newRow("day") << 0 << u"7日"_qs << QStringList{u"開支內容"_qs};
    QTest::newRow("no match") << 1 << u"Drinks"_qs << QStringList{};
}

void BrowserRulesTest::queriesMatchExactly() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QStringList, contents);
    // "Food " keeps a trailing space as read from a file: the layout takes it off, so it matches "Food".
    const MonthTable month =
        Month({Record(u"1日"_qs, u"Food"_qs, u"a"_qs, u"1"_qs), Record(u"2日"_qs, u"food"_qs, u"b"_qs, u"2"_qs),
               Record(u"3日"_qs, u"Ｆｏｏｄ"_qs, u"c"_qs, u"3"_qs), Record(u"4日"_qs, u"Food "_qs, u"d"_qs, u"4"_qs),
               Record(u"7日"_qs, u"類別"_qs, u"開支內容"_qs, u"5"_qs)});
    const MonthTable result = RunQuery(month, column, value);
    QStringList found;
    for (int r = 0; r < result.recordCount; ++r)
        found << result.rows.at(r)[2];
    QCOMPARE(found, contents);
    // The result has the shape of a month: its records, then the title row. With no match that
    // leaves the title row alone and a recordCount of 0.
    QCOMPARE(result.rows.size(), result.recordCount + 1);
    QCOMPARE(result.rows.last(), MonthTable::titleRow());
}

void BrowserRulesTest::queryTableHasRunningTotalsOfItsOwn() {
    const MonthTable month = Month(
        {Record(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"100"_qs), Record(u"6日"_qs, u"交通"_qs, u"Bus"_qs, u"20"_qs),
         Record(u"5日"_qs, u"餐費"_qs, u"晚餐"_qs, u"30"_qs), Record(u"5日"_qs, u"雜支"_qs, u"筆"_qs, u"abc"_qs)});
    // The total counts the matching rows alone: 100, then 100 + 30 = 130. The amount "abc" is no
    // number and adds nothing, so the third row repeats 130.
    QCOMPARE(Rows(RunQuery(month, 0, u"5日"_qs)),
             (QStringList{u"5日|午餐|100|100"_qs, u"5日|晚餐|30|130"_qs, u"5日|筆|abc|130"_qs}));
    QCOMPARE(Rows(RunQuery(month, 1, u"交通"_qs)), QStringList{u"6日|Bus|20|20"_qs});
    // The month itself keeps its own totals.
    QCOMPARE(month.rows.at(2)[5], u"150"_qs);
}

void BrowserRulesTest::exportCopiesCellsAsTheyAre() {
    // A tab inside a field goes in unchanged (it shifts the spreadsheet's cells); spaces at a cell's end do not.
    const MonthTable month = Month(
        {Record(u"1日"_qs, u"a\tb"_qs, u"x  "_qs, u"5"_qs, u"r"_qs), Record(u"2日"_qs, u"c"_qs, u"y"_qs, u"-2"_qs)});
    // The flags follow the column order: day, category, content, amount, remark, running total.
    const ShownColumns noTotal = {true, true, true, true, true, false};
    // A tab follows each cell of the first five columns, even the last one shown, so these lines
    // end in a tab. The running total has none after it.
    QCOMPARE(ExportText(month, noTotal), u"日期\t類別\t開支內容\t金額\t備註\t\r\n"
                                         u"2日\tc\ty\t-2\t\t\r\n"
                                         u"1日\ta\tb\tx\t5\tr\t\r\n"_qs);
    // The totals are added in file order, 5 and then 5 - 2 = 3, and listed with the last record
    // first.
    QCOMPARE(ExportText(month, {false, false, false, true, false, true}), u"金額\t累積花費\r\n-2\t3\r\n5\t5\r\n"_qs);
}

// What the browser shows is the compact month: its picks, queries and copies are the table's, before the month is
// laid out (cells as read) and after (without their trailing spaces).
void BrowserRulesTest::theCompactMonthAnswersAsTheTable() {
    // The records cover the cases in which the two forms could differ: trailing spaces, a tab
    // within a field, an amount that is no number, and fields that read like the titles.
    const QList<ExpenseRecord> records = {
        Record(u"1日"_qs, u"Food "_qs, u"a  "_qs, u"1.5"_qs, u"r "_qs), Record(u"2日"_qs, u"food"_qs, u"b"_qs, u"2"_qs),
        Record(u"1日"_qs, u"Food"_qs, u"a\tb"_qs, u"abc"_qs), Record(u"7日"_qs, u"類別"_qs, u"開支內容"_qs, u"5"_qs)};
    MonthTable table = Month(records);
    MonthLines month;
    FillMonthLines(records, month);
    const QList<ShownColumns> shownSets = {AllColumns, {true, false, true, false, true, false}, {}};
    // The order matters: the first round compares the cells as read, then both forms are laid out
    // and the second round compares them again.
    for (const bool laidOut : {false, true}) {
        if (laidOut) {
            AlignColumns(table, table.recordCount);
            month.layOut();
        }
        // The positions run from one above the list to one below it. With four records there are
        // five lines, 0 to 4, and the loop goes from -1 to 5.
        for (int position = -1; position <= table.recordCount + 1; ++position)
            QCOMPARE(PickQueryValues(month, position, month.lineCount()),
                     PickQueryValues(table, position, table.recordCount + 1));
        // The last pair matches no record, so an empty result is compared as well.
        for (const auto& [column, value] : {std::pair{0, u"1日"_qs}, {1, u"Food"_qs}, {2, u"a"_qs}, {2, u"x"_qs}}) {
            const MonthLines found = RunQuery(month, column, value);
            QCOMPARE(found.toTable().rows, RunQuery(table, column, value).rows);
        }
        for (const ShownColumns& shown : shownSets) {
            QCOMPARE(ExportText(month, shown), ExportText(table, shown));
            QCOMPARE(ExportHtml(month, shown), ExportHtml(table, shown));
        }
    }
}

void BrowserRulesTest::exportCellsAreTyped() {
    // A description that a spreadsheet would read as a date or a formula, an amount with the zero typed after its
    // point, a running total: the same lines and columns as the text, the amounts as numbers.
    const MonthTable month = Month({Record(u"1日"_qs, u"餐費"_qs, u"3/4"_qs, u"12.50"_qs, u"=1+2"_qs),
                                    Record(u"2日"_qs, u"交通"_qs, u"00123"_qs, u"-2"_qs)});
    const ShownColumns all = {true, true, true, true, true, true};
    // The title row comes first, then the records from last to first, which makes three rows for
    // two records.
    const QList<SheetRow> rows = ExportCells(month, all);
    QCOMPARE(rows.size(), 3);
    QStringList lines;
    for (const SheetRow& row : rows) {
        QStringList cells;
        // A cell that carries a number is written as # and its value, so the comparison below
        // shows which cells are typed: "12.50" becomes #12.5, while "00123" stays text.
        for (const SheetCell& cell : row)
            cells.append(cell.number ? u'#' + QString::number(*cell.number) : cell.text);
        lines.append(cells.join(u'|'));
    }
    QCOMPARE(lines, QStringList({u"日期|類別|開支內容|金額|備註|累積花費"_qs, u"2日|交通|00123|#-2||#10.5"_qs,
                                 u"1日|餐費|3/4|#12.5|=1+2|#12.5"_qs}));
    // The texts of the cells are those of the plain text.
    QString text;
    // Joining with tabs equals the plain text just because the running total is shown: it is the
    // last column and has no tab after it.
    for (const SheetRow& row : rows) {
        QStringList cells;
        for (const SheetCell& cell : row)
            cells.append(cell.text);
        text += cells.join(u'\t') + u"\r\n"_qs;
    }
    QCOMPARE(text, ExportText(month, all));

    const ShownColumns onlyAmount = {false, false, false, true, false, false};
    const QList<SheetRow> amounts = ExportCells(month, onlyAmount);
    QCOMPARE(amounts.size(), 3);
    QCOMPARE(amounts[0].size(), 1);
    // The title cell above the amounts is text, so it carries no number.
    QCOMPARE(amounts[0][0].number.has_value(), false);
    // Row 1 is the last record of the month, whose amount is -2.
    QCOMPARE(*amounts[1][0].number, -2.0);
    QVERIFY(ExportHtml(month, all).contains(u"<td sdval=\"12.5\" sdnum=\"1028;0;0.00\""_qs));
}

QTEST_GUILESS_MAIN(BrowserRulesTest)
#include "browser_rules_test.moc"
