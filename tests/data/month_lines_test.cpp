#include "codec.h"
#include "month_lines.h"
#include "month_table.h"
#include "test_context.h"

#include <QRandomGenerator>
#include <QTest>

#include <initializer_list>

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

// Records of the first day with an amount and nothing else.
QByteArray AmountRecords(std::initializer_list<QString> amounts) {
    QByteArray bytes;
    for (const QString& amount : amounts)
        bytes += RecordBytes(u"1日"_qs, QString(), QString(), amount, QString());
    return bytes;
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

// The months as a list shows them, through the layouts a list goes through: the first and two later ones.
void CompareAsShown(MonthLines made, MonthLines read) {
    QCOMPARE(made.recordCount(), read.recordCount());
    QCOMPARE(made.toTable().rows, read.toTable().rows);
    QCOMPARE(made.total().toText(), read.total().toText());
    QCOMPARE(made.undecodable(), read.undecodable());
    for (const ShownColumns& shown : {AllColumns, ShownColumns{false, true, true, false, true, true}, AllColumns}) {
        const MonthLines::Layout a = made.layOut(shown), b = read.layOut(shown);
        QCOMPARE(a.widths, b.widths);
        QCOMPARE(ModelLines(made, a), ModelLines(read, b));
    }
}

ExpenseRecord Added(int step) {
    ExpenseRecord record;
    record.day = QString::number(1 + step % 28) + u"日"_qs;
    record.category = step % 2 ? u"餐費"_qs : u"交通"_qs;
    // Wider than every cell so far, and an amount with decimals, now and then.
    record.content = step % 4 == 2 ? QString(70, u'寬') : u"便當"_qs;
    record.amount = step % 3 ? u"80"_qs : u"12.35"_qs;
    return record;
}

} // namespace

class MonthLinesTest : public QObject {
    Q_OBJECT

private slots:
    void matchesTheTableAndItsLayout_data();
    void matchesTheTableAndItsLayout();
    void queriesKeepTheCellsAsTheyStand();
    void swappedRecordsTakeTheirLinesAlong();
    void changesInPlaceComeOutAsAReadingDoes_data();
    void changesInPlaceComeOutAsAReadingDoes();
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
        << AmountRecords({u"0.1"_qs, u"0.2"_qs, u"1E300"_qs, u"1E308"_qs, u"1E308"_qs, u"-1E309"_qs, u"0.00003"_qs});
    QTest::newRow("whole amounts below zero, with leading zeros and past twelve digits") << AmountRecords(
        {u"-500"_qs, u"20"_qs, u"0030"_qs, u"450"_qs, u"0"_qs, u"9999999999999"_qs, u"999999999999"_qs, u"12 "_qs});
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

void MonthLinesTest::changesInPlaceComeOutAsAReadingDoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Whether every change is made in place; false: the first deletion must read the file again (the month left
    // as it was), and later changes may or may not be made.
    QTest::addColumn<bool>("inPlace");
    QByteArray whole;
    for (int r = 0; r < 3000; ++r)
        whole +=
            RecordBytes(QString::number(1 + r % 30) + u"日"_qs, u"餐費"_qs, r == 1234 ? QString(40, u'長') : u"午餐"_qs,
                        QString::number(r % 7 == 0 ? -(r % 50) : r % 500), QString());
    QTest::newRow("whole amounts") << whole << true;
    QTest::newRow("generated: decimals, exponents, blanks, other editors' lines") << GeneratedMonth(300, 21) << true;
    QTest::newRow("generated, totals past ten thousand billion") << GeneratedMonth(4000, 21) << false;
    QTest::newRow("trailing spaces widen a column until the first layout")
        << RecordBytes(u"1日"_qs, u"餐費      "_qs, u"午餐 \t"_qs, u"1"_qs, u"  "_qs) +
               RecordBytes(u"2日"_qs, u"餐費"_qs, u"晚餐"_qs, u"2"_qs, QString()) +
               RecordBytes(u"3日"_qs, u"餐費"_qs, u"早餐"_qs, u"0.1"_qs, QString()) +
               RecordBytes(u"4日"_qs, u"餐費"_qs, u"宵夜"_qs, u"0.2"_qs, QString())
        << true;
    QTest::newRow("totals beyond exact sums")
        << RecordBytes(u"1日"_qs, QString(), u"a"_qs, u"1E300"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), u"b"_qs, u"1E308"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), u"c"_qs, u"5"_qs, QString()) +
               RecordBytes(u"1日"_qs, QString(), u"d"_qs, u"6"_qs, QString())
        << false;
    QTest::newRow("bad bytes") << QByteArray("\"\xA4\",\"x\",\"y\",\"1\",\"\",12,12,0\r\n") +
                                      RecordBytes(u"2日"_qs, u"餐費"_qs, u"晚餐"_qs, u"2"_qs, QString()) +
                                      RecordBytes(u"3日"_qs, u"餐費"_qs, u"早餐"_qs, u"3"_qs, QString())
                               << false;
    QTest::newRow("last record cut short")
        << RecordBytes(u"2日"_qs, u"餐費"_qs, u"晚餐"_qs, u"2"_qs, QString()) +
               RecordBytes(u"3日"_qs, u"餐費"_qs, u"早餐"_qs, u"3"_qs, QString()) + QByteArray("\"4\",\"x\"")
        << false;
    QTest::newRow("UTF-8 of another editor")
        << (u"\"5日\",\"餐費\",\"午餐\",\"120\",\"\",12,12,0\r\n\"6日\",\"交通\",\"Bus\",\"15\",\"\",12,12,0\r\n"
            u"\"7日\",\"交通\",\"Taxi\",\"150\",\"\",12,12,0\r\n"_qs)
               .toUtf8()
        << false;
}

