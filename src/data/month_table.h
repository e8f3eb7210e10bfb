#pragma once

#include "file_error.h"
#include "record_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One month in memory: rows 0 to recordCount-1 hold the records in file order, row recordCount the title row
// ("日期","類別","開支內容","金額","備註","累積花費"). Column 5 is the running total up to each record.
struct MonthTable {
    static constexpr int ColumnCount = 6;
    using Row = std::array<QString, ColumnCount>;

    QList<Row> rows;
    int recordCount = 0;
    // Some bytes of the month file could not be decoded: they stand as U+FFFD in the cells. The file is as it was.
    bool undecodable = false;

    static Row titleRow();
};

// Fills the table from records, with running totals through NumberToText at every step.
void FillMonthTable(const QList<ExpenseRecord>& records, MonthTable& table);
// Reads the month file into the table and returns the record count. A missing file gives 0 records. The reading
// goes through the store, as every reading of a month does (RecordStore::readMonthFile).
int ReadMonthTable(const RecordStore& store, const QString& yearText, const QString& monthText, MonthTable& table,
                   FileError* error = nullptr, FileStamp* stamp = nullptr);

// A list laid out from a table (AlignColumns) has the title line at position 0 and the first record at the bottom:
// position p of a list of `lineCount` lines shows row lineCount - p - 1.
int RowOfPosition(int lineCount, int position);
// The record that a row shows: its first five cells as they stand, the trailing fields as the writers write them.
ExpenseRecord RecordOfRow(const MonthTable::Row& cells);
// The text without the spaces (U+0020 only) at its end; `text.truncate(WithoutTrailingSpaces(text).size())` trims a
// string in place.
QStringView WithoutTrailingSpaces(QStringView text);

using ShownColumns = std::array<bool, MonthTable::ColumnCount>;
constexpr ShownColumns AllColumns = {true, true, true, true, true, true};

// One column of a line of aligned columns (text padded with spaces to a width in display-width units), as a view
// that is narrower than the line may show it.
struct LineColumn {
    int width = 0; // its cells, the filling spaces included
    int least = 0; // the fewest it may give way to; its width when it never gives way
    bool operator==(const LineColumn&) const = default;
};
using LineColumns = QList<LineColumn>;

struct AlignedLines {
    QStringList lines;                               // in list order: the title line first, row 0 last
    std::array<int, MonthTable::ColumnCount> widths; // DisplayWidth of the widest cell per column
};

// Lays rows 0..lastRow out as lines: every column padded with spaces to its widest cell + 2 (display width, over
// all six columns whether shown or not), the shown columns joined, the lines newest first. Afterwards every cell
// of those rows has lost its trailing spaces.
AlignedLines AlignColumns(MonthTable& table, int lastRow, const ShownColumns& shown = AllColumns);

// What a window tells the user once when it shows a month whose file holds bytes that could not be decoded.
QString UndecodableMonthNotice(const QString& yearText, const QString& monthText);
