// The calculator keypad: key sequences on the hot-spots of a keypad over an amount box and a remark box.
#include "fonts.h"
#include "keypad.h"
#include "keypad_logic.h"
#include "test_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Stands in for the entry window: the amount box opens the keypad when clicked, Enter in it hides the keypad and
// moves on to the remark box, as the window does.
class KeypadHost : public QWidget {
public:
    // The boxes and the keypad are children of this widget, which deletes them; the raw pointers
    // below need no cleanup.
    KeypadHost() {
        resize(778, 568);
        // The entry window's colour, so that a rendering shows the widget as it will stand.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(105, 200, 250));
        setPalette(pal);
        amount = new QLineEdit(this);
        // The object names matter: the focus test identifies the focused box by them.
        amount->setObjectName(QStringLiteral("支出金額"));
        amount->setGeometry(16, 400, 185, 23);
        remark = new QLineEdit(this);
        remark->setObjectName(QStringLiteral("備註內容"));
        remark->setGeometry(16, 455, 185, 21);
        keypad = new Keypad(amount, remark, this);
        // Enter takes a different way out than the keypad's confirm key: it hides the keypad
        // without working out a pending operation, so 12 + 3 followed by Enter leaves 3 in the
        // box.
        connect(amount, &QLineEdit::returnPressed, this, [this] {
            keypad->hideKeypad();
            remark->setFocus();
        });
    }
    // Also used to open the keypad a second time. showReset drops a pending operation: after 12 +
    // 3, Enter and a new opening, confirming gives 3 and not 15.
    void openKeypad() {
        amount->setFocus();
        keypad->showReset();
    }
    QLineEdit* amount;
    QLineEdit* remark;
    Keypad* keypad;
};

// A digit is its own index, the other keys go through the table, and an unknown token gives -1,
// which keySequences reports as a failure naming the token.
int KeyIndex(const QString& token) {
    static const QHash<QString, int> names{
        {QStringLiteral("確定"), Keypad::Confirm}, {QStringLiteral("."), Keypad::Point},
        {QStringLiteral("刪"), Keypad::Delete},    {QStringLiteral("C"), Keypad::Clear},
        {QStringLiteral("加"), Keypad::Add},       {QStringLiteral("減"), Keypad::Subtract},
        {QStringLiteral("乘"), Keypad::Multiply},  {QStringLiteral("除"), Keypad::Divide},
    };
    if (token.size() == 1 && token.at(0).isDigit())
        return token.at(0).digitValue();
    return names.value(token, -1);
}

// A failed QVERIFY2 returns from this helper alone, not from the test that called it. A caller
// that goes on clicking has to ask QTest::currentTestFailed() itself.
void ClickHotSpot(Keypad* keypad, int index) {
    auto* spot = keypad->findChild<QLabel*>(QStringLiteral("數字按鈕(%1)").arg(index));
    QVERIFY2(spot, qPrintable(QStringLiteral("no hot-spot %1").arg(index)));
    QTest::mouseClick(spot, Qt::LeftButton, {}, spot->rect().center());
}

