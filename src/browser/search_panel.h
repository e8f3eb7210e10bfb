#pragma once

#include "frame_box.h"
#include "month_search.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

struct AppContext;
class MonthListModel;
class PictureButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// 搜尋視窗: the browser's search over every month file, over its record list. It reads the files anew on each
// search, a few at a time between the window's events, and lists the records found with their month and a running
// total of their own. `openHit` shows the month of a chosen result with that record selected.
class SearchPanel final : public FrameBox {
public:
    using OpenHit = std::function<void(const SearchHit&)>;

    SearchPanel(AppContext& ctx, const RecordStore& store, OpenHit openHit, QWidget* parent);

    // Shows the panel with the span over every month file there is now, and gathers the categories that occur.
    void open();
    // The result's lines as the panel lists them, title first: what printing prints.
    QStringList lines() const;
    // Puts the result on the clipboard for a spreadsheet, telling the user how that went.
    void copyResult();
    bool searching() const;
    const SearchResult& result() const { return m_result; }

    // How long one piece of a search may hold the window before it lets the events through.
    static constexpr int SliceMilliseconds = 12;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void 搜尋_Click();
    void 開啟_Click();
    void runSlice();
    void showResult();
    void showSummary(const QString& text);
    void layOutResult();
    void fillSpan();
    QList<MonthEntry> monthFiles() const;

    AppContext& m_ctx;
    const RecordStore& m_store;
    OpenHit m_openHit;
    std::unique_ptr<MonthSearch> m_search;
    bool m_gatheringCategories = false;
    SearchResult m_result;
    QTimer m_slices;

    QLineEdit* 搜尋文字 = nullptr;
    QComboBox* 搜尋欄位 = nullptr;
    QComboBox* 搜尋類別 = nullptr;
    QLineEdit* 最低金額 = nullptr;
    QLineEdit* 最高金額 = nullptr;
    QComboBox* 起始年 = nullptr;
    QComboBox* 起始月 = nullptr;
    QComboBox* 結束年 = nullptr;
    QComboBox* 結束月 = nullptr;
    QPushButton* 開始搜尋 = nullptr;
    QPushButton* 開啟 = nullptr;
    PictureButton* 關閉2 = nullptr;
    QListView* 搜尋結果 = nullptr;
    MonthListModel* m_lines = nullptr; // the result's lines, under 搜尋結果
    QLabel* 搜尋摘要 = nullptr;
};
