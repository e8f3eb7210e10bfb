/*
 * Drives the entry window through its own widgets and checks what follows in the list, boxes,
 * buttons, message boxes and the bytes of the files. A test puts the files it needs into its
 * TestContext before it opens the Window, then waits for idle(), because a month is read in two
 * timed steps: 讀取檔案 reads, then 自動排列 lays out the list. Answers to questions are queued before the
 * click that asks them, and the messages shown are read back from the same context. The expected
 * values take 22 December 2026 as today. The list shows a month in reverse, so row 0 is the title
 * line, row 1 the last line of the file, and the running totals grow upwards.
 */
#include "entry_widgets.h"
#include "entry_window.h"
#include "entry_window_fixture.h"
#include "fonts.h"
#include "frame_box.h"
#include "test_context.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test: it
// fills the table for the slot of the same name, which then runs once per row. The context and the
// window are locals of the test, so a row starts with its own files and its own window. A new test
// needs its declaration here as well, or it is not run.
class EntryWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Called once before the first test, so the font substitutions are in place before a window is
    // built and lays out its list.
    void initTestCase() { RegisterFontSubstitutions(); }
    // Called after each test function and each data row, when the Window local is already gone.
    // The wait lets a closing that needs the event loop finish; a window still open after it
    // counts as a failure of the test that left it, instead of disturbing the next one.
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void keyboardPathWritesTheLine();
    void barredCharacters_data();
    void barredCharacters();
    void saveRule_data();
    void saveRule();
    void invalidAmountKeepsSaveAndModifyDisabled();
    void categoryCascades_data();
    void categoryCascades();
    void addingACategory();
    void deletingACategory_data();
    void deletingACategory();
    void movingCategories();
    void savedLineStandsUnderTheTitle();
    void totals_data();
    void totals();
    void noneFoundLine();
    void aMonthOfOneHugeLineOpensAtOnce_data();
    void aMonthOfOneHugeLineOpensAtOnce();
    void moveButtonsByPosition_data();
    void moveButtonsByPosition();
    void movingALineRewritesTheMonth();
    void modifyConfirmation();
    void deletingTheOnlyLine();
    void writesGoToTheShownMonth();
    void failedAppendKeepsTheLine();
    void recordFieldsGoInWhole();
    void modes_data();
    void modes();
    void dateBoxesAndEnterKeys();
};

// Enters one record with the keyboard alone: Enter leads from the category to the description, the
// amount, the remark and the save button, and Enter there saves. No month file exists at the
// start, so the save also has to create it.
void EntryWindowTest::keyboardPathWritesTheLine() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs})));
    Window w(tc);
    // The focus checks below need an active window: without one QApplication::focusWidget() can be
    // null however the window passes the focus on.
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    QVERIFY(w.button(u"功能選擇(0)"_qs)->isChecked());

    QLineEdit* category = w.box(u"分類內容"_qs);
    category->setFocus();
    typeText(category, u"交通"_qs);
    // Typing a listed name in full picks it in the list as well. The pick matters, since the
    // record is saved with the category picked in the list (see dateBoxesAndEnterKeys).
    QCOMPARE(w.categories()->currentItem()->text(), u"交通"_qs);
    QTest::keyClick(category, Qt::Key_Return);
    QLineEdit* content = w.box(u"支出內容"_qs);
    // The focus is waited for, here and after the next Enter keys, so the window may pass it on
    // after the key event has returned.
    QTRY_COMPARE(QApplication::focusWidget(), content);
    typeText(content, u"計程車"_qs);
    QTest::keyClick(content, Qt::Key_Return);
    QLineEdit* amount = w.box(u"支出金額"_qs);
    QTRY_COMPARE(QApplication::focusWidget(), amount);
    // The keypad frame 數字框 is there only while the amount is being entered: it shows with the
    // focus on the amount and is gone once Enter has led to the remark.
    QVERIFY(w.get(u"數字框"_qs)->isVisible());
    // Letters are dropped; a sign is not (it makes a refund, and one out of place shows as such).
    QTest::keyClicks(amount, u"a1x2.5"_qs);
    // Text that is not a letter key is filtered too: a1x2.5 followed by 元 leaves 12.5.
    typeText(amount, u"元"_qs);
    QCOMPARE(amount->text(), u"12.5"_qs);
    QTest::keyClick(amount, Qt::Key_Return);
    QLineEdit* remark = w.box(u"備註內容"_qs);
    QTRY_COMPARE(QApplication::focusWidget(), remark);
    QVERIFY(!w.get(u"數字框"_qs)->isVisible());
    typeText(remark, u"回家"_qs);
    QTest::keyClick(remark, Qt::Key_Return);
    QAbstractButton* save = w.button(u"儲存"_qs);
    QTRY_COMPARE(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Return);

    // A successful save tells the user once, with the description in the brackets, and asks
    // nothing: the box has OK only.
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"完成提示"_qs);
    QCOMPARE(tc.messages().asked[0].text, u"完成 [ 計程車 ] 資料紀錄"_qs);
    QCOMPARE(tc.messages().asked[0].buttons, MessageButtons::Ok);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::None);
    // The date was never touched, so the record carries today's day. The comparison is on bytes,
    // so it covers the encoding, the quoting and the line end as well as the text.
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"22日"_qs, u"交通"_qs, u"計程車"_qs, u"12.5"_qs, u"回家"_qs)));
    // The save does not add the line to the list itself; it starts the reading of the month, and
    // the list and boxes change only when that has run.
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(w.timer(u"讀取檔案"_qs)->interval(), 250);
    QTRY_VERIFY(w.idle());
    // The reload starts the next line afresh, with the date kept.
    QCOMPARE(content->text(), QString());
    QCOMPARE(amount->text(), QString());
    QVERIFY(w.categories()->selectedItems().isEmpty());
    QVERIFY(!save->isEnabled());
    QCOMPARE(w.get<QComboBox>(u"日"_qs)->currentText(), u"22日"_qs);
}

