#include "cell_text.h"

#include "codec.h"
#include "fonts.h"

#include <QApplication>
#include <QPainter>
#if defined(_WIN32)
#include <QAbstractItemView>
#include <QTableView>
#endif
#include <QStyle>
#include <QWidget>
#include <cmath>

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

// One character of the text at `i`: a surrogate pair counts as one.
qsizetype CharacterLength(QStringView text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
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

void CellText::draw(QPainter& painter, QPointF origin, QStringView line) const {
    const QFont before = painter.font();
    bool latinSet = false;
    bool listSet = false;
    int column = 0;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype length = CharacterLength(line, i);
        const QStringView character = line.mid(i, length);
        i += length;
        const int cells = DisplayWidth(character);
        if (character != QLatin1String(" ")) {
            const bool latin = IsLatin(character);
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
            const double offset = (cells * m_cell - advance(character, latin)) / 2;
            painter.drawText(QPointF(origin.x() + column * m_cell + offset, origin.y()), character.toString());
        }
        column += cells;
    }
    painter.setFont(before);
}

CellLineDelegate::CellLineDelegate(QObject* parent, int minimumWidth)
    : QStyledItemDelegate(parent), m_minimumWidth(minimumWidth) {}

const CellText& CellLineDelegate::CellsFor(const QFont& font, const QPaintDevice* device) const {
    if (!m_cells || m_cellsDevice != device || m_cells->font() != font) {
        m_cells.emplace(font, device);
        m_cellsDevice = device;
    }
    return *m_cells;
}

void CellLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QString line = item.text;

    // The style draws everything but the text: background, selection, focus, an icon.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (line.isEmpty())
        return;

    // The text's colour and place as the style gives them to an item's text.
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
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    const CellText& cells = CellsFor(item.font, widget);
    const QSize size(int(std::ceil(cells.width(line))),
                     int(std::ceil(cells.metrics().ascent() + cells.metrics().descent())));
    const QRect placed = QStyle::alignedRect(item.direction, item.displayAlignment, size, inner);

    painter->save();
    painter->setClipRect(item.rect, Qt::IntersectClip);
    painter->setPen(colour);
    cells.draw(*painter, QPointF(placed.left(), placed.top() + cells.metrics().ascent()), line);
    painter->restore();
}

QSize CellLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.toSize();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // As many '0's as the line has cells take exactly its width in cells: the style adds its margins to that.
    item.text = QString(DisplayWidth(item.text), QLatin1Char('0'));
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
    size.setWidth(std::max(size.width(), m_minimumWidth));
    return size;
}
