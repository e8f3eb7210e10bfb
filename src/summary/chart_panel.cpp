/*
 * Draws one year's spending as two charts side by side, stacked bars per month and the categories'
 * shares of the year, and prints the same two charts on one page. showChart keeps a copy of the
 * data and rebuilds both charts from it; hover tips and value labels come from that copy. The
 * labels over and beside the bars are plain graphics items that the chart does not lay out, so
 * placeTotals and placeShareLabels set them after a build and again whenever the plot area
 * changes. Colours depend on a category's row alone, which keeps a category alike in both charts.
 */
#include "chart_panel.h"

#include "fonts.h"
#include "numbers.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Shared by the frame and the background of both views, so that they look like one surface;
// print() swaps it for white and then puts it back.
const QColor PanelColour(250, 248, 240);
const QColor LineColour(176, 58, 46);
const QColor TextColour(40, 40, 70);

QString MonthLabel(int month) {
    return QString::number(month) + QStringLiteral("月");
}

// A value axis from 0 that leaves room above the highest bar for its total.
void SetRange(QValueAxis* axis, double highest, int mostSteps = 8) {
    // The logarithm below needs a positive number, so a year without spending gets the scale of a
    // highest value of 1.
    if (highest <= 0)
        highest = 1;
    // Worked example with highest 1000 and 8 steps: raw is 1120 and magnitude 1000. A step of 100
    // would need 11.2 steps, a step of 200 needs 5.6, so 200 is taken; top becomes 1200 with 7
    // ticks.
    const double raw = highest * 1.12;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // This value stands when no factor fits: a raw of 9500 needs 9.5 steps even at 1000, so the
    // axis then runs to 10000 in ten steps.
    double step = magnitude;
    for (const double factor : {0.1, 0.2, 0.25, 0.5, 1.0})
        if (raw / (magnitude * factor) <= mostSteps) {
            step = magnitude * factor;
            break;
        }
    const double top = std::ceil(raw / step) * step;
    axis->setRange(0, top);
    // One tick more than there are steps, since 0 has a tick too. Top is a whole multiple of the
    // step, so the ticks fall on round amounts.
    axis->setTickCount(int(std::lround(top / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

// Shown at the mouse pointer, because the charts' hover signals carry no screen position.
void ShowTip(const QString& text) {
    QToolTip::showText(QCursor::pos(), text);
}

} // namespace

// The word is drawn in the picture and the button has no text of its own, so the name is also
// given as tooltip and accessible name.
QPushButton* WordButton(const QString& name, const QString& picture, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    const QSize size(78, 27);
    button->setIcon(QIcon(SvgPixmap(picture, size)));
    button->setIconSize(size);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

// Gives a row its fixed colour: ten base colours, then the same ten lighter, then darker. Row 1 is
// the first base colour, row 11 its lighter form, row 21 its darker form, and row 31 is back at
// the first. Rows below 1 are treated as row 1.
QColor CategoryColour(int row) {
    static const std::array<QColor, 10> base = {QColor(78, 121, 167),  QColor(242, 142, 43),  QColor(89, 161, 79),
                                                QColor(225, 87, 89),   QColor(118, 183, 178), QColor(237, 201, 72),
                                                QColor(176, 122, 161), QColor(255, 157, 167), QColor(156, 117, 95),
                                                QColor(186, 176, 172)};
    const int index = std::max(0, row - 1);
    const QColor colour = base[size_t(index % 10)];
    switch ((index / 10) % 3) {
    case 1:
        return colour.lighter(135);
    case 2:
        return colour.darker(130);
    default:
        return colour;
    }
}

YearChartPanel::YearChartPanel(std::function<void()> print, std::function<void()> close, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("圖表"));
    setAccessibleName(QStringLiteral("支出圖表"));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, PanelColour);
    // A plain box frame is drawn in the palette's WindowText colour, so that role is set to the
    // border's grey here; the title label sets its own.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    SetColour(this, QPalette::WindowText, QColor(150, 150, 170));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("圖表標題"));
    m_title->setFont(FaceFont(PMingLiU, 12, true));
    SetColour(m_title, QPalette::WindowText, QColor(0, 0, 192));
    m_print = WordButton(QStringLiteral("列印圖表"), QStringLiteral(":/summary/print.svg"), this);
    m_close = WordButton(QStringLiteral("關閉圖表"), QStringLiteral(":/summary/close_chart.svg"), this);
    // The parameters hide the methods of the same name: the buttons run the caller's callbacks, so
    // a click on the print button does not call print() by itself.
    connect(m_print, &QPushButton::clicked, this, std::move(print));
    connect(m_close, &QPushButton::clicked, this, std::move(close));

    for (QChartView** view : {&m_monthView, &m_shareView}) {
        *view = new QChartView(this);
        (*view)->setRenderHint(QPainter::Antialiasing);
        (*view)->setFrameShape(QFrame::NoFrame);
        (*view)->setBackgroundBrush(PanelColour);
    }
    m_monthView->setObjectName(QStringLiteral("每月圖"));
    m_monthView->setAccessibleName(QStringLiteral("每月支出圖"));
    m_shareView->setObjectName(QStringLiteral("比例圖"));
    m_shareView->setAccessibleName(QStringLiteral("各項目佔全年比例圖"));
    // A reader reaches the drawing through the view's viewport: it carries the view's name.
    for (QChartView* view : {m_monthView, m_shareView})
        view->viewport()->setAccessibleName(view->accessibleName());
    m_monthChart = newChart(QStringLiteral("每月支出（長條上為當月共計）"));
    m_shareChart = newChart(QStringLiteral("各項目佔全年比例"));
    // newChart makes the charts without a parent; the views take ownership of them here.
    m_monthView->setChart(m_monthChart);
    m_shareView->setChart(m_shareChart);
    // A resize or a new axis width moves the bars but not the labels drawn over them, so the
    // labels follow this signal. It can come before the first showChart, which is why both place
    // methods return when there is no series.
    connect(m_monthChart, &QChart::plotAreaChanged, this, [this] { placeTotals(); });
    connect(m_shareChart, &QChart::plotAreaChanged, this, [this] { placeShareLabels(); });
}

QChart* YearChartPanel::newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(FaceFont(PMingLiU, 11, true));
    chart->setTitleBrush(TextColour);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(6);
    chart->setMargins(QMargins(6, 4, 6, 4));
    chart->legend()->setFont(FaceFont(PMingLiU, 9));
    chart->legend()->setLabelColor(TextColour);
    // Without animation the bars are at their final size at once, matching the labels placed over
    // them and a page rendered right after a build.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void YearChartPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int margin = 8;
    const int strip = 36;
    m_title->setGeometry(margin + 4, 4, width() / 2, strip - 4);
    // Both buttons hang from the right edge. At a width of 1000 the close button starts at 895 and
    // the print button at 790, ending 8 pixels before it.
    m_close->setGeometry(width() - margin - 97, 4, 97, 30);
    m_print->setGeometry(width() - margin - 2 * 97 - 8, 4, 97, 30);
    const int chartsTop = strip + 4;
    const int chartsHeight = height() - chartsTop - margin;
    // Three margins are taken off, left, between and right, and the month chart gets three fifths
    // of the rest. At a width of 1000 that is 585; the share chart starts at 601 and takes the
    // remaining 391, rounding included, ending 8 pixels from the edge.
    const int monthWidth = (width() - 3 * margin) * 3 / 5;
    m_monthView->setGeometry(margin, chartsTop, monthWidth, chartsHeight);
    m_shareView->setGeometry(2 * margin + monthWidth, chartsTop, width() - 3 * margin - monthWidth, chartsHeight);
}

void YearChartPanel::showChart(const YearChart& chart) {
    // Must come before the builds, and stays as a copy because placeTotals reads the totals again
    // at later layout changes.
    m_chart = chart;
    m_title->setText(chart.year + QStringLiteral(" 支出圖表"));
    buildMonthChart();
    buildShareChart();
}

void YearChartPanel::buildMonthChart() {
    QChart* chart = m_monthChart;
    // The series go first: a layout change during the clearing then finds no series in
    // placeTotals, and one during the rebuilding finds an empty label list instead of deleted
    // plates.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    qDeleteAll(m_totalLabels);
    m_totalLabels.clear();

    auto* bars = new QStackedBarSeries;
    bars->setBarWidth(0.62);
    // One set per category with a value for each month, so the bars of a month stack in category
    // order.
    for (const YearChart::Category& category : m_chart.categories) {
        auto* set = new QBarSet(category.label());
        for (const double amount : category.months)
            *set << amount;
        set->setColor(CategoryColour(category.row));
        set->setBorderColor(CategoryColour(category.row).darker(115));
        const QString name = category.label();
        const auto months = category.months;
        // The lambda owns copies of the name and amounts, so it does not depend on m_chart. The
        // index counts from 0, so 2 is shown as 3月. Passing all arguments to one arg() call keeps
        // a percent sign and digit in a category name from being taken for a placeholder.
        connect(set, &QBarSet::hovered, this, [name, months](bool on, int index) {
            if (on && index >= 0 && index < 12)
                ShowTip(
                    QStringLiteral("%1\n%2：%3").arg(name, MonthLabel(index + 1), NumberToText(months[size_t(index)])));
            else
                QToolTip::hideText();
        });
        bars->append(set);
    }
    chart->addSeries(bars);

    auto* months = new QBarCategoryAxis;
    for (int m = 1; m <= 12; ++m)
        months->append(MonthLabel(m));
    months->setLabelsFont(FaceFont(PMingLiU, 9));
    months->setGridLineVisible(false);
    // attachAxis needs both the series and the axis to be in the chart already, hence add first
    // and attach second, here and for the lines below.
    chart->addAxis(months, Qt::AlignBottom);
    bars->attachAxis(months);
    auto* amounts = new QValueAxis;
    amounts->setLabelsFont(FaceFont(PMingLiU, 8));
    amounts->setGridLineColor(QColor(225, 225, 232));
    chart->addAxis(amounts, Qt::AlignLeft);
    bars->attachAxis(amounts);

    double highest = *std::max_element(m_chart.monthTotals.begin(), m_chart.monthTotals.end());
    // The year before: one line per run of months that have a file, so that a month without one is a gap.
    bool named = false;
    // The line of the current run, or null in a gap. With files for January to March and June, the
    // first line holds places 0 to 2, null follows for 3 and 4, and a second line starts at 5.
    QLineSeries* line = nullptr;
    const QString previousName = PreviousYearText(m_chart.year) + QStringLiteral(" 每月共計");
    for (int m = 0; m < 12; ++m) {
        const auto& value = m_chart.previousYear[size_t(m)];
        if (!value) {
            line = nullptr;
            continue;
        }
        // The scale must also hold the year before, or its line could leave the plot when that
        // year cost more.
        highest = std::max(highest, *value);
        if (!line) {
            line = new QLineSeries;
            line->setName(previousName);
            line->setPen(QPen(LineColour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // A run of a single month has no line segment to draw; its point marker is what makes
            // it visible.
            line->setPointsVisible(true);
            line->setMarkerSize(6);
            chart->addSeries(line);
            line->attachAxis(months);
            line->attachAxis(amounts);
            // Later runs carry the same name, so their legend entries are hidden and the year
            // before is listed once.
            if (named)
                chart->legend()->markers(line).value(0)->setVisible(false);
            named = true;
            const auto previous = m_chart.previousYear;
            const QString year = PreviousYearText(m_chart.year);
            connect(line, &QLineSeries::hovered, this, [previous, year](const QPointF& point, bool on) {
                // The pointer may be between two months; rounding picks the nearer one, so 3.4
                // gives index 3, which is 4月.
                const int index = int(std::lround(point.x()));
                if (on && index >= 0 && index < 12 && previous[size_t(index)])
                    ShowTip(QStringLiteral("%1%2 共計：%3")
                                .arg(year, MonthLabel(index + 1), NumberToText(*previous[size_t(index)])));
                else
                    QToolTip::hideText();
            });
        }
        line->append(m, *value);
    }
    SetRange(amounts, highest);

    // With many categories the legend would crowd out the bars; the share chart names their colours.
    const bool fewCategories = m_chart.categories.size() <= 8;
    for (QLegendMarker* marker : chart->legend()->markers(bars))
        marker->setVisible(fewCategories);
    // With more than eight categories the legend remains only to name the line of the year before,
    // if there is one.
    chart->legend()->setVisible(fewCategories || named);
    chart->legend()->setAlignment(Qt::AlignBottom);

    for (int m = 0; m < 12; ++m) {
        // Months after lastMonth get no total: a lastMonth of 5 leaves labels on places 0 to 4.
        if (m >= m_chart.lastMonth)
            continue;
        // On a light plate above the line, so that a point of the year before never hides a total.
        auto* plate = new QGraphicsRectItem(chart);
        plate->setBrush(QColor(255, 255, 255, 215));
        plate->setPen(Qt::NoPen);
        plate->setZValue(10);
        // The text is a child of the plate, so it moves with it and is deleted with it; only
        // plates are kept in the list.
        auto* label = new QGraphicsSimpleTextItem(m_chart.monthTotalTexts[size_t(m)], plate);
        label->setFont(FaceFont(PMingLiU, 8, true));
        label->setBrush(TextColour);
        // Measured after the font is set, since the size of the text depends on it.
        plate->setRect(label->boundingRect().adjusted(-1, 0, 1, 0));
        // The plate carries its month, which placeTotals reads to find the total and the bar.
        plate->setData(0, m);
        m_totalLabels.append(plate);
    }
    placeTotals();
}

void YearChartPanel::placeTotals() {
    const QList<QAbstractSeries*> series = m_monthChart->series();
    if (series.isEmpty())
        return;
    for (QGraphicsRectItem* label : m_totalLabels) {
        const int m = label->data(0).toInt();
        // A negative total would pull the plate below the base line, so it is placed as if it were
        // 0.
        const double total = std::max(0.0, m_chart.monthTotals[size_t(m)]);
        // The bars were added first, so they are the first series; whole numbers on the category
        // axis are the middles of the bars.
        const QPointF top = m_monthChart->mapToPosition(QPointF(m, total), series.first());
        const QRectF box = label->rect();
        // Centred over the bar with a gap of one pixel: a bar top at (100, 50) and a plate of 30
        // by 12 give the position (85, 37).
        label->setPos(top.x() - box.width() / 2, top.y() - box.height() - 1);
    }
}

void YearChartPanel::buildShareChart() {
    QChart* chart = m_shareChart;
    // An earlier pie may have left the legend detached; it rejoins the chart's layout before
    // either form is built.
    chart->legend()->attachToChart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    qDeleteAll(m_shareLabels);
    m_shareLabels.clear();
    const QList<YearChart::Share>& shares = m_chart.shares;
    const auto tip = [](const YearChart::Category& category, const YearChart::Share& share) {
        return QStringLiteral("%1\n全年：%2（%3）").arg(category.label(), share.amountText, PercentText(share.percent));
    };

    // Exactly MostPieSlices shares still make a pie; one more switches to bars.
    if (shares.size() <= MostPieSlices) {
        auto* pie = new QPieSeries;
        // The centre at 34 per cent and a radius of at most 29 per cent of the plot's height end
        // the pie at about 63 per cent. placeShareLabels starts the legend at 64 per cent of the
        // chart, so change these numbers together.
        pie->setPieSize(0.58);
        pie->setVerticalPosition(0.34);
        for (const YearChart::Share& share : shares) {
            const YearChart::Category& category = m_chart.categories[share.category];
            auto* slice = pie->append(PercentText(share.percent), share.amount);
            slice->setColor(CategoryColour(category.row));
            slice->setBorderColor(Qt::white);
            slice->setLabelFont(FaceFont(PMingLiU, 9));
            slice->setLabelColor(TextColour);
            // A sliver's per cent would crowd its neighbours'; the legend beside the pie names every one.
            slice->setLabelVisible(share.percent >= 3);
            slice->setLabelArmLengthFactor(0.1);
            const QString text = tip(category, share);
            connect(slice, &QPieSlice::hovered, this, [slice, text](bool on) {
                slice->setExploded(on);
                if (on)
                    ShowTip(text);
                else
                    QToolTip::hideText();
            });
        }
        chart->addSeries(pie);
        // The markers exist only once the series is in the chart. They follow the order of the
        // slices, which is that of the shares, and would otherwise show just the slice's per cent.
        const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
        for (qsizetype i = 0; i < markers.size() && i < shares.size(); ++i) {
            const YearChart::Category& category = m_chart.categories[shares[i].category];
            markers[i]->setLabel(QStringLiteral("%1  %2（%3）")
                                     .arg(category.label(), shares[i].amountText, PercentText(shares[i].percent)));
        }
        // The names as a list under the pie, where each has a line of its own.
        chart->legend()->setAlignment(Qt::AlignLeft);
        // A detached legend is left out of the chart's layout, so placeShareLabels has to give it
        // a place, now and at later size changes.
        chart->legend()->detachFromChart();
        chart->legend()->setBackgroundVisible(false);
        chart->legend()->setVisible(true);
        placeShareLabels();
        return;
    }

    // Bars for many: one set per category, each with its value at its own place only, so that every bar keeps its
    // category's colour. The largest stands at the top, where a category axis ends.
    auto* bars = new QHorizontalStackedBarSeries;
    bars->setBarWidth(0.75);
    auto* names = new QBarCategoryAxis;
    const qsizetype count = shares.size();
    QStringList labels;
    // A vertical category axis counts from the bottom, so the names go in backwards: of 12 shares,
    // share 0 gets place 11 at the top and share 11 gets place 0. The sets, tips and labels below
    // use the same count - 1 - i and must stay in step with it.
    for (qsizetype i = count - 1; i >= 0; --i) {
        const YearChart::Category& category = m_chart.categories[shares[i].category];
        labels.append(category.label());
    }
    for (qsizetype i = count - 1; i >= 0; --i) {
        const YearChart::Share& share = shares[i];
        const YearChart::Category& category = m_chart.categories[share.category];
        auto* set = new QBarSet(category.label());
        // The zeros add no length to the stack, so each place shows the one bar that belongs to
        // it.
        for (qsizetype k = 0; k < count; ++k)
            *set << (k == count - 1 - i ? share.amount : 0.0);
        set->setColor(CategoryColour(category.row));
        set->setBorderColor(CategoryColour(category.row).darker(115));
        const QString text = tip(category, share);
        const int place = int(count - 1 - i);
        connect(set, &QBarSet::hovered, this, [text, place](bool on, int index) {
            if (on && index == place)
                ShowTip(text);
            else
                QToolTip::hideText();
        });
        bars->append(set);
    }
    chart->addSeries(bars);
    names->append(labels);
    names->setLabelsFont(FaceFont(PMingLiU, count > 30 ? 7 : 8));
    names->setGridLineVisible(false);
    names->setTruncateLabels(false);
    chart->addAxis(names, Qt::AlignLeft);
    bars->attachAxis(names);
    // The scale is taken from the first share, so the shares must come largest first. A first
    // amount of 1000 is passed on as 1450, and with at most 4 steps wanted SetRange makes an axis
    // to 2000 in steps of 500.
    auto* amounts = new QValueAxis;
    amounts->setLabelsFont(FaceFont(PMingLiU, 8));
    amounts->setGridLineColor(QColor(225, 225, 232));
    // Room at the right of the longest bar for its amount and per cent.
    SetRange(amounts, shares.isEmpty() ? 0 : shares.first().amount * 1.45, 4);
    chart->addAxis(amounts, Qt::AlignBottom);
    bars->attachAxis(amounts);
    chart->legend()->setVisible(false);
    const QFont font = FaceFont(PMingLiU, count > 30 ? 7 : 8);
    for (qsizetype i = 0; i < count; ++i) {
        auto* label = new QGraphicsSimpleTextItem(
            QStringLiteral("%1（%2）").arg(shares[i].amountText, PercentText(shares[i].percent)), chart);
        label->setFont(font);
        label->setBrush(TextColour);
        // Place and amount travel with the label, so placeShareLabels can find the end of its bar
        // without the share list.
        label->setData(0, int(count - 1 - i));
        label->setData(1, shares[i].amount);
        m_shareLabels.append(label);
    }
    placeShareLabels();
}

void YearChartPanel::placeShareLabels() {
    const QList<QAbstractSeries*> series = m_shareChart->series();
    if (series.isEmpty())
        return;
    if (series.first()->type() == QAbstractSeries::SeriesTypePie) {
        // For a pie only the legend needs placing, in parts of the chart's own rectangle, so that
        // it grows and shrinks with the panel.
        const QRectF area = m_shareChart->rect();
        m_shareChart->legend()->setGeometry(
            QRectF(area.width() * 0.14, area.height() * 0.64, area.width() * 0.8, area.height() * 0.34));
        m_shareChart->legend()->update();
        return;
    }
    for (QGraphicsSimpleTextItem* label : m_shareLabels) {
        const QPointF end =
            m_shareChart->mapToPosition(QPointF(label->data(1).toDouble(), label->data(0).toInt()), series.first());
        // Starts 4 pixels right of the bar's end, with its middle on the middle of the bar.
        label->setPos(end.x() + 4, end.y() - label->boundingRect().height() / 2);
    }
}

bool YearChartPanel::print(QPrinter& printer, const PrintSettings& settings, QString* error) {
    QPainter painter;
    if (!BeginPrintRun(printer, painter, settings, error))
        return false;
    // A twip is 1/1440 inch: 720 twips at 600 dots per inch are 300 dots. The left and top margins
    // are used again on the right and at the bottom.
    const double left = PrintLeftTwips * printer.logicalDpiX() / 1440.0;
    const double top = PrintTopTwips * printer.logicalDpiY() / 1440.0;
    const QRectF page(left, top, printer.width() - 2 * left, printer.height() - 2 * top);
    double y = page.top();
    if (!settings.title.isEmpty()) {
        const QFont font = FaceFont(PMingLiU, settings.titleSize, true);
        // Measured for the printer, whose resolution differs from the screen's.
        const QFontMetricsF metrics(font, &printer);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the base line, so the ascent is added to keep the top of the title at the
        // margin.
        painter.drawText(QPointF(page.left(), y + metrics.ascent()), settings.title);
        y += metrics.lineSpacing() * 1.5;
    }
    const QRectF room(page.left(), y, page.width(), page.bottom() - y);
    // A wide page has the charts side by side, 60 to 40 per cent; a tall one has them stacked, 55
    // to 45. The second part is whatever the first leaves, so they do not overlap.
    const bool landscape = room.width() > room.height();
    const QRectF first = landscape ? QRectF(room.left(), room.top(), room.width() * 0.6, room.height())
                                   : QRectF(room.left(), room.top(), room.width(), room.height() * 0.55);
    const QRectF second = landscape ? QRectF(first.right(), room.top(), room.width() - first.width(), room.height())
                                    : QRectF(room.left(), first.bottom(), room.width(), room.height() - first.height());
    // The views draw at their screen size, scaled to fit each part of the page, on the paper's white.
    for (QChartView* view : {m_monthView, m_shareView})
        view->setBackgroundBrush(Qt::white);
    // The empty source rectangle means the whole view.
    m_monthView->render(&painter, first, QRect(), Qt::KeepAspectRatio);
    m_shareView->render(&painter, second, QRect(), Qt::KeepAspectRatio);
    // Restored before the result is checked, so the screen gets its colour back after a failed
    // print too.
    for (QChartView* view : {m_monthView, m_shareView})
        view->setBackgroundBrush(PanelColour);
    // Ending the painter closes the document, so a failure of the print job can still show up here
    // after all drawing is done. The caller may pass no error string.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("印表機沒有接受這份文件，列印失敗");
        return false;
    }
    return true;
}
