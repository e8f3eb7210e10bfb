// What the yearly summary does with its grid beyond showing it: the charts of the year, the grid printed (read back
// from the printout) and the grid copied for a spreadsheet.
#include "chart_panel.h"
#include "summary_window.h"

#include "fonts.h"
#include "print_support.h"
#include "test_context.h"

#include <QAbstractButton>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

using Entries = QList<QPair<QString, QString>>; // category, amount

void WriteMonth(TestContext& tc, const QString& year, int month, const Entries& entries) {
    QString text;
    for (const auto& [category, amount] : entries)
        text += QStringLiteral("\"3日\",\"%1\",\"項目\",\"%2\",\"\",\"12\",\"12\",\"vx\"\r\n").arg(category, amount);
    tc.writeBytes(year + QString::number(month) + QStringLiteral("月份支出記錄.txt"), Cp950(text));
}

void WriteCategories(TestContext& tc, const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += u'"' + name + QStringLiteral("\"\r\n");
    tc.writeBytes(QStringLiteral("開支種類.txt"), Cp950(text));
}

// Three categories; 2026 has January, February and April (March without a file), 2025 January, March and
// December.
void WriteTwoYears(TestContext& tc) {
    WriteCategories(tc, {u"餐費"_qs, u"交通"_qs, u"房租"_qs});
    WriteMonth(tc, u"2026年"_qs, 1, {{u"餐費"_qs, u"120"_qs}, {u"交通"_qs, u"15"_qs}, {u"房租"_qs, u"8000"_qs}});
    WriteMonth(tc, u"2026年"_qs, 2, {{u"餐費"_qs, u"80.5"_qs}, {u"餐費"_qs, u"19.5"_qs}, {u"房租"_qs, u"8000"_qs}});
    WriteMonth(tc, u"2026年"_qs, 4, {{u"交通"_qs, u"1500"_qs}, {u"其他"_qs, u"999"_qs}});
    WriteMonth(tc, u"2025年"_qs, 1, {{u"餐費"_qs, u"300"_qs}, {u"房租"_qs, u"7500"_qs}});
    WriteMonth(tc, u"2025年"_qs, 3, {{u"交通"_qs, u"40"_qs}});
    WriteMonth(tc, u"2025年"_qs, 12, {{u"餐費"_qs, u"1000"_qs}});
}

QString Indexed(const QString& name, int index) {
    return name + u'(' + QString::number(index) + u')';
}

class Window {
public:
    explicit Window(TestContext& tc) : w(std::make_unique<總和>(tc.ctx(), state, tc.showMenu())) { w->show(); }

    template <typename T> T* get(const QString& name) const {
        T* child = w->findChild<T*>(name);
        if (!child)
            qWarning() << "no" << name;
        return child;
    }
    bool anyStepPending() const {
        const auto timers = w->findChildren<QTimer*>();
        return std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
    }
    // Chooses a year from the list and waits until its table is complete.
    bool query(const QString& year) {
        QComboBox* box = get<QComboBox>(u"查詢年"_qs);
        const int index = box->findText(year);
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        emit box->activated(index);
        if (!anyStepPending())
            return false;
        return QTest::qWaitFor([this] { return !anyStepPending(); }, 5000);
    }
    QString value(int month, int row) const {
        return get<QLabel>(Indexed(QStringLiteral("月字") + QString::number(month), row))->text();
    }
    void click(const QString& name) const { QTest::mouseClick(get<QWidget>(name), Qt::LeftButton); }
    YearChartPanel* charts() const { return get<YearChartPanel>(u"圖表"_qs); }

    SummaryState state;
    std::unique_ptr<總和> w;
};

QStackedBarSeries* MonthBars(QChart* chart) {
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QStackedBarSeries*>(series))
            return bars;
    return nullptr;
}

