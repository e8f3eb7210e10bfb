/*
 * Turns a month into clipboard data in two forms, tab-separated text and typed cells that become
 * an HTML table. The text goes through AppendLine and the cells through Cells, which apply the
 * same column ticks, so both forms agree. The overloads for MonthTable and MonthLines differ only
 * in how they reach a row.
 */
#include "clipboard_export.h"

namespace {

// With only columns 0 and 3 ticked, a record gives day, tab, amount, tab, CR LF: the line ends in
// a tab because the last column is off.
void AppendLine(QString& text, const MonthTable::Row& cells, const ShownColumns& shown) {
    for (int k = 0; k < MonthTable::ColumnCount - 1; ++k) {
        if (shown[k]) {
            text += WithoutTrailingSpaces(cells[k]);
            text += u'\t';
        }
    }
    if (shown[MonthTable::ColumnCount - 1])
        text += WithoutTrailingSpaces(cells[MonthTable::ColumnCount - 1]);
    text += QStringLiteral("\r\n");
}

SheetRow Cells(const MonthTable::Row& cells, const ShownColumns& shown, bool header) {
    SheetRow row;
    for (int k = 0; k < MonthTable::ColumnCount; ++k) {
        if (!shown[k])
            continue;
        const QString text = WithoutTrailingSpaces(cells[k]).toString();
        // A title over a number column is still a text, hence the header flag.
        const bool amount = k == 3 || k == MonthTable::ColumnCount - 1;
        row.append(amount && !header ? SheetCell::Amount(text) : SheetCell::Text(text));
    }
    return row;
}

} // namespace

QString ExportText(const MonthTable& month, const ShownColumns& shown) {
    QString text;
    AppendLine(text, MonthTable::titleRow(), shown);
    // The smaller of the two counts keeps at() inside the list; an empty month starts at -1 and
    // leaves just the title.
    for (int r = std::min<int>(month.recordCount, month.rows.size()) - 1; r >= 0; --r)
        AppendLine(text, month.rows.at(r), shown);
    return text;
}

QString ExportText(const MonthLines& month, const ShownColumns& shown) {
    QString text;
    AppendLine(text, MonthTable::titleRow(), shown);
    for (int r = month.recordCount() - 1; r >= 0; --r)
        AppendLine(text, month.row(r), shown);
    return text;
}

QList<SheetRow> ExportCells(const MonthTable& month, const ShownColumns& shown) {
    QList<SheetRow> rows;
    rows.append(Cells(MonthTable::titleRow(), shown, true));
    for (int r = std::min<int>(month.recordCount, month.rows.size()) - 1; r >= 0; --r)
        rows.append(Cells(month.rows.at(r), shown, false));
    return rows;
}

QString ExportHtml(const MonthTable& month, const ShownColumns& shown) {
    return SheetHtml(ExportCells(month, shown));
}

QList<SheetRow> ExportCells(const MonthLines& month, const ShownColumns& shown) {
    QList<SheetRow> rows;
    rows.append(Cells(MonthTable::titleRow(), shown, true));
    for (int r = month.recordCount() - 1; r >= 0; --r)
        rows.append(Cells(month.row(r), shown, false));
    return rows;
}

QString ExportHtml(const MonthLines& month, const ShownColumns& shown) {
    return SheetHtml(ExportCells(month, shown));
}
