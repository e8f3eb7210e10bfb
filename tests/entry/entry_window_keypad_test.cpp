// The keypad inside the entry window: key sequences on the hot-spots of the real window, and every control that
// shows, resets or hides it.
#include "entry_window_fixture.h"
#include "fonts.h"
#include "keypad.h"

#include <QApplication>

namespace {

// A digit is its own key index, which is why the tests can press w.key(7) directly. Any other
// token goes through the table, and an unknown one gives -1. A token of two digits such as 12 is
// unknown too, so sequences write "1 2".
int KeyIndex(const QString& token) {
    static const QHash<QString, int> names{
        {u"確定"_qs, Keypad::Confirm}, {u"."_qs, Keypad::Point},   {u"刪"_qs, Keypad::Delete},
        {u"C"_qs, Keypad::Clear},      {u"加"_qs, Keypad::Add},    {u"減"_qs, Keypad::Subtract},
        {u"乘"_qs, Keypad::Multiply},  {u"除"_qs, Keypad::Divide},
    };
    if (token.size() == 1 && token.at(0).isDigit())
        return token.at(0).digitValue();
    return names.value(token, -1);
}

Keypad* KeypadOf(const Window& w) {
    return w.get<Keypad>(u"數字框"_qs);
}

} // namespace

// The tests press keys in the real window and look at three things that must agree: the text in
// the amount box, whether the keypad shows, and where the focus is.
class EntryKeypadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void keySequences_data();
    void keySequences();
    void shownAndReset_data();
    void shownAndReset();
    void hiddenWithoutComputing_data();
    void hiddenWithoutComputing();
    void confirmedAmountSavesTheLine();
};

// Tokens: a key of the keypad (digits, ".", 刪, C, 加, 減, 乘, 除, 確定); "kb:<text>" types into the amount box on
// the keyboard; "Enter" presses Enter in the amount box; "open" clicks into the amount box again; "=<text>" checks
// the amount text at that point.
void EntryKeypadTest::keySequences_data() {
    // `amount` and `keypadShown` describe the state after the last token. The opening click is
    // made by the test itself and is not part of the sequence.
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("keypadShown");
    // Operators work from left to right: 乘 first completes 12 + 3 = 15 and shows it, then 15 × 2 =
    // 30. With precedence the result would be 18.
    QTest::newRow("no precedence") << "1 2 加 3 乘 =15 2 確定"
                                   << "30" << false;
    // A running result is shown with 15 significant digits. The next digit replaces it instead of
    // joining it, and without 確定 the keypad stays open.
    QTest::newRow("division in double precision") << "1 0 除 3 乘 =3.33333333333333 1 =1"
                                                  << "1" << true;
    // The intermediate 3.33333333333333 is cut to four decimals only when confirmed.
    QTest::newRow("divided result times one") << "1 0 除 3 乘 1 確定"
                                              << "3.3333" << false;
    QTest::newRow("confirm writes the currency") << "1 0 除 3 確定"
                                                 << "3.3333" << false;
    // The second number stays in the box: 5 ÷ 0 leaves 0, with no error text, and the keypad
    // closes as after any other confirm.
    QTest::newRow("division by zero keeps the operand") << "5 除 0 確定"
                                                        << "0" << false;
    // After 加 no second number has been entered, so the 5 on show is not added to itself; the
    // result is 5, not 10.
    QTest::newRow("no operation while a new number is awaited") << "5 加 確定"
                                                                << "5" << false;
    // The point is added to the 12 still on show but does not begin a new number. The 5 then
    // replaces "12.", and 12 + 5 = 17; had the point counted, the result would be 12.5.
    QTest::newRow("point right after an operator is lost") << "1 2 加 . =12. 5 確定"
                                                           << "17" << false;
    QTest::newRow("delete on 125") << "1 2 5 刪"
                                   << "12" << true;
    QTest::newRow("delete on an empty box") << "刪"
                                            << "" << true;
    // A point with nothing behind it vanishes on confirm, so no "7." can reach the record.
    QTest::newRow("confirm on 7.") << "7 . 確定"
                                   << "7" << false;
    // The fifth decimal and those after it are rounded away: 1.23456 becomes 1.2346.
    QTest::newRow("confirm on 1.23456") << "1 . 2 3 4 5 6 確定"
                                        << "1.2346" << false;
    // The keyboard writes into the box behind the keypad's back. The 5 joins the 12 to 125, and
    // because the keypad still waits for its second number, confirm adds nothing.
    QTest::newRow("keyboard digits after an operator join the value") << "1 2 加 kb:5 =125 確定"
                                                                      << "125" << false;
    // For the same reason 乘 leaves the pending addition undone: 125 × 2 = 250, not (12 + 125) × 2
    // = 274.
    QTest::newRow("keyboard digits, then the next operator") << "1 2 加 kb:5 乘 =125 2 確定"
                                                             << "250" << false;
    // Enter closes the keypad and leaves the box as it is: 3, not 12 + 3 = 15.
    QTest::newRow("Enter with an operator pending") << "1 2 加 3 Enter"
                                                    << "3" << false;
    // The addition is still pending after Enter, but the new click clears it. Otherwise the
    // confirm would give 15.
    QTest::newRow("opening again forgets the operation") << "1 2 加 3 Enter open 確定"
                                                         << "3" << false;
    // The result has 16 characters and must arrive whole, although it is longer than the ten that
    // the row's name speaks of.
    QTest::newRow("a computed result beyond ten characters") << "1 0 除 3 乘 =3.33333333333333"
                                                             << "3.33333333333333" << true;
}

