// The yearly sums without a window: month search, row names from the category file, sums by category and month,
// the total row and the column arithmetic.
#include "yearly_totals.h"

#include "codec.h"
#include "numbers.h"
#include "test_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTest>
#include <limits>

namespace {

using Entries = QList<QPair<QString, QString>>; // category, amount
using Months = QMap<int, Entries>;

// Writes one record per pair, in the order given, with fixed texts in the other fields. That order
// matters, since it decides which unlisted category occurs first. The day just has to stay within
// 1 to 28: the first record gets 2日, the 27th 28日 and the 28th 1日.
QByteArray MonthBytes(const Entries& entries) {
    QString text;
    int day = 1;
    for (const auto& [category, amount] : entries)
        text += QStringLiteral("\"%1日\",\"%2\",\"項目\",\"%3\",\"\",\"12\",\"12\",\"vx\"\r\n")
                    .arg(day++ % 28 + 1)
                    .arg(category, amount);
    return Cp950(text);
}

// One quoted name per line, with nothing escaped or left out: an empty name becomes a line of two
// quotes, and an empty list gives an empty file.
QByteArray CategoryBytes(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += u'"' + name + QStringLiteral("\"\r\n");
    return Cp950(text);
}

// The year text already ends in 年 and the month has no leading zero: "2026年" and 5 give
// 2026年5月份支出記錄.txt. The functions under test look for the files by this name.
QString MonthFile(const QString& year, int month) {
    return year + QString::number(month) + QStringLiteral("月份支出記錄.txt");
}

// Every cell of the table as "row:month=value", "T" for the total row; cells holding "0" are left out.
QStringList NonZeroCells(const YearTotals& totals) {
    // Rows are numbered from 1 in these texts while r counts from 0, so "2:4=99" is the second row
    // in April.
    QStringList cells;
    for (size_t r = 0; r < totals.rows.size(); ++r)
        for (int m = 1; m <= 12; ++m)
            if (totals.rows[r][size_t(m - 1)] != QStringLiteral("0"))
                cells << QStringLiteral("%1:%2=%3").arg(r + 1).arg(m).arg(totals.rows[r][size_t(m - 1)]);
    // The total cells come after those of all rows. The lists are compared in order, so an
    // expected list must go row by row, month by month within a row, and end with the T cells.
    for (int m = 1; m <= 12; ++m)
        if (totals.total[size_t(m - 1)] != QStringLiteral("0"))
            cells << QStringLiteral("T:%1=%2").arg(m).arg(totals.total[size_t(m - 1)]);
    return cells;
}

} // namespace

// Tests that need files write them into a TestFolder and open a RecordStore on it. FindYearMonths
// then tells which months exist, and SumYear reads them and fills a YearTotals; NameRows supplies
// the row names and the place of the total row. The rounding and column tests need no files.
class YearlyTotalsTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheMonthsOfAYear();
    void namesRowsFromTheCategoryFile_data();
    void namesRowsFromTheCategoryFile();
    void missingCategoryFileKeepsTheLastRead();
    void sumsByCategoryAndMonth_data();
    void sumsByCategoryAndMonth();
    void readsRecordsAsTheRecordReaderDoes_data();
    void readsRecordsAsTheRecordReaderDoes();
    void roundsLikeTheTextOfTheSum_data();
    void roundsLikeTheTextOfTheSum();
    void columnArithmetic();
    void yearOfTenThousandRecordsAMonth();
};

void YearlyTotalsTest::findsTheMonthsOfAYear() {
    TestFolder tc;
    tc.writeBytes(MonthFile(QStringLiteral("2026年"), 5), MonthBytes({{QStringLiteral("餐費"), QStringLiteral("1")}}));
    tc.writeBytes(MonthFile(QStringLiteral("2026年"), 7), QByteArray()); // an empty month file counts
    tc.writeBytes(MonthFile(QStringLiteral("2025年"), 3), MonthBytes({{QStringLiteral("餐費"), QStringLiteral("1")}}));
    QDir(tc.folder()).mkdir(MonthFile(QStringLiteral("2026年"), 9)); // a folder is no month file
    const RecordStore store(tc.folder());
    // The months come in ascending order. Callers rely on it when they take the last element as
    // the latest month.
    QCOMPARE(FindYearMonths(store, QStringLiteral("2026年")), (QList<int>{5, 7}));
    QCOMPARE(FindYearMonths(store, QStringLiteral("2025年")), (QList<int>{3}));
    // A year without files gives an empty list, so such a caller must check before it asks for the
    // last element.
    QCOMPARE(FindYearMonths(store, QStringLiteral("2013年")), QList<int>());
}