// Delivers the move directly and synchronously, with no button held, so hovering can be tested
// without moving the real pointer. The position is in the widget's own coordinates.
void SendMove(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// For looking at the keypad: with XL_RENDER_DIR set, the rendering is kept as a PNG there.
void KeepRendering(QWidget* widget, const QString& name) {
    // When the variable is unset nothing is rendered. When it is set, a picture that cannot be
    // saved fails the test.
    const QString dir = qEnvironmentVariable("XL_RENDER_DIR");
    if (!dir.isEmpty())
        QVERIFY(widget->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestKeypad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    // Runs after each data row, once the row's host has gone out of scope, so a window left open
    // is reported against the row that left it.
    void cleanup() { QVERIFY(OpenWindows().isEmpty()); }

    void keySequences_data();
    void keySequences();
    void confirmMovesToRemarkOnlyWhenEmpty_data();
    void confirmMovesToRemarkOnlyWhenEmpty();
    void computedResultGoesInWholeWhileTypingStaysLimited();
    void failingStepsChangeNothing_data();
    void failingStepsChangeNothing();
    void hoverAndPressOutlines();
    void pictureAndHotSpots();
};

// Tokens: a key of the keypad (digits, ".", 刪, C, 加, 減, 乘, 除, 確定); "kb:<text>" types into the amount box
// on the keyboard; "Enter" presses Enter in the amount box; "open" clicks into the amount box again;
// "=<text>" checks the amount text at that point.
void TestKeypad::keySequences_data() {
    // The amount is the text at the end of the sequence. Sequences ending in 確定 or Enter expect
    // the keypad to be hidden, the others expect it still open.
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("keypadShown");

    // Pressing 乘 first completes 12 + 3 and shows 15, then 15 × 2 gives 30. With multiplication
    // going first the result would be 18.
    QTest::newRow("no precedence") << "1 2 加 3 乘 =15 2 確定"
                                   << "30" << false;
    // The intermediate quotient is shown with 15 significant digits. The next digit replaces it
    // instead of being appended, because a new number is awaited.
    QTest::newRow("division in double precision") << "1 0 除 3 乘 =3.33333333333333 1 =1"
                                                  << "1" << true;
    // The long quotient is cut to four decimals at confirmation, not while the operators are being
    // pressed.
    QTest::newRow("divided result times one") << "1 0 除 3 乘 1 確定"
                                              << "3.3333" << false;
    QTest::newRow("confirm writes the currency") << "1 0 除 3 確定"
                                                 << "3.3333" << false;
    // A failing step leaves the box with its second operand: 0 stays, and the 5 does not return.
    QTest::newRow("division by zero keeps the operand") << "5 除 0 確定"
                                                        << "0" << false;
    // Without a second number nothing is computed; adding the box to itself would give 10.
    QTest::newRow("no operation while a new number is awaited") << "5 加 確定"
                                                                << "5" << false;
    // The second operator takes the place of the first without computing: 9 - 4 = 5, not 9 + 4 =
    // 13.
    QTest::newRow("operator replaced while waiting") << "9 加 減 4 確定"
                                                     << "5" << false;
    QTest::newRow("subtraction below zero") << "5 減 8 確定"
                                            << "-3" << false;
    // The point is appended to the 12 still on show but does not begin the new number, so 5
    // replaces the whole text: 12 + 5 = 17.
    QTest::newRow("point after an operator is lost") << "1 2 加 . =12. 5 確定"
                                                     << "17" << false;
    QTest::newRow("delete the last character") << "1 2 5 刪"
                                               << "12" << true;
    QTest::newRow("delete on an empty box") << "刪"
                                            << "" << true;
    // The caret stands at the start, yet 刪 removes the 5 at the end and the 4 is appended behind
    // 12.
    QTest::newRow("delete ignores the caret") << "1 2 5 kb:<Home> 刪 4"
                                              << "124" << true;
    QTest::newRow("trailing point dropped") << "7 . 確定"
                                            << "7" << false;
    QTest::newRow("rounded to four decimals") << "1 . 2 3 4 5 6 =1.23456 確定"
                                              << "1.2346" << false;
    // The bare = token checks for an empty box. Had the addition survived the clearing, confirming
    // would give 16.
    QTest::newRow("clear forgets the pending operation") << "1 2 加 3 C = 4 確定"
                                                         << "4" << false;
    // Keyboard digits go into the box itself, behind the 12, and do not count as the awaited new
    // number. Confirming therefore leaves 125 and does not add 12.
    QTest::newRow("keyboard digits after an operator join the value") << "1 2 加 kb:5 =125 確定"
                                                                      << "125" << false;
    // Since the number is still awaited, 乘 replaces the addition and takes 125 as its left side:
    // 125 × 2 = 250.
    QTest::newRow("keyboard digits, then the next operator") << "1 2 加 kb:5 乘 =125 2 確定"
                                                             << "250" << false;
    QTest::newRow("Enter hides without computing") << "1 2 加 3 Enter"
                                                   << "3" << false;
    QTest::newRow("opening again forgets the operation") << "1 2 加 3 Enter open 確定"
                                                         << "3" << false;
    QTest::newRow("digits held to ten characters") << "1 2 3 4 5 6 7 8 9 0 1 2"
                                                   << "1234567890" << true;
    // The product is close to 1e20, far above the currency limit of 922337203685477.5807, so the
    // box keeps its ten nines.
    QTest::newRow("a product beyond the currency range fails") << "9 9 9 9 9 9 9 9 9 9 乘 9 9 9 9 9 9 9 9 9 9 確定"
                                                               << "9999999999" << false;
    // An empty box is not turned into 0.
    QTest::newRow("empty box confirmed stays empty") << "確定"
                                                     << "" << false;
}

void TestKeypad::keySequences() {
    QFETCH(QString, sequence);
    QFETCH(QString, amount);
    QFETCH(bool, keypadShown);

    KeypadHost host;
    host.show();
    host.openKeypad();
    int changes = 0;
    // Connected after the opening, so changes made while the keypad was being shown are not
    // counted.
    connect(host.amount, &QLineEdit::textChanged, &host, [&changes] { ++changes; });

    const QStringList tokens = sequence.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token.startsWith(u'=')) {
            QCOMPARE(host.amount->text(), token.mid(1));
        } else if (token == QStringLiteral("kb:<Home>")) {
            // This case has to be tried before the general kb: prefix below, which would type
            // <Home> as plain text.
            QTest::keyClick(host.amount, Qt::Key_Home);
        } else if (token.startsWith(QStringLiteral("kb:"))) {
            QTest::keyClicks(host.amount, token.mid(3));
        } else if (token == QStringLiteral("Enter")) {
            QTest::keyClick(host.amount, Qt::Key_Return);
        } else if (token == QStringLiteral("open")) {
            host.openKeypad();
        } else {
            const int index = KeyIndex(token);
            QVERIFY2(index >= 0, qPrintable(token));
            // A hidden keypad here means that an earlier token closed it too soon; the message
            // names the token that could not be pressed.
            QVERIFY2(host.keypad->isVisible(), qPrintable(QStringLiteral("keypad closed before ") + token));
            ClickHotSpot(host.keypad, index);
            // Ends the sequence when the click helper has failed, as its own return does not stop
            // this loop.
            if (QTest::currentTestFailed())
                return;
        }
    }
    QCOMPARE(host.amount->text(), amount);
    QCOMPARE(host.keypad->isVisible(), keypadShown);
    // The box's own change handling ran for what the keypad wrote.
    QVERIFY(amount.isEmpty() || changes > 0);
    // Holds for the failing operations as well: confirming leaves neither an operator nor an
    // awaited number, so the next input starts afresh.
    if (sequence.endsWith(QStringLiteral("確定"))) {
        QCOMPARE(host.keypad->logic().PendingOperator(), QString());
        QVERIFY(!host.keypad->logic().StartNewNumber());
    }
}