void EntryKeypadTest::keySequences() {
    QFETCH(QString, sequence);
    QFETCH(QString, amount);
    QFETCH(bool, keypadShown);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    // The focus checks need an active window; QApplication::focusWidget() reports nothing for an
    // inactive one.
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    Keypad* keypad = KeypadOf(w);
    QLineEdit* box = w.box(u"支出金額"_qs);
    QVERIFY(!keypad->isVisible());
    w.click(u"支出金額"_qs);
    QVERIFY(keypad->isVisible());

    // Tokens are separated by spaces, so the text after "kb:" cannot hold one itself.
    for (const QString& token : sequence.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u'=')) {
            QCOMPARE(box->text(), token.mid(1));
        } else if (token.startsWith(u"kb:"_qs)) {
            // The keys go to the box and not to the keypad, as when the user types while the
            // keypad is open.
            QTest::keyClicks(box, token.mid(3));
        } else if (token == u"Enter"_qs) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (token == u"open"_qs) {
            w.click(u"支出金額"_qs);
        } else {
            const int index = KeyIndex(token);
            // Two guards for the test data: a misspelt token and a key pressed after the keypad
            // has closed both fail with the token's name, instead of showing up later as a wrong
            // amount.
            QVERIFY2(index >= 0, qPrintable(token));
            QVERIFY2(keypad->isVisible(), qPrintable(u"keypad closed before "_qs + token));
            w.key(index);
        }
    }
    QCOMPARE(box->text(), amount);
    QCOMPARE(keypad->isVisible(), keypadShown);
    // What the keypad wrote went through the box's own change handling: a number is not pink.
    QVERIFY(box->palette().color(QPalette::Base) != QColor(255, 192, 192));
    // Both ways of finishing move on to the remark. Sequences that end with another key leave the
    // keypad open and are not checked for focus.
    if (sequence.endsWith(u"確定"_qs) || sequence.endsWith(u"Enter"_qs))
        QCOMPARE(QApplication::focusWidget(), w.box(u"備註內容"_qs));
}

// Each way of opening the keypad shows it in front with its pending operation cleared.
void EntryKeypadTest::shownAndReset_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("shown");
    QTest::newRow("click in the amount box") << "click amount" << true;
    QTest::newRow("Enter in the description, amount empty") << "Enter content" << true;
    QTest::newRow("Enter in the description, amount present") << "Enter content with amount" << false;
}