// The points of the year before's line, over every run of months.
QList<QPointF> PreviousYearPoints(QChart* chart) {
    QList<QPointF> points;
    for (QAbstractSeries* series : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            points += line->points();
    return points;
}

// The totals written above the bars, by month index.
QMap<int, QString> TotalsAboveBars(QChart* chart) {
    QMap<int, QString> totals;
    for (QGraphicsItem* item : chart->childItems()) {
        auto* plate = dynamic_cast<QGraphicsRectItem*>(item);
        if (!plate || plate->childItems().isEmpty())
            continue;
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(plate->childItems().first()))
            totals.insert(plate->data(0).toInt(), text->text());
    }
    return totals;
}

// The lines of a printed page as the reader sees them. A landscape page comes back from CUPS turned onto a
// portrait sheet, its lines running up or down the sheet: the words are read along whichever turn puts `first`
// at the start of the first line.
QList<QStringList> ReadLines(const PrintedPage& page, const QString& first) {
    using Turn = std::function<QPointF(const QPointF&)>; // word centre to (along the line, across the lines)
    const double height = page.size.height();
    const double width = page.size.width();
    const QList<Turn> turns{[](const QPointF& c) { return c; },
                            [height](const QPointF& c) { return QPointF(height - c.y(), c.x()); },
                            [width](const QPointF& c) { return QPointF(c.y(), width - c.x()); }};
    for (const Turn& turn : turns) {
        QList<QPair<QPointF, QString>> words;
        for (const PrintedWord& word : page.words)
            words.append({turn(word.box.center()), word.text});
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first.y() - b.first.y()) > 2 ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        QList<QStringList> lines;
        double across = -1e9;
        for (const auto& [place, text] : words) {
            if (std::abs(place.y() - across) > 2)
                lines.append(QStringList());
            across = place.y();
            lines.last().append(text);
        }
        if (!lines.isEmpty() && lines[0].value(0) == first)
            return lines;
    }
    return {};
}

} // namespace

class SummaryYearTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup();
    void chartsShowTheGridsSums();
    void chartsFollowANewYear();
    void sharesOfManyCategoriesAreBars();
    void nothingToShowBeforeAQuery();
    void copyPutsTextAndTypedTable();
    void printsTheGridOnPages();
    void printsTheCharts();
};

void SummaryYearTest::cleanup() {
    QTRY_VERIFY(OpenWindows().isEmpty());
}

void SummaryYearTest::chartsShowTheGridsSums() {
    TestContext tc;
    WriteTwoYears(tc);
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"圖表"_qs);
    YearChartPanel* panel = window.charts();
    QVERIFY(panel->isVisible());

    // Every bar segment is the grid's cell: the same names in the same order, the same sums; months after the last
    // file are empty.
    QStackedBarSeries* bars = MonthBars(panel->monthChart());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 4);
    for (int row = 1; row <= 4; ++row) {
        QBarSet* set = bars->barSets()[row - 1];
        // 其他, no longer in the category list, says so where no grey tells it.
        const QString name = window.get<QLabel>(Indexed(u"項目名稱"_qs, row))->text();
        QCOMPARE(set->label(), row == 4 ? name + u"（不在清單）"_qs : name);
        QCOMPARE(set->count(), 12);
        for (int month = 1; month <= 12; ++month) {
            const double expected = month <= 4 ? window.value(month, row).toDouble() : 0.0;
            QCOMPARE(set->at(month - 1), expected);
        }
        QCOMPARE(set->color(), CategoryColour(row));
    }
    QCOMPARE(bars->barSets()[0]->at(1), 100.0); // 80.5 + 19.5
    // The month's total above its bar, as the total row shows it: the category no longer listed counts too.
    const QMap<int, QString> totals = TotalsAboveBars(panel->monthChart());
    QCOMPARE(totals.keys(), QList<int>({0, 1, 2, 3}));
    for (int month = 1; month <= 4; ++month)
        QCOMPARE(totals[month - 1], window.value(month, 5));
    QCOMPARE(totals[3], u"2499"_qs);
    // The year before over its months with a file only.
    QCOMPARE(PreviousYearPoints(panel->monthChart()),
             QList<QPointF>({QPointF(0, 7800), QPointF(2, 40), QPointF(11, 1000)}));

    // Few categories: a pie, largest first, each in its category's colour.
    QPieSeries* pie = nullptr;
    for (QAbstractSeries* series : panel->shareChart()->series())
        pie = pie ? pie : qobject_cast<QPieSeries*>(series);
    QVERIFY(pie);
    QList<double> values;
    QStringList labels;
    for (const QPieSlice* slice : pie->slices()) {
        values.append(slice->value());
        labels.append(slice->label());
    }
    QCOMPARE(values, QList<double>({16000, 1515, 999, 220}));
    QCOMPARE(labels, QStringList({u"85.4%"_qs, u"8.1%"_qs, u"5.3%"_qs, u"1.2%"_qs}));
    QCOMPARE(pie->slices()[0]->color(), CategoryColour(3));

    window.click(u"關閉圖表"_qs);
    QVERIFY(!panel->isVisible());
    window.w->close();
}

