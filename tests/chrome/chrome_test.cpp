// The picture buttons of the window chrome driven through the window system, as a pointer drives them: the stacked
// close and minimise pictures of the main window, the swapping pictures of the browser and the settings window's
// leave button.
#include "browser_window.h"
#include "main_window.h"
#include "picture_button.h"
#include "picture_library.h"
#include "setup_window.h"
#include "test_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

using Look = PictureButton::Look;

QString Visible(const std::array<PictureButton*, 3>& stack) {
    QString shown;
    for (int i = 0; i < 3; ++i)
        if (stack[i]->isVisible())
            shown += QString::number(i + 1);
    return shown;
}

// A point of a widget in the coordinates of its window, for the pointer.
QPoint InWindow(QWidget* widget, QPoint at) {
    return widget->mapTo(widget->window(), at);
}

void DeleteWindows() {
    // Deleting one window may delete others with it (its popups): hold them weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const char* LookName(Look look) {
    switch (look) {
    case Look::Normal:
        return "normal";
    case Look::Lit:
        return "lit";
    case Look::Pressed:
        return "pressed";
    }
    return "?";
}

} // namespace

class ChromeTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void mainWindowPressedPictureActsOnTheNextMove_data();
    void mainWindowPressedPictureActsOnTheNextMove();
    void browserPicturesStayUntilTheBareBackground_data();
    void browserPicturesStayUntilTheBareBackground();
    void setupLeavePressedOffTheButtonDoesNotLeave();
};

void ChromeTest::cleanup() {
    DeleteWindows();
    QVERIFY(OpenWindows().isEmpty());
}

void ChromeTest::mainWindowPressedPictureActsOnTheNextMove_data() {
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("release");
    QTest::addColumn<QPoint>("step"); // from the press to the next pointer position; none: onto the bare background
    QTest::addColumn<bool>("acts");

    QTest::newRow("close, released, one pixel") << true << true << QPoint(1, 0) << true;
    QTest::newRow("close, released, within the picture") << true << true << QPoint(-6, 5) << true;
    QTest::newRow("close, held, one pixel") << true << false << QPoint(0, 1) << true;
    QTest::newRow("minimise, released, one pixel") << false << true << QPoint(1, 1) << true;
    // Straight onto the bare background: the pictures turn normal and nothing runs.
    QTest::newRow("close, released, jump to the background") << true << true << QPoint() << false;
}

void ChromeTest::mainWindowPressedPictureActsOnTheNextMove() {
    QFETCH(bool, close);
    QFETCH(bool, release);
    QFETCH(QPoint, step);
    QFETCH(bool, acts);

    TestContext t;
    t.writeBytes(QStringLiteral("已經同意使用條約"), "\"accepted\"\r\n");
    t.writeBytes(QStringLiteral("設定/設定記錄.bat"), Cp950(QStringLiteral("\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                                                                           "\"\",\"\",\"\",\"\"\r\n")));
    auto menu = std::make_unique<主視窗>(t.ctx());
    menu->startUp();
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QWindow* window = menu->windowHandle();
    const auto& stack = close ? menu->關閉_JPG : menu->縮小_JPG;
    const QPoint at = stack[0]->geometry().center();

    QTest::mouseMove(window, at);
    QTRY_COMPARE(Visible(stack), QStringLiteral("2"));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTRY_COMPARE(Visible(stack), QStringLiteral("3"));
    if (release) {
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCOMPARE(Visible(stack), QStringLiteral("3")); // the release alone does nothing
    }
    QCOMPARE(t.endCount, 0);
    QVERIFY(!(menu->windowState() & Qt::WindowMinimized));

    const QPoint next = step.isNull() ? QPoint(200, 140) : at + step; // below the faces, left of the corner
    if (step.isNull()) {
        for (const PictureButton* image : menu->findChildren<PictureButton*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(!image->isVisible() || !image->geometry().contains(next), qPrintable(image->objectName()));
    }
    QTest::mouseMove(window, next);
    if (!acts) {
        QTRY_COMPARE(Visible(stack), QStringLiteral("1"));
        QCOMPARE(t.endCount, 0);
        QVERIFY(!(menu->windowState() & Qt::WindowMinimized));
    } else if (close) {
        QTRY_COMPARE(t.endCount, 1);
    } else {
        QTRY_VERIFY(menu->windowState() & Qt::WindowMinimized);
        QCOMPARE(Visible(stack), QStringLiteral("1"));
        QCOMPARE(t.endCount, 0);
    }
    if (!release)
        QTest::mouseRelease(window, Qt::LeftButton, {}, next);
}

void ChromeTest::browserPicturesStayUntilTheBareBackground_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("press"); // pressed and released on it, rather than only hovered

    QTest::newRow("minimise lit") << QStringLiteral("視窗縮小") << false;
    QTest::newRow("close lit") << QStringLiteral("離開功能") << false;
    QTest::newRow("minimise pressed") << QStringLiteral("視窗縮小") << true;
    QTest::newRow("spreadsheet lit") << QStringLiteral("轉至Excel") << false;
}

