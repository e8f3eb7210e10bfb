// The history lists inside the entry window: what a click into the description box offers, and what takes the box
// away.
#include "entry_window_fixture.h"
#include "fonts.h"
#include "twips.h"

#include <QApplication>

namespace {

QString MonthFile(int year, int month) {
    return u"%1年%2月份支出記錄.txt"_qs.arg(year).arg(month);
}

QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

QWidget* HistoryBoxOf(const Window& w) {
    return w.get(u"歷史清單框"_qs);
}
QListWidget* HistoryList(const Window& w, int index) {
    return w.get<QListWidget>(u"歷史清單(%1)"_qs.arg(index));
}

// Clicks into the description box and waits for the history's steps.
void ClickContent(const Window& w) {
    Window::pressRelease(w.box(u"支出內容"_qs));
    QTRY_VERIFY(!w.timer(u"讀取歷史檔案"_qs)->isActive() && !w.timer(u"排列歷史清單"_qs)->isActive());
}

// The category list's item of that name, picked with the mouse.
void PickCategory(const Window& w, const QString& name) {
    const auto found = w.categories()->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    w.clickCategory(w.categories()->row(found.first()));
}

} // namespace

class EntryHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void newestPlaceAcrossMonths();
    void twoColumnsFromTheYearBefore();
    void savedDescriptionOfferedFirst();
    void doubleClickFillsTheDescription();
    void hidden_data();
    void hidden();
};

// A description used in three months (one of them in the year before) stands once, at its most recent use.
void EntryHistoryTest::newestPlaceAcrossMonths() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs})));
    tc.writeBytes(MonthFile(2025, 11), Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"80"_qs) +
                                             Line(u"2日"_qs, u"餐飲"_qs, u"咖啡"_qs, u"60"_qs)));
    tc.writeBytes(MonthFile(2026, 3), Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"150"_qs) +
                                            Line(u"2日"_qs, u"交通"_qs, u"公車"_qs, u"15"_qs) +
                                            Line(u"3日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs)));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs) +
                                  Line(u"2日"_qs, u"餐飲"_qs, u"便當"_qs, u"85"_qs)));
    // The year before the year before is not read.
    tc.writeBytes(MonthFile(2024, 12), Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"舊的"_qs, u"1"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    PickCategory(w, u"餐飲"_qs);
    Window::pressRelease(w.box(u"支出內容"_qs));
    QVERIFY(w.timer(u"讀取歷史檔案"_qs)->isActive());
    QCOMPARE(w.timer(u"讀取歷史檔案"_qs)->interval(), 100);
    QTRY_VERIFY(w.timer(u"排列歷史清單"_qs)->isActive());
    QCOMPARE(w.timer(u"排列歷史清單"_qs)->interval(), 100);
    QTRY_VERIFY(HistoryBoxOf(w)->isVisible());
    QCOMPARE(Items(HistoryList(w, 0)), (QStringList{u"便當"_qs, u"午餐"_qs, u"晚餐"_qs, u"咖啡"_qs}));
    QVERIFY(!HistoryList(w, 1)->isVisible());
    // A short box over the middle of the window.
    QCOMPARE(HistoryBoxOf(w)->pos(), TwipsPoint(3480, 4440));
    QCOMPARE(HistoryList(w, 0)->height(), Twips(60 + 195 * 4));

    // Another category filters the same table; letter case and every character count.
    PickCategory(w, u"交通"_qs);
    QVERIFY(!HistoryBoxOf(w)->isVisible());
    ClickContent(w);
    QVERIFY(HistoryBoxOf(w)->isVisible());
    QCOMPARE(Items(HistoryList(w, 0)), QStringList{u"公車"_qs});
    QTRY_VERIFY(w.idle());
}

// 37 descriptions over two years: the newer 18 in the right-hand list, the older 19 in the left-hand one, the box
// tall and placed high.
void EntryHistoryTest::twoColumnsFromTheYearBefore() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    QStringList newestFirst;
    QString year2025, year2026;
    for (int i = 1; i <= 37; ++i) {
        const QString name = u"品項%1"_qs.arg(i, 2, 10, QLatin1Char('0'));
        newestFirst.prepend(name);
        (i <= 20 ? year2025 : year2026) += Line(u"%1日"_qs.arg(i % 28 + 1), u"餐飲"_qs, name, u"10"_qs);
    }
    tc.writeBytes(MonthFile(2025, 6), Cp950(year2025));
    tc.writeBytes(MonthFile(2026, 2), Cp950(year2026));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    PickCategory(w, u"餐飲"_qs);
    ClickContent(w);
    QVERIFY(HistoryBoxOf(w)->isVisible());
    QVERIFY(HistoryList(w, 1)->isVisible());
    QCOMPARE(Items(HistoryList(w, 1)), newestFirst.mid(0, 18));
    QCOMPARE(Items(HistoryList(w, 0)), newestFirst.mid(18));
    QCOMPARE(HistoryList(w, 0)->height(), Twips(60 + 195 * 19));
    QCOMPARE(HistoryList(w, 1)->x(), HistoryList(w, 0)->geometry().right() + 1 + Twips(120));
    QCOMPARE(HistoryBoxOf(w)->pos(), TwipsPoint(3480, 960));
    QCOMPARE(HistoryBoxOf(w)->height(), Twips(60 + 195 * 19 + 240));
    // The whole box lies inside the window.
    QVERIFY(w.window->rect().contains(HistoryBoxOf(w)->geometry()));
}

