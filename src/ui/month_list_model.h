#pragma once

#include "line_fit.h"
#include "month_lines.h"

#include <QAbstractListModel>
#include <QStringList>

// The lines of a month list, made when the view asks for them: with uniform row heights a view asks only for the
// lines on screen, so a month of any size shows at once. The model holds the month it shows (a shared copy) and
// the layout it was shown with, so that a line always refers to the row it was laid out from. Lines that belong
// to no month (a notice, the search's result) can stand in its place.
class MonthListModel final : public QAbstractListModel {
public:
    explicit MonthListModel(QObject* parent = nullptr);

    // Shows the month laid out as given; the month held before is let go.
    void showMonth(MonthLines month, const MonthLines::Layout& layout);
    // Changes the month shown where it stands, with no copy of it: the model lets go of its share while `change`
    // runs on `month` (its holder's copy, which must then be the only one), and shows it laid out as it would be
    // laid out next. The view asks for every line again, as after showMonth.
    template <typename Change> void changeMonth(MonthLines& month, Change&& change) {
        beginResetModel();
        m_month = MonthLines();
        change(month);
        m_month = month;
        m_layout = month.nextLayout(m_layout.shown);
        m_columns = ColumnsOf(m_layout);
        endResetModel();
    }
    // Whether these are the lines shown already: the month shares its storage with the one shown, in the same
    // layout.
    bool shows(const MonthLines& month, const MonthLines::Layout& layout) const {
        return m_showsMonth && m_layout == layout && m_month.sharesLinesWith(month);
    }
    // Shows fixed lines of no month, laid out in `columns` when they are aligned lines (LineColumnsRole).
    void showText(const QStringList& lines, const LineColumns& columns = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    // Without the checks through rowCount and columnCount of the base: a view goes over every row after each
    // change of the rows, 100,000 times in a large month.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
        return row >= 0 && column == 0 && !parent.isValid() && row < rows() ? createIndex(row, 0) : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The line at a list position, exactly as the view shows it; empty outside the list.
    QString line(int position) const;
    // Every line, first to last: what printing and copying take.
    QStringList lines() const;
    // Whether the lines are those of a month (and not a notice).
    bool showsMonth() const { return m_showsMonth; }
    // The month shown; empty for a notice.
    const MonthLines& month() const { return m_month; }
    // The table row that the line at `position` shows: -1 for the title line, a notice or a position outside.
    int recordRow(int position) const;
    // Exchanges two record lines (list positions) with the records they show.
    void swapLines(int first, int second);

private:
    int rows() const { return m_showsMonth ? m_month.lineCount() : int(m_text.size()); }
    // The columns of the lines in a layout, for a view narrower than the lines (LineColumnsRole).
    static QVariant ColumnsOf(const MonthLines::Layout& layout);

    MonthLines m_month;
    MonthLines::Layout m_layout;
    QVariant m_columns;
    QStringList m_text;
    bool m_showsMonth = false;
};