// The characters dropped are those a record could not hold: a double quote delimits the fields, a
// line break ends the record, and the emoji and the simplified 买 have no code in CP950. What
// stands around them is kept, so 12"吋, a line break and 螢幕 become 12吋螢幕.
void EntryWindowTest::barredCharacters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("quote and line break in the description")
        << u"支出內容"_qs << u"12\"吋\r\n螢幕"_qs << u"12吋螢幕"_qs;
    QTest::newRow("emoji in the remark") << u"備註內容"_qs << u"好吃😀"_qs << u"好吃"_qs;
    QTest::newRow("simplified character in the category") << u"分類內容"_qs << u"买書"_qs << u"書"_qs;
    QTest::newRow("quote in the amount") << u"支出金額"_qs << u"1\"2"_qs << u"12"_qs;
}

// Runs the same filter along two ways into a box, the clipboard and the keys, for the box named by
// the row.
void EntryWindowTest::barredCharacters() {
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    TestContext tc;
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QLineEdit* edit = w.box(box);
    QApplication::clipboard()->setText(pasted);
    edit->setFocus();
    // paste() inserts the whole text in one go without key events, so a filter that looked only at
    // keys would let the barred characters through.
    edit->paste();
    QCOMPARE(edit->text(), kept);
    // Typed, the double quote is discarded too.
    edit->clear();
    QTest::keyClicks(edit, u"1\"2"_qs);
    QCOMPARE(edit->text(), u"12"_qs);
}

// The two results are separate on purpose: an empty amount is no mistake, so the box is not pink,
// but it cannot be saved either. A malformed one is both pink and barred. A leading minus is a
// valid amount.
void EntryWindowTest::saveRule_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("pink");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("two decimal points") << u"1.2.3"_qs << true << false;
    QTest::newRow("one decimal point") << u"1.2"_qs << false << true;
    QTest::newRow("point alone") << u"."_qs << true << false;
    QTest::newRow("keypad result with a sign") << u"-30"_qs << false << true;
    QTest::newRow("empty") << QString() << false << false;
}

// Category and description are filled in first, so the amount alone decides whether 儲存 is enabled.
void EntryWindowTest::saveRule() {
    QFETCH(QString, amount);
    QFETCH(bool, pink);
    QFETCH(bool, enabled);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"午餐"_qs);
    // setText() sends no key events, so the rule is tested on the text as it stands in the box,
    // whichever way it got there.
    w.box(u"支出金額"_qs)->setText(amount);
    // The colour test is compared with the expected flag, so a pink box where none is due fails
    // just as a missing one does.
    QCOMPARE(w.box(u"支出金額"_qs)->palette().color(QPalette::Base) == QColor(255, 192, 192), pink);
    QCOMPARE(w.button(u"儲存"_qs)->isEnabled(), enabled);
}

// Checks that the buttons follow the amount at each change, in both modes: an invalid text
// disables 儲存 or 修改, and correcting it by Backspace enables the button again without anything else
// being touched.
void EntryWindowTest::invalidAmountKeepsSaveAndModifyDisabled() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QLineEdit* amount = w.box(u"支出金額"_qs);
    // A failing QCOMPARE or QVERIFY returns only from the lambda: the failure is recorded, but the
    // test goes on after the call.
    const auto typeAmount = [&] {
        amount->clear();
        amount->setFocus();
        QTest::keyClicks(amount, u"1.2.3"_qs);
        QCOMPARE(amount->palette().color(QPalette::Base), QColor(255, 192, 192));
        // Two keys are needed: the first leaves "1.2.", which still has two points, the second
        // leaves the valid "1.2".
        QTest::keyClick(amount, Qt::Key_Backspace);
        QTest::keyClick(amount, Qt::Key_Backspace);
        QCOMPARE(amount->text(), u"1.2"_qs);
        QVERIFY(amount->palette().color(QPalette::Base) != QColor(255, 192, 192));
    };

    // Adding: everything else filled.
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"午餐"_qs);
    amount->setFocus();
    QTest::keyClicks(amount, u"1.2.3"_qs);
    QVERIFY(!w.button(u"儲存"_qs)->isEnabled());
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QVERIFY(w.button(u"儲存"_qs)->isEnabled());
    typeAmount();

    // Modifying the selected line.
    w.clickLine(1);
    // Clicking a record line in the add mode switches to the modify mode by itself and fills the
    // boxes from the record, so 修改 is usable at once and only the amount can disable it
    // afterwards.
    QVERIFY(w.button(u"功能選擇(1)"_qs)->isChecked());
    QVERIFY(w.button(u"修改"_qs)->isEnabled());
    amount->clear();
    QTest::keyClicks(amount, u"1.2.3"_qs);
    QVERIFY(!w.button(u"修改"_qs)->isEnabled());
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QVERIFY(w.button(u"修改"_qs)->isEnabled());
}

// The columns are the text typed, the list item that ends up selected (empty for none) and whether
// the text can be added. Foods selects Food on the way, when its first four letters are in the
// box, and the last letter does not take that selection back.
void EntryWindowTest::categoryCascades_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("addEnabled");
    QTest::newRow("a listed name selects it") << u"Food"_qs << u"Food"_qs << false;
    QTest::newRow("a listed Chinese name") << u"餐飲"_qs << u"餐飲"_qs << false;
    QTest::newRow("one more character keeps the selection") << u"Foods"_qs << u"Food"_qs << true;
    QTest::newRow("letter case counts") << u"food"_qs << QString() << true;
    QTest::newRow("nothing typed") << QString() << QString() << false;
}

