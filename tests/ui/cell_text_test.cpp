#include "cell_text.h"
#include "codec.h"
#include "fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

const QColor Background(212, 255, 212);
const QColor TextColour(0, 122, 185);
constexpr int ColumnWidth = 12; // display width of every padded column of the fixtures

// Pads every column but the last with spaces to the column width, by display width, as the month layout does.
QString Padded(const QStringList& columns) {
    QString line;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        line += columns[k];
        if (k + 1 < columns.size())
            line += QString(ColumnWidth - DisplayWidth(columns[k]), QLatin1Char(' '));
    }
    return line;
}

// The same line with every double-byte character replaced by two Latin letters: a line whose glyphs are exactly as
// wide as its cells in the list face.
QString LatinOnly(const QString& line) {
    QString latin;
    for (const QChar ch : line)
        latin += DisplayWidth(QString(ch)) == 2 ? QStringLiteral("ab") : QString(ch);
    return latin;
}

std::unique_ptr<QListWidget> MakeList(double pointSize, const QStringList& lines, int width = 700) {
    auto list = std::make_unique<QListWidget>();
    list->setFont(FaceFont(MingLiU, pointSize));
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::NoFocus); // no focus frame across the rows that are measured
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Background);
    palette.setColor(QPalette::Text, TextColour);
    list->setPalette(palette);
    list->setItemDelegate(new CellLineDelegate(list.get()));
    list->addItems(lines);
    list->resize(width, 200);
    return list;
}