void TestKeypad::confirmMovesToRemarkOnlyWhenEmpty_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("focusedBox");
    QTest::newRow("empty remark") << ""
                                  << "備註內容";
    QTest::newRow("remark present") << "早餐"
                                    << "支出金額";
}

void TestKeypad::confirmMovesToRemarkOnlyWhenEmpty() {
    QFETCH(QString, remark);
    QFETCH(QString, focusedBox);
    KeypadHost host;
    host.remark->setText(remark);
    host.show();
    QApplication::setActiveWindow(&host);
    host.openKeypad();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below have to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    ClickHotSpot(host.keypad, 8);
    ClickHotSpot(host.keypad, Keypad::Confirm);
    QCOMPARE(host.amount->text(), QStringLiteral("8"));
    QVERIFY(!host.keypad->isVisible());
    QVERIFY(QApplication::focusWidget());
    // An empty remark draws the focus to itself; one already filled in leaves it on the amount
    // box.
    QCOMPARE(QApplication::focusWidget()->objectName(), focusedBox);
    QCOMPARE(host.remark->text(), remark);
}

void TestKeypad::computedResultGoesInWholeWhileTypingStaysLimited() {
    KeypadHost host;
    host.show();
    host.openKeypad();
    // 10 ÷ 3 × puts 16 characters into the box, six more than typing may produce.
    for (int key : {1, 0, int(Keypad::Divide), 3, int(Keypad::Multiply)})
        ClickHotSpot(host.keypad, key);
    QCOMPARE(host.amount->text(), QStringLiteral("3.33333333333333"));
    // Typing cannot lengthen the computed text, but can edit it.
    QTest::keyClick(host.amount, Qt::Key_End);
    // The caret is at the end, so an accepted 7 would show up as a seventeenth character.
    QTest::keyClicks(host.amount, QStringLiteral("7"));
    QCOMPARE(host.amount->text(), QStringLiteral("3.33333333333333"));
    QTest::keyClick(host.amount, Qt::Key_Enter);
    QVERIFY(!host.keypad->isVisible());
    // Once the box holds a short text again, typing is held to ten characters.
    host.amount->clear();
    QTest::keyClicks(host.amount, QStringLiteral("123456789012"));
    QCOMPARE(host.amount->text(), QStringLiteral("1234567890"));
    // Editing down to ten characters keeps the caret where the user works.
    host.openKeypad();
    host.amount->clear();
    for (int key : {1, 0, int(Keypad::Divide), 3, int(Keypad::Multiply)})
        ClickHotSpot(host.keypad, key);
    // The caret stands after "3.3". Six deletions take the 16 characters down to ten, the point
    // where the typing limit applies again; setting the text anew there would throw the caret to
    // the end.
    host.amount->setCursorPosition(3);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(host.amount, Qt::Key_Delete);
    QCOMPARE(host.amount->text(), QStringLiteral("3.33333333"));
    QCOMPARE(host.amount->cursorPosition(), 3);
    // Ten characters are already full, so the 9 is refused in the middle of the text too.
    QTest::keyClicks(host.amount, QStringLiteral("9"));
    QCOMPARE(host.amount->text(), QStringLiteral("3.33333333"));
    host.keypad->hideKeypad();
}