void YearlyTotalsTest::namesRowsFromTheCategoryFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("in file order") << CategoryBytes({QStringLiteral("餐費"), QStringLiteral("交通")})
                                   << QStringList{QStringLiteral("餐費"), QStringLiteral("交通")};
    // Position ties a name to its row, so dropping an empty or repeated name would shift the rows
    // below it.
    QTest::newRow("repeated and empty names kept")
        << CategoryBytes({QStringLiteral("餐費"), QString(), QStringLiteral("餐費")})
        << QStringList{QStringLiteral("餐費"), QString(), QStringLiteral("餐費")};
    QTest::newRow("letter case kept apart") << CategoryBytes({QStringLiteral("Taxi"), QStringLiteral("taxi")})
                                            << QStringList{QStringLiteral("Taxi"), QStringLiteral("taxi")};
    QTest::newRow("comma inside a name") << CategoryBytes({QStringLiteral("水,電")}) << QStringList{QStringLiteral("水,電")};
    QTest::newRow("last line without line end") << Cp950(QStringLiteral("\"餐費\"\r\n\"交通\""))
                                                << QStringList{QStringLiteral("餐費"), QStringLiteral("交通")};
    // An empty file is not the same as a missing one: it is read and gives no names, with the
    // total row at 1.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QStringList forty;
    for (int i = 1; i <= 40; ++i)
        forty << QStringLiteral("類別%1").arg(i);
    QTest::newRow("forty names, no cap") << CategoryBytes(forty) << forty;
}

void YearlyTotalsTest::namesRowsFromTheCategoryFile() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    TestFolder tc;
    tc.writeBytes(QStringLiteral("開支種類.txt"), file);
    SummaryState state;
    QVERIFY(NameRows(RecordStore(tc.folder()), state));
    QCOMPARE(state.categoryNames, names);
    // Rows count from 1, so the total row comes right after the last name: two names put it at 3.
    QCOMPARE(state.totalRow, names.size() + 1);
}

// Runs NameRows three times on one state: without a file, with one, and after the file is removed.
// A missing file still returns true and leaves the state as it was, so the names of the last read
// survive.
void YearlyTotalsTest::missingCategoryFileKeepsTheLastRead() {
    TestFolder tc;
    const RecordStore store(tc.folder());
    SummaryState state;
    QVERIFY(NameRows(store, state));
    // 0 means that no category file has been read yet; an empty file would give 1.
    QCOMPARE(state.totalRow, 0);
    QVERIFY(state.categoryNames.isEmpty());

    tc.writeBytes(QStringLiteral("開支種類.txt"), CategoryBytes({QStringLiteral("餐費"), QStringLiteral("交通")}));
    // The store was made before the file existed, so the file has to be looked up at each call and
    // not when the store is built.
    QVERIFY(NameRows(store, state));
    QVERIFY(QFile::remove(tc.path(QStringLiteral("開支種類.txt"))));
    QVERIFY(NameRows(store, state));
    // Still the two names and total row 3 from the read before the file was removed.
    QCOMPARE(state.totalRow, 3);
    QCOMPARE(state.categoryNames, (QStringList{QStringLiteral("餐費"), QStringLiteral("交通")}));
}

