#pragma once

#include "invoice_import.h"
#include "month_lines.h"
#include "record_store.h"
#include "undecodable_notice.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

struct AppContext;
class FrameBox;
class CategoryFrame;
class EntryUndo;
class FileStep;
class HistoryBox;
class Keypad;
class KeptDrawing;
class MonthListFrame;
class PictureButton;
class PrintPanel;
struct PrintPanelPlaces;
class QComboBox;
class QLabel;
class QFileSystemWatcher;
class QLineEdit;
class QPushButton;
class WindowStrip;

// The expense entry window: a date, a category, a description, an amount and a remark make a line of the month
// file; the month list beside them shows the month with running totals, and its lines can be modified, deleted
// and moved.
class A_1 final : public QWidget {
public:
    // `showMenu` brings the main menu back when the window is left.
    A_1(AppContext& ctx, std::function<void()> showMenu, QWidget* parent = nullptr);

    static constexpr int 讀取檔案Interval = 250;
    static constexpr int 自動排列Interval = 250;
    static constexpr int 儲存支出Interval = 70;
    // How long a line of the quiet line 提示行 stands before it goes.
    static constexpr int 收起提示Interval = 6000;
    // Where this window's print panel stands and how its parts differ from the browser's.
    static PrintPanelPlaces printPlaces();

    // What the last import of invoices appended, month by month (the sizes before and after, the records).
    const InvoiceImport::Outcome& lastInvoiceImport() const { return m_lastImport; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Building (entry_window.cpp).
    void buildControls();
    void buildDateFrame();
    void buildEntryFrames();
    void buildButtons();
    void buildTimers();
    void connectControls();
    void Load();
    void 視窗底圖排列();

    // The form (entry_window.cpp).
    void 功能選擇_Click(int index);
    void UpdateSaveButtons();
    void setDateToToday();
    void DateBox_Change(QComboBox* box, const QString& todayText);
    void 支出金額_Change();
    void 支出內容_Change();
    void 支出內容_Enter();
    void 備註內容_Enter();
    void 儲存_Click();
    void 取消_Click();
    void setEntryFramesEnabled(bool enabled);
    void showFrames();

    // The month list and its lines (month_list.cpp).
    void 讀取檔案_Timer();
    void 自動排列_Timer();
    void 支出清單_Click();
    void 修改_Click();
    void 刪除_Click();
    void 修上_Click();
    void 修下_Click();
    // Moves the selected line one place up (-1) or down (+1) in the list and saves the month's new order.
    void moveSelected(int step);
    void 儲存支出_Timer();
    void enableLineMoves();
    void tellWriteFailure(const QString& what, const QString& detail);
    // Says in the quiet line above the month list what has just happened, for a few seconds; no box to answer.
    void tellQuietly(const QString& text);
    void 收起提示_Timer();

    // Invoices of a carrier (invoice_preview.cpp holds the preview).
    void 匯入發票_Click();
    void importInvoiceFile(const QString& path);
    void invoicesImported(const InvoiceImport::Outcome& outcome);
    // Undo, and files changed by another program (entry_files.cpp).
    void buildFileGuards();
    // A write of the shown month went through: a step to take it back, and the window's view follows the write.
    void monthWritten(const QString& name, const FileEdit& edit);
    // The month as the window's own write left the file at `path`, for the next reading to take instead of the file.
    void keepWritten(const QString& path, const FileStamp& left, MonthLines month);
    // After a refused write: a file changed elsewhere is read again.
    void afterRefusedWrite(const FileError& error);
    void stepApplied(const FileStep& step, const FileError& error, bool undone);
    bool writePending() const;
    void queueFileCheck();
    void checkShownFiles();
    void watchShownFiles();
    // What the boxes hold before a reading of a month changed elsewhere, put back in them by the reading, and the
    // line picked, picked again where it now stands once the month read again is shown.
    void keepEdit();
    void putBackTypedText();
    void reselectAfterReading();
    // The five boxes of a line: day, category, description, amount, remark.
    std::array<QString, 5> boxTexts() const;
    void setBox(size_t field, const QString& text);

    AppContext& m_ctx;
    std::function<void()> m_showMenu;
    RecordStore m_store;
    UndecodableNotice m_undecodableNotice;

    std::array<QPushButton*, 2> 功能選擇{};
    FrameBox* 日期選項 = nullptr;
    QComboBox* 年 = nullptr;
    QComboBox* 月 = nullptr;
    QComboBox* 日 = nullptr;
    CategoryFrame* 開支選項 = nullptr;
    FrameBox* 開支內容 = nullptr;
    QLineEdit* 支出內容 = nullptr;
    FrameBox* 開支金額 = nullptr;
    QLineEdit* 支出金額 = nullptr;
    FrameBox* 備註輸入 = nullptr;
    QLineEdit* 備註內容 = nullptr;
    MonthListFrame* 支出顯示 = nullptr;
    PictureButton* 儲存 = nullptr;
    PictureButton* 修改 = nullptr;
    PictureButton* 刪除 = nullptr;
    PictureButton* 列印 = nullptr;
    PictureButton* 取消 = nullptr;
    PictureButton* 匯入發票 = nullptr;
    QPushButton* 修上 = nullptr;
    QPushButton* 修下 = nullptr;
    QLineEdit* 擴充1 = nullptr;
    QLineEdit* 擴充2 = nullptr;
    QLineEdit* 擴充3 = nullptr;
    QLabel* 金額提示 = nullptr; // why the amount is no number, beside the grey save button
    QLabel* 提示行 = nullptr;   // the quiet line: what has just happened
    WindowStrip* 視窗功能 = nullptr;
    KeptDrawing* m_drawing = nullptr;
    Keypad* 數字框 = nullptr;
    HistoryBox* 歷史清單框 = nullptr;
    PrintPanel* 列印視窗 = nullptr;

    QTimer 讀取檔案{this};
    QTimer 自動排列{this};
    QTimer 儲存支出{this};
    QTimer 收起提示{this};

    EntryUndo* m_undo = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_checkQueued = false;
    // The month file last read, or found missing, and what was read of it.
    QString m_readPath;
    FileStamp m_readStamp;
    // The month as the window's last write left its file, made from the month shown: the reading that follows the
    // write takes it while the file still stands as the write left it, so that a month of many records is not
    // read again after each line deleted or added.
    struct WrittenMonth {
        QString path;
        FileStamp left;
        MonthLines month;
    };
    std::optional<WrittenMonth> m_written;
    // The name of the step that the pending move's rewrite makes.
    QString m_moveName;
    // An edit that a month changed elsewhere came upon: the boxes as the user left them, and the line picked (its row
    // in the month as it was shown, -1 for none).
    struct KeptEdit {
        std::array<QString, 5> boxes;
        bool typed = false; // the boxes hold more than the line picked: text typed, to be kept
        int row = -1;
        MonthLines month;
        QPointer<QWidget> focus;
    };
    std::optional<KeptEdit> m_kept;

    QString m_tag; // the screen height in pixels, as text
    QPalette m_amountPalette;
    InvoiceImport::Outcome m_lastImport;
};
