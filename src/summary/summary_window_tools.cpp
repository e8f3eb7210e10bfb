/*
 * Adds charts, a printout and a clipboard copy to the yearly summary window. All three work from
 * the sums that keepSums stored in m_shown, which shownGrid and shownChart turn into a table or
 * chart data afresh at each request; while m_shown is empty, both return empty results. buildTools
 * needs the grid's scroll area to exist, since the chart panel takes its place, and connectTools
 * needs the buttons that buildTools makes.
 */
#include "summary_window.h"

#include "app_context.h"
#include "chart_panel.h"
#include "grid_print.h"
#include "picture_button.h"
#include "print_panel.h"
#include "svg.h"
#include "twips.h"
#include "year_grid.h"

#include <QPushButton>
#include <QScrollArea>

namespace {

const QString ProblemTitle = QStringLiteral("問題提示");

} // namespace

void 總和::buildTools() {
    圖表 = WordButton(QStringLiteral("圖表"), QStringLiteral(":/summary/chart.svg"), this);
    圖表->setGeometry(TwipsRect(5640, 120, 1455, 495));
    列印 = WordButton(QStringLiteral("列印"), QStringLiteral(":/summary/print.svg"), this);
    列印->setGeometry(TwipsRect(7200, 120, 1455, 495));
    複製 = new PictureButton(this);
    複製->setObjectName(QStringLiteral("複製"));
    複製->setGeometry(TwipsRect(8760, 210, 315, 315));
    複製->setLibraryLooks(QStringLiteral("Excel"));
    複製->setToolTip(QStringLiteral("資料轉入Excel"));
    複製->setAccessibleName(QStringLiteral("資料轉入Excel"));

    圖表視窗 = new YearChartPanel([this] { 列印_Click(); }, [this] { closeChart(); }, this);
    圖表視窗->setGeometry(總合資料捲動->geometry());
    圖表視窗->hide();

    列印視窗 = new PrintPanel(
        m_ctx, BorderedPrintPlaces(TwipsRect(3840, 2160, 7695, 3495)),
        [this] {
            // Runs when the panel asks for the lines, so it sees the sums of that moment, not
            // those of the window's construction.
            if (!m_shown)
                return QStringList();
            // The grid's text ends in CR LF, so a plain split would add an empty last line.
            return YearGridText(shownGrid()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        },
        this);
    列印視窗->setPagePrinter([this](QPrinter& printer, const PrintSettings& settings, QString* error) {
        // The choice made when the panel was opened decides, not whether the charts are visible by
        // now.
        if (m_printCharts)
            return 圖表視窗->print(printer, settings, error);
        return PrintYearGrid(printer, shownGrid(), settings, error);
    });
}

void 總和::connectTools() {
    connect(圖表, &QPushButton::clicked, this, &總和::圖表_Click);
    connect(列印, &QPushButton::clicked, this, &總和::列印_Click);
    connect(複製, &QAbstractButton::clicked, this, &總和::複製_Click);
}

void 總和::圖表_Click() {
    if (圖表視窗->isVisible()) {
        closeChart();
        return;
    }
    // A query can finish with sums but no rows, so m_shown alone does not prove that there is
    // something to draw.
    if (!m_shown || !m_shown->hasRows()) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("請先選擇要查詢的年份，查詢完成後才能顯示圖表"),
                         MessageIcon::Exclamation);
        return;
    }
    圖表視窗->showChart(shownChart());
    圖表視窗->raise();
    圖表視窗->show();
}

void 總和::closeChart() {
    圖表視窗->hide();
}

void 總和::列印_Click() {
    const QString year = m_shown ? m_shown->year : m_queryYear;
    m_printCharts = 圖表視窗->isVisible();
    列印視窗->setPresets(year + (m_printCharts ? QStringLiteral(" 支出圖表") : QStringLiteral(" 支出總和")), true);
    列印視窗->open();
}

void 總和::複製_Click() {
    const YearGrid grid = shownGrid();
    if (grid.isEmpty()) {
        m_ctx.box().tell(QStringLiteral("載入完成 提示"), QStringLiteral("表格中查無資料，無法將記憶載入 Excel 中"),
                         MessageIcon::Exclamation);
        return;
    }
    const QString text = YearGridText(grid);
    m_ctx.setClipboardTable(text, SheetHtml(YearGridCells(grid)));
    // A clipboard held by another program refuses the text: say so rather than announce a copy that did not happen.
    if (m_ctx.clipboardText() != text) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("無法將資料放入剪貼簿，請關閉其他正在使用剪貼簿的程式後再試一次"),
                         MessageIcon::Critical);
        return;
    }
    m_ctx.box().tell(QStringLiteral("載入完成 提示"),
                     QStringLiteral("完成記憶載入，請開啟 Excel 程式後，在表單處點擊滑鼠右鍵，貼上即可將完成轉移"),
                     MessageIcon::Exclamation);
}

void 總和::keepSums(const QStringList& names, const YearTotals& totals) {
    // Replaces the whole record, so previousRead is false again and the next chart reads the year
    // before for the new names.
    m_shown = ShownSums{m_queryYear, names, totals, m_state.lastMonth, false, {}, {}};
    if (圖表視窗->isVisible()) {
        if (!m_shown->hasRows())
            closeChart();
        else
            圖表視窗->showChart(shownChart());
    }
}

void 總和::forgetSums() {
    m_shown.reset();
}

YearGrid 總和::shownGrid() const {
    if (!m_shown)
        return {};
    return MakeYearGrid(m_shown->year, m_shown->names, m_shown->totals, m_shown->lastMonth);
}

YearChart 總和::shownChart() {
    if (!m_shown)
        return {};
    ShownSums& shown = *m_shown;
    if (!shown.previousRead) {
        // Set before the read, so a missing or unreadable year before is not tried again at each
        // chart until keepSums stores a new query.
        shown.previousRead = true;
        const QString previousYear = PreviousYearText(shown.year);
        if (!previousYear.isEmpty()) {
            // The emptiness test below must stay first, as last() needs an element. Passing the
            // year before's own last month makes its total row cover all its months, even those
            // past the chosen year's last.
            shown.previousMonths = FindYearMonths(m_store, previousYear);
            // The line is left out when a month of the year before cannot be read; the charts of the chosen year
            // do not depend on it.
            if (shown.previousMonths.isEmpty() || !SumYear(m_store, previousYear, shown.previousMonths,
                                                           shown.previousMonths.last(), shown.names, &shown.previous))
                shown.previousMonths.clear();
        }
    }
    return MakeYearChart(shown.year, shown.names, shown.totals, shown.lastMonth, &shown.previous, shown.previousMonths);
}
