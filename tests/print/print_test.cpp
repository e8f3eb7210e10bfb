// Printouts of the print panel read back from the PDF: on the CUPS queue of the test run when there is one,
// otherwise through a PDF file.
#include "browser_window.h"
#include "fonts.h"
#include "print_panel.h"
#include "print_support.h"
#include "test_context.h"
#include "under_wine.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <cmath>

namespace {

// The worked example of the browser: a header and two records, every line 44 columns wide.
const QStringList WorkedExample = {
    QStringLiteral("日期  類別  開支內容  金額  備註  累積花費  "),
    QStringLiteral("12日  交通  Bus       15    月票  135       "),
    QStringLiteral("5日   餐費  午餐      120         120       "),
};

QStringList Texts(const PrintedLine& line) {
    QStringList texts;
    for (const PrintedWord& word : line)
        texts.append(word.text);
    return texts;
}

struct PanelFields {
    QString title;
    QString titleSize = QStringLiteral("12");
    QString textSize = QStringLiteral("10");
    QString copies = QStringLiteral("1");
    bool landscape = false;
};

// Prints the lines through the browser's panel on a host window; returns the messages shown.
QList<ScriptedMessages::Asked> PrintThroughPanel(PrintTarget& target, const QStringList& lines,
                                                 const PanelFields& fields) {
    TestContext test;
    target.serve(test);
    QWidget window;
    window.resize(800, 675);
    auto* panel = new PrintPanel(
        test.ctx(), A_2::printPlaces(), [&lines] { return lines; }, &window);
    window.show();
    panel->open();
    window.findChild<QLineEdit*>(QStringLiteral("標題"))->setText(fields.title);
    window.findChild<QComboBox*>(QStringLiteral("標題大小"))->setCurrentText(fields.titleSize);
    window.findChild<QComboBox*>(QStringLiteral("文字大小"))->setCurrentText(fields.textSize);
    window.findChild<QLineEdit*>(QStringLiteral("列印份數"))->setText(fields.copies);
    if (fields.landscape)
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("列印方向(1)")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("確定列印")), Qt::LeftButton);
    window.close();
    return test.messages().asked;
}

constexpr double MarginPoints = 300.0 / 20; // 300 twips

// Whether a word's box starts at a line whose top is `lineTop`: the top of the box lies between the line's top and
// the top of the glyphs, depending on the ascent that the PDF's producer gives the face.
bool StartsLineAt(const PrintedWord& word, double lineTop, double size) {
    const double offset = word.box.top() - lineTop;
    // Wine gives the face an ascent of 607 where the face has 1160 (of 1000 units): the boxes start lower.
    return offset > -0.5 && offset < (UnderWine() ? 0.6 : 0.35) * size;
}

const PrintedWord* FindWord(const PrintedPage& page, const QString& text) {
    for (const PrintedWord& word : page.words)
        if (word.text == text)
            return &word;
    return nullptr;
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        RegisterFontSubstitutions();
        qInfo("printing %s", qEnvironmentVariableIsEmpty("XL_TEST_CUPS_PRINTER") ? "to a PDF file" : "through CUPS");
    }
    void cleanup() { QVERIFY(OpenWindows().isEmpty()); }

    void listLinesAlignedAtTheMargin_data();
    void listLinesAlignedAtTheMargin();
    void longListContinuesOnTheNextPage();
    void copiesAndLandscapeReachTheJob();
};

void PrintTest::listLinesAlignedAtTheMargin_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("worked example with a title") << QStringLiteral("十二月份支出") << "10" << WorkedExample;
    QTest::newRow("worked example without a title") << QString() << "9" << WorkedExample;
    QTest::newRow("header of an empty month") << QString() << "10" << WorkedExample.mid(0, 1);
}