// A line deleted or added by the window's own write, made from the month as shown, gives what reading the file
// anew gives: the cells, the running totals, the widths of every layout (the first one with the cells as read),
// the total. Where that cannot be sure, nothing is made and the month stays as it was.
void MonthLinesTest::changesInPlaceComeOutAsAReadingDoes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inPlace);
    TestContext t;
    t.writeBytes(MonthName, bytes);
    RecordStore store(t.folder());
    MonthLines shown;
    ReadMonthLines(store, Year, Month, shown);
    QRandomGenerator random(3);
    for (int step = 0; step < 9; ++step) {
        shown.layOut(); // the list has shown the month before the user deletes or adds
        const int count = shown.recordCount();
        MonthLines made = shown;
        const MonthTable before = shown.toTable();
        FileEdit edit;
        bool changed = false;
        if (step % 3 == 2 || count == 0) {
            QVERIFY(!store.AppendRecord(Year, Month, Added(step), &edit));
            changed = made.appendWritten(edit.before.value_or(QByteArray()), edit.after);
        } else {
            // The first record (every running total after it changes), the last, the widest, any other.
            int row = step == 0 ? 0 : step == 1 ? count - 1 : int(random.bounded(count));
            for (int r = 0; step == 4 && r < count; ++r)
                if (DisplayWidth(shown.cell(r, 2)) > DisplayWidth(shown.cell(row, 2)))
                    row = r;
            QVERIFY(!store.DeleteRecordAt(Year, Month, row, &edit));
            changed = made.removeRecord(row);
        }
        MonthLines read;
        ReadMonthLines(store, Year, Month, read);
        if (inPlace || step == 0)
            QCOMPARE(changed, inPlace);
        if (changed) {
            CompareAsShown(made, read);
            shown = made;
        } else {
            QCOMPARE(made.toTable().rows, before.rows);
            shown = read;
        }
    }
}

int RunMonthLinesTests(int argc, char** argv) {
    MonthLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "month_lines_test.moc"
