// What the boxes of the entry window take from the user, and what they keep of a record that the program puts in.
#include "entry_rules.h"
#include "entry_widgets.h"
#include "entry_window_fixture.h"
#include "filter_validator.h"
#include "fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QWindow>

namespace {

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

QStringList FolderFiles(const TestContext& tc) {
    return QDir(tc.folder()).entryList(QDir::Files, QDir::Name);
}

// Sends a key to the window, which hands it to the focused control as the platform does for a user's key.
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
}

void DropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

} // namespace

class EntryWindowBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void dateBoxesTakeNoInput_data();
    void dateBoxesTakeNoInput();
    void dateBoxesStillPickFromTheirLists();
    void untouchedFieldsStayAsRead_data();
    void untouchedFieldsStayAsRead();
    void insertedTextAloneIsFiltered_data();
    void insertedTextAloneIsFiltered();
    void typingKeepsWhatTheBoxHolds();
    void amountsTakeSignsAndFullWidthForms_data();
    void amountsTakeSignsAndFullWidthForms();
    void aRefundIsStoredAndCountedWithItsSign();
};

void EntryWindowBoxesTest::dateBoxesTakeNoInput_data() {
    QTest::addColumn<QString>("how"); // "key", "input method", "drop" or "middle click"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("a digit") << u"key"_qs << int(Qt::Key_3) << int(Qt::NoModifier);
    QTest::newRow("a letter") << u"key"_qs << int(Qt::Key_A) << int(Qt::NoModifier);
    QTest::newRow("Backspace") << u"key"_qs << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    QTest::newRow("Delete") << u"key"_qs << int(Qt::Key_Delete) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+V") << u"key"_qs << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("Shift+Insert") << u"key"_qs << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+X") << u"key"_qs << int(Qt::Key_X) << int(Qt::ControlModifier);
    QTest::newRow("Enter") << u"key"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("an input-method commit") << u"input method"_qs << 0 << 0;
    QTest::newRow("a drop") << u"drop"_qs << 0 << 0;
    QTest::newRow("a middle click") << u"middle click"_qs << 0 << 0;
}

// Clicked into and typed at, each date box keeps its text; the line is saved into the month the boxes showed.
void EntryWindowBoxesTest::dateBoxesTakeNoInput() {
    QFETCH(QString, how);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    if (how == u"middle click" && !QApplication::clipboard()->supportsSelection())
        QSKIP("no selection to paste on this platform");
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"午餐"_qs);
    w.box(u"支出金額"_qs)->setText(u"80"_qs);
    QApplication::clipboard()->setText(u"3"_qs);
    if (how == u"middle click")
        QApplication::clipboard()->setText(u"3"_qs, QClipboard::Selection);

    for (const auto& [name, today] :
         {std::pair{u"年"_qs, u"2026年"_qs}, {u"月"_qs, u"12月"_qs}, {u"日"_qs, u"22日"_qs}}) {
        auto* box = w.get<QComboBox>(name);
        QLineEdit* edit = box->lineEdit();
        // Into the middle of the text, where a key would land between its characters.
        const QPoint at = edit->rect().center();
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
        QVERIFY2(QApplication::focusWidget() == box || QApplication::focusWidget() == edit, qPrintable(name));
        if (how == u"key") {
            PressKey(w.window, key, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(edit->text(), today);
            // At the end of the text, and with the whole text selected, as after Tab.
            edit->end(false);
            PressKey(w.window, key, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(edit->text(), today);
            edit->selectAll();
            PressKey(w.window, key, Qt::KeyboardModifiers(modifiers));
        } else if (how == u"input method") {
            typeText(QApplication::focusWidget(), u"3"_qs);
            QCOMPARE(edit->text(), today);
            typeText(QApplication::focusWidget(), u"三"_qs);
        } else if (how == u"drop") {
            DropText(edit, u"3"_qs);
        } else {
            QTest::mouseClick(edit, Qt::MiddleButton, {}, at);
        }
        QCOMPARE(edit->text(), today);
        QCOMPARE(box->currentText(), today);
    }
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(tc.messages().asked.size(), 0);

    w.button(u"儲存"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"完成提示"_qs);
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"22日"_qs, u"餐飲"_qs, u"午餐"_qs, u"80"_qs)));
    QCOMPARE(FolderFiles(tc), (QStringList{December, Categories}));
    QTRY_VERIFY(w.idle());
}

