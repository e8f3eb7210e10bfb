#include "month_table.h"

#include "codec.h"
#include "field_reader.h"
#include "number_chars.h"
#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

MonthTable::Row MonthTable::TitleRow() {
    return {QStringLiteral("日期"), QStringLiteral("類別"), QStringLiteral("開支內容"),
            QStringLiteral("金額"), QStringLiteral("備註"), QStringLiteral("累積花費")};
}

namespace {

// The running total after adding `amount` to the previous total (as its text reads back); fills `cell` with the
// text and returns the value that the next step starts from.
double AddToTotal(double previous, QStringView amount, QString& cell) {
    char buffer[NumberTextCapacity];
    double total = 0;
    const int n = NumberToChars(previous + NumberFromText(amount), buffer, &total);
    cell = QString::fromLatin1(buffer, n);
    return total;
}

} // namespace

void FillMonthTable(const QList<ExpenseRecord>& records, MonthTable& table) {
    table.rows.clear();
    table.rows.reserve(records.size() + 1);
    // Each step adds to the previous total as rounded to its text, so the running totals show 0.1, 0.3, 0.6 and
    // never 0.30000000000000004.
    double total = 0;
    for (const ExpenseRecord& record : records) {
        MonthTable::Row row{record.day, record.category, record.content, record.amount, record.remark, QString()};
        total = AddToTotal(total, record.amount, row[5]);
        table.rows.append(std::move(row));
    }
    table.recordCount = int(records.size());
    table.rows.append(MonthTable::TitleRow());
}


int ReadMonthTable(const RecordStore& store, const QString& yearText, const QString& monthText, MonthTable& table,
                   FileError* error) {
    // The same reading as ReadMonth, but straight from the bytes into the rows: no list of records in between,
    // and a field that repeats is decoded once and shared. This is the step a window waits for at every reading.
    FileError readError;
    const QByteArray bytes = ReadWholeFile(store.MonthFilePath(yearText, monthText), &readError);
    if (error)
        *error = readError;
    if (DetectDataFileEncoding(bytes) != DataFileEncoding::Cp950) { // saved by another editor: the general way
        FillMonthTable(ParseRecords(DecodeDataFile(bytes)), table);
        return table.recordCount;
    }

    table.rows.clear();
    table.rows.reserve(bytes.size() / 40 + 2); // a written line is some 45 to 80 bytes
    FieldTextCache cache;
    ByteFieldReader reader(bytes);
    QByteArrayView field;
    MonthTable::Row row;
    double total = 0;
    int k = 0;
    const auto finishRow = [&] {
        total = AddToTotal(total, row[3], row[5]);
        table.rows.append(std::move(row));
        row = MonthTable::Row();
    };
    while (reader.next(&field)) {
        if (k < 5)
            row[std::size_t(k)] = cache.get(field);
        if (++k == 8) { // the three trailing fields are read and not kept
            finishRow();
            k = 0;
        }
    }
    if (k > 0) // a record cut short by the end of the file keeps what it has
        finishRow();
    table.recordCount = int(table.rows.size());
    table.rows.append(MonthTable::TitleRow());
    return table.recordCount;
}

namespace {

void AppendSpaces(QString& line, int count) {
    if (count > 0)
        line.resize(line.size() + count, u' ');
}

} // namespace

AlignedLines AlignColumns(MonthTable& table, int lastRow, const ShownColumns& shown) {
    constexpr int Columns = MonthTable::ColumnCount;
    AlignedLines result;
    result.widths.fill(0);
    if (lastRow < 0)
        return result;
    // Rows past the end of the table lay out as empty cells: a layout before any reading gives one line of
    // filling spaces, as the windows expect.
    const int stored = int(std::min<qsizetype>(table.rows.size(), qsizetype(lastRow) + 1));
    const int rowCount = lastRow + 1;

    // One pass for the widths over every cell, shown or not, so that hiding a column never moves the others.
    // The display widths are kept for the padding below instead of being measured twice.
    QList<std::array<int, Columns>> cellWidths(stored);
    for (int r = 0; r < stored; ++r) {
        for (int k = 0; k < Columns; ++k) {
            const int w = DisplayWidth(table.rows[r][k]);
            cellWidths[r][k] = w;
            result.widths[k] = std::max(result.widths[k], w);
        }
    }
    int lineWidth = 0; // in UTF-16 units at most the display width, so this bounds every line
    for (int k = 0; k < Columns; ++k) {
        if (shown[k])
            lineWidth += result.widths[k] + 2;
    }

    // The title row last in the table is the first line; the first record is the last line.
    result.lines.reserve(rowCount);
    for (int r = lastRow; r >= 0; --r) {
        QString line;
        line.reserve(lineWidth);
        for (int k = 0; k < Columns; ++k) {
            if (!shown[k])
                continue;
            if (r < stored) {
                line += table.rows[r][k];
                AppendSpaces(line, result.widths[k] + 2 - cellWidths[r][k]);
            } else {
                AppendSpaces(line, result.widths[k] + 2);
            }
        }
        result.lines.append(std::move(line));
    }

    // The filling lives in the lines only; the cells lose every trailing space, including spaces from the file.
    for (int r = 0; r < stored; ++r) {
        for (QString& cell : table.rows[r]) {
            qsizetype end = cell.size();
            while (end > 0 && cell[end - 1] == u' ')
                --end;
            if (end != cell.size())
                cell.truncate(end);
        }
    }
    return result;
}