QImage Shot(QListWidget& list) {
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsInk(QRgb pixel) {
    const QColor c(pixel);
    return std::abs(c.red() - Background.red()) + std::abs(c.green() - Background.green()) +
               std::abs(c.blue() - Background.blue()) >
           120;
}

// The first column of pixels at or right of `from` that holds ink within the band of a row; -1 when there is none.
int FirstInk(const QImage& image, const QRect& band, int from) {
    for (int x = std::max(from, 0); x < image.width(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (IsInk(image.pixel(x, y)))
                return x;
    return -1;
}

int LastInk(const QImage& image, const QRect& band) {
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (IsInk(image.pixel(x, y)))
                return x;
    return -1;
}

// The first ink of every column of a row whose columns all start with the same character ('1'). A column is looked
// for from the last cell of the padding before it, so that nothing of the column before is taken for it.
QList<int> ColumnInks(const QImage& image, const QRect& band, int columns, double cell) {
    QList<int> inks{FirstInk(image, band, band.left())};
    for (int k = 1; k < columns; ++k)
        inks.append(FirstInk(image, band, int(std::floor(inks[0] + (k * ColumnWidth - 1) * cell))));
    return inks;
}

QString Describe(const QList<int>& inks) {
    QStringList parts;
    for (int x : inks)
        parts.append(QString::number(x));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class CellTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void columnsStartAtTheirCells_data();
    void columnsStartAtTheirCells();
    void looksAsTheStyleDraws_data();
    void looksAsTheStyleDraws();
    void sizeFollowsTheCells_data();
    void sizeFollowsTheCells();
    void longListShowsItsLastLines();
    void longLineShowsWhatIsInView_data();
    void longLineShowsWhatIsInView();
    void drawsWhatEachCharacterDraws_data();
    void drawsWhatEachCharacterDraws();
};

void CellTextTest::columnsStartAtTheirCells_data() {
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QStringList>("columns");
    const QList<QPair<const char*, QStringList>> lines = {
        {"plain Latin", {"1/12", "1abc", "1200", "1x"}},
        {"plain Chinese", {"1月份", "1餐飲", "1午餐便當", "1元"}},
        {"euro", {"1€", "1€€€", "1€5", "1"}},
        {"degree", {"1°C", "1°°", "1", "1"}},
        {"Greek", {"1α", "1αβγΩ", "1", "1"}},
        {"dashes", {"1—", "1——", "1–2", "1"}},
        {"missing from the face", {"1ˍ", "1≒≒", "1ˍ≒", "1"}},
        {"all mixed", {"1€°", "1α—ˍ", "1餐€…", "1"}},
    };
    // The record browser's list face and the entry window's.
    for (const double size : {9.0, 11.25})
        for (const auto& [name, columns] : lines)
            QTest::addRow("%s %gpt", name, size) << size << columns;
}

void CellTextTest::columnsStartAtTheirCells() {
    QFETCH(double, pointSize);
    QFETCH(QStringList, columns);
    const QString header = Padded(QStringList(columns.size(), QStringLiteral("1")));
    const QString line = Padded(columns);
    const auto list = MakeList(pointSize, {header, line});
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    const QImage image = Shot(*list);
    const double cell = QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0'));

    const QList<int> expected = ColumnInks(image, list->visualItemRect(list->item(0)), columns.size(), cell);
    const QList<int> actual = ColumnInks(image, list->visualItemRect(list->item(1)), columns.size(), cell);
    const QString what = QStringLiteral("header %1, line %2").arg(Describe(expected), Describe(actual));
    for (int k = 0; k < columns.size(); ++k) {
        // The header's columns stand on the grid of cells...
        QVERIFY2(expected[k] >= 0 && std::abs(expected[k] - expected[0] - k * ColumnWidth * cell) <= 1,
                 qPrintable(what));
        // ...and the line's under them, whatever glyphs come before.
        QVERIFY2(std::abs(actual[k] - expected[k]) <= 1, qPrintable(what));
    }
    list->close();
}

void CellTextTest::looksAsTheStyleDraws_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("itemColour");
    QTest::newRow("plain") << false << true << QColor();
    QTest::newRow("selected") << true << true << QColor();
    QTest::newRow("disabled") << false << false << QColor();
    QTest::newRow("selected and disabled") << true << false << QColor();
    QTest::newRow("colour of its own") << false << true << QColor(Qt::red);
    QTest::newRow("colour of its own, selected") << true << true << QColor(Qt::red);
}

void CellTextTest::looksAsTheStyleDraws() {
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, itemColour);
    // Lines whose glyphs fill their cells exactly look the same in cells as in the style's own text.
    const auto list =
        MakeList(9, {Padded({"12/01", "餐飲", "午餐便當", "120"}), Padded({"12/02", "交通", "bus", "15"})});
    list->setFocusPolicy(Qt::StrongFocus);
    if (itemColour.isValid())
        list->item(1)->setForeground(itemColour);
    if (selected)
        list->setCurrentRow(1);
    list->setEnabled(enabled);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));

    const QImage cells = Shot(*list);
    auto* stock = new QStyledItemDelegate(list.get());
    list->setItemDelegate(stock);
    const QImage plain = Shot(*list);
    QCOMPARE(cells.size(), plain.size());
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            const QColor a(cells.pixel(x, y));
            const QColor b(plain.pixel(x, y));
            const int difference =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            // Glyph edges on a highlight blend a shade differently when a line is drawn as a whole.
            QVERIFY2(difference <= 40,
                     qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(a.name(), b.name())));
        }
    list->close();
}

void CellTextTest::sizeFollowsTheCells_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("minimumWidth");
    QTest::newRow("plain line") << Padded({"12/01", "餐飲", "午餐便當", "120"}) << 0;
    QTest::newRow("awkward characters") << Padded({"12/01", "€°α", "—ˍ≒", "120"}) << 0;
    QTest::newRow("wider than the list")
        << QString(Padded({"€", "°", "α", "—", "ˍ", "≒"}) + QStringLiteral("end")).repeated(3) << 0;
    QTest::newRow("narrower than the minimum") << QStringLiteral("€1") << 600;
    QTest::newRow("wider than the minimum") << Padded({"€", "°", "α", "—", "ˍ", "≒"}).repeated(3) << 300;
}

