// The main window: the start-up sequence, the main menu's image buttons, the drawn title bar, dragging, the login
// panel and the terms window.
#include "codec.h"
#include "entry_undo.h"
#include "kept_drawing.h"
#include "login_panel.h"
#include "picture_button.h"
#include "settings.h"
#include "startup_fixture.h"
#include "terms_window.h"
#include "update_check.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// sendEvent delivers the event at once to exactly this widget, with no search for a child under
// the pointer, so the handlers have run by the time the call returns. The position is in the
// widget's own coordinates; the global one is worked out here, at sending time, so it stays right
// after the window has moved.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
// A move has no button of its own, so the button argument is NoButton and only the held set tells
// a hover from a drag. The default is a hover.
void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
void Press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    // Qt counts the button just pressed among the buttons held, so it is passed twice. A release,
    // below, no longer counts it.
    SendMouse(w, QEvent::MouseButtonPress, pos, button, button);
}
void Release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// Delivers a mouse event as the window system does: to the child under the pointer, or else the window itself.
void SendAt(主視窗& w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // childAt finds visible children only and gives null over the bare background. Press, Move and
    // Release skip this step and send to the widget they are given, whatever lies over the point.
    QWidget* receiver = w.childAt(pos);
    if (!receiver)
        receiver = &w;
    // The position has to be in the receiver's coordinates: a point 10 pixels into a child at x 24
    // is 34 for the window and 10 for the child.
    SendMouse(receiver, type, receiver->mapFrom(&w, pos), button, buttons);
}

// Gives null when no picture button has this name. CentreOf and the tests use the result
// unchecked, so the name must be one the window really holds.
PictureButton* Image(主視窗& w, const QString& name) {
    return w.findChild<PictureButton*>(name);
}
QPoint CentreOf(主視窗& w, const QString& name) {
    // geometry() is relative to the parent, so this is a point of the window only for a picture
    // that is a direct child of it.
    return Image(w, name)->geometry().center();
}
// A point of the bare background: below the faces, left of the settings corner.
const QPoint Bare(200, 140);

// Names the visible pictures by position, counted from 1: "2" means that only stack[1] shows, and
// "12" would mean two at once. One comparison thus checks both which picture shows and that no
// other does. isVisible() needs a shown window; a minimised one still counts as visible.
QString Visible(const std::array<PictureButton*, 3>& stack) {
    QString shown;
    for (int i = 0; i < 3; ++i)
        if (stack[i]->isVisible())
            shown += QString::number(i + 1);
    return shown;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but fills the table for the slot of the same name without the ending, which then runs
// once per row, so the two names must match.
class StartupWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test knows this name and calls the slot after every test and after every data row, also
    // when the test left early on a failed check.
    void cleanup();

    void firstRunInEmptyFolder();
    void startUpBySettings_data();
    void startUpBySettings();
    void oldMarkersAndSecondCopy_data();
    void oldMarkersAndSecondCopy();
    void undoCopiesAnEarlierRunLeftGo_data();
    void undoCopiesAnEarlierRunLeftGo();
    void askedToShowBringsTheWindowOnTop_data();
    void askedToShowBringsTheWindowOnTop();
    void menuLayout_data();
    void menuLayout();
    void functionButtons_data();
    void functionButtons();
    void functionWindowClosedOtherwiseBringsMenuBack();
    void settingsCorner();
    void stackedButtons_data();
    void stackedButtons();
    void dragByBackground();
    void splashCoversTheButtons();

    void loginOpensOnMatch_data();
    void loginOpensOnMatch();
    void lookStartsAfterLoginOnlyWithModeZero_data();
    void lookStartsAfterLoginOnlyWithModeZero();
    void loginShowToggleAndEnd();
    void loginReplacesTheOlderForm_data();
    void loginReplacesTheOlderForm();

    void termsWindowAsOpened();
    void termsAgreeWritesMarker();
    void termsDecline_data();
    void termsDecline();
    void termsMarkerCannotBeWritten_data();
    void termsMarkerCannotBeWritten();
    void termsAskedAgainOnceMarkerDeleted();
};

void StartupWindowTest::cleanup() {
    // The list is taken before the deletion and judged after it. A window left open therefore
    // fails its own test but is already gone when the next row starts, where a search by name
    // could otherwise find it.
    const auto open = OpenWindows();
    DeleteTopLevels();
    QVERIFY2(open.isEmpty(), "a window was left open");
}

void StartupWindowTest::firstRunInEmptyFolder() {
    TestContext t;
    auto w = Start(t);
    // The start makes the settings folder but not the settings file, so a later start can find the
    // folder without the file.
    QVERIFY(QFileInfo(t.path(QStringLiteral("設定"))).isDir());
    QVERIFY(!t.exists(QStringLiteral("設定/設定記錄.bat")));
    // With no settings file the look is armed as in the automatic mode, even while the terms are
    // pending. The event loop does not run here, so the 150 ms timer stays active and the state
    // stays at "1".
    QVERIFY(w->updateCheck().timer().isActive());
    QCOMPARE(w->updateCheck().timer().interval(), 150);
    QCOMPARE(w->updateCheck().state(), QStringLiteral("1"));
    auto* terms = TopLevel<>(QStringLiteral("同意視窗"));
    QVERIFY(terms && terms->isVisible());
    QVERIFY(!w->isVisible());
    QVERIFY(!w->loginPanel()->isVisible());
    QCOMPARE(t.endCount, 0);
    // Taken down by hand, since nobody answers the terms in this test and cleanup() reports
    // windows left open.
    delete terms;
    w.reset();
}