// The boxes' lists are how a date is chosen: the arrow keys and the open list pick an item, and picking a month
// reads it.
void EntryWindowBoxesTest::dateBoxesStillPickFromTheirLists() {
    TestContext tc;
    tc.writeBytes(November, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"十一月甲"_qs, u"1"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    auto* month = w.get<QComboBox>(u"月"_qs);
    QTest::mouseClick(month->lineEdit(), Qt::LeftButton, {}, month->lineEdit()->rect().center());
    PressKey(w.window, Qt::Key_Up, Qt::NoModifier);
    QCOMPARE(month->currentText(), u"11月"_qs);
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QTRY_VERIFY(w.idle());
    QVERIFY(w.lines()[1].contains(u"十一月甲"_qs));

    PressKey(w.window, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(month->view()->isVisible());
    month->hidePopup();
    PickFromList(w.get<QComboBox>(u"日"_qs), 4);
    QCOMPARE(w.get<QComboBox>(u"日"_qs)->currentText(), u"5日"_qs);
    PickFromList(month, 11);
    QCOMPARE(month->currentText(), u"12月"_qs);
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QTRY_VERIFY(w.idle());

    // Tab still passes through the boxes in their order.
    QTest::mouseClick(w.get<QComboBox>(u"年"_qs)->lineEdit(), Qt::LeftButton);
    PressKey(w.window, Qt::Key_Tab, Qt::NoModifier);
    QVERIFY(QApplication::focusWidget() == month || QApplication::focusWidget() == month->lineEdit());
}

void EntryWindowBoxesTest::untouchedFieldsStayAsRead_data() {
    QTest::addColumn<QString>("changed"); // the box typed into
    QTest::addColumn<bool>("cleared");    // whether its text is cleared first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("named"); // the characters the refusal names
    QTest::newRow("simplified characters, the amount changed")
        << u"支出金額"_qs << true << u"99"_qs << u"简体字说明"_qs << u"这个"_qs << u"简说这个"_qs;
    QTest::newRow("simplified characters, the remark extended")
        << u"備註內容"_qs << false << u"好"_qs << u"午餐"_qs << u"这个"_qs << u"这个"_qs;
    QTest::newRow("an emoji in the description, the amount changed")
        << u"支出金額"_qs << true << u"99"_qs << u"蛋糕🎂"_qs << QString() << u"🎂"_qs;
}

// A month saved as UTF-8 by another editor holds characters that code page 950 lacks. Changing another field of such
// a record and pressing 修改 refuses the modify with the characters named, before any question that a Yes would
// answer; the file is not touched.
void EntryWindowBoxesTest::untouchedFieldsStayAsRead() {
    QFETCH(QString, changed);
    QFETCH(bool, cleared);
    QFETCH(QString, typed);
    QFETCH(QString, content);
    QFETCH(QString, remark);
    QFETCH(QString, named);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray month = Utf8(Line(u"3日"_qs, u"餐飲"_qs, content, u"60"_qs, remark));
    tc.writeBytes(December, month);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(1);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), content);
    QCOMPARE(w.box(u"備註內容"_qs)->text(), remark);
    QLineEdit* box = w.box(changed);
    const QString to = (cleared ? QString() : box->text()) + typed;
    box->setFocus();
    if (cleared)
        box->clear();
    box->end(false);
    typeText(box, typed);
    QCOMPARE(box->text(), to);
    QVERIFY(w.button(u"修改"_qs)->isEnabled());

    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QCOMPARE(tc.readBytes(December), month);
    QCOMPARE(FolderFiles(tc), (QStringList{December, Categories}));
    QCOMPARE(tc.messages().asked.size(), 1);
    const auto& refusal = tc.messages().asked.last();
    QCOMPARE(refusal.icon, MessageIcon::Critical);
    QCOMPARE(refusal.buttons, MessageButtons::Ok);
    for (qsizetype i = 0; i < named.size(); ++i) {
        const qsizetype length = named[i].isHighSurrogate() ? 2 : 1;
        QVERIFY2(refusal.text.contains(u'「' + named.mid(i, length) + u'」'), qPrintable(refusal.text));
        i += length - 1;
    }
    QVERIFY(refusal.text.contains(u"沒有"_qs));
    // Nothing was written and nothing is read again: the boxes keep what the user has, to be corrected.
    QVERIFY(!w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(box->text(), to);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), changed == u"支出內容" ? to : content);
}