void PrintTest::listLinesAlignedAtTheMargin() {
    QFETCH(QString, title);
    QFETCH(QString, textSize);
    QFETCH(QStringList, lines);
    PrintTarget target;
    PanelFields fields;
    fields.title = title;
    fields.titleSize = QStringLiteral("16");
    fields.textSize = textSize;
    const auto asked = PrintThroughPanel(target, lines, fields);
    QVERIFY2(asked.isEmpty(), asked.isEmpty() ? "" : qPrintable(asked.first().text));

    const QList<PrintedPage> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 1);
    const QRectF printable = target.record.printable;
    QList<PrintedLine> printed = pages[0].lines;
    QVERIFY(!printed.isEmpty());
    const double size = textSize.toDouble();
    if (!title.isEmpty()) {
        const PrintedLine titleLine = printed.takeFirst();
        QCOMPARE(Texts(titleLine), QStringList{title});
        QVERIFY2(std::abs(titleLine[0].box.left() - printable.left() - MarginPoints) < 1.0,
                 qPrintable(QString::number(titleLine[0].box.left())));
        // The title's top stands 300 twips below the top of the printable area.
        QVERIFY2(StartsLineAt(titleLine[0], printable.top() + MarginPoints, 16),
                 qPrintable(QString::number(titleLine[0].box.top() - printable.top())));
        // One empty line at the title's size lies between the title and the list.
        const double gap = printed[0][0].box.top() - titleLine[0].box.top();
        QVERIFY2(gap > 2 * 16 && gap < 2 * 16 * 1.7, qPrintable(QString::number(gap)));
    } else {
        // Without a title the list starts one empty line below the top of the printable area.
        const double lineSpacing = QFontMetricsF(FaceFont(MingLiU, size)).lineSpacing() * 72 / 96;
        QVERIFY2(StartsLineAt(printed[0][0], printable.top() + lineSpacing, size),
                 qPrintable(QString::number(printed[0][0].box.top() - printable.top())));
    }
    QCOMPARE(printed.size(), lines.size());
    // The cell of the list face, measured on the last column of the header: half the size in points, near enough.
    const auto header = Tokens(lines[0]);
    const double x0 = printable.left() + MarginPoints;
    const double cell = (printed[0].last().box.left() - x0) / header.last().second;
    QVERIFY2(std::abs(cell - size / 2) < size / 2 * 0.02, qPrintable(QString::number(cell)));
    for (int i = 0; i < lines.size(); ++i) {
        const auto tokens = Tokens(lines[i]);
        QCOMPARE(printed[i].size(), tokens.size());
        for (int k = 0; k < tokens.size(); ++k) {
            const PrintedWord& word = printed[i][k];
            QCOMPARE(word.text, tokens[k].first);
            // Every column starts at its cell: the columns line up under the header.
            const double expected = x0 + tokens[k].second * cell;
            QVERIFY2(
                std::abs(word.box.left() - expected) < 0.3,
                qPrintable(QStringLiteral("%1 at %2, expected %3").arg(word.text).arg(word.box.left()).arg(expected)));
        }
    }
}

void PrintTest::longListContinuesOnTheNextPage() {
    QStringList lines;
    for (int i = 1; i <= 90; ++i)
        lines.append(QStringLiteral("第%1行  午餐  %2  ").arg(i, 3, 10, QLatin1Char('0')).arg(i * 10));
    PrintTarget target;
    const auto asked = PrintThroughPanel(target, lines, {});
    QVERIFY(asked.isEmpty());

    const QList<PrintedPage> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 2);
    const QRectF printable = target.record.printable;
    QStringList printed;
    for (const PrintedPage& page : pages) {
        for (const PrintedLine& line : page.lines) {
            QVERIFY(std::abs(line[0].box.left() - printable.left() - MarginPoints) < 0.3);
            printed.append(Texts(line).join(u' '));
        }
        // Nothing runs into the bottom margin.
        QVERIFY(page.lines.last()[0].box.bottom() < printable.bottom() - MarginPoints + 1.0);
    }
    QStringList expected;
    for (const QString& line : lines)
        expected.append(line.simplified());
    QCOMPARE(printed, expected);
    // The second page starts at the same top margin as a title.
    QVERIFY2(StartsLineAt(pages[1].lines[0][0], printable.top() + MarginPoints, 10),
             qPrintable(QString::number(pages[1].lines[0][0].box.top() - printable.top())));
}

void PrintTest::copiesAndLandscapeReachTheJob() {
    PrintTarget target;
    PanelFields fields;
    fields.copies = QStringLiteral("003");
    fields.landscape = true;
    const auto asked = PrintThroughPanel(target, WorkedExample, fields);
    QVERIFY(asked.isEmpty());
    QCOMPARE(target.record.copies, 3);
    QCOMPARE(target.record.orientation, QPageLayout::Landscape);

    const QList<PrintedPage> pages = ReadPdf(target.pdf());
    QVERIFY(!pages.isEmpty());
    // The lines run along the long side of the sheet: on a landscape page, or turned on a portrait sheet as a
    // printer feeds its paper.
    const PrintedWord* first = FindWord(pages[0], QStringLiteral("日期"));
    const PrintedWord* last = FindWord(pages[0], QStringLiteral("累積花費"));
    QVERIFY(first && last);
    const QPointF along = last->box.center() - first->box.center();
    const bool linesRunAcross = std::abs(along.x()) > std::abs(along.y());
    const bool wideSheet = pages[0].size.width() > pages[0].size.height();
    QVERIFY2(linesRunAcross == wideSheet, "the list is not printed landscape");
    if (target.cups()) {
        // Three copies of the one page reach the printer.
        QCOMPARE(pages.size(), 3);
        for (const PrintedPage& page : pages)
            QVERIFY(FindWord(page, QStringLiteral("累積花費")));
    }
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
