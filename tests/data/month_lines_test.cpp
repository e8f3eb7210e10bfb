#include "codec.h"
#include "month_lines.h"
#include "month_table.h"
#include "test_context.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QString Year = QStringLiteral("2006年");
const QString Month = QStringLiteral("3月");
const QString MonthName = QStringLiteral("2006年3月份支出記錄.txt");

QByteArray RecordBytes(const QString& day, const QString& category, const QString& content, const QString& amount,
                       const QString& remark) {
    return Cp950(u"\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\""_qs.arg(day, category, content, amount,
                                                                                   remark)) +
           "\r\n";
}

// A month as a user's months look, with what other editors leave: trailing spaces inside quotes, blanks around
// unquoted fields, amounts with decimals, signs and exponents, long descriptions, empty remarks.
QByteArray GeneratedMonth(int records, quint32 seed) {
    QRandomGenerator random(seed);
    static const QStringList categories{u"餐費"_qs, u"交通"_qs, u"日用品"_qs, u"娛樂  "_qs, u"A"_qs, QString()};
    static const QStringList contents{u"午餐"_qs,  u"Bus ticket"_qs, u"許功蓋"_qs,
                                      u"咖啡 "_qs, u"€ 與 °C"_qs,    QString(60, u'長')};
    static const QStringList amounts{u"120"_qs, u"15"_qs,    u"0.1"_qs, u"0.2"_qs,         u"-3.75"_qs,
                                     u"1E3"_qs, u"12.50"_qs, u"abc"_qs, u"99999999999"_qs, u".0001"_qs};
    QByteArray bytes;
    for (int r = 0; r < records; ++r) {
        const QString day = QString::number(1 + random.bounded(31)) + u"日"_qs;
        const QString remark = random.bounded(3) == 0 ? u"備註 "_qs + QString::number(r) : QString();
        if (r % 97 == 5) {
            bytes += Cp950(u" %1 , %2 ,%3, %4 ,,12,12,0\n"_qs.arg(day, u"交通"_qs, u"捷運"_qs, u"25"_qs));
            continue;
        }
        bytes +=
            RecordBytes(day, categories[random.bounded(categories.size())], contents[random.bounded(contents.size())],
                        amounts[random.bounded(amounts.size())], remark);
    }
    return bytes;
}

QStringList ModelLines(const MonthLines& month, const MonthLines::Layout& layout) {
    QStringList lines;
    for (int p = 0; p < month.lineCount(); ++p)
        lines.append(month.line(layout, p));
    return lines;
}

} // namespace

class MonthLinesTest : public QObject {
    Q_OBJECT

private slots:
    void matchesTheTableAndItsLayout_data();
    void matchesTheTableAndItsLayout();
    void queriesKeepTheCellsAsTheyStand();
    void swappedRecordsTakeTheirLinesAlong();
};

void MonthLinesTest::matchesTheTableAndItsLayout_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the worked example") << RecordBytes(u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, QString()) +
                                               RecordBytes(u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("trailing spaces widen a column until the first layout")
        << RecordBytes(u"1日"_qs, u"餐費      "_qs, u"午餐 \t"_qs, u"1"_qs, u"  "_qs) +
               RecordBytes(u"2日"_qs, u"餐費"_qs, u"晚餐"_qs, u"2"_qs, QString());
    QTest::newRow("running totals through their text")
        << RecordBytes(u"1日"_qs, QString(), QString(), u"0.1"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"0.2"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"1E300"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"1E308"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"1E308"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"-1E309"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), QString(), u"0.00003"_qs, QString());
    QTest::newRow("bad bytes and a cut-off character")
        << QByteArray("\"\xFF\x80\",\"\x81\",\"\xC0\x5C\xA4\",\"1\",\"\",12,12,0\r\n\"\xA4");
    QTest::newRow("more fields than eight on a line") << QByteArray("\"1日\",\"a\",\"b\",\"1\",\"\",12,12,0,\r\n"
                                                                    "\"2日\",\"c\",\"d\",\"2\",\"\",12,12,0\r\n");
    QTest::newRow("unbalanced quote") << QByteArray("\"1\",\"2,3,4,5,6,7,8\r\n\"9\"");
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + u"\"5日\",\"餐費 \",\"午餐\",\"120\",\"\",12,12,0\r\n\"6日\",\"交"_qs.toUtf8());
    QTest::newRow("generated, 20,000 records") << GeneratedMonth(20'000, 15);
}

