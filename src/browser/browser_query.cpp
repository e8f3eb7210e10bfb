/*
 * Turns a picked list line into the three values that can be asked for, and filters a month by one
 * of them. Both steps exist for MonthTable and for MonthLines, and the two forms have to follow
 * the same rules.
 */
#include "browser_query.h"

std::optional<QueryValues> PickQueryValues(const MonthTable& table, int position, int lineCount) {
    const int row = RowOfPosition(lineCount, position);
    // Position 0 is the title line. The rows also hold the title row, so recordCount is the limit
    // that keeps it out.
    if (position <= 0 || row < 0 || row >= table.recordCount || row >= table.rows.size())
        return std::nullopt;
    const MonthTable::Row& cells = table.rows.at(row);
    return QueryValues{cells[0], cells[1], cells[2]};
}

MonthTable RunQuery(const MonthTable& month, int column, const QString& value) {
    QList<ExpenseRecord> matches;
    const int records = std::min<int>(month.recordCount, month.rows.size());
    for (int r = 0; r < records; ++r) {
        const MonthTable::Row& cells = month.rows.at(r);
        // The cell is trimmed before the comparison, the value is not.
        if (WithoutTrailingSpaces(cells[column]) != value)
            continue;
        matches.append(RecordOfRow(cells));
    }
    MonthTable result;
    FillMonthTable(matches, result);
    return result;
}

std::optional<QueryValues> PickQueryValues(const MonthLines& table, int position, int lineCount) {
    const int row = RowOfPosition(lineCount, position);
    if (position <= 0 || row < 0 || row >= table.recordCount())
        return std::nullopt;
    return QueryValues{table.cell(row, 0), table.cell(row, 1), table.cell(row, 2)};
}

MonthLines RunQuery(const MonthLines& month, int column, const QString& value) {
    return month.subset([&](int row) { return WithoutTrailingSpaces(month.cell(row, column)) == value; });
}

QString QueryButtonText(const QString& value) {
    return QStringLiteral("查詢 ") + value + QStringLiteral(" 所有記錄");
}
