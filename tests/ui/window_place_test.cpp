// Where a window opens on a screen area: centred as the windows always were, and never beyond the area.
#include "window_place.h"

#include <QTest>

class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
};

void WindowPlaceTest::place_data() {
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

void WindowPlaceTest::place() {
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlace(size, area), expected);
}

QTEST_APPLESS_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