// A character typed or pasted that the page lacks is discarded, but typing into a box leaves the characters that
// were already there; a record corrected in its boxes is then stored.
void EntryWindowBoxesTest::insertedTextAloneIsFiltered_data() {
    QTest::addColumn<QString>("held"); // put in by the program
    QTest::addColumn<int>("from");     // the stretch replaced
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("cursor");
    QTest::newRow("at the end") << u"这个"_qs << 2 << 0 << u"好\"的"_qs << u"这个好的"_qs << 4;
    QTest::newRow("at the start") << u"这个"_qs << 0 << 0 << u"买書"_qs << u"書这个"_qs << 1;
    QTest::newRow("in the middle") << u"这个"_qs << 1 << 0 << u"\r\n"_qs << u"这个"_qs << 1;
    QTest::newRow("over a selection") << u"简体字说明"_qs << 1 << 3 << u"单書"_qs << u"简書明"_qs << 2;
    QTest::newRow("an emoji beside an emoji") << u"蛋糕🎂"_qs << 4 << 0 << u"🎁書"_qs << u"蛋糕🎂書"_qs << 5;
    QTest::newRow("the same character again") << u"这"_qs << 1 << 0 << u"这"_qs << u"这"_qs << 1;
}

// Of a paste, only the pasted characters are judged; the cursor stays behind what was kept of them.
void EntryWindowBoxesTest::insertedTextAloneIsFiltered() {
    QFETCH(QString, held);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, cursor);
    QLineEdit box;
    LimitTyping(&box, 50);
    box.setValidator(new FilterValidator(&EntryRules::SafeEntryText, &box));
    SetWholeText(&box, held);
    QCOMPARE(box.text(), held);
    box.setSelection(from, length);
    if (length == 0)
        box.setCursorPosition(from);
    QApplication::clipboard()->setText(pasted);
    box.paste();
    QCOMPARE(box.text(), kept);
    QCOMPARE(box.cursorPosition(), cursor);
}

void EntryWindowBoxesTest::typingKeepsWhatTheBoxHolds() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Utf8(Line(u"3日"_qs, u"餐飲"_qs, u"简体字说明"_qs, u"60"_qs, u"这个"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.clickLine(1);
    QLineEdit* content = w.box(u"支出內容"_qs);
    content->setFocus();
    content->end(false);
    QApplication::clipboard()->setText(u"买\"書"_qs);
    content->paste();
    QCOMPARE(content->text(), u"简体字说明書"_qs);
    typeText(content, u"说"_qs);
    QCOMPARE(content->text(), u"简体字说明書"_qs);

    content->setText(u"簡體字說明"_qs);
    QLineEdit* remark = w.box(u"備註內容"_qs);
    remark->setText(u"這個"_qs);
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"修改資料"_qs);
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"簡體字說明"_qs, u"60"_qs, u"這個"_qs)));
    QTRY_VERIFY(w.idle());
}

void EntryWindowBoxesTest::amountsTakeSignsAndFullWidthForms_data() {
    QTest::addColumn<QString>("how"); // "keys", "input method" or "paste"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("number");
    QTest::newRow("a refund, typed") << u"keys"_qs << u"-199"_qs << u"-199"_qs << true;
    QTest::newRow("a plus sign, typed") << u"keys"_qs << u"+5"_qs << u"+5"_qs << true;
    QTest::newRow("full-width digits, input method") << u"input method"_qs << u"６０"_qs << u"60"_qs << true;
    QTest::newRow("full-width sign and point, input method")
        << u"input method"_qs << u"－１２．５"_qs << u"-12.5"_qs << true;
    QTest::newRow("full-width digits, pasted") << u"paste"_qs << u"１２３"_qs << u"123"_qs << true;
    QTest::newRow("Chinese through the input method is dropped") << u"input method"_qs << u"六十"_qs << u""_qs << false;
    QTest::newRow("two points") << u"keys"_qs << u"12.5.3"_qs << u"12.5.3"_qs << false;
    QTest::newRow("a sign inside") << u"keys"_qs << u"12-3"_qs << u"12-3"_qs << false;
    QTest::newRow("a sign alone") << u"keys"_qs << u"-"_qs << u"-"_qs << false;
    QTest::newRow("a pasted unit") << u"paste"_qs << u"60元"_qs << u"60元"_qs << false;
}

