// The picture button whose looks stay: how each kind of picture control of the windows answers the mouse, and that a
// screen reader finds a button it can press.
#include "picture_button.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using Look = PictureButton::Look;
// The data table stores its cells through Qt's metatype system, so this declaration lets a Look be
// a column and come back out of QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PictureButton::Look)

namespace {

// The rules of the windows' controls.
PictureButton::KeptRules RulesOf(const QString& kind) {
    // Both swap kinds share three rules and differ only in the look left after acting. Fields not
    // named here, such as afterMiss, keep the defaults of KeptRules.
    if (kind == QStringLiteral("swap, back to normal"))
        return {.anyMouseButton = true, .actsAnywhere = true, .moveLightsPressed = true, .afterAction = Look::Normal};
    if (kind == QStringLiteral("swap, kept pressed"))
        return {.anyMouseButton = true, .actsAnywhere = true, .moveLightsPressed = true, .afterAction = Look::Pressed};
    // The switches stay at their defaults, from which the strip rows expect that the right button
    // does nothing and that a release beside the button does not act. Such a miss ends in
    // afterMiss, so move, press, releaseAway gives Normal with 0 actions.
    if (kind == QStringLiteral("strip"))
        return {.afterAction = Look::Lit, .afterMiss = Look::Normal};
    // Any kind not matched above lands here, a misspelt one too, so the kind names in the rows
    // must match these strings exactly.
    return {}; // the settings window's leave button
}

// Delivers the event before returning, so the look can be read straight afterwards. The button
// argument is the one that changed and held is what is down after the event, which is why a
// release names its button but passes nothing held.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One step of the mouse: "move", "press" / "release" of the left button over the button, "pressRight" /
// "releaseRight", or "releaseAway" (the left button let go beside it).
void Step(QWidget* button, const QString& step) {
    const QPoint on = button->rect().center();
    // For the 40 by 30 button of the table test this is (60, 3), beyond its columns 0 to 39, while
    // the point on it is (19, 14).
    const QPoint away(button->width() + 20, 3);
    if (step == QStringLiteral("move"))
        Send(button, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    else if (step == QStringLiteral("press"))
        Send(button, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    else if (step == QStringLiteral("release"))
        Send(button, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    else if (step == QStringLiteral("releaseAway"))
        Send(button, QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
    else if (step == QStringLiteral("pressRight"))
        Send(button, QEvent::MouseButtonPress, on, Qt::RightButton, Qt::RightButton);
    else if (step == QStringLiteral("releaseRight"))
        Send(button, QEvent::MouseButtonRelease, on, Qt::RightButton, Qt::NoButton);
    else
        qFatal("unknown step %s", qPrintable(step));
}

} // namespace

class PictureButtonTest : public QObject {
    Q_OBJECT

private slots:
    void keptLooksFollowTheirRules_data();
    void keptLooksFollowTheirRules();
    void theWindowGivesTheNormalLookBack();
    void aScreenReaderPressesIt();
};

void PictureButtonTest::keptLooksFollowTheirRules_data() {
    // Each row streams its cells in the order of these columns and with their types; a plain
    // string literal becomes the QString of this first one.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("actions");

    QTest::newRow("swap: a move lights") << "swap, kept pressed" << QStringList{"move"} << Look::Lit << 0;
    QTest::newRow("swap: held, a move keeps it pressed")
        << "swap, kept pressed" << QStringList{"move", "press", "move"} << Look::Pressed << 0;
    QTest::newRow("swap: acts released away from it")
        << "swap, kept pressed" << QStringList{"move", "press", "releaseAway"} << Look::Pressed << 1;
    QTest::newRow("swap: back to normal after acting")
        << "swap, back to normal" << QStringList{"move", "press", "release"} << Look::Normal << 1;
    QTest::newRow("swap: the right button acts too")
        << "swap, back to normal" << QStringList{"pressRight", "releaseRight"} << Look::Normal << 1;
    // This last move is the same event as the one in the held row above, with no button reported
    // down. Only the release before it differs, so the button has to remember the press itself for
    // one row to end Pressed and the other Lit.
    QTest::newRow("swap: a move lights a pressed look let go")
        << "swap, kept pressed" << QStringList{"press", "release", "move"} << Look::Lit << 1;
    // Acting would have left Pressed under these rules, so Lit with 0 actions shows that the
    // release was ignored.
    QTest::newRow("swap: a release without a press does nothing")
        << "swap, kept pressed" << QStringList{"move", "release"} << Look::Lit << 0;
    QTest::newRow("strip: acts on it and stays lit")
        << "strip" << QStringList{"move", "press", "release"} << Look::Lit << 1;
    QTest::newRow("strip: released away, the press is taken back")
        << "strip" << QStringList{"move", "press", "releaseAway"} << Look::Normal << 0;
    QTest::newRow("strip: the right button neither presses nor acts")
        << "strip" << QStringList{"pressRight", "releaseRight"} << Look::Normal << 0;
    // Pressed is also the look after a real click on this kind, so the count, 0 here and 1 in the
    // last row, tells a miss from an action.
    QTest::newRow("leave: released away, it stays pressed")
        << "leave" << QStringList{"move", "press", "releaseAway"} << Look::Pressed << 0;
    QTest::newRow("leave: a move keeps a pressed look let go")
        << "leave" << QStringList{"press", "releaseAway", "move"} << Look::Pressed << 0;
    QTest::newRow("leave: acts on it") << "leave" << QStringList{"move", "press", "release"} << Look::Pressed << 1;
}

void PictureButtonTest::keptLooksFollowTheirRules() {
    QFETCH(QString, kind);
    QFETCH(QStringList, steps);
    QFETCH(Look, look);
    QFETCH(int, actions);
    QWidget window;
    window.resize(200, 100);
    auto* button = new PictureButton(RulesOf(kind), &window);
    button->setGeometry(10, 10, 40, 30);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    window.show();
    for (const QString& step : steps)
        Step(button, step);
    QCOMPARE(button->look(), look);
    QCOMPARE(clicked.count(), actions);
}

void PictureButtonTest::theWindowGivesTheNormalLookBack() {
    QWidget window;
    auto* button = new PictureButton(RulesOf(QStringLiteral("swap, kept pressed")), &window);
    button->resize(20, 20);
    QPixmap normal(20, 20), lit(20, 20);
    normal.fill(Qt::red);
    lit.fill(Qt::green);
    button->setLookPixmaps(normal, lit, {}, {});
    window.show();
    Step(button, QStringLiteral("move"));
    QCOMPARE(button->shownPicture().toImage(), lit.toImage());
    // Pressed without a picture of its own, it shows the normal one.
    Step(button, QStringLiteral("press"));
    QCOMPARE(button->look(), Look::Pressed);
    QCOMPARE(button->shownPicture().toImage(), normal.toImage());
    Step(button, QStringLiteral("release"));
    // Under these rules the release acts and leaves the button Pressed; the Normal look comes from
    // this call by the owner.
    button->setLook(Look::Normal);
    QCOMPARE(button->shownPicture().toImage(), normal.toImage());
    // A button with no normal picture draws nothing in the normal look.
    button->setLookPixmaps({}, lit, {}, {});
    QVERIFY(button->shownPicture().isNull());
}

void PictureButtonTest::aScreenReaderPressesIt() {
    QWidget window;
    auto* button = new PictureButton(RulesOf(QStringLiteral("leave")), &window);
    button->resize(20, 20);
    button->setAccessibleName(QStringLiteral("離開"));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    window.show();
    // Qt keeps ownership of the returned interface, so the test must not delete it.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    QVERIFY(access);
    QCOMPARE(access->role(), QAccessible::Button);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("離開"));
    QVERIFY(access->actionInterface());
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // An accessible press may click only after a short animation, so this runs the event loop
    // until the click arrives instead of comparing at once.
    QTRY_COMPARE(clicked.count(), 1);
}

QTEST_MAIN(PictureButtonTest)
#include "picture_button_test.moc"
