#pragma once

#include "print_list.h"
#include "year_grid.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <functional>

class QChart;
class QChartView;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QPrinter;
class QPushButton;

// A push button showing a picture with its word, as 離開 of the window does (78 × 27 pixels).
QPushButton* WordButton(const QString& name, const QString& picture, QWidget* parent);

// The colour of grid row `row` (1 to K) in every chart: calm, distinct neighbours, repeated lighter and darker
// after the first ten.
QColor CategoryColour(int row);

// The charts of the chosen year, over the grid: the months as bars stacked by category with the month's total
// above each bar and the year before as a line, and the categories' shares of the year (a pie for few, bars for
// many). Its own buttons print it (through the window's print panel) and close it.
class YearChartPanel final : public QFrame {
public:
    // A share chart of more categories than this is drawn as bars.
    static constexpr int MostPieSlices = 8;

    YearChartPanel(std::function<void()> print, std::function<void()> close, QWidget* parent);

    void showChart(const YearChart& chart);
    const YearChart& chart() const { return m_chart; }

    QChart* monthChart() const { return m_monthChart; }
    QChart* shareChart() const { return m_shareChart; }

    // Prints both charts on one page under the title.
    bool print(QPrinter& printer, const PrintSettings& settings, QString* error);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMonthChart();
    void buildShareChart();
    void placeTotals();
    void placeShareLabels();
    static QChart* newChart(const QString& title);

    YearChart m_chart;
    QLabel* m_title = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    QChartView* m_monthView = nullptr;
    QChartView* m_shareView = nullptr;
    QChart* m_monthChart = nullptr;
    QChart* m_shareChart = nullptr;
    QList<QGraphicsRectItem*> m_totalLabels;       // the month totals above the bars
    QList<QGraphicsSimpleTextItem*> m_shareLabels; // amount and per cent beside each share bar
};