// field0 is the mode and field1 the stored password. login says whether the panel must show, look
// whether the timer must run straight after the start.
void StartupWindowTest::startUpBySettings_data() {
    QTest::addColumn<QString>("field0");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<bool>("login");
    QTest::addColumn<bool>("look");

    QTest::newRow("manual, no password: menu at once") << "1"
                                                       << "" << false << false;
    QTest::newRow("automatic") << "0"
                               << "" << false << true;
    QTest::newRow("empty mode counts as automatic") << ""
                                                    << "" << false << true;
    QTest::newRow("mode 2: no look") << "2"
                                     << "" << false << false;
    // The mode is "0" here and in the next row, yet look is false: while the panel waits for the
    // password, the look is held back.
    QTest::newRow("hash: login, no look yet") << "0" << HashPassword(QStringLiteral("abc")) << true << false;
    QTest::newRow("older form: login") << "0" << Encode(QStringLiteral("abc"), 65) << true << false;
    // In this row and the last one field 1 is not empty, yet no panel appears. What counts is
    // whether the field yields a password, not whether it holds text.
    QTest::newRow("older form decoding to nothing: no panel") << "0"
                                                              << "41A" << false << true;
    QTest::newRow("shift alone: no panel") << "1"
                                           << "41" << false << false;
}

void StartupWindowTest::startUpBySettings() {
    QFETCH(QString, field0);
    QFETCH(QString, field1);
    QFETCH(bool, login);
    QFETCH(bool, look);
    TestContext t;
    // Without the acceptance marker the terms window would come first and the main window would
    // stay hidden.
    WriteAcceptance(t);
    WriteSettings(t, field0, field1);
    auto w = Start(t);
    QVERIFY(w->isVisible());
    QVERIFY(!TopLevel<>(QStringLiteral("同意視窗")));
    QCOMPARE(w->loginPanel()->isVisible(), login);
    QCOMPARE(w->updateCheck().timer().isActive(), look);
    // The window takes the size of what it shows: 307 by 84 for the login panel, which fills it
    // from the corner, or 400 by 150 for the menu.
    QCOMPARE(w->size(), login ? QSize(307, 84) : QSize(400, 150));
    if (login) {
        QCOMPARE(w->loginPanel()->pos(), QPoint(0, 0));
        QCOMPARE(w->loginPanel()->size(), QSize(307, 84));
    }
    QCOMPARE(t.endCount, 0);
}

void StartupWindowTest::oldMarkersAndSecondCopy_data() {
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("first copy") << false;
    QTest::newRow("second copy") << true;
}

void StartupWindowTest::oldMarkersAndSecondCopy() {
    QFETCH(bool, secondCopy);
    TestContext t;
    // These are exactly the names the start removes. vx19.txt and vx35.txt, added in the loop
    // below, lie just outside them and must survive, which shows that the removal does not go by a
    // pattern such as vx*.txt.
    const QStringList old = {"vx20.txt", "vx21.txt", "vx31.txt", "vx32.txt", "vx33.txt", "vx34.txt"};
    for (const QString& name : old + QStringList{"vx35.txt", "vx19.txt"}) {
        QFile file(t->markerFolder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Both hooks have to be set before Start, which is where they are asked.
    t->anotherCopyRunning = [secondCopy] { return secondCopy; };
    QList<int> askedToShow; // the ends of the program so far, at each ask
    // Records the end count at the moment of asking instead of a plain flag. A list of {0} proves
    // one ask, made before the end; an ask after the end would give {1}, and two asks two entries.
    t->askRunningCopyToShow = [&askedToShow, &t] { askedToShow.append(t.endCount); };
    auto w = Start(t);

    // Checked for both rows: a second copy removes the old markers too. entryList sorts by name,
    // so the expected order is fixed.
    QCOMPARE(QDir(t->markerFolder).entryList(QDir::Files), (QStringList{"vx19.txt", "vx35.txt"}));
    QCOMPARE(t.endCount, secondCopy ? 1 : 0);
    // A second copy asks the running one to come to the front, before it ends, so that the user sees the program.
    QCOMPARE(askedToShow, secondCopy ? QList<int>{0} : QList<int>{});
    if (secondCopy) {
        // Ends at once, touching nothing else: no folder, no terms window, no look, nothing shown.
        QVERIFY(QDir(t.folder()).isEmpty());
        // These checks work because the main window object exists in both cases; for a second copy
        // it is merely never shown.
        QVERIFY(!TopLevel<>(QStringLiteral("同意視窗")));
        QVERIFY(!w->updateCheck().timer().isActive());
        QVERIFY(!w->isVisible());
    } else {
        QVERIFY(TopLevel<>(QStringLiteral("同意視窗")));
    }
    // For a second copy there is no terms window; TopLevel then gives null, and deleting null does
    // nothing.
    delete TopLevel<>(QStringLiteral("同意視窗"));
}

void StartupWindowTest::undoCopiesAnEarlierRunLeftGo_data() {
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("first copy") << false;
    QTest::newRow("second copy") << true;
}

// What the undo of a run that was killed kept of the months waits in the program folder's own folder; the next start
// removes it. A second copy, which the running one's lock turns away, leaves the running one's files alone, and a
// run on another program folder keeps its own folder.
void StartupWindowTest::undoCopiesAnEarlierRunLeftGo() {
    QFETCH(bool, secondCopy);
    TestContext t;
    // Never started. It only lends a second program folder, whose undo folder must come through
    // the start of t untouched.
    TestContext other;
    const QString folder = UndoFolderPath(t.folder());
    const QString otherFolder = UndoFolderPath(other.folder());
    for (const QString& dir : {folder, otherFolder}) {
        QVERIFY(QDir().mkpath(dir));
        // The same file name goes into both folders, so only the folder can decide which copy is
        // removed.
        QFile file(dir + u"/xelorvan-undo-Ab12Cd"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\"1日\",\"餐費\"") > 0);
    }
    t->anotherCopyRunning = [secondCopy] { return secondCopy; };
    auto w = Start(t);
    // The folder must be empty exactly when this is the first copy. entryList is also empty for a
    // folder that no longer exists, so the check holds whether the start removes the files alone
    // or the folder as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files).isEmpty(), !secondCopy);
    QCOMPARE(QDir(otherFolder).entryList(QDir::Files), QStringList{u"xelorvan-undo-Ab12Cd"_qs});
    delete TopLevel<>(QStringLiteral("同意視窗"));
}

void StartupWindowTest::askedToShowBringsTheWindowOnTop_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("front"); // the object name of the window that comes to the front
    QTest::newRow("the menu behind another window") << "menu" << "主視窗";
    QTest::newRow("the menu minimised") << "minimised" << "主視窗";
    QTest::newRow("a function window open") << "A_1" << "A_1";
    QTest::newRow("the terms pending") << "terms" << "同意視窗";
}