void SummaryYearTest::chartsFollowANewYear() {
    TestContext tc;
    WriteTwoYears(tc);
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"圖表"_qs);
    // The panel stays open over a new choice and shows the new year once its grid is complete; 2024 has no files,
    // so there is no line.
    QVERIFY(window.query(u"2025年"_qs));
    YearChartPanel* panel = window.charts();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->chart().year, u"2025年"_qs);
    QStackedBarSeries* bars = MonthBars(panel->monthChart());
    QCOMPARE(bars->barSets()[0]->at(11), 1000.0);
    QCOMPARE(bars->barSets()[0]->at(11), window.value(12, 1).toDouble());
    QVERIFY(PreviousYearPoints(panel->monthChart()).isEmpty());
    QCOMPARE(TotalsAboveBars(panel->monthChart()).size(), 12);
    // The chart button closes the panel again.
    window.click(u"圖表"_qs);
    QVERIFY(!panel->isVisible());
    window.w->close();
}

void SummaryYearTest::sharesOfManyCategoriesAreBars() {
    TestContext tc;
    QStringList names;
    Entries entries;
    for (int i = 1; i <= 12; ++i) {
        names.append(QStringLiteral("項目%1").arg(i));
        entries.append({names.last(), QString::number(i * 10)});
    }
    WriteCategories(tc, names);
    WriteMonth(tc, u"2026年"_qs, 6, entries);
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"圖表"_qs);
    QHorizontalStackedBarSeries* bars = nullptr;
    for (QAbstractSeries* series : window.charts()->shareChart()->series())
        bars = bars ? bars : qobject_cast<QHorizontalStackedBarSeries*>(series);
    QVERIFY(bars);
    QCOMPARE(bars->count(), 12);
    // The largest stands last (at the top of the axis); each set holds its amount at its own place only.
    for (int k = 0; k < 12; ++k) {
        QBarSet* set = bars->barSets()[k];
        QCOMPARE(set->label(), QStringLiteral("項目%1").arg(k + 1));
        for (int place = 0; place < 12; ++place)
            QCOMPARE(set->at(place), place == k ? (k + 1) * 10.0 : 0.0);
        QCOMPARE(set->color(), CategoryColour(k + 1));
    }
    window.w->close();
}

void SummaryYearTest::nothingToShowBeforeAQuery() {
    TestContext tc;
    WriteTwoYears(tc);
    Window window(tc);
    for (const QString& button : {u"圖表"_qs, u"複製"_qs}) {
        tc.messages().clear();
        window.click(button);
        QCOMPARE(tc.messages().asked.size(), 1);
        QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Exclamation);
    }
    QVERIFY(!window.charts()->isVisible());
    QCOMPARE(tc.clipboard, QString());
    // The print panel refuses an empty grid as the list windows refuse an empty list.
    tc.messages().clear();
    window.click(u"列印"_qs);
    window.click(u"確定列印"_qs);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].text, u"資料是空白_無法列印"_qs);
    window.w->close();
}