// The arithmetic alone, for values the ten-character box cannot reach.
void TestKeypad::failingStepsChangeNothing_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("second");
    // What confirm() returns. When the step fails this is the second operand in its confirmed
    // form, not the first.
    QTest::addColumn<QString>("confirmed");

    // The sum, 1.8e15, is about twice the upper limit.
    QTest::newRow("sum beyond the currency range") << "900000000000000"
                                                   << "加"
                                                   << "900000000000000"
                                                   << "900000000000000";
    // The same distance below zero: -1.8e15 breaks the lower limit, and the positive second
    // operand comes back.
    QTest::newRow("difference beyond the currency range") << "-900000000000000"
                                                          << "減"
                                                          << "900000000000000"
                                                          << "900000000000000";
    // The result is the largest 64-bit integer read as ten-thousandths. Its 19 digits are more
    // than a double can hold, so the addition has to be exact.
    QTest::newRow("sum at the edge of the range") << "922337203685477"
                                                  << "加"
                                                  << "0.5807"
                                                  << "922337203685477.5807";
    // The divisor is not zero as written, but the quotient would be 1e16, outside the range. The
    // divisor then comes back rounded to four decimals, which is 0.
    QTest::newRow("quotient of a tiny divisor") << "1"
                                                << "除"
                                                << "0.0000000000000001"
                                                << "0";
    QTest::newRow("quotient normalised") << "2"
                                         << "除"
                                         << "3"
                                         << "0.6667";
    // Reading stops at the second point, so the text counts as 1.2 and 5 + 1.2 = 6.2.
    QTest::newRow("a text with two points adds its leading number") << "5"
                                                                    << "加"
                                                                    << "1.2.3"
                                                                    << "6.2";
}

void TestKeypad::failingStepsChangeNothing() {
    QFETCH(QString, first);
    QFETCH(QString, op);
    QFETCH(QString, second);
    QFETCH(QString, confirmed);
    // The keys are the same signs that PendingOperator() returns, so op serves for choosing the
    // operator and for checking it.
    const QHash<QString, KeypadLogic::Operator> ops{{QStringLiteral("加"), KeypadLogic::Operator::Add},
                                                    {QStringLiteral("減"), KeypadLogic::Operator::Subtract},
                                                    {QStringLiteral("乘"), KeypadLogic::Operator::Multiply},
                                                    {QStringLiteral("除"), KeypadLogic::Operator::Divide}};
    KeypadLogic logic;
    // Nothing is pending yet, so the first operator hands its operand back unchanged.
    QCOMPARE(logic.pressOperator(ops.value(op), first), first);
    QCOMPARE(logic.PendingOperator(), op);
    // Taking the flag stands for typing the first digit of the second number. While a new number
    // is awaited, confirming would skip the operation.
    QVERIFY(logic.takeStartNewNumber());
    QCOMPARE(logic.confirm(second), confirmed);
    QCOMPARE(logic.PendingOperator(), QString());
    // The stored left operand is cleared after failed steps too, so it cannot leak into the next
    // calculation.
    QCOMPARE(logic.Accumulator().units(), 0);
}