// Brings the program to each state, gives the front to a foreign window, then calls the hook and
// checks which window is active. The window to expect is looked up by object name, so the same
// steps serve the menu, a function window and the terms.
void StartupWindowTest::askedToShowBringsTheWindowOnTop() {
    QFETCH(QString, state);
    QFETCH(QString, front);
    TestContext t;
    // With neither marker nor settings the start stops at the terms window, which is the state
    // this row needs.
    if (state != u"terms") {
        WriteAcceptance(t);
        WriteSettings(t, QStringLiteral("1"));
    }
    auto w = Start(t);
    if (state == u"minimised") {
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
    } else if (state == u"A_1") {
        // A press and a release on the picture open A_1 and hide the menu, so A_1 is the window
        // that has to come forward.
        Press(w.get(), CentreOf(*w, QStringLiteral("支出按鈕")));
        Release(w.get(), CentreOf(*w, QStringLiteral("支出按鈕")));
    }
    QWidget* expected = TopLevel<>(front);
    QVERIFY(expected && expected->isVisible());
    // Another program's window has the front.
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    other.activateWindow();
    // Activation goes through the window system and arrives later, so it is awaited. Without this
    // wait the expected window could still be active from the start, and the check after
    // bringToFront would pass without any effect of the call.
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    t->bringToFront();
    QTRY_COMPARE(QApplication::activeWindow(), expected);
    QVERIFY(expected->isVisible());
    QVERIFY(!expected->isMinimized());
    // Nothing else changes: the menu stays hidden behind an open window, the start-up's work stays as it was.
    QCOMPARE(w->isVisible(), front == u"主視窗");
    QCOMPARE(t.endCount, 0);
    // The main window belongs to w and must not be deleted twice. A function window or the terms
    // window is not held by w here and is removed by hand.
    if (expected != w.get())
        delete expected;
}

// Places are in window coordinates. Pictures of one stack share a place and differ only in which
// one shows: both 縮小 rows sit at (350, 5), and only the first is visible.
void StartupWindowTest::menuLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("visible");
    QTest::newRow("支出按鈕") << "支出按鈕" << QRect(24, 48, 145, 81) << true;
    QTest::newRow("分析按鈕") << "分析按鈕" << QRect(176, 48, 97, 81) << true;
    QTest::newRow("統計按鈕") << "統計按鈕" << QRect(280, 48, 97, 81) << true;
    QTest::newRow("設定功能") << "設定功能" << QRect(366, 116, 32, 31) << true;
    QTest::newRow("系統圖") << "系統圖" << QRect(360, 40, 32, 31) << false;
    QTest::newRow("縮小_JPG1") << "縮小_JPG1" << QRect(350, 5, 21, 21) << true;
    QTest::newRow("縮小_JPG2") << "縮小_JPG2" << QRect(350, 5, 21, 21) << false;
    QTest::newRow("關閉_JPG3") << "關閉_JPG3" << QRect(374, 5, 21, 21) << false;
    QTest::newRow("關閉_JPG1") << "關閉_JPG1" << QRect(374, 5, 21, 21) << true;
    // Spans x 56 to 349 and y 64 to 101, across parts of all three function buttons, so it has to
    // start hidden or it would cover them.
    QTest::newRow("啟動圖形") << "啟動圖形" << QRect(56, 64, 294, 38) << false;
}

void StartupWindowTest::menuLayout() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, visible);
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    QCOMPARE(w->windowTitle(), QStringLiteral("Xe Lorvan"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->size(), QSize(400, 150));
    // Looked up as a plain QWidget, because not every row need be a PictureButton. The cast
    // further down gives null for the others and skips the picture check.
    auto* control = w->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->isVisible(), visible);
    if (auto* image = qobject_cast<PictureButton*>(control))
        QVERIFY(!image->picture().isNull());
}

// The rows vary where the button is released and which mouse button is used, as neither may
// matter: the press alone picks the function, and the release opens it even at (-80, 400), far
// outside the 400 by 150 window.
void StartupWindowTest::functionButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("mouseButton");
    QTest::newRow("支出按鈕 released on it") << "支出按鈕"
                                             << "A_1" << QPoint(90, 90) << int(Qt::LeftButton);
    QTest::newRow("分析按鈕 released elsewhere") << "分析按鈕"
                                                 << "A_2" << QPoint(30, 20) << int(Qt::LeftButton);
    QTest::newRow("統計按鈕 released outside the window") << "統計按鈕"
                                                          << "總和" << QPoint(-80, 400) << int(Qt::RightButton);
}

