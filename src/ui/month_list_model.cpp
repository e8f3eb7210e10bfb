/*
 * Serves a list view its lines on demand, from either a month with its layout or a fixed list of
 * strings. A flag set by the two show methods picks the source, and both swap everything inside a
 * model reset, so a view never pairs old rows with new columns. Printing, copying and painting all
 * get their text through the same line lookup.
 */
#include "month_list_model.h"

#include "codec.h"

MonthListModel::MonthListModel(QObject* parent) : QAbstractListModel(parent) {}

void MonthListModel::showMonth(MonthLines month, const MonthLines::Layout& layout) {
    beginResetModel();
    m_month = std::move(month);
    m_layout = layout;
    m_columns = ColumnsOf(layout);
    m_text.clear();
    m_showsMonth = true;
    endResetModel();
}

// The layout of the last month stays in place, since changeMonth takes its shown columns from
// there.
void MonthListModel::showText(const QStringList& lines, const LineColumns& columns) {
    beginResetModel();
    m_month = MonthLines();
    m_columns = columns.isEmpty() ? QVariant() : QVariant::fromValue(columns);
    m_text = lines;
    m_showsMonth = false;
    endResetModel();
}

int MonthListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

QVariant MonthListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Answered alike for every valid row; the value is built once per layout, not per line.
    if (role == LineColumnsRole)
        return m_columns;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return line(index.row());
}

QVariant MonthListModel::ColumnsOf(const MonthLines::Layout& layout) {
    // In a list narrower than its lines the description gives way first, then the remark, each down to its title
    // word: the day, the category and the two numbers stay whole.
    static const MonthTable::Row title = MonthTable::titleRow();
    LineColumns columns;
    for (int k = 0; k < MonthTable::ColumnCount; ++k) {
        if (!layout.shown[size_t(k)])
            continue;
        // The two extra cells are the spaces after the text: a width of 30 gives 32, and a title
        // word of 4 cells a least of 6.
        const int width = layout.widths[size_t(k)] + 2;
        const bool givesWay = k == 2 || k == 4;
        columns.append({width, givesWay ? std::min(width, DisplayWidth(title[size_t(k)]) + 2) : width});
    }
    return QVariant::fromValue(columns);
}

QString MonthListModel::line(int position) const {
    if (position < 0 || position >= rowCount())
        return {};
    return m_showsMonth ? m_month.line(m_layout, position) : m_text.at(position);
}

QStringList MonthListModel::lines() const {
    QStringList all;
    const int count = rowCount();
    all.reserve(count);
    for (int p = 0; p < count; ++p)
        all.append(line(p));
    return all;
}

int MonthListModel::recordRow(int position) const {
    // Position 0 is the title line, which has no record.
    if (!m_showsMonth || position <= 0 || position >= rowCount())
        return -1;
    return RowOfPosition(rowCount(), position);
}

void MonthListModel::swapLines(int first, int second) {
    const int a = recordRow(first);
    const int b = recordRow(second);
    if (a < 0 || b < 0)
        return;
    m_month.swapRecords(a, b);
    // The range must run from the upper to the lower line, whichever order the caller gave.
    emit dataChanged(index(std::min(first, second)), index(std::max(first, second)));
}