// First leaves an addition pending, then opens the keypad in the way named by the row and checks
// that nothing of the old operation is left.
void EntryKeypadTest::shownAndReset() {
    QFETCH(QString, how);
    QFETCH(bool, shown);
    TestContext tc;
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    Keypad* keypad = KeypadOf(w);
    QLineEdit* amount = w.box(u"支出金額"_qs);
    QLineEdit* content = w.box(u"支出內容"_qs);
    // An operation left pending by an earlier opening, hidden by Enter.
    w.click(u"支出金額"_qs);
    w.key(7);
    w.key(Keypad::Add);
    QTest::keyClick(amount, Qt::Key_Return);
    QVERIFY(!keypad->isVisible());
    // Makes sure that there is something to clear; without it the checks for an empty operator
    // below could pass for no reason.
    QCOMPARE(keypad->logic().PendingOperator(), u"加"_qs);

    // Enter in the description opens the keypad only while the amount is empty. The click needs
    // the empty box too, since a 7 left there would be joined by the 5 pressed at the end.
    if (how != u"Enter content with amount"_qs)
        amount->clear();
    if (how == u"click amount"_qs) {
        w.click(u"支出金額"_qs);
    } else {
        content->setFocus();
        QTest::keyClick(content, Qt::Key_Return);
    }
    QCOMPARE(keypad->isVisible(), shown);
    // With an amount present, Enter in the description neither opens the keypad nor moves the
    // focus, so the checks of an opened keypad do not apply.
    if (!shown) {
        QCOMPARE(QApplication::focusWidget(), content);
        return;
    }
    QCOMPARE(QApplication::focusWidget(), amount);
    // The reset covers both parts of the state: no operator is pending, and the next digit does
    // not replace what is in the box.
    QCOMPARE(keypad->logic().PendingOperator(), QString());
    QVERIFY(!keypad->logic().StartNewNumber());
    // In front of the other controls of the window: only the transparent layer of the outlines lies above it.
    const QList<QObject*> children = w.window->children();
    // Qt paints siblings in the order of the parent's child list, so whatever comes after the
    // keypad lies above it. Children that are not widgets give a null cast and pass, as do hidden
    // widgets.
    const qsizetype at = children.indexOf(keypad);
    for (qsizetype i = at + 1; i < children.size(); ++i) {
        auto* widget = qobject_cast<QWidget*>(children[i]);
        QVERIFY2(!widget || widget->testAttribute(Qt::WA_TransparentForMouseEvents) || !widget->isVisible(),
                 qPrintable(children[i]->objectName()));
    }
    // The proof by use: had the earlier 7 加 survived, confirming 5 would give 12.
    w.key(5);
    w.key(Keypad::Confirm);
    QCOMPARE(amount->text(), u"5"_qs);
}

// Everything that hides the keypad hides it without computing; the pending operation waits for the next opening.
void EntryKeypadTest::hiddenWithoutComputing_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("Enter in the amount box") << "Enter amount";
    QTest::newRow("click on the title line of the month list") << "click title line";
    QTest::newRow("click on the line already selected") << "click selected line";
    QTest::newRow("change of the mode") << "modify mode";
    QTest::newRow("pick in the day box") << "pick day";
    QTest::newRow("press in the description box") << "press 支出內容";
    QTest::newRow("press in the remark box") << "press 備註內容";
    QTest::newRow("press in the category box") << "press 分類內容";
    QTest::newRow("reload of the month list") << "reload";
}