void StartupWindowTest::functionButtons() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, mouseButton);
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    const QRect before = w->geometry();
    PictureButton* image = Image(*w, button);

    // Sent to the window, not to the picture, so the window has to work out from the position
    // which picture was hit.
    Press(w.get(), image->geometry().center(), Qt::MouseButton(mouseButton));
    QVERIFY(image->isHidden()); // the face of the background shows: pressed
    QVERIFY(w->isVisible());
    Release(w.get(), releaseAt, Qt::MouseButton(mouseButton));
    // isHidden() and not isVisible(): the menu is hidden by now, so isVisible() would be false for
    // every picture in it. isHidden() shows that the picture itself was put back, ready for the
    // menu's return.
    QVERIFY(!image->isHidden());
    QVERIFY(!w->isVisible());
    auto* opened = TopLevel<>(window);
    QVERIFY(opened && opened->isVisible());
    // The window owns itself: close() leads to its deletion, so the test must neither delete it
    // nor use the pointer once it has closed.
    QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));

    // The way every function window leaves.
    w->showMenu();
    opened->close();
    QVERIFY(w->isVisible());
    // Hiding and showing the menu again must not shift it or change its size.
    QCOMPARE(w->geometry(), before);
    // The deletion after close() waits for the event loop, which QTRY_VERIFY runs while it polls.
    QTRY_VERIFY(!TopLevel<>(window));
}

// Covers the case where a function window closes without calling showMenu first: the menu must
// return by itself, except once the program is ending.
void StartupWindowTest::functionWindowClosedOtherwiseBringsMenuBack() {
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    Press(w.get(), CentreOf(*w, QStringLiteral("分析按鈕")));
    Release(w.get(), CentreOf(*w, QStringLiteral("分析按鈕")));
    auto* opened = TopLevel<>(QStringLiteral("A_2"));
    QVERIFY(opened && !w->isVisible());
    opened->close(); // not through its own exits
    // The old window has to be really gone before the next one is opened; from here on the pointer
    // is invalid until it is assigned again below.
    QTRY_VERIFY(!TopLevel<>(QStringLiteral("A_2")));
    QVERIFY(w->isVisible());

    // While the program ends, a closing window does not bring the menu back.
    Press(w.get(), CentreOf(*w, QStringLiteral("統計按鈕")));
    Release(w.get(), CentreOf(*w, QStringLiteral("統計按鈕")));
    opened = TopLevel<>(QStringLiteral("總和"));
    QVERIFY(opened);
    // Must come before close(), since the order is the point: with the end already under way, the
    // same close that brought the menu back above has to leave it hidden.
    t->endProgram();
    opened->close();
    QTRY_VERIFY(!TopLevel<>(QStringLiteral("總和")));
    QVERIFY(!w->isVisible());
    QCOMPARE(t.endCount, 1);
}

void StartupWindowTest::settingsCorner() {
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    PictureButton* corner = w->設定功能;
    // 系統圖 is a hidden control that keeps the normal picture of the corner. Comparing images shows
    // that the picture put back is that one and not just some picture.
    const QImage normal = w->系統圖->picture().toImage();

    Move(w.get(), corner->geometry().center());
    QVERIFY(corner->picture().isNull()); // lit: the background's corner shows
    // Moving from the lit corner onto another picture leaves it lit; only a move over the bare
    // background puts the picture back.
    Move(w.get(), CentreOf(*w, QStringLiteral("支出按鈕")));
    QVERIFY(corner->picture().isNull()); // another control is not the bare background
    Move(w.get(), Bare);
    QCOMPARE(corner->picture().toImage(), normal);

    Press(w.get(), corner->geometry().center());
    QVERIFY(w->isVisible());
    // Released on the background, not on the corner: as with the function buttons, the press
    // decides what opens.
    Release(w.get(), Bare);
    auto* setup = TopLevel<>(QStringLiteral("SETUP"));
    QVERIFY(setup && setup->isVisible());
    QVERIFY(!w->isVisible());
    w->showMenu();
    setup->close();
    QTRY_VERIFY(!TopLevel<>(QStringLiteral("SETUP")));
    QVERIFY(w->isVisible());
}

// Both stacks follow the same rules up to the action, so one test body serves both, and the rows
// pick which stack is used and which must stay at rest.
void StartupWindowTest::stackedButtons_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("minimise") << false;
    QTest::newRow("close") << true;
}

void StartupWindowTest::stackedButtons() {
    QFETCH(bool, close);
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    const auto& stack = close ? w->關閉_JPG : w->縮小_JPG;
    const auto& other = close ? w->縮小_JPG : w->關閉_JPG;
    // The pictures of a stack lie on one place, so this point hits whichever of them shows: (360,
    // 15) for minimise and (384, 15) for close.
    const QPoint at = stack[0]->geometry().center();

    QCOMPARE(Visible(stack), QStringLiteral("1"));
    Move(w.get(), at);
    QCOMPARE(Visible(stack), QStringLiteral("2"));
    // Leaving for the background returns the stack from its lit picture to the normal one. The
    // hover is then repeated, so that the press starts from the lit state.
    Move(w.get(), Bare);
    QCOMPARE(Visible(stack), QStringLiteral("1"));
    Move(w.get(), at);
    Move(w.get(), at + QPoint(1, 0)); // still lit: only the normal picture reacts to a move
    QCOMPARE(Visible(stack), QStringLiteral("2"));
    Press(w.get(), at);
    QCOMPARE(Visible(stack), QStringLiteral("3"));
    // The press by itself only shows the third picture; nothing ends or minimises until the next
    // move.
    QCOMPARE(t.endCount, 0);
    // The slightest move over the pressed picture acts, released or not.
    Move(w.get(), at + QPoint(1, 1), Qt::LeftButton);
    QCOMPARE(Visible(other), QStringLiteral("1"));
    if (close) {
        QCOMPARE(t.endCount, 1);
    } else {
        QCOMPARE(t.endCount, 0);
        // Minimising also resets the stack, so that the window does not come back with its button
        // drawn as pressed. Visible() can still be used, as a minimised window counts as visible.
        QVERIFY(w->windowState() & Qt::WindowMinimized);
        QCOMPARE(Visible(stack), QStringLiteral("1"));
    }
    Release(w.get(), at);
}

