#include "cell_text.h"

#include "codec.h"
#include "fonts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#if defined(_WIN32)
#include <QTableView>
#endif
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>
#include <cmath>
#include <limits>

namespace {

// The single-byte characters of the list face come from a sister face of the same design. Print filters that
// re-encode a document's fonts into 8-bit subsets (cairo's PostScript, on the way to a PDF printer) lose the text of
// glyphs when one embedded face mixes Latin and Chinese; with two faces the printout stays readable text.
QFont LatinFont(const QFont& listFont) {
    QFont latin = listFont;
    latin.setFamilies({QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans Mono CJK SC"), MingLiU});
    return latin;
}

bool IsLatin(QStringView character) {
    return character.at(0).unicode() < 0x80;
}

char32_t CodePoint(QStringView character) {
    return character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1)) : character.at(0).unicode();
}

} // namespace

CellText::CellText(const QFont& font, const QPaintDevice* device)
    : m_font(font), m_latin(LatinFont(font)), m_metrics(font, device), m_latinMetrics(m_latin, device),
      m_cell(m_metrics.horizontalAdvance(QLatin1Char('0'))) {}

double CellText::width(QStringView line) const {
    return DisplayWidth(line) * m_cell;
}

double CellText::advance(QStringView character, bool latin) const {
    const char32_t key = CodePoint(character);
    const auto found = m_advances.constFind(key);
    if (found != m_advances.constEnd())
        return *found;
    // Measured as a string, so that a character the face lacks gets the width of the face that stands in for it.
    const double width = (latin ? m_latinMetrics : m_metrics).horizontalAdvance(character.toString());
    m_advances.insert(key, width);
    return width;
}

template <typename Visit>
void CellText::forEachVisible(QPointF origin, QStringView line, double fromX, double toX, Visit visit) const {
    // A glyph wider than its cells (one from another face) reaches into the cells beside it.
    fromX -= 2 * m_cell;
    toX += 2 * m_cell;
    qint64 column = 0;
    qsizetype i = 0;
    // The characters left of that are only counted, a stretch at a time.
    constexpr qsizetype Stretch = 4096;
    while (line.size() - i > Stretch) {
        qsizetype end = i + Stretch;
        if (line.at(end - 1).isHighSurrogate())
            ++end;
        const int cells = DisplayWidth(line.sliced(i, end - i));
        if (origin.x() + double(column + cells) * m_cell > fromX)
            break;
        column += cells;
        i = end;
    }
    while (i < line.size()) {
        if (origin.x() + double(column) * m_cell >= toX)
            break;
        const qsizetype length = CharacterLength(line, i);
        const QStringView character = line.mid(i, length);
        i += length;
        const int cells = DisplayWidth(character);
        if (character != QLatin1String(" ") && origin.x() + double(column + cells) * m_cell > fromX) {
            const bool latin = IsLatin(character);
            const double offset = (cells * m_cell - advance(character, latin)) / 2;
            visit(character, origin.x() + double(column) * m_cell + offset, latin);
        }
        column += cells;
    }
}

void CellText::drawEachCharacter(QPainter& painter, QPointF origin, QStringView line, double fromX, double toX) const {
    const QFont before = painter.font();
    bool latinSet = false;
    bool listSet = false;
    forEachVisible(origin, line, fromX, toX, [&](QStringView character, double x, bool latin) {
        // Switching the painter's font costs more than a comparison: switch only between the two faces.
        if (latin && !latinSet) {
            painter.setFont(m_latin);
            latinSet = true;
            listSet = false;
        } else if (!latin && !listSet) {
            painter.setFont(m_font);
            listSet = true;
            latinSet = false;
        }
        painter.drawText(QPointF(x, origin.y()), character.toString());
    });
    painter.setFont(before);
}

const QList<QGlyphRun>& CellText::glyphs(QStringView character, const QFont& font, const QPaintDevice* device) const {
    const char32_t key = CodePoint(character);
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end())
        return *found;
    QTextLayout layout(character.toString(), font, const_cast<QPaintDevice*>(device));
    layout.beginLayout();
    const QTextLine textLine = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    const QPointF baseline(0, textLine.y() + textLine.ascent());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= baseline;
        run.setPositions(positions);
    }
    return *m_glyphs.insert(key, runs);
}

