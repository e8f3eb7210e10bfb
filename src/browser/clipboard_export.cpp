#include "clipboard_export.h"

namespace {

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

} // namespace

QString ExportText(const MonthTable& month, const ShownColumns& shown) {
    QString text;
    AppendLine(text, MonthTable::titleRow(), shown);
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