// After a line is saved, the history is read again at the next click and offers the new description first.
void EntryHistoryTest::savedDescriptionOfferedFirst() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    PickCategory(w, u"餐飲"_qs);
    ClickContent(w);
    QCOMPARE(Items(HistoryList(w, 0)), QStringList{u"午餐"_qs});

    QLineEdit* content = w.box(u"支出內容"_qs);
    content->setFocus();
    typeText(content, u"牛肉麵"_qs);
    QVERIFY(!HistoryBoxOf(w)->isVisible());
    w.box(u"支出金額"_qs)->setText(u"150"_qs);
    w.button(u"儲存"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 1);
    QTRY_VERIFY(w.idle());

    PickCategory(w, u"餐飲"_qs);
    Window::pressRelease(content);
    QVERIFY(w.timer(u"讀取歷史檔案"_qs)->isActive());
    QTRY_VERIFY(!w.timer(u"讀取歷史檔案"_qs)->isActive() && !w.timer(u"排列歷史清單"_qs)->isActive());
    QCOMPARE(Items(HistoryList(w, 0)), (QStringList{u"牛肉麵"_qs, u"午餐"_qs}));
    QVERIFY(HistoryBoxOf(w)->isVisible());

    // Without a new line the table is not read again: the box shows as last built.
    content->clear();
    Window::pressRelease(content);
    QVERIFY(!w.timer(u"讀取歷史檔案"_qs)->isActive());
    QVERIFY(HistoryBoxOf(w)->isVisible());
}

void EntryHistoryTest::doubleClickFillsTheDescription() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    // A description longer than the box takes when typing, as another program may have written it.
    const QString longText = QString(60, QChar(u'長'));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs) +
                                  Line(u"2日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"200"_qs) +
                                  Line(u"3日"_qs, u"餐飲"_qs, longText, u"300"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    PickCategory(w, u"餐飲"_qs);
    ClickContent(w);
    QListWidget* list = HistoryList(w, 0);
    QCOMPARE(Items(list), (QStringList{longText, u"晚餐"_qs, u"午餐"_qs}));
    // As the system delivers a double click: press, release, double click, release.
    const auto doubleClick = [list](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(2);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    QVERIFY(!HistoryBoxOf(w)->isVisible());
    // The description's own change handling ran: with an amount the line can be saved.
    w.box(u"支出金額"_qs)->setText(u"90"_qs);
    QVERIFY(w.button(u"儲存"_qs)->isEnabled());

    // A picked description goes in whole: a cut one would be saved shortened.
    ClickContent(w);
    QVERIFY(HistoryBoxOf(w)->isVisible());
    doubleClick(0);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), longText);
}

void EntryHistoryTest::hidden_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("typing in the description") << "type";
    QTest::newRow("click into the amount box") << "amount";
    QTest::newRow("click on another category") << "other category";
    QTest::newRow("click on the category already picked") << "same category";
}

void EntryHistoryTest::hidden() {
    QFETCH(QString, action);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs})));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    PickCategory(w, u"餐飲"_qs);
    ClickContent(w);
    QVERIFY(HistoryBoxOf(w)->isVisible());
    if (action == u"type"_qs) {
        w.box(u"支出內容"_qs)->setFocus();
        typeText(w.box(u"支出內容"_qs), u"午"_qs);
    } else if (action == u"amount"_qs) {
        w.click(u"支出金額"_qs);
        QVERIFY(w.get(u"數字框"_qs)->isVisible());
    } else if (action == u"other category"_qs) {
        PickCategory(w, u"交通"_qs);
    } else {
        PickCategory(w, u"餐飲"_qs);
        QCOMPARE(w.box(u"分類內容"_qs)->text(), u"餐飲"_qs);
    }
    QVERIFY(!HistoryBoxOf(w)->isVisible());
    QTRY_VERIFY(w.idle());
}

QTEST_MAIN(EntryHistoryTest)
#include "entry_window_history_test.moc"