// Each row gives the listed names, the records of each month, the cells expected to differ from
// "0", and the categories expected below the listed ones. The months are held in a QMap, so they
// are written in month order whatever order they have here.
void YearlyTotalsTest::sumsByCategoryAndMonth_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Months>("months");
    QTest::addColumn<QStringList>("cells"); // the cells that are not "0"
    QTest::addColumn<QStringList>("unlisted");

    const QString food = QStringLiteral("餐費");
    const QString bus = QStringLiteral("交通");
    // 100 + 0 + 12.50 is 112.5: "abc" counts as 0 and does not stop the sum, and the result loses
    // its final zero.
    QTest::newRow("text without a number adds 0, no trailing zeros")
        << QStringList{food}
        << Months{{3, {{food, QStringLiteral("100")}, {food, QStringLiteral("abc")}, {food, QStringLiteral("12.50")}}}}
        << QStringList{QStringLiteral("1:3=112.5"), QStringLiteral("T:3=112.5")} << QStringList{};
    // In binary, 0.1 + 0.2 is 0.30000000000000004; rounding to fifteen digits turns it into 0.3.
    QTest::newRow("partial sums rounded to 15 digits")
        << QStringList{food} << Months{{1, {{food, QStringLiteral("0.1")}, {food, QStringLiteral("0.2")}}}}
        << QStringList{QStringLiteral("1:1=0.3"), QStringLiteral("T:1=0.3")} << QStringList{};
    QTest::newRow("negative amount") << QStringList{food, bus}
                                     << Months{{2, {{food, QStringLiteral("-30")}, {bus, QStringLiteral("10")}}}}
                                     << QStringList{QStringLiteral("1:2=-30"), QStringLiteral("2:2=10"),
                                                    QStringLiteral("T:2=-20")} << QStringList{};
    // The sum must read "0", the same text as an untouched cell, so no cell is left to list.
    QTest::newRow("back to zero shows 0") << QStringList{food}
                                          << Months{{2, {{food, QStringLiteral("30")}, {food, QStringLiteral("-30")}}}}
                                          << QStringList{} << QStringList{};
    QTest::newRow("category not in the file gets a row below, counted in the total")
        << QStringList{food} << Months{{4, {{food, QStringLiteral("5")}, {QStringLiteral("其他"), QStringLiteral("99")}}}}
        << QStringList{QStringLiteral("1:4=5"), QStringLiteral("2:4=99"), QStringLiteral("T:4=104")}
        << QStringList{QStringLiteral("其他")};
    // A category deleted in December and one renamed in March: rows in the order they first occur in the year.
    QTest::newRow("unlisted rows in the order they first occur")
        << QStringList{food}
        << Months{{2, {{QStringLiteral("禮金禮物"), QStringLiteral("600")}, {QStringLiteral("外食"), QStringLiteral("30")}}},
                  {1, {{QStringLiteral("外食"), QStringLiteral("20")}, {food, QStringLiteral("1")}}},
                  {3, {{QStringLiteral("外食"), QStringLiteral("0.5")}, {QStringLiteral("禮金禮物"), QStringLiteral("-100")}}}}
        << QStringList{QStringLiteral("1:1=1"), QStringLiteral("2:1=20"), QStringLiteral("2:2=30"), QStringLiteral("2:3=0.5"),
                       QStringLiteral("3:2=600"), QStringLiteral("3:3=-100"), QStringLiteral("T:1=21"),
                       QStringLiteral("T:2=630"), QStringLiteral("T:3=-99.5")}
        << QStringList{QStringLiteral("外食"), QStringLiteral("禮金禮物")};
    // Each row called 餐費 gets the full 40 + 2 = 42. The total adds up rows and not records, hence
    // 42 + 7 + 42 = 91, although the records come to 49.
    QTest::newRow("a name twice gives two equal rows, counted twice")
        << QStringList{food, bus, food}
        << Months{{6, {{food, QStringLiteral("40")}, {bus, QStringLiteral("7")}, {food, QStringLiteral("2")}}}}
        << QStringList{QStringLiteral("1:6=42"), QStringLiteral("2:6=7"), QStringLiteral("3:6=42"),
                       QStringLiteral("T:6=91")}
        << QStringList{};
    // "taxi" matches just the second name. "TAXI" matches neither, so it becomes row 3, and "Taxi"
    // stays at zero and is not listed.
    QTest::newRow("letter case matters") << QStringList{QStringLiteral("Taxi"), QStringLiteral("taxi")}
                                         << Months{{1, {{QStringLiteral("taxi"), QStringLiteral("8")},
                                                        {QStringLiteral("TAXI"), QStringLiteral("2")}}}}
                                         << QStringList{QStringLiteral("2:1=8"), QStringLiteral("3:1=2"),
                                                        QStringLiteral("T:1=10")}
                                         << QStringList{QStringLiteral("TAXI")};
    QTest::newRow("May and July only") << QStringList{food}
                                       << Months{{5, {{food, QStringLiteral("10")}}}, {7, {{food, QStringLiteral("20")}}}}
                                       << QStringList{QStringLiteral("1:5=10"), QStringLiteral("1:7=20"),
                                                      QStringLiteral("T:5=10"), QStringLiteral("T:7=20")}
        << QStringList{};
    QTest::newRow("month files without records") << QStringList{food} << Months{{1, {}}, {2, {}}} << QStringList{} << QStringList{};
    // Without listed names the unlisted rows start at row 1.
    QTest::newRow("no category rows: every category unlisted")
        << QStringList{} << Months{{1, {{food, QStringLiteral("10")}}}}
        << QStringList{QStringLiteral("1:1=10"), QStringLiteral("T:1=10")} << QStringList{food};
}

