#include "line_fit.h"

#include <QTest>

namespace {

// A day, a description that gives way down to 6 cells, an amount: 4 + 12 + 7 cells, 17 at the least.
const LineColumns Columns = {{4, 4}, {12, 6}, {7, 7}};
const QString Line = QStringLiteral("1d  abcdefghij  12137  ");

} // namespace

class LineFitTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheLineToTheRoom_data();
    void fitsTheLineToTheRoom();
    void widths();
    void aLineNotInItsColumnsStaysAsItIs();
    void aCellOfMegabytes();
};

void LineFitTest::fitsTheLineToTheRoom_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineColumns>("columns");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<qint64>("from"); // the cells in view
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("text");    // as drawn, filled no further than the view
    QTest::addColumn<QString>("visible"); // as seen
    QTest::addColumn<qint64>("cutAt");    // a cell of a column shown cut; -1: nothing is cut
    QTest::addColumn<QString>("whole");   // what its tooltip says

    constexpr qint64 All = std::numeric_limits<qint64>::max();
    QTest::newRow("room to spare") << Line << Columns << qint64(30) << qint64(0) << All << Line << Line << qint64(-1)
                                   << QString();
    QTest::newRow("room just enough") << Line << Columns << qint64(23) << qint64(0) << qint64(23) << Line << Line
                                      << qint64(-1) << QString();
    QTest::newRow("the description gives way")
        << Line << Columns << qint64(20) << qint64(0) << qint64(20) << u"1d  abcde…  12137  "_qs
        << u"1d  abcde…  12137  "_qs << qint64(6) << u"abcdefghij"_qs;
    QTest::newRow("down to its least") << Line << Columns << qint64(17) << qint64(0) << qint64(17)
                                       << u"1d  ab…  12137  "_qs << u"1d  ab…  12137  "_qs << qint64(9)
                                       << u"abcdefghij"_qs;
    // Less room than the least: the list scrolls, and a number cut by an edge of the view shows "…" there.
    QTest::newRow("a number cut on the right")
        << Line << Columns << qint64(10) << qint64(0) << qint64(13) << u"1d  ab…  1…"_qs << u"1d  ab…  1…"_qs
        << qint64(11) << u"12137"_qs;
    QTest::newRow("a number cut on the left") << Line << Columns << qint64(10) << qint64(11) << qint64(17)
                                              << u"           …37  "_qs << u"…37  "_qs << qint64(12) << u"12137"_qs;
    // With no room for a digit between the two marks, the one on the left stays.
    QTest::newRow("cut on both sides") << Line << Columns << qint64(10) << qint64(11) << qint64(14)
                                       << u"           … "_qs << u"… "_qs << qint64(12) << u"12137"_qs;
    QTest::newRow("an edge in the filling cuts nothing")
        << Line << Columns << qint64(10) << qint64(0) << qint64(9) << u"1d  ab… "_qs << u"1d  ab… "_qs << qint64(5)
        << u"abcdefghij"_qs;
    QTest::newRow("too little in view for a mark")
        << Line << Columns << qint64(10) << qint64(0) << qint64(11) << u"1d  ab…   "_qs << u"1d  ab…   "_qs
        << qint64(10) << u"12137"_qs;
    // Double-width characters: a cell too narrow for the next one is filled with a space.
    const QString chinese = u"5日 午餐雞腿  95     "_qs;
    const LineColumns chineseColumns = {{4, 4}, {10, 6}, {7, 7}};
    QTest::newRow("two cells a character")
        << chinese << chineseColumns << qint64(19) << qint64(0) << qint64(19) << u"5日 午餐…  95     "_qs
        << u"5日 午餐…  95     "_qs << qint64(4) << u"午餐雞腿"_qs;
    QTest::newRow("half a character gives way")
        << chinese << chineseColumns << qint64(18) << qint64(0) << qint64(18) << u"5日 午…   95     "_qs
        << u"5日 午…   95     "_qs << qint64(4) << u"午餐雞腿"_qs;
    // One cell of 「日」 in view: too little for a mark.
    QTest::newRow("half a character in view")
        << chinese << chineseColumns << qint64(18) << qint64(2) << qint64(18) << u"    午…   95     "_qs
        << u"  午…   95     "_qs << qint64(0) << u"5日"_qs;
    QTest::newRow("no space before the mark")
        << u"1d  ab cdefghi  12137  "_qs << Columns << qint64(18) << qint64(0) << qint64(18) << u"1d  ab…   12137  "_qs
        << u"1d  ab…   12137  "_qs << qint64(4) << u"ab cdefghi"_qs;
    // Past its least the description gives no more: the next column that gives way, a remark, goes on.
    const LineColumns withRemark = {{4, 4}, {12, 6}, {8, 4}, {7, 7}};
    QTest::newRow("then the remark gives way")
        << u"1d  abcdefghij  remark  12137  "_qs << withRemark << qint64(22) << qint64(0) << qint64(22)
        << u"1d  ab…  r…  12137  "_qs << u"1d  ab…  r…  12137  "_qs << qint64(10) << u"remark"_qs;
    // A description shorter than the column gives way without a cut.
    QTest::newRow("a short description") << u"1d  ab          12137  "_qs << Columns << qint64(17) << qint64(0)
                                         << qint64(17) << u"1d  ab    12137  "_qs << u"1d  ab    12137  "_qs
                                         << qint64(-1) << QString();
}