void StartupWindowTest::dragByBackground() {
#if defined(_WIN32)
    QSKIP("Windows moves the window in its own move loop, which events sent to the window do not drive");
#endif
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    w->move(100, 100);
    // Read back instead of assumed to be (100, 100), because the window system may place the
    // window elsewhere.
    const QPoint start = w->pos();

    Press(w.get(), Bare);
    // The window moves by the distance between pointer and grip: gripped at (200, 140) and moved
    // to (230, 152), it shifts by (30, 12).
    Move(w.get(), Bare + QPoint(30, 12), Qt::LeftButton);
    QCOMPARE(w->pos(), start + QPoint(30, 12));
    // The window followed the pointer: the grip point is under it again.
    Move(w.get(), Bare + QPoint(-5, 0), Qt::LeftButton | Qt::RightButton); // not the left button alone
    QCOMPARE(w->pos(), start + QPoint(30, 12));
    Release(w.get(), Bare);
    // After the release a move without a button is a mere hover and must leave the window where it
    // is.
    Move(w.get(), Bare + QPoint(20, 20));
    QCOMPARE(w->pos(), start + QPoint(30, 12));

    // A press on a picture does not grip the window.
    Press(w.get(), CentreOf(*w, QStringLiteral("設定功能")), Qt::RightButton);
    // Had the press gripped the window at the corner's centre, (381, 131), this move to (200, 140)
    // would shift it by (-181, 9).
    Move(w.get(), Bare, Qt::LeftButton);
    QCOMPARE(w->pos(), start + QPoint(30, 12));
}

void StartupWindowTest::splashCoversTheButtons() {
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    QLabel* splash = w->updateCheck().splash();
    // Starts the look by hand, because mode "1" does not start it. The splash appears only after a
    // timer has run, hence the wait.
    w->StartUpdateCheck();
    QTRY_VERIFY(splash->isVisible());
    // The point has to lie on the splash and on the button at once, which the next check makes
    // sure of. Otherwise the presses below would prove nothing about covering.
    const QPoint over = splash->geometry().topLeft() + QPoint(20, 15);
    QVERIFY(w->支出按鈕->geometry().contains(over));

    // Neither the button under the splash nor the background reacts.
    const QPoint start = w->pos();
    // SendAt is needed here: it finds the topmost child, the splash, as a real click would. Press
    // would hand the event straight to the window and pass the splash by.
    SendAt(*w, QEvent::MouseButtonPress, over, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!w->支出按鈕->isHidden());
    // A move with the left button held, as in a drag. The window would follow it if the press had
    // reached the background.
    SendAt(*w, QEvent::MouseMove, over + QPoint(30, 5), Qt::NoButton, Qt::LeftButton);
    SendAt(*w, QEvent::MouseButtonRelease, over + QPoint(30, 5), Qt::LeftButton, Qt::NoButton);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pos(), start);
    QVERIFY(!TopLevel<>(QStringLiteral("A_1")));

    // Beside the splash the button works as ever.
    const QPoint beside = w->支出按鈕->geometry().bottomLeft() + QPoint(10, -5);
    QVERIFY(!splash->geometry().contains(beside));
    SendAt(*w, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
    SendAt(*w, QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
    auto* opened = TopLevel<>(QStringLiteral("A_1"));
    QVERIFY(opened && opened->isVisible());
    // The wait below runs the event loop, in which the look's timer could otherwise fire and carry
    // the look on while the windows are being closed.
    w->updateCheck().timer().stop();
    w->showMenu();
    opened->close();
    QTRY_VERIFY(!TopLevel<>(QStringLiteral("A_1")));
}

// opensAt counts from 0: with "abc" stored and a, b, c, d typed, the panel opens at index 2, on
// the c, and the d is never typed. Each form, hash and older, has a matching row, a letter case
// row and a Chinese one.
void StartupWindowTest::loginOpensOnMatch_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("typed"); // one change of the box each
    QTest::addColumn<int>("opensAt");       // index of the change that opens, -1 for none

    const QStringList abcd = {"a", "b", "c", "d"};
    QTest::newRow("hash, one character too long") << HashPassword(QStringLiteral("abc")) << abcd << 2;
    QTest::newRow("older form, one character too long") << Encode(QStringLiteral("abc"), 70) << abcd << 2;
    QTest::newRow("letter case matters") << HashPassword(QStringLiteral("abc")) << QStringList{"A", "B", "C"} << -1;
    QTest::newRow("older form, case") << Encode(QStringLiteral("Ab1"), 90) << QStringList{"a", "b", "1"} << -1;
    QTest::newRow("Chinese password") << HashPassword(QStringLiteral("密碼")) << QStringList{"密", "碼"} << 1;
    QTest::newRow("older form, Chinese") << Encode(QStringLiteral("記帳"), 65) << QStringList{"記帳"} << 0;
}

// No button confirms the password: the panel compares after each change of the box and opens at
// the first match. The loop therefore checks after every change that the panel is still there, up
// to the one that must open it.
void StartupWindowTest::loginOpensOnMatch() {
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(int, opensAt);
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"), stored);
    auto w = Start(t);
    LoginPanel* panel = w->loginPanel();
    QVERIFY(panel->isVisible());
    for (int i = 0; i < typed.size(); ++i) {
        typeText(panel->輸入密碼, typed[i]);
        // A negative opensAt keeps this branch for every change, so those rows end with the panel
        // still open.
        if (i < opensAt || opensAt < 0) {
            QVERIFY2(panel->isVisible(), qPrintable(QStringLiteral("opened at change %1").arg(i)));
            continue;
        }
        QVERIFY(!panel->isVisible());
        // The typed password does not stay behind in the hidden box.
        QVERIFY(panel->輸入密碼->text().isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(w->size(), QSize(400, 150));
        break;
    }
    QCOMPARE(t.endCount, 0);
}

void StartupWindowTest::lookStartsAfterLoginOnlyWithModeZero_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("look");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("1") << "1" << false;
}