// Typing in the category box acts on the list and on both category buttons, but the list must not
// write back into the box: the text stays as typed.
void EntryWindowTest::categoryCascades() {
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(bool, addEnabled);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"Food"_qs, u"Food"_qs, u"交通"_qs})));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    // Food stands twice in the file and is listed once, so four lines give three items.
    QCOMPARE(w.categories()->count(), 3);
    QLineEdit* box = w.box(u"分類內容"_qs);
    box->setFocus();
    typeText(box, typed);
    const auto items = w.categories()->selectedItems();
    QCOMPARE(items.isEmpty() ? QString() : items.first()->text(), selected);
    QCOMPARE(w.button(u"新增類"_qs)->isEnabled(), addEnabled);
    QCOMPARE(box->text(), typed);
    // 刪除類 follows the selected item and 新增類 the typed text. With Foods in the box both are
    // enabled: the one would remove Food, the other add Foods.
    QCOMPARE(w.button(u"刪除類"_qs)->isEnabled(), !selected.isEmpty());
}

// Starts without a category file and adds two names one after the other. The second holds a comma,
// which has to stay part of the name and not split it in the file.
void EntryWindowTest::addingACategory() {
    TestContext tc;
    Window w(tc);
    QTRY_VERIFY(w.idle());
    // Opening the window only reads: a missing category file is not created until there is a name
    // to write.
    QVERIFY(!tc.exists(Categories));
    QLineEdit* box = w.box(u"分類內容"_qs);
    for (const QString& name : {u"餐飲"_qs, u"Books, used"_qs}) {
        typeText(box, name);
        QVERIFY(w.button(u"新增類"_qs)->isEnabled());
        w.button(u"新增類"_qs)->click();
        QCOMPARE(box->text(), QString());
        QVERIFY(!w.button(u"新增類"_qs)->isEnabled());
    }
    QCOMPARE(w.categories()->item(1)->text(), u"Books, used"_qs);
    QVERIFY(w.categories()->selectedItems().isEmpty());
    // Read right after the click, without a wait: adding writes the file at once, whereas deleting
    // and moving leave it to the 儲存種類 timer.
    QCOMPARE(tc.readBytes(Categories), Cp950(CategoryLines({u"餐飲"_qs, u"Books, used"_qs})));
    // A name already listed cannot be added a second time, so the button stays disabled although
    // the box is not empty.
    typeText(box, u"餐飲"_qs);
    QVERIFY(!w.button(u"新增類"_qs)->isEnabled());
}

// The first two rows leave the month empty, so no month file is written and the question is the
// plain one. The other two have records that use the category, and the question gains a notice
// with their number.
void EntryWindowTest::deletingACategory_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QByteArray>("month"); // the month shown
    QTest::addColumn<QString>("question");
    const QString plain = u"確定刪除  [ 交通 ]  的種類項目嗎?"_qs;
    const QString used = plain + u"\n\n本月還有 2 筆使用這個種類；這些記錄保留原來的種類，年度總和仍會把它們列在灰色的列中計入。"_qs;
    // Of these four records two count as using 交通. 交通費 only begins with the same characters, so a
    // search by prefix would report 3 instead of 2.
    const QByteArray month = Cp950(Line(u"3日"_qs, u"交通"_qs, u"公車"_qs, u"15"_qs) +
                                   Line(u"4日"_qs, u"餐飲"_qs, u"午餐"_qs, u"80"_qs) +
                                   Line(u"5日"_qs, u"交通"_qs, u"捷運"_qs, u"20"_qs) +
                                   Line(u"6日"_qs, u"交通費"_qs, u"停車"_qs, u"40"_qs));
    QTest::newRow("Yes") << true << QStringList{u"餐飲"_qs, u"娛樂"_qs} << QByteArray() << plain;
    QTest::newRow("No") << false << QStringList{u"餐飲"_qs, u"交通"_qs, u"娛樂"_qs} << QByteArray() << plain;
    QTest::newRow("Yes, records of the month use it")
        << true << QStringList{u"餐飲"_qs, u"娛樂"_qs} << month << used;
    QTest::newRow("No, records of the month use it")
        << false << QStringList{u"餐飲"_qs, u"交通"_qs, u"娛樂"_qs} << month << used;
}

// Deletes the middle one of three categories and answers Yes or No. Yes takes the name out, clears
// the selection and starts the delayed rewrite; No must leave the list, the selection, the buttons
// and the file as they were.
void EntryWindowTest::deletingACategory() {
    QFETCH(bool, yes);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, month);
    QFETCH(QString, question);
    TestContext tc;
    const QByteArray before = Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs, u"娛樂"_qs}));
    tc.writeBytes(Categories, before);
    if (!month.isEmpty())
        tc.writeBytes(December, month);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickCategory(1);
    // The answer has to be set before the click, because the question is asked and answered while
    // click() runs.
    tc.messages().answers = {yes ? MessageAnswer::Yes : MessageAnswer::No};
    w.button(u"刪除類"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"刪除分類資料"_qs);
    QCOMPARE(tc.messages().asked[0].text, question);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Question);
    QCOMPARE(tc.messages().asked[0].buttons, MessageButtons::YesNo);
    QTimer* rewrite = w.timer(u"儲存種類"_qs);
    QCOMPARE(rewrite->isActive(), yes);
    // The interval is a property of the timer whether or not it was started, so it can be checked
    // for No as well.
    QCOMPARE(rewrite->interval(), 80);
    QCOMPARE(tc.readBytes(Categories), before); // written 80 ms later, not at once
    QTRY_VERIFY(w.idle());
    QStringList shown;
    for (int i = 0; i < w.categories()->count(); ++i)
        shown.append(w.categories()->item(i)->text());
    QCOMPARE(shown, after);
    // For No, the expected names are the original three, so the same comparison shows that the
    // file was left alone.
    QCOMPARE(tc.readBytes(Categories), Cp950(CategoryLines(after)));
    // The removed name takes no other name's selection with it: nothing is picked, nothing can be moved.
    QCOMPARE(w.categories()->selectedItems().isEmpty(), yes);
    QCOMPARE(w.box(u"分類內容"_qs)->text(), yes ? QString() : u"交通"_qs);
    // 交通 stands between two others, so after No it could still go both ways. That is why the
    // expected state is the same for both move buttons.
    QCOMPARE(w.button(u"上"_qs)->isEnabled(), !yes);
    QCOMPARE(w.button(u"下"_qs)->isEnabled(), !yes);
    QCOMPARE(w.button(u"刪除類"_qs)->isEnabled(), !yes);
    // The records keep their category.
    if (!month.isEmpty())
        QCOMPARE(tc.readBytes(December), month);
}