void LineFitTest::fitsTheLineToTheRoom() {
    QFETCH(QString, line);
    QFETCH(LineColumns, columns);
    QFETCH(qint64, room);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, text);
    QFETCH(QString, visible);
    QFETCH(qint64, cutAt);
    QFETCH(QString, whole);

    const FittedLine fitted(line, columns, room, from, to);
    QCOMPARE(fitted.text(), text);
    QCOMPARE(fitted.visibleText(), visible);
    if (cutAt >= 0) {
        QCOMPARE(fitted.wholeTextAt(cutAt), whole);
        return;
    }
    for (qint64 cell = 0; cell < 30; ++cell)
        QCOMPARE(fitted.wholeTextAt(cell), QString());
}

void LineFitTest::widths() {
    QCOMPARE(LineWidth(Columns), 23);
    QCOMPARE(LeastLineWidth(Columns), 17);
    QCOMPARE(LineWidth({}), 0);
}

void LineFitTest::aLineNotInItsColumnsStaysAsItIs() {
    for (const QString& line :
         {u"1d  abc"_qs, Line + u"x"_qs, u"1日 abcdefghij  12137  "_qs.replace(u"1日 "_qs, u"1日"_qs)}) {
        const FittedLine fitted(line, Columns, 10);
        QCOMPARE(fitted.text(), line);
        QCOMPARE(fitted.wholeTextAt(5), QString());
    }
}

void LineFitTest::aCellOfMegabytes() {
    const QString huge = QString(5'000'000, u'餐');
    const QString line = u"3日   "_qs + huge + u"  60     "_qs;
    const LineColumns columns = {{6, 6}, {10'000'002, 10}, {7, 7}};
    // Given way: the amount shows whole.
    const FittedLine fitted(line, columns, 60, 0, 60);
    QCOMPARE(fitted.visibleText(), u"3日   "_qs + QString(21, u'餐') + u"…   60     "_qs);
    QCOMPARE(fitted.wholeTextAt(8), huge);
    // A huge cell that never gives way, scrolled into its middle.
    const LineColumns fixed = {{6, 6}, {10'000'002, 10'000'002}, {7, 7}};
    const FittedLine middle(line, fixed, 60, 5'000'000, 5'000'060);
    QCOMPARE(middle.visibleText(), u"…"_qs + QString(28, u'餐') + u"…"_qs);
    QCOMPARE(middle.wholeTextAt(5'000'030), huge);
}

QTEST_MAIN(LineFitTest)
#include "line_fit_test.moc"