// The compact month gives what the table of strings gives: the same cells before and after a layout, the same
// lines for the first layout and for a later one with other columns, the same total.
void MonthLinesTest::matchesTheTableAndItsLayout() {
    QFETCH(QByteArray, bytes);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    MonthTable table;
    MonthLines month;
    QCOMPARE(ReadMonthLines(store, Year, Month, month), ReadMonthTable(store, Year, Month, table));
    QCOMPARE(month.undecodable(), table.undecodable);
    QCOMPARE(month.toTable().rows, table.rows);
    Currency total;
    for (int r = 0; r < table.recordCount; ++r)
        total += Currency::fromDouble(NumberFromText(table.rows[r][3]));
    QCOMPARE(month.total().toText(), total.toText());

    const QList<ShownColumns> layouts{AllColumns, {false, true, true, false, true, true}, AllColumns};
    for (const ShownColumns& shown : layouts) {
        const MonthLines::Layout layout = month.layOut(shown);
        const AlignedLines aligned = AlignColumns(table, table.recordCount, shown);
        QCOMPARE(layout.widths, aligned.widths);
        QCOMPARE(ModelLines(month, layout), aligned.lines);
        QCOMPARE(month.toTable().rows, table.rows);
    }
    QCOMPARE(month.line(month.layOut(), -1), QString());
    QCOMPARE(month.line(month.layOut(), month.lineCount()), QString());
}

// A query's result keeps the cells as they stand when it runs, with running totals of its own.
void MonthLinesTest::queriesKeepTheCellsAsTheyStand() {
    TestContext t;
    t.writeBytes(MonthName, RecordBytes(u"1日"_qs, u"餐費   "_qs, u"午餐"_qs, u"1.5"_qs, QString()) +
                                RecordBytes(u"2日"_qs, u"交通"_qs, u"Bus"_qs, u"7"_qs, QString()) +
                                RecordBytes(u"3日"_qs, u"餐費"_qs, u"晚餐"_qs, u"2"_qs, u"x "_qs));
    RecordStore store(t.folder());
    for (const bool laidOutFirst : {false, true}) {
        MonthLines month;
        ReadMonthLines(store, Year, Month, month);
        if (laidOutFirst)
            month.layOut();
        const auto meals = [&](int row) { return row != 1; };
        MonthLines result = month.subset(meals);
        QCOMPARE(result.recordCount(), 2);
        QCOMPARE(result.cell(0, 1), laidOutFirst ? u"餐費"_qs : u"餐費   "_qs);
        QCOMPARE(result.cell(1, 5), u"3.5"_qs);
        QCOMPARE(result.total().toText(), Currency::fromDouble(3.5).toText());

        MonthTable expected;
        QList<ExpenseRecord> records;
        for (int r : {0, 2})
            records.append(month.record(r));
        FillMonthTable(records, expected);
        const MonthLines::Layout layout = result.layOut();
        QCOMPARE(ModelLines(result, layout), AlignColumns(expected, expected.recordCount).lines);
    }
}

// Two records that trade places take their lines with them, running totals included, as two list lines do.
void MonthLinesTest::swappedRecordsTakeTheirLinesAlong() {
    QList<ExpenseRecord> records;
    for (const auto& [content, amount] : {std::pair{u"甲"_qs, u"1"_qs}, {u"乙"_qs, u"20"_qs}, {u"丙"_qs, u"300"_qs}}) {
        ExpenseRecord record;
        record.day = u"1日"_qs;
        record.content = content;
        record.amount = amount;
        records.append(record);
    }
    MonthLines month;
    FillMonthLines(records, month);
    const MonthLines::Layout layout = month.layOut();
    const QStringList before = ModelLines(month, layout);
    month.swapRecords(0, 1);
    QCOMPARE(month.line(layout, 2), before[3]);
    QCOMPARE(month.line(layout, 3), before[2]);
    QCOMPARE(month.line(layout, 1), before[1]);
    QCOMPARE(month.record(0).content, u"乙"_qs);
    month.swapRecords(0, 3); // no such record: nothing moves
    QCOMPARE(month.record(0).content, u"乙"_qs);
}

int RunMonthLinesTests(int argc, char** argv) {
    MonthLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "month_lines_test.moc"