// Moves a category down and another up, and follows the file: 餐飲 交通 娛樂, then 交通 餐飲 娛樂, then 交通 娛樂
// 餐飲. The ends of the list limit the buttons: the first item cannot go up, the last cannot go
// down.
void EntryWindowTest::movingCategories() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs, u"娛樂"_qs})));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    QVERIFY(!w.button(u"上"_qs)->isEnabled());
    QVERIFY(w.button(u"下"_qs)->isEnabled());
    w.button(u"下"_qs)->click();
    // Both buttons are off from the click until the rewrite has run, so a second move cannot start
    // while the first is still waiting to be written. Once idle they follow the new position
    // again, which is the middle one here.
    QVERIFY(!w.button(u"上"_qs)->isEnabled());
    QVERIFY(!w.button(u"下"_qs)->isEnabled());
    QVERIFY(w.timer(u"儲存種類"_qs)->isActive());
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(Categories), Cp950(CategoryLines({u"交通"_qs, u"餐飲"_qs, u"娛樂"_qs})));
    // The selection goes with the moved name, so it can be moved on without another click, but the
    // category box is emptied.
    QCOMPARE(w.categories()->selectedItems().first()->text(), u"餐飲"_qs);
    QCOMPARE(w.box(u"分類內容"_qs)->text(), QString());
    QVERIFY(w.button(u"上"_qs)->isEnabled());
    QVERIFY(w.button(u"下"_qs)->isEnabled());

    w.clickCategory(2);
    QVERIFY(!w.button(u"下"_qs)->isEnabled());
    w.button(u"上"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(Categories), Cp950(CategoryLines({u"交通"_qs, u"娛樂"_qs, u"餐飲"_qs})));
    QCOMPARE(w.categories()->selectedItems().first()->text(), u"娛樂"_qs);
}

// A new record is appended to the file, and since the list runs backwards it appears at the top,
// right under the title line. Its place comes from the order in the file and not from the date.
void EntryWindowTest::savedLineStandsUnderTheTitle() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs) +
                                  Line(u"12日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"Pizza 披薩"_qs);
    w.box(u"支出金額"_qs)->setText(u"250"_qs);
    w.button(u"儲存"_qs)->click();
    // Taken after the click, to show that neither the save nor the reading step touches the lines
    // on display; they are replaced in one go by the layout step.
    const QStringList before = w.lines();
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QTRY_VERIFY(w.timer(u"自動排列"_qs)->isActive());
    QCOMPARE(w.timer(u"自動排列"_qs)->interval(), 250);
    QCOMPARE(w.lines(), before); // between the two steps the list keeps its lines
    QTRY_VERIFY(w.idle());
    const QStringList lines = w.lines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(u"日期"_qs));
    QVERIFY(lines[1].startsWith(u"22日"_qs));
    QVERIFY(lines[1].contains(u"Pizza 披薩"_qs));
    // The line ends with the running total up to this record in file order: 60 + 100 + 250 = 410,
    // the same figure as in the label below.
    QVERIFY(lines[1].trimmed().endsWith(u"410"_qs));
    QVERIFY(lines[3].startsWith(u"3日 "_qs));
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), u"支出共計 410 元"_qs);
}

void EntryWindowTest::totals_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("total");
    QTest::newRow("a text without a number adds 0")
        << QStringList{u"100"_qs, u"25.5"_qs, u"abc"_qs} << QStringList{u"100"_qs, u"125.5"_qs, u"125.5"_qs}
        << u"支出共計 125.5 元"_qs;
    QTest::newRow("each step rounded through its text")
        << QStringList{u"0.1"_qs, u"0.2"_qs, u"0.3"_qs} << QStringList{u"0.1"_qs, u"0.3"_qs, u"0.6"_qs}
        << u"支出共計 0.6 元"_qs;
}

void EntryWindowTest::totals() {
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, running);
    QFETCH(QString, total);
    TestContext tc;
    QString file;
    // Numbers the records in their day and description, so that a line of the list can be matched
    // to its place in the file.
    for (int i = 0; i < amounts.size(); ++i)
        file += Line(u"%1日"_qs.arg(i + 1), u"餐飲"_qs, u"第%1筆"_qs.arg(i + 1), amounts[i]);
    tc.writeBytes(December, Cp950(file));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const QStringList lines = w.lines();
    QCOMPARE(lines.size(), amounts.size() + 1);
    for (int row = 0; row < amounts.size(); ++row) {
        // Turns a file position into a list row. With three amounts the list has four lines:
        // record 0 is in row 3 and record 2 in row 1.
        const QString line = lines[lines.size() - 1 - row];
        QVERIFY2(line.contains(u"第%1筆"_qs.arg(row + 1)), qPrintable(line));
        // The two blanks make the match cover the whole number: without them an expected 125.5
        // would also be found at the end of 1125.5.
        QVERIFY2(line.trimmed().endsWith(u"  "_qs + running[row]), qPrintable(line));
    }
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), total);
    QCOMPARE(w.get<FrameBox>(u"支出顯示"_qs)->title(), u"2026年12月份 支出清單"_qs);
    QVERIFY(w.button(u"列印"_qs)->isEnabled());
}

