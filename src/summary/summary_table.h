#pragma once

#include "yearly_totals.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <limits>
#include <vector>

class QFrame;
class QLabel;

// The grid of the yearly summary (the panel 總合資料): a name column and twelve month columns of bordered boxes,
// each holding one label that is as wide as its text. Row 0 holds the headings; the rows grow with the number of
// categories. Places and sizes are kept in twips and shown in pixels.
class SummaryTable final : public QWidget {
public:
    static constexpr int DesignRows = 37; // rows 0 to 36 exist from the start
    static constexpr int DesignWidth = 15015;
    static constexpr int DesignHeight = 10695;

    explicit SummaryTable(QWidget* parent = nullptr);

    int rowCount() const { return int(m_names.size()); }
    // Makes sure that rows 0 to `row` exist; new rows are hidden in their design look.
    void ensureRow(int row);

    // The values of every month cell of rows 1 and below become "0"; nothing else changes.
    void resetValues();
    // Names rows 1 to K from `names`, row 0 "支出名稱" and the total row "共計 : " (only when K > 0).
    void setRowNames(const QStringList& names, int totalRow);
    // Rows from `row` up to the total row hold categories that are no longer in the category list: they are shown
    // grey. A row past the total row means none.
    void setUnlistedFrom(int row) { m_unlistedFrom = row; }
    // Shows and sizes the name column of rows 0 to totalRow (only when totalRow > 1).
    void showNameColumn(int totalRow);
    // Shows rows 0 to totalRow of the months 1 to lastMonth, the total row marked.
    void showMonthCells(int totalRow, int lastMonth);
    // Writes the sums of category rows and, when filled, of the total row.
    void setSums(const YearTotals& totals, int totalRow);
    // Widens monthColumnWidth to the texts of rows 0 to totalRow and places all twelve month columns of those rows;
    // sets the panel's height to the bottom of the total row.
    void placeMonthColumns(int totalRow, std::array<int, 12>& monthColumnWidth);

    // Width of a label's text in twips, in the label's own font and weight.
    static double textWidth(const QLabel* label);

    static const QColor HeadingNameColour;  // (192, 192, 255), also the total row
    static const QColor NameColour;         // (192, 255, 192)
    static const QColor MonthHeadingColour; // (255, 224, 192)
    static const QColor ValueColour;        // (255, 255, 192)
    static const QColor UnlistedNameColour;  // a category no longer in the list
    static const QColor UnlistedValueColour;
    static const QColor UnlistedTextColour;

private:
    struct Cell {
        QFrame* box = nullptr;
        QLabel* label = nullptr;
        int left = 0, top = 0, width = 0, height = 0; // the box, in twips within the panel
        int labelLeft = 0;                            // the label, in twips within the box
    };
    enum class Look { Name, HeadingName, MonthHeading, Value, Total, UnlistedName, UnlistedValue };

    Cell makeCell(const QString& boxName, const QString& labelName, const QString& text, int left, int top, int width,
                  int height, Look look);
    void place(Cell& cell);
    static void setLook(Cell& cell, Look look);
    static void setText(Cell& cell, const QString& text);
    Look rowLook(int row, bool nameColumn) const;
    void fitPanel(int totalRow);

    std::vector<Cell> m_names;                  // 支出項目(i) with 項目名稱(i)
    std::array<std::vector<Cell>, 12> m_months; // 月框M(i) with 月字M(i), month M at [M - 1]
    int m_unlistedFrom = std::numeric_limits<int>::max();
};