void ChromeTest::browserPicturesStayUntilTheBareBackground() {
    QFETCH(QString, button);
    QFETCH(bool, press);

    TestContext t;
    t.writeBytes(QStringLiteral("2026年12月份支出記錄.txt"),
                 Cp950(QStringLiteral("\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n")));
    QPointer<A_2> browser = new A_2(t.ctx(), t.showMenu());
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    QWindow* window = browser->windowHandle();

    // A month on show, a record picked, the query panel and the print panel open: every kind of control to cross.
    auto* files = browser->findChild<QListWidget*>(QStringLiteral("檔案清單"));
    auto* records = browser->findChild<QListView*>(QStringLiteral("紀錄清單"));
    files->setCurrentRow(0);
    QTRY_COMPARE(records->model()->rowCount(), 2);
    records->setCurrentIndex(records->model()->index(1, 0));
    browser->findChild<QAbstractButton*>(QStringLiteral("查詢"))->click();
    browser->findChild<QAbstractButton*>(QStringLiteral("列印"))->click();
    QWidget* queryPanel = browser->findChild<QWidget*>(QStringLiteral("查詢視窗"));
    QWidget* printPanel = browser->findChild<QWidget*>(QStringLiteral("列印視窗"));
    QVERIFY(queryPanel->isVisible() && printPanel->isVisible());

    auto* target = browser->findChild<PictureButton*>(button);
    const QPoint on = InWindow(target, target->rect().center());
    QTest::mouseMove(window, on);
    QTRY_COMPARE(target->look(), Look::Lit);
    Look expected = Look::Lit;
    if (press) {
        QTest::mousePress(window, Qt::LeftButton, {}, on);
        QTest::mouseRelease(window, Qt::LeftButton, {}, on);
        QTRY_VERIFY(browser->isMinimized());
        browser->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        expected = Look::Pressed;
    }
    QCOMPARE(target->look(), expected);

    // Other controls, and the bare parts of the two panels, are not the window's background.
    const QList<QPair<const char*, QPoint>> crossings = {
        {"the file list", InWindow(files, {30, 120})},
        {"the record list", InWindow(records, {200, 200})},
        {"a column box", InWindow(browser->findChild<QWidget*>(QStringLiteral("顯示選項(2)")), {5, 5})},
        {"the return button", InWindow(browser->findChild<QWidget*>(QStringLiteral("離開")), {10, 10})},
        {"the query panel", InWindow(queryPanel, {queryPanel->width() - 3, queryPanel->height() - 3})},
        {"the print panel", InWindow(printPanel, {printPanel->width() / 2, printPanel->height() - 6})},
    };
    for (const auto& [what, where] : crossings) {
        QTest::mouseMove(window, where);
        QCoreApplication::processEvents();
        QVERIFY2(target->look() == expected,
                 qPrintable(QStringLiteral("%1 over %2: %3")
                                .arg(button, QString::fromUtf8(what), QString::fromUtf8(LookName(target->look())))));
    }
    const QPoint bare(400, 6);
    QVERIFY(!browser->childAt(bare));
    QTest::mouseMove(window, bare);
    QTRY_COMPARE(target->look(), Look::Normal);

    browser->close();
}

void ChromeTest::setupLeavePressedOffTheButtonDoesNotLeave() {
    TestContext t;
    QPointer<SETUP> setup = new SETUP(t.ctx(), t.showMenu(), [] {});
    setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    QWindow* window = setup->windowHandle();
    auto* leave = setup->findChild<PictureButton*>(QStringLiteral("離開"));
    const QImage normal = LibraryPicture(QStringLiteral("小離開(0)")).toImage();
    const QImage lit = LibraryPicture(QStringLiteral("小離開(1)")).toImage();
    const QImage pressed = LibraryPicture(QStringLiteral("小離開(2)")).toImage();
    const QPoint on = InWindow(leave, leave->rect().center());
    const QPoint bare(setup->width() - 8, setup->height() / 2);
    QVERIFY(!setup->childAt(bare));

    QTest::mouseMove(window, on);
    QTRY_VERIFY(setup->leaveLit());
    QCOMPARE(leave->shownPicture().toImage(), lit);
    // The controls of the panels are not the bare window: the button stays lit over them.
    for (const char* name : {"密碼", "儲存", "更新設定(0)", "開啟網頁", "Picture2"}) {
        QWidget* control = setup->findChild<QWidget*>(QString::fromUtf8(name));
        QTest::mouseMove(window, InWindow(control, control->rect().center()));
        QCoreApplication::processEvents();
        QVERIFY2(setup->leaveLit(), name);
    }
    QCOMPARE(leave->shownPicture().toImage(), lit);
    QTest::mouseMove(window, on);
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    QCOMPARE(leave->shownPicture().toImage(), pressed);
    // Held down, the pointer belongs to the button: moving on, even over the bare window, keeps the pressed look.
    QTest::mouseMove(window, on + QPoint(5, 5));
    QTest::mouseMove(window, bare);
    QCOMPARE(leave->shownPicture().toImage(), pressed);
    // Released away from it: no click, so the window stays; the next move over the bare window makes it normal.
    QTest::mouseRelease(window, Qt::LeftButton, {}, bare);
    QCOMPARE(t.mainWindowShown, 0);
    QVERIFY(setup->isVisible());
    QTest::mouseMove(window, bare + QPoint(0, 3));
    QTRY_VERIFY(!setup->leaveLit());
    QCOMPARE(leave->shownPicture().toImage(), normal);

    // A new entry lights it once more, and a click on it leaves.
    QTest::mouseMove(window, on);
    QTRY_COMPARE(leave->shownPicture().toImage(), lit);
    QTest::mouseClick(window, Qt::LeftButton, {}, on);
    QTRY_COMPARE(t.mainWindowShown, 1);
    QTRY_VERIFY(setup.isNull());
}

QTEST_MAIN(ChromeTest)
#include "chrome_test.moc"
