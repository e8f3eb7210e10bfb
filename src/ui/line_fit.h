#pragma once

#include "month_table.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <Qt>
#include <limits>

// The role under which a list's model offers the columns of its lines, the same for every line of a layout.
constexpr int LineColumnsRole = Qt::UserRole + 0x4c43;

// The length of the character of the text at `i`: a surrogate pair counts as one.
inline qsizetype CharacterLength(QStringView text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// The cells of all columns, and the fewest they can give way to.
qint64 LineWidth(const LineColumns& columns);
qint64 LeastLineWidth(const LineColumns& columns);

// A line as a list of limited width shows it. A line wider than the room takes it from the columns that give way,
// left to right, each down to its least; the text of a narrowed column that no longer fits is cut and ends in
// "…". What still does not fit scrolls: a text cut by either edge of what is in view shows "…" on that side, so that
// a number is never shown cut as if it were whole. The line itself (what is printed and copied) stays as it was.
class FittedLine {
public:
    FittedLine() = default;
    // `line` laid out in `columns` (a line that is not is taken as it is); `room` the cells the view has for a line;
    // [from, to) the cells of the fitted line that are in view.
    FittedLine(const QString& line, const LineColumns& columns, qint64 room, qint64 from = 0,
               qint64 to = std::numeric_limits<qint64>::max());

    // What the view draws: the line fitted, every cell where it stands.
    const QString& text() const { return m_text; }
    // The cells in view, as a person sees them (a double-width character half in view as a space).
    QString visibleText() const;
    // The whole text of what the view shows cut at a cell of the fitted line; empty where nothing is cut.
    QString wholeTextAt(qint64 cell) const;

private:
    struct Cut {
        qint64 start, end;                 // the cut column's cells
        qsizetype wholeStart, wholeLength; // its whole text in the line
    };
    QString m_line;
    QString m_text;
    qint64 m_from = 0, m_to = 0;
    QList<Cut> m_cuts;
};