// A month without a file gives a single line saying so, with no title line above it. The frame
// title drops the month, and there is nothing to print. An empty month file is a different case,
// see deletingTheOnlyLine.
void EntryWindowTest::noneFoundLine() {
    TestContext tc;
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.lines(), QStringList{u"查無 2026年12月份 支出記錄"_qs});
    QCOMPARE(w.get<FrameBox>(u"支出顯示"_qs)->title(), u"支出清單"_qs);
    QVERIFY(!w.button(u"列印"_qs)->isEnabled());
}

// Two files of 10,000,000 bytes or slightly more, each a single line: one a proper record with
// 5,000,000 two-byte characters in its description, the other without any separator, which is
// still shown as one record line.
void EntryWindowTest::aMonthOfOneHugeLineOpensAtOnce_data() {
    QTest::addColumn<QByteArray>("month");
    QTest::addColumn<QString>("recordStart"); // how the record line begins
    // 「餐」 is C0 5C: its second byte is a backslash.
    QTest::newRow("a description of 10 MB")
        << Cp950(u"\"3日\",\"餐飲\",\""_qs) + QByteArray("\xC0\x5C").repeated(5'000'000) +
               Cp950(u"\",\"60\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs)
        << u"3日   餐飲  餐餐餐"_qs;
    QTest::newRow("10 MB without a comma or a line end") << QByteArray(10'000'000, 'x') << u"xxxxxxxx"_qs;
}

// The list shows such a month as quickly as any: its lines are painted for what is in view.
void EntryWindowTest::aMonthOfOneHugeLineOpensAtOnce() {
    QFETCH(QByteArray, month);
    QFETCH(QString, recordStart);
    TestContext tc;
    tc.writeBytes(December, month);
    // Started before the window is built, so that building it counts towards the limit too.
    QElapsedTimer clock;
    clock.start();
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 5000);
    // The title line and one record line: however long it is, the line is neither split nor left
    // out.
    QCOMPARE(w.list()->model()->rowCount(), 2);
    QVERIFY(w.lines()[1].startsWith(recordStart));
    QCoreApplication::processEvents();
    // grab() makes the viewport paint itself, so the cost of drawing the huge line falls within
    // the measured time even if no paint event has come yet.
    w.list()->viewport()->grab();
    // The two steps take 500 ms; what the data costs stays well within the rest (in a sanitised build too).
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// Position is the row in the list, with 0 for the title line. The limits are those of the list as
// seen: the line under the title cannot go up, the lowest cannot go down, and a single record can
// go nowhere.
void EntryWindowTest::moveButtonsByPosition_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("top line") << 3 << 1 << false << true;
    QTest::newRow("middle line") << 3 << 2 << true << true;
    QTest::newRow("bottom line") << 3 << 3 << true << false;
    QTest::newRow("single line") << 1 << 1 << false << false;
    QTest::newRow("title line") << 3 << 0 << false << false;
}

void EntryWindowTest::moveButtonsByPosition() {
    QFETCH(int, records);
    QFETCH(int, position);
    QFETCH(bool, up);
    QFETCH(bool, down);
    TestContext tc;
    QString file;
    for (int i = 0; i < records; ++i)
        file += Line(u"%1日"_qs.arg(i + 1), u"餐飲"_qs, u"第%1筆"_qs.arg(i + 1), u"10"_qs);
    tc.writeBytes(December, Cp950(file));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    // The modify mode is chosen first, because clicking the title line does not lead into it as a
    // record line does; the buttons checked below are visible only in that mode.
    w.chooseMode(1);
    w.clickLine(position);
    QCOMPARE(w.button(u"修上"_qs)->isEnabled(), up);
    QCOMPARE(w.button(u"修下"_qs)->isEnabled(), down);
    QCOMPARE(w.button(u"修改"_qs)->isVisible(), true);
    // The title line cannot be modified or deleted, and it disables the entry frames.
    QCOMPARE(w.button(u"刪除"_qs)->isEnabled(), position > 0);
    QCOMPARE(w.get(u"開支內容"_qs)->isEnabled(), position > 0);
}

// Moves a record down the list and back up. As the list is the file in reverse, down in the list
// means earlier in the file: 甲 乙 丙 becomes 甲 丙 乙, and moving it up restores the order.
void EntryWindowTest::movingALineRewritesTheMonth() {
    TestContext tc;
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"甲"_qs, u"1"_qs) +
                                  Line(u"2日"_qs, u"交通"_qs, u"乙"_qs, u"2"_qs) +
                                  Line(u"3日"_qs, u"餐飲"_qs, u"丙"_qs, u"3  "_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(1); // 丙, the last line of the file
    QVERIFY(w.button(u"功能選擇(1)"_qs)->isChecked());
    w.button(u"修下"_qs)->click();
    // Neither button can be used until the rewrite has run. The list shows the new order at once
    // and keeps the moved line current, while the file follows 70 ms later.
    QVERIFY(!w.button(u"修上"_qs)->isEnabled());
    QVERIFY(!w.button(u"修下"_qs)->isEnabled());
    QTimer* rewrite = w.timer(u"儲存支出"_qs);
    QVERIFY(rewrite->isActive());
    QCOMPARE(rewrite->interval(), 70);
    QVERIFY(w.lines()[2].contains(u"丙"_qs));
    QCOMPARE(w.list()->currentIndex().row(), 2);
    QTRY_VERIFY(w.idle());
    // The whole month is written anew, not just the two lines that changed places, and the amount
    // read as 3 with two trailing blanks comes out as plain 3.
    QCOMPARE(tc.readBytes(December),
             Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"甲"_qs, u"1"_qs) + Line(u"3日"_qs, u"餐飲"_qs, u"丙"_qs, u"3"_qs) +
                   Line(u"2日"_qs, u"交通"_qs, u"乙"_qs, u"2"_qs)));
    // The moved line is now the middle one of three, so it can go either way.
    QVERIFY(w.button(u"修上"_qs)->isEnabled());
    QVERIFY(w.button(u"修下"_qs)->isEnabled());
    w.button(u"修上"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(December),
             Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"甲"_qs, u"1"_qs) + Line(u"2日"_qs, u"交通"_qs, u"乙"_qs, u"2"_qs) +
                   Line(u"3日"_qs, u"餐飲"_qs, u"丙"_qs, u"3"_qs)));
    QCOMPARE(w.list()->currentIndex().row(), 1);
    QVERIFY(!w.button(u"修上"_qs)->isEnabled());
}