void CellText::draw(QPainter& painter, QPointF origin, QStringView line, double fromX, double toX) const {
    const bool decorated = m_font.underline() || m_font.overline() || m_font.strikeOut();
    if (decorated || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) {
        drawEachCharacter(painter, origin, line, fromX, toX);
        return;
    }
    // The two faces as the painter makes them for its device: the glyphs are laid out in exactly those.
    const QFont before = painter.font();
    painter.setFont(m_latin);
    const QFont latinFace = painter.font();
    painter.setFont(m_font);
    const QFont listFace = painter.font();
    if (latinFace != m_glyphsLatin || listFace != m_glyphsList) {
        m_glyphs.clear();
        m_glyphsLatin = latinFace;
        m_glyphsList = listFace;
    }
    const QPaintDevice* device = painter.device();

    // Consecutive glyphs of one face go to the painter together, in the order of the line.
    QRawFont face;
    QList<quint32> indexes;
    QList<QPointF> positions;
    const auto flush = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(face);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(), run);
        indexes.clear();
        positions.clear();
    };
    forEachVisible(origin, line, fromX, toX, [&](QStringView character, double x, bool latin) {
        const QChar::Category category = character.at(0).category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            // The text path has rules of its own for these.
            flush();
            painter.setFont(latin ? latinFace : listFace);
            painter.drawText(QPointF(x, origin.y()), character.toString());
            return;
        }
        for (const QGlyphRun& run : glyphs(character, latin ? latinFace : listFace, device)) {
            if (run.rawFont() != face) {
                flush();
                face = run.rawFont();
            }
            indexes.append(run.glyphIndexes());
            for (const QPointF& position : run.positions())
                positions.append(QPointF(x + position.x(), origin.y() + position.y()));
        }
    });
    flush();
    painter.setFont(before);
}

CellLineDelegate::CellLineDelegate(QObject* parent, int minimumWidth)
    : QStyledItemDelegate(parent), m_minimumWidth(minimumWidth) {
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        QWidget* viewport = view->viewport();
        connect(view->horizontalScrollBar(), &QAbstractSlider::valueChanged, viewport,
                [viewport] { viewport->update(); });
    }
}

const CellText& CellLineDelegate::cellsFor(const QFont& font, const QPaintDevice* device) const {
    if (!m_cells || m_cellsDevice != device || m_cells->font() != font) {
        m_cells.emplace(font, device);
        m_cellsDevice = device;
    }
    return *m_cells;
}

CellLineDelegate::Placed CellLineDelegate::place(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QString line = item.text;
    // The style would lay out the whole text it is given; the place it gives an item's text does not depend on the
    // text's length, so one cell's worth stands in for the line.
    item.text = QStringLiteral("0");
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    const CellText& cells = cellsFor(item.font, widget);

    // What can be seen of the item: its rect within the view's viewport.
    QRect visible = item.rect;
    int viewWidth = item.rect.width();
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
        visible &= area->viewport()->rect();
        viewWidth = area->viewport()->width();
    }
    const double cell = cells.cell();
    const QVariant columnsData = index.data(LineColumnsRole);
    const bool fits = columnsData.isValid() && cell > 0;
    const LineColumns columns = fits ? columnsData.value<LineColumns>() : LineColumns();
    // The room of an item as wide as the view, with the margin on the left on its right too.
    const qint64 room =
        fits ? qint64(std::floor((viewWidth - 2 * (inner.left() - item.rect.left())) / cell + 1e-6)) : 0;

    // A line set on the left needs no width for its place, and measuring a long one costs a walk over all of it.
    const bool onTheLeft =
        !(QStyle::visualAlignment(item.direction, item.displayAlignment) & (Qt::AlignRight | Qt::AlignHCenter));
    const int height = int(std::ceil(cells.metrics().ascent() + cells.metrics().descent()));
    FittedLine fitted;
    QRect placed;
    if (onTheLeft) {
        placed = QStyle::alignedRect(item.direction, item.displayAlignment, QSize(0, height), inner);
        // The cells in view, whole.
        const qint64 from = fits ? qint64(std::ceil((visible.left() - placed.left()) / cell - 1e-6)) : 0;
        const qint64 to = fits ? qint64(std::floor((visible.left() + visible.width() - placed.left()) / cell + 1e-6))
                               : std::numeric_limits<qint64>::max();
        fitted = FittedLine(line, columns, room, from, to);
    } else {
        fitted = FittedLine(line, columns, room);
        placed = QStyle::alignedRect(item.direction, item.displayAlignment,
                                     QSize(int(std::ceil(cells.width(fitted.text()))), height), inner);
    }
    return {QPointF(placed.left(), placed.top() + cells.metrics().ascent()), std::move(fitted), visible};
}

void CellLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QString line = item.text;
    Placed placed;
    if (!line.isEmpty())
        placed = place(item, index);

    // The style draws everything but the text: background, selection, focus, an icon.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (line.isEmpty())
        return;

    // The text's colour as the style gives it to an item's text.
    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    QColor colour =
        item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
#if defined(_WIN32)
    // The Windows style draws the selection of a list in a light shade and its text in the active text colour.
    if ((item.state & QStyle::State_Selected) && style->name() == QLatin1String("windowsvista") &&
        qobject_cast<const QAbstractItemView*>(widget) && !qobject_cast<const QTableView*>(widget))
        colour = item.palette.color(QPalette::Active, QPalette::Text);
#endif
    // Only what the painter's clip lets through is drawn.
    QRect visible = placed.visible;
    if (painter->hasClipping())
        visible &= painter->clipBoundingRect().toAlignedRect();

    painter->save();
    painter->setClipRect(item.rect, Qt::IntersectClip);
    painter->setPen(colour);
    cellsFor(item.font, widget)
        .draw(*painter, placed.origin, placed.line.text(), visible.left(), visible.left() + visible.width());
    painter->restore();
}

bool CellLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        if (!item.text.isEmpty()) {
            const Placed placed = place(item, index);
            const double cell = cellsFor(item.font, item.widget).cell();
            const QString whole =
                cell > 0 ? placed.line.wholeTextAt(qint64(std::floor((event->pos().x() - placed.origin.x()) / cell)))
                         : QString();
            if (!whole.isEmpty()) {
                QToolTip::showText(event->globalPos(), whole, view, view->visualRect(index));
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

FittedLine CellLineDelegate::shownLine(const QAbstractItemView* view, const QModelIndex& index) const {
    QStyleOptionViewItem item;
    item.initFrom(view);
    item.widget = view;
    item.font = view->font();
    item.rect = view->visualRect(index);
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    initStyleOption(&item, index);
    return item.text.isEmpty() ? FittedLine() : place(item, index).line;
}

QSize CellLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.toSize();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // As many '0's as the line has cells take exactly its width in cells: the style adds its margins to that. Of a
    // long line the style measures a sample only, since it would lay out every character given; the rest of the
    // cells are added to what it gives.
    constexpr int Sample = 64;
    qint64 lineCells = DisplayWidth(item.text);
    // A line fitted to the view is never wider than its columns given way as far as they can; in a wider view it is
    // fitted to the view's width, which the view's items take anyway.
    if (const QVariant columns = index.data(LineColumnsRole); columns.isValid()) {
        const LineColumns fitted = columns.value<LineColumns>();
        if (LineWidth(fitted) == lineCells)
            lineCells = std::min(lineCells, LeastLineWidth(fitted));
    }
    const int sampleCells = int(std::min<qint64>(lineCells, Sample));
    item.text = QString(sampleCells, QLatin1Char('0'));
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
    if (lineCells > sampleCells) {
        const double cell = QFontMetricsF(item.font, widget).horizontalAdvance(QLatin1Char('0'));
        const double rest = std::ceil(double(lineCells) * cell) - std::ceil(double(sampleCells) * cell);
        size.setWidth(int(std::min<double>(size.width() + rest, std::numeric_limits<int>::max() / 2)));
    }
    size.setWidth(std::max(size.width(), m_minimumWidth));
    return size;
}