void StartupWindowTest::lookStartsAfterLoginOnlyWithModeZero() {
    QFETCH(QString, mode);
    QFETCH(bool, look);
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, mode, Encode(QStringLiteral("pw"), 77));
    auto w = Start(t);
    const QPoint corner = w->pos();
    QVERIFY(!w->updateCheck().timer().isActive());
    typeText(w->loginPanel()->輸入密碼, QStringLiteral("pw"));
    QVERIFY(!w->loginPanel()->isVisible());
    // The window grows from the panel's size to the menu's on login, and it must grow to the right
    // and downwards only.
    QCOMPARE(w->pos(), corner); // the top-left corner stays
    QCOMPARE(w->updateCheck().timer().isActive(), look);
}

void StartupWindowTest::loginShowToggleAndEnd() {
    TestContext t;
    WriteAcceptance(t);
    WriteSettings(t, QStringLiteral("1"), HashPassword(QStringLiteral("secret")));
    // Taken before the start, so that the comparison at the end also covers anything the start
    // itself might write.
    const QByteArray settingsBefore = t.readBytes(QStringLiteral("設定/設定記錄.bat"));
    auto w = Start(t);
    LoginPanel* panel = w->loginPanel();
    QCOMPARE(panel->顯示->text(), QStringLiteral("顯示密碼"));
    QCOMPARE(panel->輸入密碼->echoMode(), QLineEdit::Password);
    QCOMPARE(panel->輸入密碼->toolTip(), QStringLiteral("請輸入使用者密碼"));
    QCOMPARE(panel->ComEND->text(), QStringLiteral("關閉程式"));
    QCOMPARE(panel->說明->text(), QStringLiteral(" ( 使用者密碼輸入 ) "));

    // The outlines of the panel's frame, kept over repainting.
    const auto& outlines = panel->圖層->outlines();
    QCOMPARE(outlines.size(), 2);
    // A QRect made from two points includes both, so this is 307 by 84, the whole panel. The
    // second outline lies one pixel further in on each side.
    QCOMPARE(outlines[0].rect, QRect(QPoint(0, 0), QPoint(306, 83)));
    QCOMPARE(outlines[0].color, QColor(0, 48, 166));
    QCOMPARE(outlines[1].rect, QRect(QPoint(1, 1), QPoint(305, 82)));
    QCOMPARE(outlines[1].color, QColor(128, 128, 255));

    // Only the beginning of "secret": the full word would open the menu and hide the panel under
    // test.
    typeText(panel->輸入密碼, QStringLiteral("sec"));
    QTest::mouseClick(panel->顯示, Qt::LeftButton);
    QCOMPARE(panel->輸入密碼->echoMode(), QLineEdit::Normal);
    QCOMPARE(panel->顯示->text(), QStringLiteral("隱藏密碼"));
    // The click on the toggle must hand the focus back to the box so that typing can go on.
    // focusWidget() works even when the window is not the active one.
    QCOMPARE(w->focusWidget(), panel->輸入密碼);
    QCOMPARE(panel->輸入密碼->text(), QStringLiteral("sec"));
    QTest::mouseClick(panel->顯示, Qt::LeftButton);
    QCOMPARE(panel->輸入密碼->echoMode(), QLineEdit::Password);
    QCOMPARE(panel->顯示->text(), QStringLiteral("顯示密碼"));
    QCOMPARE(w->focusWidget(), panel->輸入密碼);

    QTest::mouseClick(panel->ComEND, Qt::LeftButton);
    QCOMPARE(t.endCount, 1);
    // The program ends without asking first, and neither the toggle nor the end writes the
    // settings.
    QVERIFY(t.messages().asked.isEmpty());
    QCOMPARE(t.readBytes(QStringLiteral("設定/設定記錄.bat")), settingsBefore);
}

void StartupWindowTest::loginReplacesTheOlderForm_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reserved"); // field 5, written back as it was
    QTest::addColumn<bool>("hashes");      // whether a hash can be made
    QTest::addColumn<bool>("replaced");
    const QString older = Encode(QStringLiteral("abc"), 70);
    QTest::newRow("older form becomes a hash") << older << "abc"
                                               << "保留" << true << true;
    QTest::newRow("older form of a Chinese password") << Encode(QStringLiteral("記帳 2"), 65) << "記帳 2"
                                                      << "" << true << true;
    QTest::newRow("a hash stays as it is") << HashPassword(QStringLiteral("abc")) << "abc"
                                           << "保留" << true << false;
    QTest::newRow("no hash: older form stays") << older << "abc"
                                               << "保留" << false << false;
    // A field with a quote of its own cannot be written back, so the file cannot be rewritten.
    QTest::newRow("file cannot be rewritten: older form stays") << older << "abc"
                                                                << "a\"b" << true << false;
}

