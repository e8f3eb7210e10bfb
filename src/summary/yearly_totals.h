#pragma once

#include "file_error.h"
#include "record_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The yearly summary without widgets: which months of a year have files, the row names from the category file,
// the sums by category and month, and the arithmetic of the column widths. The window only shows the results.

// The query state of the summary. One instance lives for the whole run (it is kept in the program context), so
// that it survives closing and reopening the window.
struct SummaryState {
    QList<int> yearMonths;                   // months 1 to 12 of the chosen year that have a month file, ascending
    int lastMonth = 0;                       // the last of yearMonths
    int totalRow = 0;                        // index of the total row; 0 before the category file was ever read
    std::array<int, 12> monthColumnWidth{};  // widest text per month column so far, in twips; never shrinks
    QStringList categoryNames;               // the names of the last successful read of the category file
};

// The months of the year text (e.g. "2026年") whose month file exists, ascending.
QList<int> FindYearMonths(const RecordStore& store, const QString& yearText);

enum class CategoryRead { Read, Missing, Failed };

// Reads the category file the way the summary needs it: every field as it stands, in file order, empty names and
// repeated names kept, and no limit on their number. `Missing` when there is no such file; `Failed` (with `error`)
// when it exists but cannot be read.
CategoryRead ReadSummaryCategories(const RecordStore& store, QStringList* names, FileError* error = nullptr);

// Names the rows from a category read: a present file sets the names and the total row (count + 1); a missing one
// keeps the names and total row of the last read. Returns false when the file could not be read (nothing changes).
bool NameRows(const RecordStore& store, SummaryState& state, FileError* error = nullptr);

// A number rounded to 15 significant digits, the value that the text of a sum reads back as. Every partial sum
// goes through it, so that the totals are those of cells that hold their value as text.
double RoundToShownDigits(double value);

struct YearTotals {
    // rows[i - 1]: row i, month M at [M - 1]; the K rows of the names asked for, then one row per unlisted name.
    std::vector<std::array<QString, 12>> rows;
    // The categories of the year's records that are none of the names asked for (a category deleted or renamed
    // since), as the files hold them, in the order they first occur (months ascending, records in file order).
    QStringList unlisted;
    std::array<QString, 12> total; // the total row
    bool totalFilled = false;      // whether the total row was computed (some record was read)
    qsizetype recordsRead = 0;
};

// Sums the amounts of the months in `yearMonths` by category name (compared exactly) into one row per name; a name
// that stands twice gets the same sums twice. A record whose category is no row name is counted in a row of its
// own below them, so that every record of the year counts. A month whose file has gone is skipped. The total row
// sums all rows for months 1..lastMonth, when a record was read.
// Stops at a month file that exists but cannot be read: returns false with `error`.
bool SumYear(const RecordStore& store, const QString& yearText, const QList<int>& yearMonths, int lastMonth,
             const QStringList& names, YearTotals* totals, FileError* error = nullptr);

// Column arithmetic, all in twips: a box is 255 wider than its widest text, a text stands 140 from the box's right
// edge, and each month column starts 20 before the right edge of the column on its left.
constexpr int ColumnPadding = 255;
constexpr int TextRightGap = 140;
constexpr int ColumnOverlap = 20;
constexpr int NarrowestNameText = 120;

// A measured label width rounded to whole twips.
int WholeTwips(double width);
// Width of the name boxes from the widths of the name labels: 255 + max(120, widest).
int NameBoxWidth(const std::vector<double>& labelWidths);
// Left of a label inside its box.
constexpr int LabelLeft(int boxWidth, int labelWidth) { return boxWidth - TextRightGap - labelWidth; }
// Widens monthColumnWidth to the measured widths of one row (month M at [M - 1]); it never shrinks.
void WidenMonthColumns(std::array<int, 12>& monthColumnWidth, const std::array<double, 12>& labelWidths);

struct MonthBox {
    int left = 0;
    int width = 0;
};
// The places of the twelve month boxes of a row whose name box is `nameBoxWidth` wide.
std::array<MonthBox, 12> MonthBoxes(int nameBoxWidth, const std::array<int, 12>& monthColumnWidth);