void YearlyTotalsTest::sumsByCategoryAndMonth() {
    QFETCH(QStringList, names);
    QFETCH(Months, months);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, unlisted);
    TestFolder tc;
    const QString year = QStringLiteral("2026年");
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        tc.writeBytes(MonthFile(year, it.key()), MonthBytes(it.value()));
    // A month of another year never counts.
    tc.writeBytes(MonthFile(QStringLiteral("2025年"), 1), MonthBytes({{QStringLiteral("餐費"), QStringLiteral("1000")}}));
    const RecordStore store(tc.folder());
    const QList<int> yearMonths = FindYearMonths(store, year);
    YearTotals totals;
    // last() needs a list that is not empty, so a year without files passes 0 as its last month.
    QVERIFY(SumYear(store, year, yearMonths, yearMonths.isEmpty() ? 0 : yearMonths.last(), names, &totals));
    QCOMPARE(totals.unlisted, unlisted);
    // An unlisted category has a row of its own after the named ones, and a named row exists even
    // when nothing was spent on it.
    QCOMPARE(totals.rows.size(), size_t(names.size() + unlisted.size()));
    // The 1000 written for 2025 would show up here in January if the year were not told apart.
    QCOMPARE(NonZeroCells(totals), cells);
}

// These rows give no expected sums. Each is a file in some shape that occurs or could occur, and
// the test works out the sums from what the record store reads.
void YearlyTotalsTest::readsRecordsAsTheRecordReaderDoes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");

    // The empty text is one of the names, so a record without a category falls into a listed row
    // and not an unlisted one.
    const QStringList names{QStringLiteral("餐費"), QStringLiteral("水,電"), QString(), QStringLiteral("交通")};
    QTest::newRow("as appended") << Cp950(QStringLiteral("\"1日\",\"餐費\",\"午餐\",\"80\",\"\",\"12\",\"12\",\"vx\"\r\n"
                                                         "\"2日\",\"交通\",\"車\",\"15\",\"備\",\"12\",\"12\",\"vx\"\r\n"))
                                 << names;
    // Here the last three fields are unquoted numbers, and a category holds a comma that must not
    // end the field.
    QTest::newRow("after a delete") << Cp950(QStringLiteral("\"1日\",\"餐費\",\"午餐\",\"80\",\"\",12,12,0\r\n"
                                                            "\"3日\",\"水,電\",\"帳單\",\"1200.5\",\"\",12,12,0\r\n"))
                                    << names;
    // The second record stops after its amount, without the remaining fields and without a line
    // end.
    QTest::newRow("cut short at the end") << Cp950(QStringLiteral("\"1日\",\"餐費\",\"午餐\",\"80\",\"\",\"12\",\"12\",\"vx\"\r\n"
                                                                  "\"2日\",\"交通\",\"車\",\"7\""))
                                          << names;
    QTest::newRow("empty category and unquoted blanks")
        << Cp950(QStringLiteral("\"1日\",\"\",\"x\", 5 ,\"\",12,12,0\r\n\"1日\",\"餐費\",\"y\",\"2\",\"\",12,12,0\r\n"))
        << names;
    // The second byte of 餐 in CP950 is 5C, the code of a backslash. A reader that walks bytes has
    // to take it as half of a character and not as a sign of its own.
    QTest::newRow("餐 ends in byte 5C") << Cp950(QStringLiteral("\"9日\",\"餐費\",\"早餐\",\"35\",\"\",\"12\",\"12\",\"vx\"\r\n"))
                                        << names;
    QTest::newRow("empty file") << QByteArray() << names;
    // Read from the bytes, a category is still matched by its text: bytes that cannot be decoded match a name of
    // U+FFFD as the decoded text does, and an amount of double-byte characters reads as its text does.
    QTest::newRow("bad bytes in a category, wide digits in an amount")
        << QByteArray("\"1日\",\"\xFF\",\"x\",\"4\",\"\",12,12,0\r\n\"2日\",\"\x81\",\"y\",\"8\",\"\",12,12,0\r\n") +
               Cp950(QStringLiteral("\"3日\",\"餐費\",\"z\",\"１２\",\"\",12,12,0\r\n"
                                    "\"4日\",\"餐費\",\"w\",\" 1.5E1 \",\"\",12,12,0\r\n"))
        << QStringList{QString(QChar::ReplacementCharacter), QStringLiteral("餐費")};
    // This file also ends its lines with a bare \n instead of \r\n.
    QTest::newRow("UTF-8 saved by another editor")
        << QStringLiteral("\"1日\",\"餐費\",\"午餐\",\"80\",\"\",12,12,0\n"
                          "\"2日\",\"交通\",\"車\",\"15\",\"\",12,12,0\n")
               .toUtf8()
        << names;
}

