// Printing from the entry window: when 列印 can be used, and the month list printed as the list holds it, read back
// from the PDF (through the CUPS queue of the test run when there is one, otherwise a PDF file).
#include "entry_window_fixture.h"
#include "fonts.h"
#include "print_support.h"
#include "twips.h"

#include <cmath>

class EntryPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void printButtonFollowsTheReading();
    void printsTheListAsItHoldsIt();
};

// 列印 is usable once a month is laid out, never while one is being read, and not for a month without a file.
void EntryPrintTest::printButtonFollowsTheReading() {
    TestContext tc;
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs)));
    tc.writeBytes(November, Cp950(Line(u"4日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs)));
    Window w(tc);
    QAbstractButton* print = w.button(u"列印"_qs);
    QVERIFY(!print->isEnabled());
    QTRY_VERIFY(w.timer(u"自動排列"_qs)->isActive());
    QVERIFY(!print->isEnabled());
    QTRY_VERIFY(w.idle());
    QVERIFY(print->isEnabled());

    auto* month = w.get<QComboBox>(u"月"_qs);
    PickFromList(month, 10); // 11月, which has a file
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QTRY_VERIFY(w.timer(u"自動排列"_qs)->isActive());
    QVERIFY(!print->isEnabled());
    QTRY_VERIFY(w.idle());
    QVERIFY(print->isEnabled());

    PickFromList(month, 9); // 10月, without a file
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.lines(), QStringList{u"查無 2026年10月份 支出記錄"_qs});
    QVERIFY(!print->isEnabled());
}

// The panel of the entry window opens on 列印 and prints the month list's lines at the moment of the print click:
// after a move, the moved lines as they stand.
void EntryPrintTest::printsTheListAsItHoldsIt() {
    TestContext tc;
    PrintTarget target;
    target.serve(tc);
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs) +
                                  Line(u"12日"_qs, u"交通"_qs, u"Taxi 計程車"_qs, u"125.5"_qs, u"回家"_qs) +
                                  Line(u"20日"_qs, u"娛樂"_qs, u"電影"_qs, u"300"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(3); // 早餐, the first line of the file
    w.button(u"修上"_qs)->click();
    QTRY_VERIFY(w.idle());
    const QStringList shown = w.lines();
    QVERIFY(shown[2].contains(u"早餐"_qs));

    QWidget* panel = w.get(u"列印視窗"_qs);
    QVERIFY(!panel->isVisible());
    w.click(u"列印"_qs);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), TwipsRect(3540, 720, 7695, 3495));
    QCOMPARE(w.get<QAbstractButton>(u"離開列印"_qs)->text(), u"取消"_qs);
    w.get<QLineEdit>(u"標題"_qs)->setText(u"十二月份支出"_qs);
    w.click(u"確定列印"_qs);
    QCOMPARE(tc.messages().asked.size(), 0);
    QCOMPARE(target.made, 1);
    QVERIFY(!panel->isVisible());
    QCOMPARE(w.get<QLineEdit>(u"標題"_qs)->text(), QString());

    QList<PrintedLine> printed = ReadPdfLines(target.pdf());
    QCOMPARE(printed.size(), shown.size() + 1);
    const PrintedLine title = printed.takeFirst();
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0].text, u"十二月份支出"_qs);
    const double x0 = title[0].box.left();
    const auto header = Tokens(shown[0]);
    const double cell = (printed[0].last().box.left() - x0) / header.last().second;
    QVERIFY2(std::abs(cell - 5) < 0.2, qPrintable(QString::number(cell))); // 10 points, half a character wide
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto tokens = Tokens(shown[i]);
        QCOMPARE(printed[i].size(), tokens.size());
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            QCOMPARE(printed[i][k].text, tokens[k].first);
            // Each word at its column: the list's spaces keep the columns aligned on paper, at the same margin.
            const double expected = x0 + tokens[k].second * cell;
            QVERIFY2(std::abs(printed[i][k].box.left() - expected) < 0.5,
                     qPrintable(
                         u"%1 at %2, expected %3"_qs.arg(tokens[k].first).arg(printed[i][k].box.left()).arg(expected)));
        }
    }
}

QTEST_MAIN(EntryPrintTest)
#include "entry_window_print_test.moc"