void SummaryYearTest::copyPutsTextAndTypedTable() {
    TestContext tc;
    WriteTwoYears(tc);
    QString html;
    tc->setClipboardTable = [&tc, &html](const QString& text, const QString& table) {
        tc.clipboard = text;
        html = table;
    };
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"複製"_qs);
    QCOMPARE(tc.clipboard, u"支出名稱\t1月份\t2月份\t3月份\t4月份\t全年共計\r\n"
                           u"餐費\t120\t100\t0\t0\t220\r\n"
                           u"交通\t15\t0\t0\t1500\t1515\r\n"
                           u"房租\t8000\t8000\t0\t0\t16000\r\n"
                           u"其他\t0\t0\t0\t999\t999\r\n"
                           u"共計\t8135\t8100\t0\t2499\t18734\r\n"_qs);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"載入完成 提示"_qs);
    // Every amount a number cell, and each column of amounts sums to its total.
    static const QRegularExpression number(QStringLiteral("<td sdval=\"([^\"]*)\""));
    QList<double> values;
    for (auto match = number.globalMatch(html); match.hasNext();)
        values.append(match.next().captured(1).toDouble());
    QCOMPARE(values.size(), 5 * 5);
    for (int column = 0; column < 5; ++column)
        QCOMPARE(values[column] + values[5 + column] + values[10 + column] + values[15 + column], values[20 + column]);
    QCOMPARE(html.count(u"sdnum=\"1028;0;@\""_qs), 6 + 5);

    // A clipboard that does not take the text gets no success message.
    tc.messages().clear();
    tc->setClipboardTable = [](const QString&, const QString&) {};
    tc.clipboard = u"another program's text"_qs;
    window.click(u"複製"_qs);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Critical);
    window.w->close();
}