// What the user types for an amount stands in the box as a half-width number; an amount that is no number says why
// in a short red line while 儲存 stays grey, and the line goes once it is a number again.
void EntryWindowBoxesTest::amountsTakeSignsAndFullWidthForms() {
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, number);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"退貨"_qs);
    QLineEdit* amount = w.box(u"支出金額"_qs);
    amount->setFocus();
    if (how == u"keys") {
        QTest::keyClicks(amount, typed);
    } else if (how == u"input method") {
        typeText(amount, typed);
    } else {
        QApplication::clipboard()->setText(typed);
        amount->paste();
    }
    QCOMPARE(amount->text(), shown);
    QCOMPARE(w.button(u"儲存"_qs)->isEnabled(), number);
    auto* hint = w.get<QLabel>(u"金額提示"_qs);
    const bool hinted = !number && !shown.isEmpty();
    QCOMPARE(hint->isVisible(), hinted);
    if (hinted) {
        QVERIFY(!hint->text().isEmpty());
        // Beside the buttons, over no control of the form.
        const QRect place(hint->mapTo(w.window, QPoint()), hint->size());
        for (QWidget* control : w.window->findChildren<QWidget*>()) {
            // The kept drawing lies over the whole window and takes no mouse.
            if (control == hint || !control->isVisible() || control->isAncestorOf(hint) ||
                control->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            QVERIFY2(!QRect(control->mapTo(w.window, QPoint()), control->size()).intersects(place),
                     qPrintable(control->objectName()));
        }
        amount->clear();
        QVERIFY(!hint->isVisible());
    }
    QCOMPARE(tc.messages().asked.size(), 0);
}

// A refund is stored with its minus, shown so in the list, and taken off the running total and the month's total;
// modified, the sign stays too, and the keypad counts with it.
void EntryWindowBoxesTest::aRefundIsStoredAndCountedWithItsSign() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"300"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTRY_VERIFY(w.idle());
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"退貨"_qs);
    QLineEdit* amount = w.box(u"支出金額"_qs);
    amount->setFocus();
    QTest::keyClicks(amount, u"-199"_qs);
    tc.messages().answers = {MessageAnswer::Ok};
    w.button(u"儲存"_qs)->click();
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"300"_qs) +
                                           Line(u"22日"_qs, u"餐飲"_qs, u"退貨"_qs, u"-199"_qs)));
    QTRY_VERIFY(w.idle());
    QVERIFY2(w.lines()[1].contains(u"-199"_qs), qPrintable(w.lines()[1]));
    QVERIFY2(w.lines()[1].trimmed().endsWith(u"101"_qs), qPrintable(w.lines()[1]));
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), u"支出共計 101 元"_qs);

    // Modified with a full-width minus typed into it, the other line turns into a refund as well.
    w.clickLine(2);
    amount->setFocus();
    amount->selectAll();
    typeText(amount, u"－３００"_qs);
    QCOMPARE(amount->text(), u"-300"_qs);
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(December), Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"午餐"_qs, u"-300"_qs) +
                                           Line(u"22日"_qs, u"餐飲"_qs, u"退貨"_qs, u"-199"_qs)));
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), u"支出共計 -499 元"_qs);

    // On the keypad: -199 plus 50 is -149.
    w.clickLine(1);
    QTest::mouseClick(amount, Qt::LeftButton);
    QTRY_VERIFY(w.get(u"數字框"_qs)->isVisible());
    w.key(14); // 加
    w.key(5);
    w.key(0);
    w.key(10); // 確定
    QCOMPARE(amount->text(), u"-149"_qs);
    QVERIFY(w.button(u"修改"_qs)->isEnabled());
}

QTEST_MAIN(EntryWindowBoxesTest)
#include "entry_window_boxes_test.moc"
