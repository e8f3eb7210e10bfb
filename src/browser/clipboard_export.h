#pragma once

#include "month_lines.h"
#include "month_table.h"

#include <QString>

// The month as tab-separated text for a spreadsheet: the header line, then the records with the last one of the
// file first, only the ticked columns. A tab follows every cell of columns 0 to 4; the running total never has
// one after it. Every line ends with CR LF. Cells go in as they are, without quoting.
QString ExportText(const MonthTable& month, const ShownColumns& shown);
QString ExportText(const MonthLines& month, const ShownColumns& shown);