void CellTextTest::sizeFollowsTheCells() {
    QFETCH(QString, line);
    QFETCH(int, minimumWidth);
    const auto list = MakeList(9, {line, line}, 250);
    auto* delegate = new CellLineDelegate(list.get(), minimumWidth);
    list->setItemDelegate(delegate);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));

    // As wide as the style makes a line of the same cells whose glyphs fill them exactly, or the minimum.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.widget = list.get();
    QListWidget reference;
    reference.setFont(list->font());
    reference.addItem(LatinOnly(line));
    QStyledItemDelegate stock;
    QStyleOptionViewItem referenceOption = option;
    referenceOption.widget = &reference;
    QSize expected = stock.sizeHint(referenceOption, reference.model()->index(0, 0));
    expected.setWidth(std::max(expected.width(), minimumWidth));
    const QSize hint = delegate->sizeHint(option, list->model()->index(0, 0));
    QCOMPARE(hint, expected);

    // The list scrolls sideways over the whole line and no further: at the end, the line's last glyph is in view.
    QScrollBar* bar = list->horizontalScrollBar();
    QCOMPARE(bar->maximum(), std::max(0, hint.width() - list->viewport()->width()));
    bar->setValue(bar->maximum());
    const QImage image = Shot(*list);
    const double cell = QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0'));
    const int end = LastInk(image, list->visualItemRect(list->item(0)));
    const int lineEnd = list->visualItemRect(list->item(0)).left() + hint.width();
    if (hint.width() > minimumWidth) {
        QVERIFY2(end >= 0 && end < list->viewport()->width(), qPrintable(QString::number(end)));
        QVERIFY2(lineEnd - end <= 2 * cell + 8, qPrintable(QStringLiteral("%1 %2").arg(end).arg(lineEnd)));
    }
    list->close();
}

void CellTextTest::longListShowsItsLastLines() {
    // A long month: filled in one call and shown at once, its lines painted in cells down to the last.
    QStringList lines;
    lines.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        lines.append(
            Padded({QStringLiteral("1%1").arg(i), QStringLiteral("1€°"), QStringLiteral("1αβ—"), QStringLiteral("1")}));
    const auto list = MakeList(9, lines);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->scrollToBottom();
    const QImage image = Shot(*list);
    const double cell = QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0'));
    const QRect last = list->visualItemRect(list->item(lines.size() - 1));
    QVERIFY(image.rect().contains(last.center()));
    const QList<int> inks = ColumnInks(image, last, 4, cell);
    for (int k = 0; k < inks.size(); ++k)
        QVERIFY2(inks[k] >= 0 && std::abs(inks[k] - inks[0] - k * ColumnWidth * cell) <= 1, qPrintable(Describe(inks)));
    list->close();
}

void CellTextTest::longLineShowsWhatIsInView_data() {
    QTest::addColumn<double>("position"); // the share of the scroll range at which the line is looked at
    QTest::newRow("its start") << 0.0;
    QTest::newRow("its middle") << 0.5;
    QTest::newRow("its end") << 1.0;
}

// A line of millions of cells (a month file that is one huge line) shows at once wherever it is scrolled to, its
// columns in line with the header's there, and the list scrolls to its very end.
void CellTextTest::longLineShowsWhatIsInView() {
    QFETCH(double, position);
    // Characters of one and two cells, of other faces, and of two code units: an odd number of code units, so that
    // the stretches in which the line is counted end inside a pair somewhere.
    const QStringList columns = {"1€°", "1αβγ", "1—😀", "1ˍ≒"};
    const QString pattern = Padded(columns) + QString(ColumnWidth - DisplayWidth(columns.last()), QLatin1Char(' '));
    QVERIFY(pattern.size() % 2 == 1);
    const QString header =
        Padded(QStringList(columns.size(), QStringLiteral("1"))) + QString(ColumnWidth - 1, QLatin1Char(' '));
    constexpr int Repeats = 200000;
    const QString line = pattern.repeated(Repeats);
    const auto list = MakeList(9, {header.repeated(Repeats), line});
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    const double cell = QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0'));

    QElapsedTimer clock;
    clock.start();
    QScrollBar* bar = list->horizontalScrollBar();
    QVERIFY(bar->maximum() >= DisplayWidth(line) * cell - list->viewport()->width());
    bar->setValue(int(bar->maximum() * position));
    const QImage image = Shot(*list);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    // The first column start of the header wholly in view, and the ones after it.
    const QRect headerBand = list->visualItemRect(list->item(0));
    const QRect lineBand = list->visualItemRect(list->item(1));
    int wholly = 0; // past a glyph that the left edge cuts
    while (FirstInk(image, headerBand, wholly) == wholly)
        ++wholly;
    const int first = FirstInk(image, headerBand, wholly);
    QVERIFY(first >= 0);
    for (int k = 0; first + k * ColumnWidth * cell < image.width() - 2 * ColumnWidth * cell; ++k) {
        const int expected = FirstInk(image, headerBand, int(std::floor(first + (k * ColumnWidth - 1) * cell)));
        QVERIFY2(std::abs(expected - first - k * ColumnWidth * cell) <= 1, qPrintable(QString::number(k)));
        // The cells before a column start are padding: the line's first ink from there is its column's start.
        const int actual = FirstInk(image, lineBand, int(std::floor(expected - 2 * cell)));
        QVERIFY2(std::abs(actual - expected) <= 1,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(k).arg(actual).arg(expected)));
    }
    if (position == 1.0) {
        const int end = LastInk(image, lineBand);
        QVERIFY2(end > list->viewport()->width() - 2 * ColumnWidth * cell, qPrintable(QString::number(end)));
    }
    list->close();
}