void SummaryYearTest::printsTheGridOnPages() {
    TestContext tc;
    // Forty categories with long amounts: more rows than a landscape page holds.
    QStringList names;
    Entries january, december;
    for (int i = 1; i <= 40; ++i) {
        names.append(QStringLiteral("類別%1").arg(i, 2, 10, QLatin1Char('0')));
        january.append({names.last(), QString::number(i * 1001)});
        december.append({names.last(), QStringLiteral("%1.5").arg(i)});
    }
    WriteCategories(tc, names);
    WriteMonth(tc, u"2026年"_qs, 1, january);
    WriteMonth(tc, u"2026年"_qs, 12, december);
    PrintTarget target;
    target.serve(tc);
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"列印"_qs);
    QLineEdit* title = window.get<QLineEdit>(u"標題"_qs);
    QCOMPARE(title->text(), u"2026年 支出總和"_qs);
    QVERIFY(window.get<QAbstractButton>(u"列印方向(1)"_qs)->isChecked());
    window.click(u"確定列印"_qs);
    QVERIFY2(tc.messages().asked.isEmpty(), qPrintable(tc.messages().asked.value(0).text));
    QCOMPARE(target.record.orientation, QPageLayout::Landscape);
    // After the run the panel is hidden and keeps its presets for the next one.
    QVERIFY(!window.get<QWidget>(u"列印視窗"_qs)->isVisible());
    window.click(u"列印"_qs);
    QCOMPARE(title->text(), u"2026年 支出總和"_qs);
    QVERIFY(window.get<QAbstractButton>(u"列印方向(1)"_qs)->isChecked());
    QVERIFY(!ReadPdf(target.pdf()).isEmpty());

    // Read back on an upright page: CUPS turns a landscape page onto a portrait sheet, and the text of a turned
    // page does not come back whole.
    PrintTarget upright;
    upright.serve(tc);
    window.click(u"列印方向(0)"_qs);
    window.get<QComboBox>(u"文字大小"_qs)->setCurrentText(u"9"_qs);
    window.click(u"確定列印"_qs);
    QVERIFY2(tc.messages().asked.isEmpty(), qPrintable(tc.messages().asked.value(0).text));
    QCOMPARE(upright.record.orientation, QPageLayout::Portrait);
    const QList<PrintedPage> pages = ReadPdf(upright.pdf());
    QVERIFY(pages.size() >= 2);
    QStringList header{u"支出名稱"_qs};
    for (int m = 1; m <= 12; ++m)
        header.append(QString::number(m) + u"月份"_qs);
    header.append(u"全年共計"_qs);
    // Each page: the title, the header (the name heading and the page's columns), its rows, its number.
    QMap<QString, QMap<QString, QString>> printed; // row name → column heading → cell
    QStringList rowOrder;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<QStringList> lines = ReadLines(pages[p], u"2026年"_qs);
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines[0].join(u' '), u"2026年 支出總和"_qs);
        const QStringList& headings = lines[1];
        QCOMPARE(headings.value(0), header[0]);
        const qsizetype firstColumn = header.indexOf(headings.value(1));
        QVERIFY(firstColumn >= 1);
        QCOMPARE(headings.mid(1), header.mid(firstColumn, headings.size() - 1));
        // The reader gives the full-width comma as its plain form.
        QCOMPARE(lines.last().join(QString()), QStringLiteral("第%1頁,共%2頁").arg(p + 1).arg(pages.size()));
        for (qsizetype l = 2; l + 1 < lines.size(); ++l) {
            const QStringList& row = lines[l];
            QCOMPARE(row.size(), headings.size());
            if (!rowOrder.contains(row[0]))
                rowOrder.append(row[0]);
            for (qsizetype c = 1; c < row.size(); ++c)
                printed[row[0]][headings[c]] = row[c];
        }
    }
    // Every cell once, the rows in the grid's order and the total row last.
    QStringList expectedOrder = names;
    expectedOrder.append(u"共計"_qs);
    QCOMPARE(rowOrder, expectedOrder);
    for (int i = 1; i <= 41; ++i) {
        QStringList cells;
        if (i <= 40) {
            cells << QString::number(i * 1001);
            for (int m = 2; m <= 11; ++m)
                cells << u"0"_qs;
            cells << QStringLiteral("%1.5").arg(i) << QString::number(i * 1001 + i + 0.5, 'f', 1);
        } else {
            cells = u"820820 0 0 0 0 0 0 0 0 0 0 840 821660"_qs.split(u' ');
        }
        QStringList got;
        for (qsizetype c = 1; c < header.size(); ++c)
            got << printed[expectedOrder[i - 1]].value(header[c], u"(missing)"_qs);
        QCOMPARE(got, cells);
    }
    window.w->close();
}

void SummaryYearTest::printsTheCharts() {
    TestContext tc;
    WriteTwoYears(tc);
    PrintTarget target;
    target.serve(tc);
    Window window(tc);
    QVERIFY(window.query(u"2026年"_qs));
    window.click(u"圖表"_qs);
    window.click(u"列印圖表"_qs);
    QCOMPARE(window.get<QLineEdit>(u"標題"_qs)->text(), u"2026年 支出圖表"_qs);
    window.click(u"確定列印"_qs);
    QVERIFY2(tc.messages().asked.isEmpty(), qPrintable(tc.messages().asked.value(0).text));
    const QList<PrintedPage> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 1);
    QStringList words;
    for (const PrintedWord& word : pages[0].words)
        words.append(word.text);
    // The title, the line's name, the months under the bars, the pie's largest share in its legend.
    for (const QString& word : {u"支出圖表"_qs, u"每月共計"_qs, u"房租"_qs, u"16000(85.4%)"_qs})
        QVERIFY2(words.contains(word), qPrintable(word + u" in "_qs + words.join(u' ')));
    // The last month's label: the PDF reader splits 「12月」 after the digits on some systems and not on others, and
    // may give the character of a glyph that two characters share (月 and the radical ⽉).
    QVERIFY2(std::any_of(words.begin(), words.end(),
                         [](const QString& word) {
                             return word == u"12"_qs || (word.startsWith(u"12"_qs) && word.size() == 3);
                         }),
             qPrintable(words.join(u' ')));
    window.w->close();
}

QTEST_MAIN(SummaryYearTest)
#include "summary_year_test.moc"
