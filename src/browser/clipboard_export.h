#pragma once

#include "month_lines.h"
#include "month_table.h"
#include "spreadsheet_html.h"

#include <QString>

// The month as tab-separated text for a spreadsheet: the header line, then the records with the last one of the
// file first, only the ticked columns. A tab follows every cell of columns 0 to 4; the running total never has
// one after it. Every line ends with CR LF. Cells go in as they are, without quoting.
QString ExportText(const MonthTable& month, const ShownColumns& shown);
QString ExportText(const MonthLines& month, const ShownColumns& shown);

// The same lines and columns as typed cells: the amount and the running total are number cells when they hold a
// number, every other cell (the header, a date, a description such as 「3/4」) a text.
QList<SheetRow> ExportCells(const MonthTable& month, const ShownColumns& shown);
QList<SheetRow> ExportCells(const MonthLines& month, const ShownColumns& shown);
// ExportCells as the HTML table that goes beside the text.
QString ExportHtml(const MonthTable& month, const ShownColumns& shown);
QString ExportHtml(const MonthLines& month, const ShownColumns& shown);