// Changes one record, answering No first and then Yes. The question sets the old value of each
// field beside the new one, including the fields that stay the same.
void EntryWindowTest::modifyConfirmation() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs})));
    // The second record has its last three fields without quotes, the form a delete writes (see
    // writesGoToTheShownMonth). It is not the one modified, but the month is rewritten as a whole,
    // so it comes back in the form that Line() builds.
    const QByteArray before = Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs) +
                                    u"\"5日\",\"交通\",\"公車\",\"15\",\"\",12,12,0\r\n"_qs);
    tc.writeBytes(December, before);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(2); // 午餐, the first line of the file
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    QCOMPARE(w.box(u"分類內容"_qs)->text(), u"餐飲"_qs);
    QCOMPARE(w.box(u"支出金額"_qs)->text(), u"100"_qs);
    QCOMPARE(w.get<QComboBox>(u"日"_qs)->currentText(), u"3日"_qs);
    w.box(u"支出金額"_qs)->setText(u"120"_qs);
    typeText(w.box(u"備註內容"_qs), u"加蛋"_qs);

    // One row each for date, category, description, amount and remark. The old remark is empty, so
    // the last row begins directly with the blanks before the arrow text.
    const QString expected = u"請確定是否修改以下資料\r\n\r\n3日   ＜改成＞   3日\r\n\r\n餐飲   ＜改成＞   餐飲\r\n\r\n"
                             u"午餐   ＜改成＞   午餐\r\n\r\n100   ＜改成＞   120\r\n\r\n   ＜改成＞   加蛋"_qs;
    tc.messages().answers = {MessageAnswer::No};
    w.button(u"修改"_qs)->click();
    QCOMPARE(tc.messages().asked.last().text, expected);
    QCOMPARE(tc.messages().asked.last().title, u"修改資料"_qs);
    QCOMPARE(tc.messages().asked.last().icon, MessageIcon::Exclamation);
    QCOMPARE(tc.messages().asked.last().buttons, MessageButtons::YesNo);
    // After No the file is untouched and no reading is started. The boxes keep the changes too,
    // since the second click below asks exactly the same question.
    QCOMPARE(tc.readBytes(December), before);
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());

    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QCOMPARE(tc.messages().asked.last().text, expected);
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"午餐"_qs, u"120"_qs, u"加蛋"_qs) +
                                           Line(u"5日"_qs, u"交通"_qs, u"公車"_qs, u"15"_qs)));
    QTRY_VERIFY(w.idle());
    // After the reading no line is selected, so there is nothing to modify and the entry frame is
    // disabled, but the window stays in the modify mode.
    QVERIFY(w.list()->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!w.get(u"開支內容"_qs)->isEnabled());
    QVERIFY(w.button(u"功能選擇(1)"_qs)->isChecked());
}

// Deletes the last remaining record, first refused, then confirmed. The month file must stay in
// place with no bytes in it.
void EntryWindowTest::deletingTheOnlyLine() {
    TestContext tc;
    const QByteArray before = Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs));
    tc.writeBytes(December, before);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(1);
    tc.messages().answers = {MessageAnswer::No};
    w.button(u"刪除"_qs)->click();
    QCOMPARE(tc.messages().asked.last().text, u"是否刪除 [ 午餐 ] 的開支出記錄嗎?"_qs);
    QCOMPARE(tc.messages().asked.last().title, u"刪除資料"_qs);
    QCOMPARE(tc.messages().asked.last().icon, MessageIcon::Exclamation);
    QCOMPARE(tc.readBytes(December), before);

    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"刪除"_qs)->click();
    QVERIFY(tc.exists(December));
    QCOMPARE(tc.readBytes(December), QByteArray());
    // No file with the ending ._txt may be left beside the month file once the delete is done.
    QVERIFY(!tc.exists(u"2026年12月份支出記錄._txt"_qs));
    QTRY_VERIFY(w.idle());
    // An empty file is still a month with a file: the list shows its title line and a total of 0,
    // not the 查無 line of a month that has none.
    QCOMPARE(w.lines().size(), 1);
    QVERIFY(w.lines()[0].startsWith(u"日期"_qs));
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), u"支出共計 0 元"_qs);
}