void CellTextTest::drawsWhatEachCharacterDraws_data() {
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<QPointF>("shift"); // of the painter, as a widget painted through its window's buffer is
    QTest::addColumn<double>("fromX");
    QTest::addColumn<double>("toX");
    const QString month = Padded({"12/01", "餐飲", "午餐便當", "120", "1,234"});
    const QString mixed = Padded({"12/02", "交通abc", "€5 °C αβγ—…", "-15.5", "x"});
    const QString odd = QStringLiteral("a\u00e9\u3000b\t\u200bc\U0001F600d\U00020000e \uFF21\uFF22 1");
    QTest::newRow("a month's line") << 9.0 << month << QPointF(4, 14) << QPointF() << -HUGE_VAL << HUGE_VAL;
    QTest::newRow("characters of other widths and faces")
        << 9.0 << mixed << QPointF(4, 14) << QPointF() << -HUGE_VAL << HUGE_VAL;
    QTest::newRow("controls, surrogates, full-width letters")
        << 9.0 << odd << QPointF(4, 14) << QPointF() << -HUGE_VAL << HUGE_VAL;
    QTest::newRow("fractional origin, shifted painter")
        << 9.0 << mixed << QPointF(3.3, 13.7) << QPointF(17, 5) << -HUGE_VAL << HUGE_VAL;
    QTest::newRow("larger face") << 14.0 << mixed + month << QPointF(2, 20) << QPointF() << -HUGE_VAL << HUGE_VAL;
    QTest::newRow("part in view") << 9.0 << month + mixed << QPointF(-100, 14) << QPointF() << 40.0 << 300.0;
}

void CellTextTest::drawsWhatEachCharacterDraws() {
    QFETCH(double, pointSize);
    QFETCH(QString, line);
    QFETCH(QPointF, origin);
    QFETCH(QPointF, shift);
    QFETCH(double, fromX);
    QFETCH(double, toX);
    const auto draw = [&](bool eachOnItsOwn) {
        QImage image(900, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Background);
        const CellText cells(FaceFont(MingLiU, pointSize), &image);
        QPainter painter(&image);
        painter.translate(shift);
        painter.setPen(TextColour);
        // Twice, so that the second drawing is from what the first one kept.
        for (int k = 0; k < 2; ++k) {
            const QPointF at = origin + QPointF(0, k * 18);
            if (eachOnItsOwn)
                cells.drawEachCharacter(painter, at, line, fromX, toX);
            else
                cells.draw(painter, at, line, fromX, toX);
        }
        return image;
    };
    const QImage each = draw(true);
    const QImage together = draw(false);
    QImage blank(each.size(), each.format());
    blank.fill(Background);
    QVERIFY(each != blank);
    for (int y = 0; y < each.height(); ++y)
        for (int x = 0; x < each.width(); ++x)
            QVERIFY2(each.pixel(x, y) == together.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2): %3 against %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QColor::fromRgba(together.pixel(x, y)).name(),
                                         QColor::fromRgba(each.pixel(x, y)).name())));
}

QTEST_MAIN(CellTextTest)
#include "cell_text_test.moc"