// After a login with the older form the program stores a hash in its place. The rows cover
// success, a field that is a hash already, and two failures, no hash and no rewrite, in which file
// and settings must stay as they were.
void StartupWindowTest::loginReplacesTheOlderForm() {
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(QString, reserved);
    QFETCH(bool, hashes);
    QFETCH(bool, replaced);
    TestContext t;
    WriteAcceptance(t);
    const QString file = QStringLiteral("設定/設定記錄.bat");
    // Twelve fields: %1 is field 1, the password, and %2 is field 5. %2 has no quotes in the
    // pattern, because reservedField brings its own where needed.
    const QString line = QStringLiteral("\"1\",\"%1\",\"\",\"\",\"\",%2,\"\",\"\",\"\",\"\",\"\",\"7\"\r\n");
    // A value with a quote inside is put in bare, so that it is read as a field holding a quote;
    // the others are wrapped as usual.
    const QString reservedField = reserved.contains(u'"') ? reserved : u'"' + reserved + u'"';
    // Both values go in with one arg call, which replaces them in a single pass. With two calls a
    // percent sign in the first value could be taken for a place marker.
    t.writeBytes(file, Cp950(line.arg(stored, reservedField)));
    const QByteArray before = t.readBytes(file);
    QStringList hashed;
    // Stands in for the hashing step, so the test sees what is hashed and can make it fail: an
    // empty result means that no hash could be made.
    t->hashPassword = [&hashed, hashes](const QString& typed) {
        hashed.append(typed);
        return hashes ? HashPassword(typed) : QString();
    };
    auto w = Start(t);
    // A copy, not a reference, since the login below may change the settings.
    const std::array<QString, 12> loaded = t->settings.fields;
    typeText(w->loginPanel()->輸入密碼, password);

    // The user typed the right password: the menu opens whatever became of the stored form, without a word.
    QVERIFY(!w->loginPanel()->isVisible());
    QCOMPARE(w->size(), QSize(400, 150));
    QVERIFY(t.messages().asked.isEmpty());
    QCOMPARE(t.endCount, 0);
    // Hashing is asked for once, with the whole password, and not at all when the stored field is
    // a hash already. In the row where the rewrite fails the hash is still made first.
    QCOMPARE(hashed, IsPasswordHash(stored) ? QStringList() : QStringList{password});
    const QByteArray after = t.readBytes(file);
    if (!replaced) {
        QCOMPARE(after, before);
        QCOMPARE(t->settings.fields, loaded);
        return;
    }
    // The new hash is taken from the settings and checked against the password. The file is then
    // compared byte for byte with the same line holding that hash, which shows that no other field
    // was altered.
    const QString hash = t->settings.ScrambledPassword();
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(VerifyPassword(hash, password));
    QCOMPARE(after, Cp950(line.arg(hash, reservedField)));
    QVERIFY(!after.contains(Cp950(stored)));
    QVERIFY(!after.contains(Cp950(password)));
    std::array<QString, 12> expected = loaded;
    expected[1] = hash;
    QCOMPARE(t->settings.fields, expected);
    // The first window must be gone before a second start on the same folder and settings.
    w.reset();

    // The next start asks for the same password, and no longer replaces anything.
    hashed.clear();
    auto again = Start(t);
    QVERIFY(again->loginPanel()->isVisible());
    typeText(again->loginPanel()->輸入密碼, password);
    QVERIFY(!again->loginPanel()->isVisible());
    // The stored field is a hash by now, so a login only verifies it, and the file keeps its
    // bytes.
    QVERIFY(hashed.isEmpty());
    QCOMPARE(t.readBytes(file), after);
}

