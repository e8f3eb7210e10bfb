// The grid of a year as a table (for paper and spreadsheets) and the numbers of its charts.
#include "grid_print.h"
#include "year_grid.h"

#include <QTest>

namespace {

// Pads a short list with "0" to the twelve texts a row of YearTotals holds, so a test writes just
// the months it needs: {"120", "0", "30.5"} becomes these three and nine "0"s.
std::array<QString, 12> Months(const QStringList& shown) {
    std::array<QString, 12> months;
    months.fill(QStringLiteral("0"));
    // The second bound keeps a list of more than twelve texts from writing past the array; the
    // surplus is dropped.
    for (qsizetype m = 0; m < shown.size() && m < 12; ++m)
        months[size_t(m)] = shown[m];
    return months;
}

// Builds the totals by hand, without files or a store. The total row is taken as given and not
// summed from the rows, so a test that compares the two must pass figures that agree. With filled
// false they stand for a year of which no record was read.
YearTotals Totals(const QList<QStringList>& rows, const QStringList& total, bool filled = true) {
    YearTotals totals;
    for (const QStringList& row : rows)
        totals.rows.push_back(Months(row));
    totals.total = Months(total);
    totals.totalFilled = filled;
    return totals;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows for the
// slot it is named after.
class YearGridTest : public QObject {
    Q_OBJECT
private slots:
    void tableOfTheShownMonths();
    void tableWithoutRows();
    void unlistedCategoriesFollowTheListed();
    void textAndTypedCells();
    void chartFromTheGridsSums();
    void sharesLargestFirst();
    void yearBeforeOnlyWhereItHasMonths();
    void previousYearText_data();
    void previousYearText();
    void pagesOfThePrintout_data();
    void pagesOfThePrintout();
};

void YearGridTest::tableOfTheShownMonths() {
    // Three months shown (the last month with a file is March); the name that stands twice keeps both rows, as in
    // the grid; a row without sums (more names than summed rows) shows zeros.
    const QStringList names{u"餐費"_qs, u"交通"_qs, u"餐費"_qs, u"新項目"_qs};
    // Three summed rows stand against four names. The total row agrees with them by column: 120 +
    // 15 + 120 = 255 and 30.5 + 0 + 30.5 = 61.
    const YearTotals totals =
        Totals({{u"120"_qs, u"0"_qs, u"30.5"_qs}, {u"15"_qs, u"1E+15"_qs, u"0"_qs}, {u"120"_qs, u"0"_qs, u"30.5"_qs}},
               {u"255"_qs, u"1E+15"_qs, u"61"_qs});
    const YearGrid grid = MakeYearGrid(u"2026年"_qs, names, totals, 3);
    QCOMPARE(grid.year, u"2026年"_qs);
    QCOMPARE(grid.header, QStringList({u"支出名稱"_qs, u"1月份"_qs, u"2月份"_qs, u"3月份"_qs, u"全年共計"_qs}));
    QCOMPARE(grid.rows.size(), 5);
    // The last text of each row is its year sum at fifteen digits: 15 + 1E+15 is 1000000000000015,
    // shown as 1.00000000000002E+15, and 255 + 1E+15 + 61 is shown as 1.00000000000032E+15.
    const QList<QStringList> expected{{u"餐費"_qs, u"120"_qs, u"0"_qs, u"30.5"_qs, u"150.5"_qs},
                                      {u"交通"_qs, u"15"_qs, u"1E+15"_qs, u"0"_qs, u"1.00000000000002E+15"_qs},
                                      {u"餐費"_qs, u"120"_qs, u"0"_qs, u"30.5"_qs, u"150.5"_qs},
                                      {u"新項目"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
                                      {u"共計"_qs, u"255"_qs, u"1E+15"_qs, u"61"_qs, u"1.00000000000032E+15"_qs}};
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        QCOMPARE(QStringList{grid.rows[r].name} + grid.rows[r].amounts, expected[r]);
        // Just the row after the four names carries the total flag.
        QCOMPARE(grid.rows[r].total, r == 4);
    }
}

// A grid is empty when there is no name at all, or when the last month shown is 0 even though sums
// are at hand. Its text and cells are then empty too, without a heading row.
void YearGridTest::tableWithoutRows() {
    QVERIFY(MakeYearGrid(u"2026年"_qs, {}, Totals({}, {}), 5).isEmpty());
    QVERIFY(MakeYearGrid(u"2026年"_qs, {u"餐費"_qs}, Totals({{u"1"_qs}}, {u"1"_qs}), 0).isEmpty());
    QCOMPARE(YearGridText(YearGrid{}), QString());
    QVERIFY(YearGridCells(YearGrid{}).isEmpty());
    // No record read: the total row stays at zero, as the grid shows it.
    const YearGrid unfilled = MakeYearGrid(u"2026年"_qs, {u"餐費"_qs}, Totals({{u"0"_qs}}, {u"99"_qs}, false), 1);
    // The "99" passed in must not show, because totalFilled is false. The two texts are January
    // and the year sum.
    QCOMPARE(unfilled.rows.last().amounts, QStringList({u"0"_qs, u"0"_qs}));
}

void YearGridTest::unlistedCategoriesFollowTheListed() {
    // 禮金禮物 was deleted from the list: its row follows the listed ones in the table, the copy and the charts.
    YearTotals totals = Totals({{u"100"_qs, u"6141"_qs}, {u"0"_qs, u"600"_qs}}, {u"100"_qs, u"6741"_qs});
    // The rows carry no names: the listed names take the first ones and unlisted names those after
    // them. With one listed name, the row at index 1 belongs to 禮金禮物.
    totals.unlisted = QStringList{u"禮金禮物"_qs};
    const YearGrid grid = MakeYearGrid(u"2026年"_qs, {u"餐費"_qs}, totals, 2);
    QCOMPARE(grid.rows.size(), 3);
    QCOMPARE(QStringList{grid.rows[1].name} + grid.rows[1].amounts,
             QStringList({u"禮金禮物"_qs, u"0"_qs, u"600"_qs, u"600"_qs}));
    QVERIFY(!grid.rows[0].unlisted);
    QVERIFY(grid.rows[1].unlisted);
    QVERIFY(grid.rows[2].total && !grid.rows[2].unlisted);
    // 100 + 6741: the 600 of the unlisted row is part of the total.
    QCOMPARE(grid.rows[2].amounts.last(), u"6841"_qs);
    QCOMPARE(YearGridText(grid).split(u"\r\n"_qs)[2], u"禮金禮物\t0\t600\t600"_qs);

    const YearChart chart = MakeYearChart(u"2026年"_qs, {u"餐費"_qs}, totals, 2);
    QCOMPARE(chart.categories.size(), 2);
    QCOMPARE(chart.categories[1].name, u"禮金禮物"_qs);
    // The row number counts from 1 and runs on into the unlisted rows, so index 1 has row 2. The
    // remark about the list is added by label(); name stays plain.
    QCOMPARE(chart.categories[1].row, 2);
    QCOMPARE(chart.categories[1].label(), u"禮金禮物（不在清單）"_qs);
    QCOMPARE(chart.categories[0].label(), u"餐費"_qs);
    QCOMPARE(chart.shares.size(), 2);
    QCOMPARE(chart.shares[1].amount, 600.0);

    // Only unlisted categories (no category file): still a table.
    YearTotals alone = Totals({{u"5"_qs}}, {u"5"_qs});
    alone.unlisted = QStringList{u"餐費"_qs};
    const YearGrid only = MakeYearGrid(u"2026年"_qs, {}, alone, 1);
    QCOMPARE(only.rows.size(), 2);
    QVERIFY(only.rows[0].unlisted);
}

void YearGridTest::textAndTypedCells() {
    // "3/4" is a name that a spreadsheet could turn into a date, so its cell has to be text.
    const YearGrid grid = MakeYearGrid(u"2026年"_qs, {u"3/4"_qs, u"交通"_qs},
                                       Totals({{u"10"_qs, u"2.5"_qs}, {u"-1"_qs, u"0"_qs}}, {u"9"_qs, u"2.5"_qs}), 2);
    QCOMPARE(YearGridText(grid), u"支出名稱\t1月份\t2月份\t全年共計\r\n"
                                 u"3/4\t10\t2.5\t12.5\r\n"
                                 u"交通\t-1\t0\t-1\r\n"
                                 u"共計\t9\t2.5\t11.5\r\n"_qs);
    const QList<SheetRow> cells = YearGridCells(grid);
    QCOMPARE(cells.size(), 4);
    for (const SheetCell& heading : cells[0])
        QVERIFY(!heading.number);
    QCOMPARE(cells[1][0].text, u"3/4"_qs);
    QVERIFY(!cells[1][0].number);
    // Column 0 is the name, so index 2 is February. In the total row index 3 is the year sum, 9 +
    // 2.5 = 11.5.
    QCOMPARE(*cells[1][2].number, 2.5);
    QCOMPARE(*cells[3][3].number, 11.5);
    // The amount column sums to the total row.
    double january = 0;
    // Starts after the heading and stops before the total row, which would otherwise be added to
    // itself: 10 + -1 = 9.
    for (qsizetype r = 1; r + 1 < cells.size(); ++r)
        january += *cells[r][1].number;
    QCOMPARE(january, *cells.last()[1].number);
}

void YearGridTest::chartFromTheGridsSums() {
    const QStringList names{u"餐費"_qs, u"交通"_qs};
    const YearTotals totals = Totals({{u"100"_qs, u"200"_qs}, {u"50"_qs, u"0.1"_qs}}, {u"150"_qs, u"200.1"_qs});
    const YearChart chart = MakeYearChart(u"2026年"_qs, names, totals, 2);
    QCOMPARE(chart.categories.size(), 2);
    QCOMPARE(chart.categories[0].name, u"餐費"_qs);
    QCOMPARE(chart.categories[0].row, 1);
    QCOMPARE(chart.categories[1].row, 2);
    // Months count from 0 here: index 1 is February, and index 2 is March, which lies after the
    // last month shown and reads 0.
    QCOMPARE(chart.categories[1].months[1], 0.1);
    QCOMPARE(chart.categories[1].months[2], 0.0);
    QCOMPARE(chart.categories[1].yearText, u"50.1"_qs);
    QCOMPARE(chart.monthTotals[1], 200.1);
    QCOMPARE(chart.monthTotalTexts[1], u"200.1"_qs);
    QCOMPARE(chart.monthTotalTexts[2], u"0"_qs);
    QVERIFY(!chart.hasPreviousYear());
}

void YearGridTest::sharesLargestFirst() {
    // Ties keep the grid's order; a category without spending, or with refunds over its spending, has no share.
    const QStringList names{u"甲"_qs, u"乙"_qs, u"丙"_qs, u"丁"_qs, u"戊"_qs};
    // The percents are taken of the shares alone, 30 + 10 + 10 = 50, and not of the total row's
    // 45, which the refund lowers. So 乙 has 30 / 50 = 60.0%.
    const YearTotals totals = Totals({{u"10"_qs}, {u"30"_qs}, {u"0"_qs}, {u"-5"_qs}, {u"10"_qs}}, {u"45"_qs});
    const YearChart chart = MakeYearChart(u"2026年"_qs, names, totals, 1);
    QStringList order;
    QStringList percents;
    for (const YearChart::Share& share : chart.shares) {
        // A share names its category by index into chart.categories, which stays in grid order
        // while the shares are sorted.
        order.append(chart.categories[share.category].name);
        percents.append(PercentText(share.percent));
    }
    QCOMPARE(order, QStringList({u"乙"_qs, u"甲"_qs, u"戊"_qs}));
    QCOMPARE(percents, QStringList({u"60.0%"_qs, u"20.0%"_qs, u"20.0%"_qs}));
    QCOMPARE(chart.shares[0].amountText, u"30"_qs);
}

void YearGridTest::yearBeforeOnlyWhereItHasMonths() {
    const YearTotals totals = Totals({{u"1"_qs}}, {u"1"_qs});
    const YearTotals previous = Totals({{u"5"_qs, u"0"_qs, u"7"_qs}}, {u"5"_qs, u"0"_qs, u"7"_qs});
    // The list holds the months that the year before has. February is not in it and gets no value,
    // although its total is "0"; December is in it and gets 0.
    const YearChart chart = MakeYearChart(u"2026年"_qs, {u"餐費"_qs}, totals, 1, &previous, QList<int>{1, 3, 12});
    QVERIFY(chart.hasPreviousYear());
    QCOMPARE(chart.previousYear[0], std::optional<double>(5));
    QCOMPARE(chart.previousYear[1], std::optional<double>());
    QCOMPARE(chart.previousYear[2], std::optional<double>(7));
    QCOMPARE(chart.previousYear[11], std::optional<double>(0));
    // A year before of which no record was read has no line.
    const YearTotals unread = Totals({{}}, {}, false);
    // Month 1 is listed here, yet totalFilled is false, and that decides.
    QVERIFY(!MakeYearChart(u"2026年"_qs, {u"餐費"_qs}, totals, 1, &unread, {1}).hasPreviousYear());
}

void YearGridTest::previousYearText_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("previous");
    QTest::newRow("a year") << u"2026年"_qs << u"2025年"_qs;
    QTest::newRow("the first year") << u"2006年"_qs << u"2005年"_qs;
    QTest::newRow("typed text") << u"abc"_qs << QString();
    QTest::newRow("without 年") << u"2026"_qs << QString();
    QTest::newRow("more after it") << u"2026年份"_qs << QString();
}

void YearGridTest::previousYearText() {
    QFETCH(QString, year);
    QFETCH(QString, previous);
    // An empty text means that there is no year before to look for; just digits followed by a
    // final 年 give one.
    QCOMPARE(PreviousYearText(year), previous);
}

void YearGridTest::pagesOfThePrintout_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("pageWidth");
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<QList<int>>("pages"); // firstRow, endRow, firstColumn, endColumn of each page
    // Name column 30 wide, thirteen columns 10 wide, rows 10 high; the header takes a row on every page.
    QTest::newRow("all on one page") << 5 << 160.0 << 60.0 << QList<int>{0, 5, 0, 13};
    // A height of 60 holds six rows of 10, one of them the header, so twelve rows split into 5, 5
    // and 2. The end of each range is exclusive.
    QTest::newRow("rows continue on a second page")
        << 12 << 160.0 << 60.0 << QList<int>{0, 5, 0, 13, 5, 10, 0, 13, 10, 12, 0, 13};
    // After the name column, 100 - 30 leaves room for seven columns of 10. Both row ranges of
    // columns 0 to 7 come before those of columns 7 to 13.
    QTest::newRow("down first, then across")
        << 7 << 100.0 << 60.0 << QList<int>{0, 5, 0, 7, 5, 7, 0, 7, 0, 5, 7, 13, 5, 7, 7, 13};
    // Neither the name column nor a row under the header fits, but each page must still move on,
    // or the planning would never end. Two rows by thirteen columns make 26 pages.
    QTest::newRow("a page too small still takes one row and one column")
        << 2 << 20.0 << 10.0
        << QList<int>{0, 1,  0, 1, 1,  2,  0, 1, 0,  1,  1, 2, 1,  2,  1, 2, 0,  1,  2, 3, 1,  2,  2, 3,  0,  1,
                      3, 4,  1, 2, 3,  4,  0, 1, 4,  5,  1, 2, 4,  5,  0, 1, 5,  6,  1, 2, 5,  6,  0, 1,  6,  7,
                      1, 2,  6, 7, 0,  1,  7, 8, 1,  2,  7, 8, 0,  1,  8, 9, 1,  2,  8, 9, 0,  1,  9, 10, 1,  2,
                      9, 10, 0, 1, 10, 11, 1, 2, 10, 11, 0, 1, 11, 12, 1, 2, 11, 12, 0, 1, 12, 13, 1, 2,  12, 13};
    QTest::newRow("no rows, no pages") << 0 << 160.0 << 60.0 << QList<int>{};
}

void YearGridTest::pagesOfThePrintout() {
    QFETCH(int, rowCount);
    QFETCH(double, pageWidth);
    QFETCH(double, pageHeight);
    QFETCH(QList<int>, pages);
    const QList<double> columns(13, 10.0);
    const QList<GridPage> planned = PlanGridPages(30, columns, rowCount, 10, QSizeF(pageWidth, pageHeight));
    QList<int> flat;
    for (const GridPage& page : planned)
        flat << page.firstRow << page.endRow << page.firstColumn << page.endColumn;
    // Comparing the flat list checks the number and the order of the pages as well as their
    // ranges.
    QCOMPARE(flat, pages);
}

QTEST_GUILESS_MAIN(YearGridTest)
#include "year_grid_test.moc"