// Each row leaves 12 加 3 unfinished, then does one thing that hides the keypad. The box must still
// show 3, not 15, and 加 must still be pending.
void EntryKeypadTest::hiddenWithoutComputing() {
    QFETCH(QString, action);
    TestContext tc;
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    // The line is selected beforehand, so that the second click changes no selection. The keypad
    // then has to react to the click itself and not to a change of the current line.
    if (action == u"click selected line"_qs)
        w.clickLine(0);
    Keypad* keypad = KeypadOf(w);
    QLineEdit* amount = w.box(u"支出金額"_qs);
    w.click(u"支出金額"_qs);
    // The enumerator is cast to int because a braced list in a range-based for needs elements of
    // one type.
    for (int key : {1, 2, int(Keypad::Add), 3})
        w.key(key);
    QVERIFY(keypad->isVisible());

    if (action == u"Enter amount"_qs) {
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.box(u"備註內容"_qs));
    } else if (action == u"click title line"_qs || action == u"click selected line"_qs) {
        w.clickLine(0);
    } else if (action == u"modify mode"_qs) {
        w.chooseMode(1);
    } else if (action == u"pick day"_qs) {
        // The index counts from zero: 4 picks the fifth entry, 5日.
        PickFromList(w.get<QComboBox>(u"日"_qs), 4);
        QCOMPARE(w.get<QComboBox>(u"日"_qs)->currentText(), u"5日"_qs);
    } else if (action.startsWith(u"press "_qs)) {
        // Press and release are sent apart because the keypad must already be hidden on the press.
        // The six characters cut off are "press ", which leaves the name of the box.
        QTest::mousePress(w.get(action.mid(6)), Qt::LeftButton);
        QVERIFY(!keypad->isVisible());
        QTest::mouseRelease(w.get(action.mid(6)), Qt::LeftButton);
    } else if (action == u"reload"_qs) {
        PickFromList(w.get<QComboBox>(u"月"_qs), 10);
        QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
        // Picking a month only starts the timer. The keypad is still there while it runs and goes
        // when the month is read.
        QVERIFY(keypad->isVisible());
        QTRY_VERIFY(!w.timer(u"讀取檔案"_qs)->isActive());
    }
    QVERIFY(!keypad->isVisible());
    // After a reload only the keypad and its pending operator are checked, not the amount.
    if (action != u"reload"_qs)
        QCOMPARE(amount->text(), u"3"_qs);
    QCOMPARE(keypad->logic().PendingOperator(), u"加"_qs);
    QTRY_VERIFY(w.idle());
}

// The whole keyboard and keypad path: description, Enter, the keypad's sum, confirm, remark, save.
void EntryKeypadTest::confirmedAmountSavesTheLine() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    QLineEdit* content = w.box(u"支出內容"_qs);
    // The category click moves the focus to the description, but perhaps not before the event loop
    // has run, hence the waiting comparison.
    QTRY_COMPARE(QApplication::focusWidget(), content);
    typeText(content, u"便當"_qs);
    QTest::keyClick(content, Qt::Key_Return);
    // The amount is still empty, so Enter in the description opens the keypad.
    QVERIFY(KeypadOf(w)->isVisible());
    // 85 + 12.5 = 97.5. Here the point follows digits of the new number and therefore counts, and
    // confirm writes no trailing zeros.
    for (int key : {8, 5, int(Keypad::Add), 1, 2, int(Keypad::Point), 5, int(Keypad::Confirm)})
        w.key(key);
    QCOMPARE(w.box(u"支出金額"_qs)->text(), u"97.5"_qs);
    QCOMPARE(QApplication::focusWidget(), w.box(u"備註內容"_qs));
    QVERIFY(w.button(u"儲存"_qs)->isEnabled());
    // The rest is done with Enter as well, in the remark and then on the save button, so the line
    // is stored without a mouse click on the button.
    QTest::keyClick(w.box(u"備註內容"_qs), Qt::Key_Return);
    QTest::keyClick(w.button(u"儲存"_qs), Qt::Key_Return);
    // The remark was left empty and the day was never picked: 22日 is what the window itself put
    // into the line.
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"22日"_qs, u"餐飲"_qs, u"便當"_qs, u"97.5"_qs)));
    QTRY_VERIFY(w.idle());
}

QTEST_MAIN(EntryKeypadTest)
#include "entry_window_keypad_test.moc"
