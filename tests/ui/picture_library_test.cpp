/*
 * Fetches pictures by name and checks that they are the right ones without keeping reference
 * images. Data rows give a name, a size and two pixel positions with the tint expected there; the
 * loading test samples the picture at both and judges the colours with HasTint. A second test
 * compares the looks of one button with each other, which catches two names that lead to the same
 * picture. The last one checks that names outside the library give a null pixmap.
 */
#include "picture_library.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

enum class Tint { White, Light, Red, Blue, Green, Grey };

// The tints are loose ranges and overlap: (230, 230, 230) passes as White, Light and Grey. Blue
// needs a lead of 60 over red but only 20 over green, so (40, 130, 160) still counts as Blue.
bool HasTint(QColor c, Tint tint) {
    const int r = c.red(), g = c.green(), b = c.blue();
    switch (tint) {
    case Tint::White: return r > 225 && g > 225 && b > 225;
    case Tint::Light: return r > 180 && g > 180 && b > 160;
    case Tint::Red: return r > g + 60 && r > b + 60;
    case Tint::Blue: return b > r + 60 && b > g + 20;
    case Tint::Green: return g > r + 40 && g > b + 40;
    // Brightness plays no part, and red is not compared with blue directly: (100, 111, 122) passes
    // with two steps of 11.
    case Tint::Grey: return qAbs(r - g) < 12 && qAbs(g - b) < 12;
    }
    // Reached only by a value outside the enum, which is possible because the table carries the
    // tint as an int that is cast back.
    return false;
}

} // namespace

class PictureLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void everyPictureLoads_data();
    void everyPictureLoads();
    void looksOfOneButtonDiffer_data();
    void looksOfOneButtonDiffer();
    void unknownNameGivesNothing();
};

void PictureLibraryTest::everyPictureLoads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("spot");
    QTest::addColumn<int>("tint");
    QTest::addColumn<QPoint>("spot2");
    QTest::addColumn<int>("tint2");
    const QSize small(21, 21), door(67, 65);
    // One spot on the symbol and one on the face, so that a picture swapped for another shows.
    for (const char* look : {"凸", "亮", "凹"}) {
        const QString l = QString::fromUtf8(look);
        // In this look the symbol is sampled one pixel further right and down, (11, 11) instead of
        // (10, 10); the bar below moves likewise, while the face spots stay put.
        const QPoint cross = l == QStringLiteral("凹") ? QPoint(11, 11) : QPoint(10, 10);
        QTest::addRow("關閉_%s", look) << QStringLiteral("關閉_") + l << small << cross << int(Tint::White)
                                      << QPoint(4, 10) << int(Tint::Red);
        const QPoint bar = l == QStringLiteral("凹") ? QPoint(11, 15) : QPoint(10, 14);
        QTest::addRow("縮小_%s", look) << QStringLiteral("縮小_") + l << small << bar << int(Tint::White)
                                      << QPoint(10, 6) << int(Tint::Blue);
    }
    for (const char* look : {"凸", "亮", "凹"})
        QTest::addRow("Excel_%s", look) << QStringLiteral("Excel_") + QString::fromUtf8(look) << small << QPoint(14, 14)
                                        << int(Tint::White) << QPoint(10, 19) << int(Tint::Green);
    QTest::newRow("Excel_灰") << QStringLiteral("Excel_灰") << small << QPoint(2, 10) << int(Tint::Grey)
                             << QPoint(6, 6) << int(Tint::Grey);
    QTest::newRow("小離開(0)") << QStringLiteral("小離開(0)") << door << QPoint(20, 6) << int(Tint::Green)
                              << QPoint(8, 32) << int(Tint::Light);
    // Same spots and tints as the row before, so it is looksOfOneButtonDiffer that tells these two
    // pictures apart.
    QTest::newRow("小離開(1)") << QStringLiteral("小離開(1)") << door << QPoint(20, 6) << int(Tint::Green)
                              << QPoint(8, 32) << int(Tint::Light);
    QTest::newRow("小離開(2)") << QStringLiteral("小離開(2)") << door << QPoint(21, 7) << int(Tint::Green)
                              << QPoint(10, 12) << int(Tint::Light);
}

void PictureLibraryTest::everyPictureLoads() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QPoint, spot);
    QFETCH(int, tint);
    QFETCH(QPoint, spot2);
    QFETCH(int, tint2);
    QVERIFY(LibraryPictureNames().contains(name));
    const QPixmap pixmap = LibraryPicture(name);
    QVERIFY(!pixmap.isNull());
    // The size is in device-independent pixels: a 42 by 42 pixmap with a ratio of 2 would count as
    // 21 by 21. The spots below are raw image pixels.
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), size);
    const QImage image = pixmap.toImage();
    QVERIFY2(HasTint(image.pixelColor(spot), Tint(tint)), qPrintable(image.pixelColor(spot).name()));
    QVERIFY2(HasTint(image.pixelColor(spot2), Tint(tint2)), qPrintable(image.pixelColor(spot2).name()));
    // Asked again, the same picture comes back.
    QCOMPARE(LibraryPicture(name).toImage(), image);
}

void PictureLibraryTest::looksOfOneButtonDiffer_data() {
    QTest::addColumn<QStringList>("looks");
    QTest::newRow("關閉") << QStringList{QStringLiteral("關閉_凸"), QStringLiteral("關閉_亮"), QStringLiteral("關閉_凹")};
    QTest::newRow("縮小") << QStringList{QStringLiteral("縮小_凸"), QStringLiteral("縮小_亮"), QStringLiteral("縮小_凹")};
    QTest::newRow("小離開") << QStringList{QStringLiteral("小離開(0)"), QStringLiteral("小離開(1)"),
                                        QStringLiteral("小離開(2)")};
    QTest::newRow("Excel") << QStringList{QStringLiteral("Excel_凸"), QStringLiteral("Excel_亮"),
                                          QStringLiteral("Excel_凹"), QStringLiteral("Excel_灰")};
}

void PictureLibraryTest::looksOfOneButtonDiffer() {
    QFETCH(QStringList, looks);
    // Compares each pair once, so three looks take 3 comparisons and four take 6.
    for (int i = 0; i < looks.size(); ++i)
        for (int j = i + 1; j < looks.size(); ++j)
            QVERIFY2(LibraryPicture(looks[i]).toImage() != LibraryPicture(looks[j]).toImage(),
                     qPrintable(looks[i] + QStringLiteral(" = ") + looks[j]));
}

void PictureLibraryTest::unknownNameGivesNothing() {
    // The null string, a button name without its look, an index past the last and a wrong letter
    // case must all miss, so names have to match exactly.
    for (const QString& name : {QString(), QStringLiteral("關閉"), QStringLiteral("小離開(3)"), QStringLiteral("excel_凸")})
        QVERIFY(LibraryPicture(name).isNull());
}

QTEST_MAIN(PictureLibraryTest)
#include "picture_library_test.moc"