// The date boxes and the list can stand for different months. Moving, modifying and deleting work
// on the lines in the list, so they must write to the month those came from; going by the boxes
// would put November's lines into December's file.
void EntryWindowTest::writesGoToTheShownMonth() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray december = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"十二月甲"_qs, u"1"_qs) +
                                      Line(u"2日"_qs, u"餐飲"_qs, u"十二月乙"_qs, u"2"_qs));
    tc.writeBytes(December, december);
    tc.writeBytes(November, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"十一月甲"_qs, u"1"_qs) +
                                  Line(u"2日"_qs, u"餐飲"_qs, u"十一月乙"_qs, u"2"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    // Browse November in the add mode, then choose the add mode again: the boxes show today, the list November.
    auto* month = w.get<QComboBox>(u"月"_qs);
    // Leaves the boxes on December with November still in the list. As in any lambda here, a
    // failed check ends only the lambda and not the test.
    const auto browseNovemberThenToday = [&] {
        w.chooseMode(0);
        month->setCurrentIndex(10);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the signal that starts the reading is sent by hand. Index 10 is
        // 11月.
        emit month->activated(10);
        QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
        QTRY_VERIFY(w.idle());
        QVERIFY(w.lines()[1].contains(u"十一月"_qs));
        // Going to the modify mode and back puts today into the date boxes without reading a
        // month; the two checks that follow pin down exactly this mismatch.
        w.chooseMode(1);
        w.chooseMode(0);
        QCOMPARE(month->currentText(), u"12月"_qs);
        QVERIFY(w.lines()[1].contains(u"十一月"_qs));
    };

    browseNovemberThenToday();
    w.clickLine(1);
    w.button(u"修下"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(November), Cp950(Line(u"2日"_qs, u"餐飲"_qs, u"十一月乙"_qs, u"2"_qs) +
                                           Line(u"1日"_qs, u"餐飲"_qs, u"十一月甲"_qs, u"1"_qs)));
    // The move has not reloaded December: the list still holds November, whose file now ends with
    // 十一月甲, so row 1 is that record.
    w.clickLine(1);
    w.box(u"支出金額"_qs)->setText(u"5"_qs);
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QCOMPARE(tc.readBytes(November), Cp950(Line(u"2日"_qs, u"餐飲"_qs, u"十一月乙"_qs, u"2"_qs) +
                                           Line(u"1日"_qs, u"餐飲"_qs, u"十一月甲"_qs, u"5"_qs)));
    // The reading after a write follows the date boxes again.
    QTRY_VERIFY(w.idle());
    QVERIFY(w.lines()[1].contains(u"十二月乙"_qs));

    // Needed again because the reading after the modify has brought December back into the list.
    browseNovemberThenToday();
    // The November file now holds 乙, then 甲, so row 2 is 十一月乙. Deleting it leaves 十一月甲 with the
    // amount 5 from the modify.
    w.clickLine(2);
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"刪除"_qs)->click();
    // A delete writes the remaining records with the last three fields unquoted, so the expected
    // line is spelled out here.
    QCOMPARE(tc.readBytes(November), Cp950(u"\"1日\",\"餐飲\",\"十一月甲\",\"5\",\"\",12,12,0\r\n"_qs));
    QCOMPARE(tc.readBytes(December), december);
    QTRY_VERIFY(w.idle());
}

// When the record cannot be written, the user gets one critical message, no word of completion,
// and keeps all that was typed.
void EntryWindowTest::failedAppendKeepsTheLine() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    // A folder in the month file's place: the append cannot open it.
    QVERIFY(QDir(tc.folder()).mkdir(December));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"午餐"_qs);
    w.box(u"支出金額"_qs)->setText(u"80"_qs);
    w.button(u"儲存"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Critical);
    QVERIFY(tc.messages().asked[0].text.contains(u"沒有存檔"_qs));
    QVERIFY(!tc.messages().asked[0].text.contains(u"完成"_qs));
    // A reading would start the next line afresh and so wipe the boxes; it must not start after a
    // failed save, so that the user can try again with the same entry.
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    QCOMPARE(w.box(u"支出金額"_qs)->text(), u"80"_qs);
    QVERIFY(w.button(u"儲存"_qs)->isEnabled());
}

// Fields of a record longer than what the boxes let the user type are shown whole, and a modify of another field
// writes them back unchanged; typing is held to the boxes' limits again once they are emptied.
void EntryWindowTest::recordFieldsGoInWhole() {
    TestContext tc;
    const QString category = u"家庭生活用品與清潔用品類別二十二"_qs + u"ab"_qs;
    const QString content = QString(u"長"_qs).repeated(56);
    const QString amount = u"3.33333333333333"_qs;
    tc.writeBytes(Categories, Cp950(CategoryLines({category})));
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, category, content, amount)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(1);
    QCOMPARE(w.box(u"分類內容"_qs)->text(), category);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), content);
    QCOMPARE(w.box(u"支出金額"_qs)->text(), amount);
    // The long category name is also found and selected in the list, which the later modify relies
    // on for the category it writes.
    QCOMPARE(w.categories()->currentItem()->text(), category);
    QVERIFY(w.button(u"修改"_qs)->isEnabled());
    typeText(w.box(u"備註內容"_qs), u"備註"_qs);
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    // Only the remark differs. A box that cut the record's text to its typing limit would show up
    // here as a shortened category, description or amount in the file.
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"3日"_qs, category, content, amount, u"備註"_qs)));
    QTRY_VERIFY(w.idle());

    // Deleting back into the limit brings the limit back.
    QLineEdit* box = w.box(u"支出金額"_qs);
    // The reading after the modify has cleared the selection, so the line has to be clicked again
    // to fill the boxes.
    w.clickLine(1);
    QCOMPARE(box->text(), amount);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    // The amount has 16 characters; six Backspaces bring it down to 10, the limit for typing. From
    // there the 9 is refused, and in the emptied box 123456789012 stops at 1234567890.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), u"3.33333333"_qs);
    QTest::keyClicks(box, u"9"_qs);
    QCOMPARE(box->text(), u"3.33333333"_qs);
    box->clear();
    QTest::keyClicks(box, u"123456789012"_qs);
    QCOMPARE(box->text(), u"1234567890"_qs);
}

// The state expected of the frames and buttons after a mode is chosen and a line perhaps clicked.
// Year and month can be changed only in the add mode. The title line counts as no line, while a
// record line clicked in the add mode gives the same state as one clicked in the modify mode.
void EntryWindowTest::modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("position"); // the list line clicked, -1 for none
    QTest::addColumn<bool>("monthEnabled");
    QTest::addColumn<bool>("entryEnabled");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<bool>("lineButtonsShown");
    QTest::addColumn<bool>("modifyEnabled");
    QTest::addColumn<bool>("deleteEnabled");
    QTest::newRow("add mode") << 0 << -1 << true << true << true << false << false << false;
    QTest::newRow("modify mode, no line") << 1 << -1 << false << false << false << true << false << false;
    QTest::newRow("modify mode, a record line") << 1 << 1 << false << true << false << true << true << true;
    QTest::newRow("modify mode, the title line") << 1 << 0 << false << false << false << true << false << false;
    QTest::newRow("a record line from the add mode") << 0 << 2 << false << true << false << true << true << true;
}

