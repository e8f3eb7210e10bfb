#pragma once

#include "line_fit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <QStyledItemDelegate>
#include <cmath>
#include <optional>

class QPainter;
class QPaintDevice;

// Lays a line of a list out in cells: one cell per unit of display width (a single-byte character takes one, a
// double-byte character two), the cell being the face's advance of '0'. The lines pad their columns with spaces by
// display width, and a few double-byte characters of the list face (€, °, Greek letters, dashes, …) are not two
// Latin widths wide, or are missing and come from another face; drawn as plain text such a character would push the
// rest of its line out of its columns. Drawn in cells, every column starts at column × cell whatever the glyphs.
// Screen and printer share this painter, so that a printout lines up as the list does.
class CellText {
public:
    // Measures on the given device (a printer, a widget), or on the screen when there is none.
    explicit CellText(const QFont& font, const QPaintDevice* device = nullptr);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    double cell() const { return m_cell; }
    // The width of the line in cells, in the device's units.
    double width(QStringView line) const;

    // Draws the line with its baseline starting at `origin`: every character at the cell of its display column,
    // centred in its cells. Only the characters whose cells reach into [fromX, toX) are drawn, so that a line of
    // any length costs what is in view. The painter's font is left as it was.
    void draw(QPainter& painter, QPointF origin, QStringView line, double fromX = -HUGE_VAL,
              double toX = HUGE_VAL) const;
    // The same, every character through the painter's text path on its own. Printers get this, so that a printout
    // keeps the text of every character; on a screen the glyphs of a line go to the painter together, which draws
    // the same pixels for a fraction of the cost.
    void drawEachCharacter(QPainter& painter, QPointF origin, QStringView line, double fromX = -HUGE_VAL,
                           double toX = HUGE_VAL) const;

private:
    double advance(QStringView character, bool latin) const;
    // The glyphs the painter's text path would draw for the character, their positions from the start of its
    // baseline; empty when they carry decorations (underline, …) that only the text path draws.
    const QList<QGlyphRun>& glyphs(QStringView character, const QFont& font, const QPaintDevice* device) const;
    // Where the characters whose cells reach into [fromX, toX) start: `visit(character, x, latin)` for each one.
    template <typename Visit>
    void forEachVisible(QPointF origin, QStringView line, double fromX, double toX, Visit visit) const;

    QFont m_font;
    QFont m_latin;
    QFontMetricsF m_metrics;
    QFontMetricsF m_latinMetrics;
    double m_cell = 0;
    mutable QHash<char32_t, double> m_advances; // glyph widths, measured once per character
    // Laid out once per character, in the painter's two faces as they were when laid out.
    mutable QHash<char32_t, QList<QGlyphRun>> m_glyphs;
    mutable QFont m_glyphsLatin;
    mutable QFont m_glyphsList;
};

// Paints the text of a list's items in cells (see CellText), with the background, selection, focus and colours as
// the list's own style draws them. The item's size hint is as wide as the line in cells, at least `minimumWidth`
// pixels, so that the list scrolls sideways over the whole line. Meant for lists with uniform item sizes: only the
// rows in view are painted and only one row is measured, so a list of a hundred thousand lines shows at once. The
// style never gets a line's text to lay out, and only the cells in view are drawn, so that a line of megabytes
// costs no more to paint than one that fits.
// Lines whose model offers their columns (LineColumnsRole) are fitted to the list's width as FittedLine says: the
// size hint is then that of the line with its columns given way as far as they can, so that the list scrolls
// sideways only when even that is wider than the list, and a tooltip gives the whole text of a cell shown cut.
class CellLineDelegate final : public QStyledItemDelegate {
public:
    // A view as parent is repainted whole when it scrolls sideways, since what its edges cut shows differently.
    explicit CellLineDelegate(QObject* parent = nullptr, int minimumWidth = 0);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The line at `index` as the view shows it now.
    FittedLine shownLine(const QAbstractItemView* view, const QModelIndex& index) const;

private:
    const CellText& cellsFor(const QFont& font, const QPaintDevice* device) const;
    // Where the line of an item (its option made, its text the line) is drawn: the start of its baseline, the line
    // as fitted to the view, and the area of the view it can be seen in.
    struct Placed {
        QPointF origin;
        FittedLine line;
        QRect visible;
    };
    Placed place(const QStyleOptionViewItem& item, const QModelIndex& index) const;

    int m_minimumWidth;
    mutable std::optional<CellText> m_cells; // for the font and device of the last item painted
    mutable const QPaintDevice* m_cellsDevice = nullptr;
};
