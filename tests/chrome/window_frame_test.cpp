// The habits every window shares: where it opens on a screen area (centred as the windows always were, and never
// beyond the area), dragging by the bare background, and the deferred steps.
#include "window_frame.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

class WindowFrameTest : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void dragging_data();
    void dragging();
    void deferredStep();
};

void WindowFrameTest::place_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");

    // A window that fits stands where the windows have always stood: the middle pixel on the area's middle pixel.
    QTest::newRow("browser, 1280 x 900") << QSize(800, 675) << QRect(0, 0, 1280, 900) << QRect(240, 112, 800, 675);
    QTest::newRow("odd sizes") << QSize(777, 567) << QRect(0, 0, 1280, 900) << QRect(251, 166, 777, 567);
    QTest::newRow("task bar above") << QSize(400, 150) << QRect(0, 40, 1280, 860) << QRect(440, 395, 400, 150);
    QTest::newRow("screen left of the first")
        << QSize(400, 150) << QRect(-1024, 0, 1024, 768) << QRect(-711, 309, 400, 150);
    QTest::newRow("exactly the area") << QSize(800, 600) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    QTest::newRow("as wide as the screen") << QSize(800, 547) << QRect(0, 0, 800, 600) << QRect(0, 26, 800, 547);
    // Too large: cut down to the area in that direction, still centred in the other.
    QTest::newRow("too tall") << QSize(800, 675) << QRect(0, 0, 1024, 640) << QRect(112, 0, 800, 640);
    QTest::newRow("too wide") << QSize(1024, 500) << QRect(0, 0, 800, 600) << QRect(0, 50, 800, 500);
    QTest::newRow("too large") << QSize(1024, 768) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    QTest::newRow("too large, area elsewhere")
        << QSize(1024, 768) << QRect(100, 50, 800, 560) << QRect(100, 50, 800, 560);
}

void WindowFrameTest::place() {
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlace(size, area), expected);
}

void WindowFrameTest::dragging_data() {
    QTest::addColumn<QString>("where"); // "bare", "control" or "refused" (bare, but the window's own picture)
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("moves");

    QTest::newRow("bare background") << QStringLiteral("bare") << Qt::LeftButton << false << true;
    QTest::newRow("a control") << QStringLiteral("control") << Qt::LeftButton << false << false;
    QTest::newRow("a picture of the window's own") << QStringLiteral("refused") << Qt::LeftButton << false << false;
    QTest::newRow("the right button") << QStringLiteral("bare") << Qt::RightButton << false << false;
    QTest::newRow("maximised") << QStringLiteral("bare") << Qt::LeftButton << true << false;
}

void WindowFrameTest::dragging() {
#if defined(_WIN32)
    QSKIP("Windows moves the window in its own move loop, which events sent to the window do not drive");
#endif
    QFETCH(QString, where);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, maximised);
    QFETCH(bool, moves);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 200);
    auto* control = new QPushButton(QStringLiteral("x"), &window);
    control->setGeometry(10, 10, 80, 30);
    int movesSeen = 0; // moves that reached the window's own handlers
    struct Counter final : QObject {
        int* seen;
        explicit Counter(int* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseMove)
                ++*seen;
            return false;
        }
    } counter(&movesSeen);
    // Before the drag: the filter installed last sees an event first, and a move that drags goes no further.
    window.installEventFilter(&counter);
    const QPoint refused(200, 150);
    EnableDragging(&window, [refused](QPoint pos) { return (pos - refused).manhattanLength() > 5; });
    window.show();
    window.move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (maximised) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTest::qWait(50);
    }
    const QPoint start = window.pos();
    const QPoint at = where == u"control"   ? control->geometry().center()
                      : where == u"refused" ? refused
                                            : QPoint(150, 100);

    QTest::mousePress(window.windowHandle(), button, {}, at);
    QTest::mouseMove(window.windowHandle(), at + QPoint(12, -4));
    if (moves) {
        QTRY_COMPARE(window.pos(), start + QPoint(12, -4));
        QCOMPARE(movesSeen, 0);
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(window.pos(), start);
    }
    QTest::mouseRelease(window.windowHandle(), button, {}, at);
    // Released, the window stays where it is.
    const QPoint after = window.pos();
    QTest::mouseMove(window.windowHandle(), at + QPoint(30, 30));
    QCoreApplication::processEvents();
    QCOMPARE(window.pos(), after);
}

void WindowFrameTest::deferredStep() {
    QObject owner;
    QTimer step;
    int ran = 0;
    SetUpStep(step, QStringLiteral("讀取檔案"), 20, &owner, [&ran] { ++ran; });
    QCOMPARE(owner.findChild<QTimer*>(QStringLiteral("讀取檔案")), &step);
    QVERIFY(step.isSingleShot());
    QCOMPARE(step.interval(), 20);
    step.start();
    QTRY_COMPARE(ran, 1);
    QTest::qWait(60);
    QCOMPARE(ran, 1);
}

QTEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
