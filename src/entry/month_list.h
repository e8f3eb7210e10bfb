#pragma once

#include "entry_widgets.h"
#include "frame_box.h"
#include "month_lines.h"
#include "month_table.h"

#include <QStringList>

class QLabel;
class MonthListModel;
class QListView;

// 支出顯示: the month list 支出清單, newest line first under the title line, and the month's total 花費共計.
// The table, the list lines and the shown month change together, at the layout or at a change the window made to
// the file, so that a line always refers to the row and the month file it was laid out from.
class MonthListFrame final : public FrameBox {
public:
    explicit MonthListFrame(QWidget* parent);

    // The month file was not found: a single line, no record line.
    void showNoneFound(const QString& yearText, const QString& monthText);
    // The month as read; shown by the next layOut().
    void setRead(MonthLines table, const QString& yearText, const QString& monthText, const FileStamp& stamp = {});
    void layOut();
    // After a write of the window's own to the month shown: the record gone from it, or the records of the bytes
    // appended, changed where the month stands (no copy of it) as reading the file again would give it, with the
    // stamp the write left. False, with nothing changed, when the file must be read instead.
    bool removeShownRecord(int row, const FileStamp& left);
    bool appendShown(QByteArrayView before, QByteArrayView after, const FileStamp& left);

    // The selected list position, -1 when nothing is selected.
    int position() const;
    int lineCount() const;
    bool recordLineSelected() const { return position() > 0; }
    QStringList lines() const;
    // Exchanges the texts of two list lines.
    void swapLines(int first, int second);

    // Fits the frame, the list and the total to the window (twips), as 視窗底圖排列 does.
    void fit(int windowWidthTwips, int windowHeightTwips);
    // The heights of the 600-pixel screen.
    void useShortScreen();

    QListView* 支出清單 = nullptr;
    MonthListModel* lineModel = nullptr; // the lines of 支出清單
    QLabel* 花費共計 = nullptr;

    MonthLines table;
    // ShownMonth: the year and month texts the table was read with; the list's lines belong to that month file.
    QString shownYear, shownMonth;
    // What was read of that month file: a rewrite from the table goes through only while the file still holds it.
    FileStamp stamp;
    // SelectedRecord: the table row of the record line last selected in the list.
    int selectedRecord = 0;

private:
    void setTotal(const QString& caption);
    void placeTotal();
    template <typename Change> void changeShown(Change&& change, const FileStamp& left);

    MonthLines m_read;
    QString m_readYear, m_readMonth;
    FileStamp m_readStamp;
};
