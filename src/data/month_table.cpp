#include "month_table.h"

#include "codec.h"
#include "number_chars.h"
#include "numbers.h"
#include "record_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

MonthTable::Row MonthTable::titleRow() {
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
    table.undecodable = false;
    table.rows.append(MonthTable::titleRow());
}

int ReadMonthTable(const RecordStore& store, const QString& yearText, const QString& monthText, MonthTable& table,
                   FileError* error, FileStamp* stamp) {
    // The same reading as ReadMonth, but straight into the rows: no list of records in between. This is the step
    // a window waits for at every reading.
    FileError readError;
    const QByteArray bytes = store.readMonthFile(yearText, monthText, &readError, stamp);
    if (error)
        *error = readError;

    table.rows.clear();
    table.rows.reserve(bytes.size() / 40 + 2); // a written line is some 45 to 80 bytes
    // Each step adds to the previous total as rounded to its text, so the running totals show 0.1, 0.3, 0.6 and
    // never 0.30000000000000004.
    double total = 0;
    ForEachRecord<5>(
        bytes,
        [&](std::array<QString, 5>&& fields) {
            MonthTable::Row row{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                                std::move(fields[3]), std::move(fields[4]), QString()};
            total = AddToTotal(total, row[3], row[5]);
            table.rows.append(std::move(row));
        },
        &table.undecodable);
    table.recordCount = int(table.rows.size());
    table.rows.append(MonthTable::titleRow());
    return table.recordCount;
}

int RowOfPosition(int lineCount, int position) {
    return lineCount - position - 1;
}

ExpenseRecord RecordOfRow(const MonthTable::Row& cells) {
    ExpenseRecord record;
    record.day = cells[0];
    record.category = cells[1];
    record.content = cells[2];
    record.amount = cells[3];
    record.remark = cells[4];
    return record;
}

QStringView WithoutTrailingSpaces(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end);
}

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
    // The title row last in the table is the first line; the first record is the last line. Each line is made at
    // its exact length and written in place: one allocation per line and no appending.
    result.lines.reserve(rowCount);
    for (int r = lastRow; r >= 0; --r) {
        qsizetype length = 0;
        for (int k = 0; k < Columns; ++k) {
            if (shown[k])
                length += r < stored ? table.rows[r][k].size() + result.widths[k] + 2 - cellWidths[r][k]
                                     : result.widths[k] + 2;
        }
        QString line(length, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(line.data());
        for (int k = 0; k < Columns; ++k) {
            if (!shown[k])
                continue;
            int spaces = result.widths[k] + 2;
            if (r < stored) {
                const QString& cell = table.rows[r][k];
                out = std::copy_n(reinterpret_cast<const char16_t*>(cell.constData()), cell.size(), out);
                spaces -= cellWidths[r][k];
            }
            out = std::fill_n(out, spaces, u' ');
        }
        result.lines.append(std::move(line));
    }

    // The filling lives in the lines only; the cells lose every trailing space, including spaces from the file.
    for (int r = 0; r < stored; ++r) {
        for (QString& cell : table.rows[r])
            cell.truncate(WithoutTrailingSpaces(cell).size()); // no copy of a cell that keeps its length
    }
    return result;
}

QString UndecodableMonthNotice(const QString& yearText, const QString& monthText) {
    return QStringLiteral("「%1%2份支出記錄」中有些文字無法讀取，顯示為「%3」。檔案保持原樣，沒有變更。")
        .arg(yearText, monthText, QString(QChar::ReplacementCharacter));
}
