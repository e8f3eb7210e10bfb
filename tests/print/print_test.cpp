// Printouts of the print panel read back from the PDF: on the CUPS queue of the test run when there is one,
// otherwise through a PDF file.
#include "browser_window.h"
#include "fonts.h"
#include "print_panel.h"
#include "print_support.h"
#include "test_context.h"
#include "under_wine.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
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

// The browser's lines of a month whose one record has a description of 50 characters.
QStringList MonthWithALongDescription() {
    const QString content = QString(50, QChar(u'餐'));
    return {QStringLiteral("日期  類別  ") + QStringLiteral("開支內容") + QString(94, u' ') +
                QStringLiteral("金額  備註  累積花費  "),
            QStringLiteral("12日  交通  ") + content + QStringLiteral("  15    月票  135       "),
            QStringLiteral("5日   餐費  午餐") + QString(98, u' ') + QStringLiteral("120         120       ")};
}

const QList<double> SizeChoiceValues = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22};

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
    void offersTheLargestSizeThatFits_data();
    void offersTheLargestSizeThatFits();
    void previewShowsThePagesOfTheRun_data();
    void previewShowsThePagesOfTheRun();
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

void PrintTest::offersTheLargestSizeThatFits_data() {
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<bool>("takeIt");
    QTest::newRow("10 points, the offer taken") << "10" << true;
    QTest::newRow("22 points, the offer taken") << "22" << true;
    QTest::newRow("10 points, printed as chosen") << "10" << false;
}

void PrintTest::offersTheLargestSizeThatFits() {
    QFETCH(QString, textSize);
    QFETCH(bool, takeIt);
    const QStringList lines = MonthWithALongDescription();
    PrintTarget target;
    TestContext test;
    target.serve(test);
    test.messages().answers = {takeIt ? MessageAnswer::Yes : MessageAnswer::No};
    QWidget window;
    window.resize(800, 675);
    auto* panel = new PrintPanel(
        test.ctx(), A_2::printPlaces(), [&lines] { return lines; }, &window);
    window.show();
    panel->open();
    window.findChild<QComboBox*>(QStringLiteral("文字大小"))->setCurrentText(textSize);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("確定列印")), Qt::LeftButton);
    window.close();

    // Asked before anything is printed, naming the size chosen and the one offered.
    QCOMPARE(test.messages().asked.size(), 1);
    const QString question = test.messages().asked.first().text;
    QVERIFY2(question.contains(QStringLiteral("以 %1 點直向列印時超出紙張寬度").arg(textSize)), qPrintable(question));
    const QRegularExpressionMatch offer = QRegularExpression(QStringLiteral("改用 (\\d+(\\.5)?) 點")).match(question);
    QVERIFY2(offer.hasMatch(), qPrintable(question));
    const double offered = offer.captured(1).toDouble();
    QVERIFY(offered < textSize.toDouble());

    const QList<PrintedPage> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 1);
    const QRectF printable = target.record.printable;
    const QList<PrintedLine> printed = pages[0].lines;
    QCOMPARE(printed.size(), lines.size());
    const double x0 = printable.left() + MarginPoints;
    if (!takeIt) {
        // As chosen, the running total of the widest line falls off the page.
        QVERIFY(!FindWord(pages[0], QStringLiteral("135")));
        return;
    }
    // At the size offered the widest line ends with its running total, inside the page.
    const PrintedWord& end = printed[1].last();
    QCOMPARE(end.text, QStringLiteral("135"));
    const double width = end.box.right() - x0;
    const double room = printable.right() - x0;
    QVERIFY2(width <= room + 0.5, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(room)));
    // It is the largest: the next size of the choices (or half a point more, below them) would not fit.
    double next = offered + 0.5;
    for (const double choice : SizeChoiceValues)
        if (choice > offered) {
            next = choice;
            break;
        }
    if (offered < SizeChoiceValues.first())
        next = offered + 0.5;
    // The printed line grows with the size.
    QVERIFY2(width * next / offered > room,
             qPrintable(QStringLiteral("%1 at %2 of %3").arg(width).arg(next).arg(room)));
}

void PrintTest::previewShowsThePagesOfTheRun_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("one page") << 3 << QString() << "10" << false;
    QTest::newRow("two pages with a title") << 90 << QStringLiteral("十二月份支出") << "10" << false;
    QTest::newRow("landscape, large print") << 120 << QString() << "16" << true;
}

void PrintTest::previewShowsThePagesOfTheRun() {
    QFETCH(int, lineCount);
    QFETCH(QString, title);
    QFETCH(QString, textSize);
    QFETCH(bool, landscape);
    QStringList lines;
    for (int i = 1; i <= lineCount; ++i)
        lines.append(QStringLiteral("第%1行  午餐  %2  ").arg(i, 3, 10, QLatin1Char('0')).arg(i * 10));
    PrintTarget target;
    TestContext test;
    target.serve(test);
    QWidget window;
    window.resize(800, 675);
    auto* panel = new PrintPanel(
        test.ctx(), A_2::printPlaces(), [&lines] { return lines; }, &window);
    window.show();
    panel->open();
    window.findChild<QLineEdit*>(QStringLiteral("標題"))->setText(title);
    window.findChild<QComboBox*>(QStringLiteral("文字大小"))->setCurrentText(textSize);
    if (landscape)
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("列印方向(1)")), Qt::LeftButton);

    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("預覽列印")), Qt::LeftButton);
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("預覽視窗"));
    QVERIFY(dialog && dialog->isVisible());
    auto* preview = dialog->findChild<QPrintPreviewWidget*>(QStringLiteral("預覽"));
    QVERIFY(preview);
    QTRY_VERIFY(preview->pageCount() > 0);
    const int previewed = preview->pageCount();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("預覽頁數"))->text(), QStringLiteral("共 %1 頁").arg(previewed));
    // The preview leaves the panel as it was, ready to print.
    QVERIFY(panel->isVisible());
    dialog->close();
    QTRY_VERIFY(!window.findChild<QDialog*>(QStringLiteral("預覽視窗")));

    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("確定列印")), Qt::LeftButton);
    window.close();
    QVERIFY2(test.messages().asked.isEmpty(), qPrintable(test.messages().asked.value(0).text));
    QCOMPARE(ReadPdf(target.pdf()).size(), previewed);
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
