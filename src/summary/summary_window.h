#pragma once

#include "record_store.h"
#include "yearly_totals.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class SummaryTable;
class PictureButton;
class PrintPanel;
class YearChartPanel;
struct YearChart;
struct YearGrid;

// The yearly summary: the user chooses a year and the window builds the table of its expenses by category and
// month in four deferred steps. It only reads files.
class 總和 final : public QWidget {
public:
    // `state` is the query state of the run, shared by every opening of the window; `showMenu` brings the main menu
    // back when the window is left.
    總和(AppContext& ctx, SummaryState& state, std::function<void()> showMenu, QWidget* parent = nullptr);

    static constexpr int FileSearchInterval = 250;
    static constexpr int StepInterval = 100;

private:
    void buildControls();
    void connectControls();
    void fillYearList();

    void 查詢年_Change(const QString& text);
    void 查詢年_Click();
    void 離開_Click();
    void 查詢檔案_Timer();
    void 自動排版_Timer();
    void 寫入開支資料_Timer();
    void 自動排框_Timer();

    // The grid's charts, printout and copy (summary_window_tools.cpp).
    void buildTools();
    void connectTools();
    void 圖表_Click();
    void 列印_Click();
    void 複製_Click();
    void closeChart();
    // Keeps the sums that the grid now shows, and shows them in the charts when they are open.
    void keepSums(const QStringList& names, const YearTotals& totals);
    void forgetSums();
    YearGrid shownGrid() const;
    YearChart shownChart();

    void stopPendingSteps();
    void showReadError(const FileError& error);

    AppContext& m_ctx;
    SummaryState& m_state;
    std::function<void()> m_showMenu;
    RecordStore m_store;
    // The grid's total row in this query: the category file's rows, then those of unlisted categories.
    int m_totalRow = 0;
    // The year text of the last choice: every step of a query works on the year that was chosen, even when the
    // text field is edited while the steps are pending.
    QString m_queryYear;

    QLabel* Label1 = nullptr;
    QLabel* 未列種類說明 = nullptr; // says what the grey rows are, while there are any
    QComboBox* 查詢年 = nullptr;
    QPushButton* 離開 = nullptr;
    QScrollArea* 總合資料捲動 = nullptr;
    SummaryTable* 總合資料 = nullptr;
    QPushButton* 圖表 = nullptr;
    QPushButton* 列印 = nullptr;
    PictureButton* 複製 = nullptr;
    YearChartPanel* 圖表視窗 = nullptr;
    PrintPanel* 列印視窗 = nullptr;
    bool m_printCharts = false; // what the print panel was opened for: the charts, or the grid
    // The sums that the grid shows, from the last query that reached them.
    struct ShownSums {
        QString year;
        QStringList names;
        YearTotals totals;
        int lastMonth = 0;
        // The year before over the same names, read once for the charts.
        bool previousRead = false;
        YearTotals previous;
        QList<int> previousMonths;

        bool hasRows() const { return !names.isEmpty() || !totals.unlisted.isEmpty(); }
    };
    std::optional<ShownSums> m_shown;
    QTimer* 查詢檔案 = nullptr;
    QTimer* 自動排版 = nullptr;
    QTimer* 寫入開支資料 = nullptr;
    QTimer* 自動排框 = nullptr;
    // Blocks the combo box's own habit of choosing the entry that matches typed text when editing ends.
    bool m_editingEnds = false;
};