// The summary walks month files with a reader of its own for speed; it must see the same records as the
// record store's reader.
void YearlyTotalsTest::readsRecordsAsTheRecordReaderDoes() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    TestFolder tc;
    tc.writeBytes(MonthFile(QStringLiteral("2026年"), 1), file);
    const RecordStore store(tc.folder());
    // The rows asked for, then the records' other categories as they first occur.
    QStringList rows = names;
    const QList<ExpenseRecord> records = store.ReadMonth(QStringLiteral("2026年"), QStringLiteral("1月"));
    for (const ExpenseRecord& record : records)
        if (!rows.contains(record.category))
            rows.append(record.category);
    // The slow but plain way to the sums: every record is held against every row, so a name that
    // stands twice collects its records twice.
    std::vector<double> expected(size_t(rows.size()), 0.0);
    for (const ExpenseRecord& record : records)
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (record.category == rows[i])
                expected[size_t(i)] = NumberFromText(NumberToText(expected[size_t(i)] + NumberFromText(record.amount)));
    YearTotals totals;
    QVERIFY(SumYear(store, QStringLiteral("2026年"), {1}, 1, names, &totals));
    QCOMPARE(totals.recordsRead, records.size());
    // What was appended after the given names is what SumYear must report as unlisted, in the same
    // order.
    QCOMPARE(totals.unlisted, rows.mid(names.size()));
    // Index 0 is January, the one month written.
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(totals.rows[size_t(i)][0], NumberToText(expected[size_t(i)]));
}

void YearlyTotalsTest::roundsLikeTheTextOfTheSum_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2;
    QTest::newRow("whole") << 125.0;
    QTest::newRow("negative") << -30.25;
    // Sixteen digits, one more than the text shows, so 1234567890.123456 has to lose its last one.
    QTest::newRow("16 digits") << 1234567890.123456;
    QTest::newRow("large") << 98765432109876543.0;
    QTest::newRow("small") << 0.000012345678901234567;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("short decimal") << 80.5;
    // From here on a whole number is written with an exponent, as 1E+15, so its text takes another
    // form than that of 125.
    QTest::newRow("whole, from 1E+15 on") << 1e15;
    QTest::newRow("whole, 18 digits") << -123456789012345678.0;
    // At fifteen digits this rounds up to 1.79769313486232E+308, which is beyond the range of a
    // double. The rounding has to end where the way through the text ends.
    QTest::newRow("largest number") << std::numeric_limits<double>::max();
    QTest::newRow("smallest number") << std::numeric_limits<double>::denorm_min();
}

void YearlyTotalsTest::roundsLikeTheTextOfTheSum() {
    QFETCH(double, value);
    // RoundToShownDigits must agree with writing the number as text and reading it back. The
    // yearly sums depend on this, since they have to match the texts shown in the cells.
    QCOMPARE(RoundToShownDigits(value), NumberFromText(NumberToText(value)));
}

void YearlyTotalsTest::columnArithmetic() {
    // The name column: 255 + the widest name, never narrower than 375.
    QCOMPARE(NameBoxWidth({}), 375);
    // 255 + 119.9 stays below the minimum, so the width is 375.
    QCOMPARE(NameBoxWidth({60.0, 119.9}), 375);
    QCOMPARE(NameBoxWidth({600.0, 405.0}), 855);
    // 599.6 counts as 600, so the width is 600 + 255 = 855; cutting off the fraction would give
    // 854.
    QCOMPARE(NameBoxWidth({599.6}), 855);
    QCOMPARE(LabelLeft(855, 600), 115);

    // The braces set all twelve widths to 0; without them the months not assigned below would hold
    // arbitrary values.
    std::array<int, 12> widths{};
    widths[0] = 525;
    widths[1] = 900;
    std::array<double, 12> row{};
    row[0] = 300.0; // narrower: no change
    row[1] = 1200.4;
    row[11] = 45.0;
    // Each month keeps the larger of its present width and the new text's width, so calling this
    // row by row leaves the widest text of each column.
    WidenMonthColumns(widths, row);
    QCOMPARE(widths[0], 525);
    // 1200.4 is rounded to 1200, not up to 1201.
    QCOMPARE(widths[1], 1200);
    QCOMPARE(widths[11], 45);

    // Month 1 starts 20 before the name column's right edge; each month 20 before the right edge of the one before.
    const auto boxes = MonthBoxes(855, widths);
    QCOMPARE(boxes[0].left, 835);
    // A month's box is 255 wider than its text, like the name column: 525 + 255 = 780.
    QCOMPARE(boxes[0].width, 780);
    // 835 + 780 - 20 = 1595.
    QCOMPARE(boxes[1].left, 1595);
    QCOMPARE(boxes[1].width, 1455);
    QCOMPARE(boxes[2].left, 1595 + 1455 - 20);
    // 45 + 255 = 300: the minimum of 375 for the name column does not hold for months.
    QCOMPARE(boxes[11].width, 300);
}