void StartupWindowTest::termsWindowAsOpened() {
    TestContext t;
    auto w = Start(t);
    auto* terms = TopLevel<同意視窗>(QStringLiteral("同意視窗"));
    QVERIFY(terms);
    QCOMPARE(terms->size(), QSize(618, 529));
    QVERIFY(terms->windowFlags() & Qt::FramelessWindowHint);
    // Qt::Tool is made of several bits that other window types share, so the type is masked out
    // and compared whole; testing with & alone would also accept a dialog.
    QCOMPARE(terms->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!terms->確定->isEnabled());
    QVERIFY(!terms->Option1[0]->isChecked() && !terms->Option1[1]->isChecked());
    QCOMPARE(terms->Option1[0]->text(), QStringLiteral("同意以上要求"));
    QCOMPARE(terms->Option1[1]->text(), QStringLiteral("不同意以上要求"));
    QCOMPARE(terms->Openwww->text(), QStringLiteral("官方網站"));
    QCOMPARE(terms->同意說明->geometry(), QRect(8, 8, 601, 481));
    const QString text = terms->同意說明->toPlainText();
    for (const char* part :
         {"Xe Lorvan", "v3.4", "使用權", "所有權", "移除", "資料檔案", "文字編輯器", "免費", "複製", "書面同意"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    // Agreeing writes this text into the marker in code page 950, so each character of it must
    // exist there.
    QVERIFY(IsCp950Text(text));

    QTest::mouseClick(terms->Openwww, Qt::LeftButton);
    QCOMPARE(t.openedUrls, QList<QUrl>{QUrl(t->homePageAddress)});
    QCOMPARE(t.endCount, 0);
    delete terms;
}

void StartupWindowTest::termsAgreeWritesMarker() {
    TestContext t;
    WriteSettings(t, QStringLiteral("1"));
    auto w = Start(t);
    auto* terms = TopLevel<同意視窗>(QStringLiteral("同意視窗"));
    QVERIFY(terms && !w->isVisible());
    // Clicked near the left edge, at the round mark. mouseClick aims at the centre by default,
    // which in a wide radio button can lie beyond the part that takes clicks.
    QTest::mouseClick(terms->Option1[0], Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(terms->確定->isEnabled());

    // What the user typed into the box goes into the marker as the box shows it.
    terms->同意說明->setPlainText(QStringLiteral("第一行\n第二行 \"引號\""));
    QTest::mouseClick(terms->確定, Qt::LeftButton);

    const QByteArray marker = t.readBytes(QStringLiteral("已經同意使用條約"));
    QVERIFY2(marker.startsWith(Cp950(QStringLiteral("\"已經同意使用條約\",\"同意時間"))), marker.constData());
    // The line break becomes CR LF, and quotes in the text are written as they are, not doubled.
    // Of the two quotes at the end, one belongs to the text and one closes the field.
    QVERIFY(marker.endsWith(Cp950(QStringLiteral("\",\"第一行\r\n第二行 \"引號\"\"\r\n"))));
    // The expected date is formatted with the same default locale, so the test does not depend on
    // the regional settings of the machine. The time is checked on its own below.
    const QString when = QLocale().toString(QDate(2026, 12, 22), QLocale::ShortFormat);
    QVERIFY(marker.contains(Cp950(QStringLiteral("同意時間") + when + QLatin1Char(' '))));
    QVERIFY(marker.contains("10:30:00"));
    // One break inside the text and one at the end of the record.
    QCOMPARE(marker.count("\r\n"), 2);

    QCOMPARE(t.messages().asked.size(), 1);
    const auto& thanks = t.messages().asked[0];
    QCOMPARE(thanks.title, QString()); // the program's title
    QCOMPARE(thanks.text, QStringLiteral("感謝您使用本軟體、若有使用上的問題請查詢使用說明"));
    QCOMPARE(thanks.icon, MessageIcon::None);
    QCOMPARE(thanks.buttons, MessageButtons::Ok);
    QVERIFY(w->isVisible());
    QTRY_VERIFY(!TopLevel<>(QStringLiteral("同意視窗")));
    QCOMPARE(t.endCount, 0);
}

void StartupWindowTest::termsDecline_data() {
    QTest::addColumn<bool>("agreeFirst");
    QTest::newRow("disagree") << false;
    QTest::newRow("agree, then disagree") << true;
}

void StartupWindowTest::termsDecline() {
    QFETCH(bool, agreeFirst);
    TestContext t;
    auto w = Start(t);
    auto* terms = TopLevel<同意視窗>(QStringLiteral("同意視窗"));
    QVERIFY(terms);
    if (agreeFirst)
        QTest::mouseClick(terms->Option1[0], Qt::LeftButton, {}, QPoint(5, 5));
    // Choosing to agree does nothing yet; it takes the confirming button. Choosing to disagree,
    // next, ends the program on the click itself.
    QCOMPARE(t.endCount, 0);
    QTest::mouseClick(terms->Option1[1], Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(t.endCount, 1);
    QVERIFY(!t.exists(QStringLiteral("已經同意使用條約")));
    QVERIFY(t.messages().asked.isEmpty());
    QVERIFY(!w->isVisible());
    terms->close(); // already declined: no second ending
    QCOMPARE(t.endCount, 1);
}

void StartupWindowTest::termsMarkerCannotBeWritten_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("a folder of the marker's name") << false;
    QTest::newRow("a dangling link at the marker") << true;
}

void StartupWindowTest::termsMarkerCannotBeWritten() {
    QFETCH(bool, link);
#if defined(_WIN32)
    if (link)
        QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with "
              "developer rights");
#endif
    TestContext t;
    WriteSettings(t, QStringLiteral("1"));
    // No marker, so the terms are asked for, and the marker cannot be written: a folder stands in its place, or a
    // link that would create a file wherever it points.
    const QString marker = t.path(QStringLiteral("已經同意使用條約"));
    QTemporaryDir elsewhere;
    // Only a path: nothing is created there, so the link made below dangles, and an ordinary write
    // through it would create this file.
    const QString target = elsewhere.filePath(QStringLiteral("planted"));
    if (link)
        QVERIFY(QFile::link(target, marker));
    else
        QVERIFY(QDir().mkpath(marker));
    auto w = Start(t);
    auto* terms = TopLevel<同意視窗>(QStringLiteral("同意視窗"));
    // The start takes neither the folder nor the dangling link for an acceptance, so the terms are
    // still asked for.
    QVERIFY(terms);
    QTest::mouseClick(terms->Option1[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(terms->確定, Qt::LeftButton);
    QCOMPARE(t.messages().asked.size(), 1);
    QCOMPARE(t.messages().asked[0].icon, MessageIcon::Critical);
    QVERIFY(t.messages().asked[0].text.contains(QStringLiteral("無法寫入")));
    // After the failure the terms stay open, the menu stays hidden and the program does not end,
    // so the user can try again or decline.
    QVERIFY(terms->isVisible());
    QVERIFY(!w->isVisible());
    QCOMPARE(t.endCount, 0);
    if (link) {
        QVERIFY(t.messages().asked[0].text.contains(QStringLiteral("符號連結")));
        // Nothing was written through the link, and the next check shows that the link itself was
        // neither replaced nor removed.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QFileInfo(marker).symLinkTarget(), target);
    }
    delete terms;
}

// Three starts on one folder: agree, start without being asked, then delete the marker and be
// asked again. The marker file alone decides; nothing else remembers the acceptance.
void StartupWindowTest::termsAskedAgainOnceMarkerDeleted() {
    TestContext t;
    WriteSettings(t, QStringLiteral("1"));
    {
        auto w = Start(t);
        auto* terms = TopLevel<同意視窗>(QStringLiteral("同意視窗"));
        QTest::mouseClick(terms->Option1[0], Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(terms->確定, Qt::LeftButton);
        // Waits for the deletion, so that the second start's search by name cannot find the window
        // of the first. The block then ends the first main window before the next start.
        QTRY_VERIFY(!TopLevel<>(QStringLiteral("同意視窗")));
    }
    {
        auto w = Start(t);
        QVERIFY(!TopLevel<>(QStringLiteral("同意視窗")));
        QVERIFY(w->isVisible());
    }
    QVERIFY(QFile::remove(t.path(QStringLiteral("已經同意使用條約"))));
    auto w = Start(t);
    auto* terms = TopLevel<>(QStringLiteral("同意視窗"));
    QVERIFY(terms && terms->isVisible());
    QVERIFY(!w->isVisible());
    delete terms;
}

QTEST_MAIN(StartupWindowTest)
#include "startup_window_test.moc"
