#pragma once

#include "browser_query.h"
#include "month_files.h"
#include "month_lines.h"
#include "month_table.h"
#include "record_store.h"
#include "undecodable_notice.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

struct AppContext;
class KeptDrawing;
class MonthListModel;
class PictureButton;
class PrintPanel;
struct PrintPanelPlaces;
class QCheckBox;
class QFileSystemWatcher;
class QGroupBox;
class QListView;
class QListWidget;
class QPushButton;
class SearchPanel;
struct SearchHit;

// The record browser: lists the month files, shows one month with the ticked columns and its running totals,
// queries the records that share a day, category or description with a picked one, prints the list and copies
// the month to the clipboard for a spreadsheet. It only reads month files.
class A_2 final : public QWidget {
public:
    // `showMenu` brings the main menu back when the window is left.
    A_2(AppContext& ctx, std::function<void()> showMenu, QWidget* parent = nullptr);

    static constexpr int StepInterval = 150; // ms, each of the three deferred steps
    // Where this window's print panel stands and how its parts differ from the entry window's.
    static PrintPanelPlaces printPlaces();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildQueryPanel();
    void buildTimers();
    void connectControls();
    void 視窗版面(); // places and sizes, shortened on a 600-pixel screen
    void 框線();
    void 填入檔案清單();

    void 檔案清單_Click();
    void 讀取檔案_Timer();
    void 自動排列_Timer();
    void 陣列自動排列_Timer();
    void 顯示選項_Click();
    void 紀錄清單_Click(int position);
    void 查詢_Click();
    void 查詢依欄位(int column, const QString& value);
    void 關閉1_Click();
    void 離開_Click();
    void 轉至Excel_MouseUp();
    void 開啟搜尋結果(const SearchHit& hit);

    ShownColumns tickedColumns() const;
    void showTable(MonthLines& table);
    QStringList listedLines() const;

    // A month file changed by another program while shown (browser_files.cpp).
    void buildFileWatch();
    void watchShownMonth();
    void checkShownMonth();
    void keepListedRow();

    AppContext& m_ctx;
    std::function<void()> m_showMenu;
    RecordStore m_store;
    UndecodableNotice m_undecodableNotice;
    QList<MonthEntry> m_entries;
    MonthLines m_month;       // MonthTable: the month chosen in 檔案清單
    MonthLines m_listedTable; // the table the record list last showed: what a click on one of its lines picks from
    MonthLines m_query;       // QueryTable: the result of the last query
    bool m_monthRead = false;
    bool m_listShowsQuery = false;
    // QueryValues: the day, category and content of the record line last clicked, offered by the query buttons.
    QueryValues m_values;
    // A search result opened in its month: the 檔案清單 row being read and the record that its layout selects.
    struct PendingSelection {
        int row = -1;
        int record = -1;
    } m_selectAfterLayout;

    QListWidget* 檔案清單 = nullptr;
    std::array<QCheckBox*, MonthTable::ColumnCount> 顯示選項{};
    QListView* 紀錄清單 = nullptr;
    MonthListModel* m_lines = nullptr; // the lines of 紀錄清單
    PictureButton* 轉至Excel = nullptr;
    PictureButton* 視窗縮小 = nullptr;
    PictureButton* 離開功能 = nullptr;
    PictureButton* 列印 = nullptr;
    PictureButton* 查詢 = nullptr;
    PictureButton* 離開 = nullptr;
    PictureButton* 搜尋 = nullptr;
    SearchPanel* 搜尋視窗 = nullptr;
    QGroupBox* 查詢視窗 = nullptr;
    QPushButton* 查詢日期 = nullptr;
    QPushButton* 查詢所有記錄 = nullptr;
    QPushButton* 查詢工作項目 = nullptr;
    PictureButton* 關閉1 = nullptr;
    PrintPanel* 列印視窗 = nullptr;
    KeptDrawing* m_frame = nullptr;
    KeptDrawing* m_printFrame = nullptr;

    QFileSystemWatcher* m_watcher = nullptr;
    bool m_checkQueued = false;
    QString m_shownPath; // the month file last read, and what was read of it
    FileStamp m_shownStamp;
    int m_keepRow = -1; // the record list's row to select again once the month read again is shown

    QTimer 讀取檔案;
    QTimer 自動排列;
    QTimer 陣列自動排列;
};