void TestKeypad::hoverAndPressOutlines() {
    KeypadHost host;
    host.show();
    host.openKeypad();
    Keypad* keypad = host.keypad;
    QLabel* five = keypad->hotSpot(5);
    QLabel* six = keypad->hotSpot(6);

    // A press on a key that is not lit draws nothing.
    QTest::mousePress(five, Qt::LeftButton, {}, five->rect().center());
    // -1 means that no key is outlined. The click still enters its 5 below: the drawing and the
    // key's function are independent.
    QCOMPARE(keypad->outlinedKey(), -1);
    QTest::mouseRelease(five, Qt::LeftButton, {}, five->rect().center());
    QCOMPARE(host.amount->text(), QStringLiteral("5"));

    SendMove(five, five->rect().center());
    QCOMPARE(keypad->outlinedKey(), 5);
    QVERIFY(!keypad->pressedLook());
    QVERIFY(keypad->hoverLit(5));
    QTest::mousePress(five, Qt::LeftButton, {}, five->rect().center());
    QVERIFY(keypad->pressedLook());
    QTest::mouseRelease(five, Qt::LeftButton, {}, five->rect().center());
    // The pressed look stays after the release and while the pointer stays on the key.
    SendMove(five, five->rect().topLeft());
    QCOMPARE(keypad->outlinedKey(), 5);
    QVERIFY(keypad->pressedLook());
    // Straight onto the neighbour: its outline replaces the first one, and going back outlines the first again.
    SendMove(six, six->rect().center());
    QCOMPARE(keypad->outlinedKey(), 6);
    QVERIFY(!keypad->pressedLook());
    SendMove(five, five->rect().center());
    QCOMPARE(keypad->outlinedKey(), 5);
    // The bare picture between the keys erases the drawing and every lit flag.
    const QPoint gap = keypad->mapFromGlobal(five->mapToGlobal(QPoint(five->width() + 1, 2)));
    // Makes sure the point really is bare picture; over a label, the move would say nothing about
    // leaving the keys.
    QVERIFY(!keypad->childAt(gap));
    SendMove(keypad, gap);
    QCOMPARE(keypad->outlinedKey(), -1);
    for (int i = 0; i < Keypad::KeyCount; ++i)
        QVERIFY(!keypad->hoverLit(i));

    // The outline is drawn in the raised colours around the hot-spot.
    SendMove(five, five->rect().center());
    const QImage image = keypad->grab().toImage();
    const QRect spot = five->geometry();
    // Top and left share one colour, right and bottom the other. QRect::right() and bottom() name
    // the last pixel inside, so those two lines are looked for one pixel further out. The
    // positions assume a grab at scale 1.
    QCOMPARE(image.pixelColor(spot.center().x(), spot.top()), QColor(122, 144, 124));
    QCOMPARE(image.pixelColor(spot.left(), spot.center().y()), QColor(122, 144, 124));
    QCOMPARE(image.pixelColor(spot.right() + 1, spot.center().y()), QColor(57, 68, 114));
    QCOMPARE(image.pixelColor(spot.center().x(), spot.bottom() + 1), QColor(57, 68, 114));
    KeepRendering(&host, QStringLiteral("keypad_open"));
    KeepRendering(keypad, QStringLiteral("keypad"));
    host.keypad->hideKeypad();
}

void TestKeypad::pictureAndHotSpots() {
    KeypadHost host;
    QVERIFY(!host.keypad->isVisible());
    QCOMPARE(host.keypad->objectName(), QStringLiteral("數字框"));
    QCOMPARE(host.keypad->geometry(), QRect(64, 424, 124, 142));
    // Indexed by key number: thirteen keys without a tip, then 清除 at 13 and the four operators at
    // 14 to 17. A change in the order or number of the keys has to be repeated here.
    const QStringList tips{"", "", "", "", "", "", "", "", "", "", "", "", "", "清除", "加", "減", "乘", "除"};
    for (int i = 0; i < Keypad::KeyCount; ++i) {
        auto* spot = host.keypad->findChild<QLabel*>(QStringLiteral("數字按鈕(%1)").arg(i));
        QVERIFY(spot);
        QCOMPARE(spot->toolTip(), tips.at(i));
    }
    // The picture is painted: the keypad is not blank where the 確定 key stands.
    const QImage image = host.keypad->grab().toImage();
    QVERIFY(image.pixelColor(host.keypad->hotSpot(Keypad::Confirm)->geometry().center()) != QColor(Qt::white));
    // A transparent pixel would also differ from white, so the check for full opacity is needed
    // beside the one above.
    QVERIFY(image.pixelColor(host.keypad->hotSpot(Keypad::Confirm)->geometry().center()).alpha() == 255);
}

QTEST_MAIN(TestKeypad)
#include "keypad_test.moc"
