#pragma once

#include "month_lines.h"
#include "month_table.h"

#include <QString>
#include <optional>

// The day, category and content of the record line picked last; the three query buttons ask for them.
struct QueryValues {
    QString day;
    QString category;
    QString content;

    bool operator==(const QueryValues&) const = default;
};

// The values of the line at `position` of a list of `lineCount` lines laid out from `table` (the title line on
// top, row 0 at the bottom). Nothing for the title line or a position outside the table.
std::optional<QueryValues> PickQueryValues(const MonthTable& table, int position, int lineCount);
std::optional<QueryValues> PickQueryValues(const MonthLines& table, int position, int lineCount);

// QueryTable: the records of the month whose cell in `column` (0 day, 1 category, 2 content) equals `value`
// exactly, in file order, with running totals of their own, then the title row. Letter case and full-width forms
// count; spaces at the end of a cell do not, since the month layout takes them off anyway.
MonthTable RunQuery(const MonthTable& month, int column, const QString& value);
MonthLines RunQuery(const MonthLines& month, int column, const QString& value);

// The caption of a query button for one of the values: "查詢 5日 所有記錄".
QString QueryButtonText(const QString& value);