// Twelve months of 10,000 records each. Prints the time; speed targets are checked in an optimised build.
void YearlyTotalsTest::yearOfTenThousandRecordsAMonth() {
    TestFolder tc;
    const QStringList names{QStringLiteral("餐費"), QStringLiteral("交通"), QStringLiteral("房租"),
                            QStringLiteral("水電"), QStringLiteral("日用品"), QStringLiteral("娛樂")};
    const QStringList amounts{QStringLiteral("125"), QStringLiteral("80.5"), QStringLiteral("12.50"),
                              QStringLiteral("1200"), QStringLiteral("0.1"), QStringLiteral("-3")};
    for (int month = 1; month <= 12; ++month) {
        QString text;
        // The category changes with each record and the amount after every six, so categories and
        // amounts meet in many combinations. Every seventh record goes to 其他, which is not among
        // the names: record 6 is the first, with 80.5 as its amount.
        for (int i = 0; i < 10000; ++i)
            text += QStringLiteral("\"%1日\",\"%2\",\"午餐便當與飲料一杯\",\"%3\",\"備註文字\",\"12\",\"12\",\"vx\"\r\n")
                        .arg(i % 28 + 1)
                        .arg(i % 7 == 6 ? QStringLiteral("其他") : names[i % 6], amounts[(i / 6) % 6]);
        tc.writeBytes(MonthFile(QStringLiteral("2026年"), month), Cp950(text));
    }
    const RecordStore store(tc.folder());
    const QList<int> months = FindYearMonths(store, QStringLiteral("2026年"));
    QCOMPARE(months.size(), 12);
    // L: reading and decoding the twelve files alone, the yardstick of the speed target (3 x L).
    QElapsedTimer clock;
    clock.start();
    // Counts the decoded characters, so the check below can tell a real reading from twelve files
    // that were not found.
    qsizetype decoded = 0;
    for (int month = 1; month <= 12; ++month)
        decoded += DecodeCp950(ReadWholeFile(store.MonthFilePath(QStringLiteral("2026年"), QString::number(month) + u'月')))
                       .size();
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    QVERIFY(decoded > 0);
    YearTotals totals;
    // The clock starts again here so that the time of the plain reading is not counted in that of
    // the sums.
    clock.restart();
    QVERIFY(SumYear(store, QStringLiteral("2026年"), months, 12, names, &totals));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The times are printed and not checked, so a slow machine or a debug build does not fail the
    // test.
    qInfo("yearly sums of 12 x 10,000 records: %.1f ms; read and decode alone %.1f ms; ratio %.2f", ms, readMs,
          ms / readMs);
    // 12 x 10,000, with the records of 其他 included: a record counts as read whether or not its
    // category is listed.
    QCOMPARE(totals.recordsRead, qsizetype(120000));
    // Every month sums the same records; the total row holds the sum of the six rows and of 其他, which is no
    // longer listed.
    QCOMPARE(totals.unlisted, QStringList{QStringLiteral("其他")});
    double rows = 0;
    // Seven rows: the six names and 其他 after them. Index 11 is December and index 0 January.
    for (size_t r = 0; r < 7; ++r) {
        QCOMPARE(totals.rows[r][11], totals.rows[r][0]);
        rows += NumberFromText(totals.rows[r][0]);
    }
    // January stands for all the months here, since the loop has matched each row's December with
    // it.
    QCOMPARE(NumberFromText(totals.total[0]), rows);
}

// Runs with a QCoreApplication and without a window system, so the sums can be tested where there
// is no display.
QTEST_GUILESS_MAIN(YearlyTotalsTest)
#include "yearly_totals_test.moc"
