#include "line_fit.h"

#include "codec.h"
#include "month_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Two cells wide, as code page 950 holds it (A1 4B).
constexpr char16_t Ellipsis = u'…';
constexpr int EllipsisWidth = 2;

constexpr std::array<QChar, 256> SpaceBlock = [] {
    std::array<QChar, 256> spaces{};
    spaces.fill(QChar(u' '));
    return spaces;
}();

// Walks whole characters from `i` on as long as they fit in `cells`: their width, `i` moved past them. A line may
// hold a cell of megabytes: stretches that fit whatever their characters are counted at once.
qint64 Walk(QStringView text, qsizetype& i, qint64 cells) {
    constexpr qsizetype Stretch = 4096;
    qint64 width = 0;
    // A character is at most two cells wide, and a stretch may end after the half of a surrogate pair.
    while (text.size() - i > Stretch + 1 && width + 2 * (Stretch + 1) <= cells) {
        qsizetype end = i + Stretch;
        if (text.at(end - 1).isHighSurrogate())
            ++end;
        width += DisplayWidth(text.sliced(i, end - i));
        i = end;
    }
    while (i < text.size()) {
        const qsizetype length = CharacterLength(text, i);
        const int own = DisplayWidth(text.sliced(i, length));
        if (width + own > cells)
            break;
        width += own;
        i += length;
    }
    return width;
}

// Whether the text fits in `cells`, without measuring a text that is far too long.
bool Fits(QStringView text, qint64 cells) {
    // Every cell holds a character of one or two UTF-16 units at most.
    return (text.size() + 1) / 2 <= cells && DisplayWidth(text) <= cells;
}

// The text in at most `cells`: whole when it fits, else its start and "…".
QString Shortened(QStringView text, qint64 cells) {
    if (Fits(text, cells))
        return text.toString();
    if (cells < EllipsisWidth)
        return {};
    qsizetype end = 0;
    Walk(text, end, cells - EllipsisWidth);
    // 「午餐…」 rather than 「午餐 …」.
    return WithoutTrailingSpaces(text.first(end)).toString() + Ellipsis;
}

// What a view shows of the text when only its cells [from, to) are in view: a text cut by an edge shows "…" on that
// side, every character at its own cell (spaces stand for what is given up before the "…" on the left). Nothing
// after `to` is kept, so that a text of megabytes costs what is in view.
QString InView(QStringView text, qint64 from, qint64 to) {
    QString start;
    qint64 at = 0;
    if (from > 0 && !Fits(text, from)) {
        qsizetype i = 0;
        at = Walk(text, i, from + EllipsisWidth);
        if (at < from + EllipsisWidth && i < text.size()) {
            const qsizetype length = CharacterLength(text, i);
            at += DisplayWidth(text.sliced(i, length));
            i += length;
        }
        if (at < from + EllipsisWidth)
            return {};
        start = QString(at - EllipsisWidth, u' ') + Ellipsis;
        text = text.sliced(i);
    }
    if (to - at < 0)
        return start;
    return start + Shortened(text, to - at);
}

QString Padded(QString text, qint64 cells) {
    return text + QString(std::max<qint64>(0, cells - DisplayWidth(text)), u' ');
}

} // namespace

qint64 LineWidth(const LineColumns& columns) {
    qint64 width = 0;
    for (const LineColumn& column : columns)
        width += column.width;
    return width;
}

qint64 LeastLineWidth(const LineColumns& columns) {
    qint64 width = 0;
    for (const LineColumn& column : columns)
        width += std::min(column.least, column.width);
    return width;
}

FittedLine::FittedLine(const QString& line, const LineColumns& columns, qint64 room, qint64 from, qint64 to)
    : m_line(line), m_from(std::max<qint64>(from, 0)), m_to(to) {
    // The line's columns, each as its text without the filling spaces.
    QList<QStringView> texts;
    texts.reserve(columns.size());
    qsizetype i = 0;
    for (const LineColumn& column : columns) {
        const qsizetype start = i;
        if (Walk(line, i, column.width) != column.width)
            break;
        // Without its filling spaces, compared a block at a time, since a column may be megabytes of them.
        const QChar* first = line.constData() + start;
        const QChar* end = line.constData() + i;
        constexpr auto block = qsizetype(SpaceBlock.size());
        while (end - first >= block && std::memcmp(end - block, SpaceBlock.data(), sizeof(SpaceBlock)) == 0)
            end -= block;
        while (end > first && end[-1] == u' ')
            --end;
        texts.append(QStringView(first, end));
    }
    if (texts.size() != columns.size() || i != line.size()) {
        m_text = line;
        return;
    }

    // The columns that give way, left to right, as far as the line is too wide.
    QList<qint64> widths;
    widths.reserve(columns.size());
    qint64 excess = LineWidth(columns) - room;
    for (const LineColumn& column : columns) {
        const qint64 given = std::clamp<qint64>(excess, 0, std::max(0, column.width - column.least));
        widths.append(column.width - given);
        excess -= given;
    }

    qint64 start = 0;
    for (qsizetype k = 0; k < columns.size() && start < m_to; ++k) {
        const qint64 width = widths.at(k);
        const QStringView whole = texts.at(k);
        if (start + width <= m_from) {
            // Nothing of it is in view.
            m_text += QString(width, u' ');
            start += width;
            continue;
        }
        // A column keeps two spaces after its text, narrowed or not.
        QString narrowed;
        QStringView shown = whole;
        if (width < columns.at(k).width && !Fits(whole, width - 2)) {
            narrowed = Shortened(whole, width - 2);
            shown = narrowed;
        }
        const QString inView = InView(shown, m_from - start, m_to - start);
        if (shown.data() != whole.data() || inView.size() != shown.size() || inView != shown)
            m_cuts.append({start, start + width, whole.data() - line.data(), whole.size()});
        // Filled no further than the view: a column may be megabytes wide.
        m_text += Padded(inView, std::min(width, m_to - start));
        start += width;
    }
}

QString FittedLine::visibleText() const {
    QString visible;
    qint64 at = 0;
    qsizetype i = 0;
    const QStringView text = m_text;
    while (i < text.size() && at < m_to) {
        const qsizetype length = CharacterLength(text, i);
        const QStringView character = text.sliced(i, length);
        const int width = DisplayWidth(character);
        if (at >= m_from && at + width <= m_to)
            visible += character;
        else if (at + width > m_from)
            visible += QString(std::min<qint64>(at + width, m_to) - std::max(at, m_from), u' ');
        at += width;
        i += length;
    }
    return visible;
}

QString FittedLine::wholeTextAt(qint64 cell) const {
    for (const Cut& cut : m_cuts) {
        if (cell >= cut.start && cell < cut.end)
            return m_line.sliced(cut.wholeStart, cut.wholeLength);
    }
    return {};
}