// Only mode and position are fetched; QTEST looks up the expected value of the current row by the
// column name given to it.
void EntryWindowTest::modes() {
    QFETCH(int, mode);
    QFETCH(int, position);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs) +
                                  Line(u"5日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.chooseMode(mode);
    if (position >= 0)
        w.clickLine(position);
    // The frames stay visible in both modes; a mode only enables or disables them, whereas the
    // buttons further down are shown and hidden.
    for (const QString& frame :
         {u"日期選項"_qs, u"開支選項"_qs, u"開支內容"_qs, u"開支金額"_qs, u"支出顯示"_qs, u"備註輸入"_qs})
        QVERIFY2(w.get(frame)->isVisible(), qPrintable(frame));
    QTEST(w.get(u"年"_qs)->isEnabled(), "monthEnabled");
    QTEST(w.get(u"月"_qs)->isEnabled(), "monthEnabled");
    for (const QString& frame : {u"日期選項"_qs, u"開支選項"_qs, u"開支內容"_qs, u"備註輸入"_qs})
        QTEST(w.get(frame)->isEnabled(), "entryEnabled");
    QTEST(w.button(u"儲存"_qs)->isVisible(), "saveShown");
    for (const QString& button : {u"修改"_qs, u"刪除"_qs, u"修上"_qs, u"修下"_qs})
        QTEST(w.button(button)->isVisible(), "lineButtonsShown");
    QTEST(w.button(u"修改"_qs)->isEnabled(), "modifyEnabled");
    QTEST(w.button(u"刪除"_qs)->isEnabled(), "deleteEnabled");
    // The mode button follows a click on a record line, so in the last row it is checked although
    // the add mode was chosen.
    QCOMPARE(w.button(u"功能選擇(1)"_qs)->isChecked(), mode == 1 || position > 0);
    // The list is reversed: row 1 is 午餐, the second record of the file, and row 2 is 早餐.
    if (position > 0)
        QCOMPARE(w.box(u"支出內容"_qs)->text(), position == 1 ? u"午餐"_qs : u"早餐"_qs);
}

// Only a choice from a date list reads the month: passing through the boxes or pressing keys in them does not, and a
// box emptied gets today back. Enter in the description moves on only while no amount is typed. The line is saved
// with the category picked in the list, whatever the box shows since.
void EntryWindowTest::dateBoxesAndEnterKeys() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    // This remark has to survive the walk through the date boxes and ends up in the record saved
    // at the end.
    typeText(w.box(u"備註內容"_qs), u"早上"_qs);
    for (const QString& name : {u"年"_qs, u"月"_qs, u"日"_qs}) {
        QLineEdit* edit = w.get<QComboBox>(name)->lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Takes the focus out of the last date box as well, so that leaving each of the three is
    // covered before the checks.
    w.box(u"支出內容"_qs)->setFocus();
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(w.get<QComboBox>(u"月"_qs)->currentText(), u"12月"_qs);
    QCOMPARE(w.box(u"備註內容"_qs)->text(), u"早上"_qs);

    for (const auto& [name, today] :
         {std::pair{u"年"_qs, u"2026年"_qs}, {u"月"_qs, u"12月"_qs}, {u"日"_qs, u"22日"_qs}}) {
        auto* box = w.get<QComboBox>(name);
        // A choice set from code does not emit activated(), so it changes the box without starting
        // a reading, as the timer check after the loop confirms.
        box->setCurrentIndex(2);
        const QString chosen = box->currentText();
        // Guards the test itself: if the third entry happened to be today's, the check that an
        // emptied box gets today back would prove nothing.
        QVERIFY(chosen != today);
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        // With the whole text selected, Delete or a typed 7 would empty or replace it in an
        // ordinary editable box; here the chosen entry has to stay.
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), u"7"_qs);
        QCOMPARE(box->currentText(), chosen);
        // No key empties a box; one emptied all the same gets today back.
        box->setEditText(QString());
        QCOMPARE(box->currentText(), today);
    }
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());

    w.clickCategory(0);
    QLineEdit* content = w.box(u"支出內容"_qs);
    QTRY_COMPARE(QApplication::focusWidget(), content);
    typeText(content, u"午餐"_qs);
    w.box(u"支出金額"_qs)->setText(u"80"_qs);
    content->setFocus();
    QTest::keyClick(content, Qt::Key_Return);
    // The amount is already 80, so Enter in the description neither moves the focus nor brings up
    // the keypad.
    QCOMPARE(QApplication::focusWidget(), content);
    QVERIFY(!w.get(u"數字框"_qs)->isVisible());

    QLineEdit* category = w.box(u"分類內容"_qs);
    category->setFocus();
    // Puts the cursor at the end without selecting anything, so that 類 is added to 餐飲 and does not
    // replace it.
    category->end(false);
    typeText(category, u"類"_qs);
    QCOMPARE(category->text(), u"餐飲類"_qs);
    QCOMPARE(w.categories()->selectedItems().first()->text(), u"餐飲"_qs);
    QVERIFY(w.button(u"儲存"_qs)->isEnabled());
    w.button(u"儲存"_qs)->click();
    // The box says 餐飲類, but the record gets 餐飲, the item still selected in the list. The day is
    // 22日, which the emptied box got back in the loop above.
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"22日"_qs, u"餐飲"_qs, u"午餐"_qs, u"80"_qs, u"早上"_qs)));
    QTRY_VERIFY(w.idle());
}

// Supplies main() with a QApplication and runs the class. Because the Q_OBJECT class is declared
// in a source file and not in a header, the moc output has to be included after it, or the program
// would not link.
QTEST_MAIN(EntryWindowTest)
#include "entry_window_test.moc"
