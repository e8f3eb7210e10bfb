/*
 * Builds and updates the on-screen grid of the yearly summary from bordered boxes with a label in
 * each. Rows are created on demand and stay hidden until a query shows them. For a query the
 * caller sets the row names and the start of the unlisted rows, shows the name column and month
 * cells, writes the sums, and places the month columns last. That order matters: looks depend on
 * where the unlisted rows start, and column places depend on the final texts, fonts and name
 * width. Cells keep their geometry in twips, and pixels are computed only when a cell is placed.
 */
#include "summary_table.h"

#include "fonts.h"
#include "twips.h"
#include "window_frame.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <cmath>

namespace {

constexpr int RowPitch = 300;
constexpr int LabelTop = 45;
constexpr double LabelPointSize = 9.75;
constexpr int DesignNameWidth = 975;
// The first month starts 15 twips before the name box ends at 975, so the two overlap at the
// border. Later months stand apart: month 1 ends at 960 + 735 = 1695 and month 2 starts at 1800.
constexpr int DesignMonthLeft = 960;
constexpr int DesignMonthPitch = 840;
constexpr int DesignMonthWidth = 735;

// Boxes are 320 high so that neighbouring rows share a border; the fifth month and the lower name boxes are 315.
int NameBoxHeight(int row) {
    return row >= 12 ? 315 : 320;
}
int MonthBoxHeight(int month) {
    return month == 5 ? 315 : 320;
}

// A box given by its edges in twips, so that boxes that share an edge in twips share it in pixels too.
QRect EdgeRect(int left, int top, int width, int height) {
    // A QRect built from two points includes its bottom-right pixel, hence the - 1 on both edges.
    return QRect(QPoint(Twips(left), Twips(top)), QPoint(Twips(left + width) - 1, Twips(top + height) - 1));
}

QString Indexed(const QString& name, int index) {
    return name + u'(' + QString::number(index) + u')';
}

} // namespace

const QColor SummaryTable::HeadingNameColour(192, 192, 255);
const QColor SummaryTable::NameColour(192, 255, 192);
const QColor SummaryTable::MonthHeadingColour(255, 224, 192);
const QColor SummaryTable::ValueColour(255, 255, 192);
const QColor SummaryTable::UnlistedNameColour(222, 222, 222);
const QColor SummaryTable::UnlistedValueColour(238, 238, 238);
const QColor SummaryTable::UnlistedTextColour(96, 96, 96);

SummaryTable::SummaryTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("總合資料"));
    resize(TwipsSize(DesignWidth, DesignHeight));
    ensureRow(DesignRows - 1);
}

// Appends one name cell and twelve month cells per missing row, so all thirteen vectors keep the
// same length and one row index serves them all. Existing rows are left alone and none are
// removed. Appending may move the cells in memory, so callers do this before taking a Cell
// reference.
void SummaryTable::ensureRow(int row) {
    for (int i = rowCount(); i <= row; ++i) {
        const int top = RowPitch * i;
        m_names.push_back(makeCell(Indexed(QStringLiteral("支出項目"), i), Indexed(QStringLiteral("項目名稱"), i),
                                   i == 0 ? QStringLiteral("支出名稱") : QStringLiteral("什費用"), 0, top,
                                   DesignNameWidth, NameBoxHeight(i), i == 0 ? Look::HeadingName : Look::Name));
        for (int m = 1; m <= 12; ++m) {
            const QString box = QStringLiteral("月框") + QString::number(m);
            const QString label = QStringLiteral("月字") + QString::number(m);
            m_months[size_t(m - 1)].push_back(
                makeCell(Indexed(box, i), Indexed(label, i),
                         i == 0 ? QString::number(m) + QStringLiteral("月份") : QStringLiteral("0"),
                         DesignMonthLeft + DesignMonthPitch * (m - 1), top, DesignMonthWidth, MonthBoxHeight(m),
                         i == 0 ? Look::MonthHeading : Look::Value));
        }
    }
}

// Creates a hidden box and its label. The label is a child of the box, so showing, hiding or
// deleting the box takes the label with it.
SummaryTable::Cell SummaryTable::makeCell(const QString& boxName, const QString& labelName, const QString& text,
                                          int left, int top, int width, int height, Look look) {
    Cell cell;
    cell.box = new QFrame(this);
    cell.box->setObjectName(boxName);
    cell.box->setFrameStyle(QFrame::Box | QFrame::Plain);
    cell.box->setLineWidth(1);
    cell.box->setAutoFillBackground(true);
    cell.box->hide();
    cell.label = new QLabel(cell.box);
    cell.label->setObjectName(labelName);
    cell.left = left;
    cell.top = top;
    cell.width = width;
    cell.height = height;
    // The look comes first because it chooses the font in which the text is measured; the label's
    // left edge then needs the final text width.
    setLook(cell, look);
    setText(cell, text);
    cell.labelLeft = LabelLeft(width, WholeTwips(textWidth(cell.label)));
    place(cell);
    return cell;
}

// Gives a cell the colours, tip and font of a look. Palette and font are set only when they
// differ, so repeating a look on an unchanged cell costs little.
void SummaryTable::setLook(Cell& cell, Look look) {
    QColor colour;
    bool bold = false;
    switch (look) {
    case Look::HeadingName:
        colour = HeadingNameColour;
        break;
    case Look::Name:
        colour = NameColour;
        break;
    case Look::MonthHeading:
        colour = MonthHeadingColour;
        bold = true;
        break;
    case Look::Value:
        colour = ValueColour;
        break;
    case Look::Total:
        colour = HeadingNameColour;
        bold = true;
        break;
    case Look::UnlistedName:
        colour = UnlistedNameColour;
        break;
    case Look::UnlistedValue:
        colour = UnlistedValueColour;
        break;
    }
    if (cell.box->palette().color(QPalette::Window) != colour)
        SetColour(cell.box, QPalette::Window, colour);
    const bool unlisted = look == Look::UnlistedName || look == Look::UnlistedValue;
    // The box's own text colour is not altered here, so it serves as the normal colour to return
    // to when a grey cell is used for a listed category again.
    const QColor text = unlisted ? UnlistedTextColour : cell.box->palette().color(QPalette::WindowText);
    if (cell.label->palette().color(QPalette::WindowText) != text)
        SetColour(cell.label, QPalette::WindowText, text);
    if (look == Look::UnlistedName)
        cell.label->setToolTip(QStringLiteral("這個種類已不在開支種類清單中，它的記錄照樣計入共計"));
    else if (!cell.label->toolTip().isEmpty())
        cell.label->setToolTip(QString());
    // The family test catches a new label that still has the default font. Changing the weight
    // changes the text's width, so the label is sized again.
    if (cell.label->font().bold() != bold || cell.label->font().family() != PMingLiU) {
        cell.label->setFont(FaceFont(PMingLiU, LabelPointSize, bold));
        setText(cell, cell.label->text());
    }
}

// Changes text and size only. The label's left edge stays where it was until a placing method
// computes it anew from the new width.
void SummaryTable::setText(Cell& cell, const QString& text) {
    cell.label->setText(text);
    // The label sizes itself to its text and keeps its left, as an auto-sized caption does.
    const QFontMetricsF metrics(cell.label->font());
    // Rounded up, so that a width of 20.3 pixels gets 21 and the last glyph is not cut.
    cell.label->resize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}

double SummaryTable::textWidth(const QLabel* label) {
    return QFontMetricsF(label->font()).horizontalAdvance(label->text()) * TwipsPerPixel;
}

void SummaryTable::place(Cell& cell) {
    cell.box->setGeometry(EdgeRect(cell.left, cell.top, cell.width, cell.height));
    cell.label->move(Twips(cell.labelLeft), Twips(LabelTop));
}

// Look of a heading or category row; callers decide on the total row themselves. Row 0 stays a
// heading whatever the unlisted start is. With a start of 21, rows 21 and below are grey; the
// initial maximum value makes none grey.
SummaryTable::Look SummaryTable::rowLook(int row, bool nameColumn) const {
    const bool unlisted = row > 0 && row >= m_unlistedFrom;
    if (nameColumn)
        return row == 0 ? Look::HeadingName : (unlisted ? Look::UnlistedName : Look::Name);
    return row == 0 ? Look::MonthHeading : (unlisted ? Look::UnlistedValue : Look::Value);
}

void SummaryTable::resetValues() {
    // Starts at row 1 so that the month headings keep their text.
    for (auto& column : m_months)
        for (size_t i = 1; i < column.size(); ++i)
            setText(column[i], QStringLiteral("0"));
}

// With three categories totalRow is 4: names go to rows 1 to 3 and the total caption to row 4.
// Surplus names are ignored, and rows without a name keep their old text.
void SummaryTable::setRowNames(const QStringList& names, int totalRow) {
    if (totalRow <= 1)
        return;
    ensureRow(totalRow);
    setText(m_names[0], QStringLiteral("支出名稱"));
    for (int i = 1; i < totalRow && i <= names.size(); ++i)
        setText(m_names[size_t(i)], names[i - 1]);
    setText(m_names[size_t(totalRow)], QStringLiteral("共計 : "));
}

void SummaryTable::showNameColumn(int totalRow) {
    if (totalRow <= 1)
        return;
    ensureRow(totalRow);
    // The first pass sets each look before measuring, as the total row's bold face is wider. Only
    // then is the common box width known, so placing needs a second pass.
    std::vector<double> widths;
    for (int i = 0; i <= totalRow; ++i) {
        Cell& cell = m_names[size_t(i)];
        cell.box->show();
        // A row that was the total row of an earlier query and now holds a category looks like a category again.
        setLook(cell, i == totalRow ? Look::Total : rowLook(i, true));
        widths.push_back(textWidth(cell.label));
    }
    const int boxWidth = NameBoxWidth(widths);
    for (int i = 0; i <= totalRow; ++i) {
        Cell& cell = m_names[size_t(i)];
        cell.width = boxWidth;
        cell.labelLeft = LabelLeft(boxWidth, WholeTwips(widths[size_t(i)]));
        place(cell);
    }
}

// Only shows and colours cells; months after lastMonth keep their present visibility.
void SummaryTable::showMonthCells(int totalRow, int lastMonth) {
    ensureRow(totalRow);
    for (int m = 1; m <= lastMonth && m <= 12; ++m) {
        auto& column = m_months[size_t(m - 1)];
        for (int i = 0; i <= totalRow; ++i) {
            Cell& cell = column[size_t(i)];
            cell.box->show();
            setLook(cell, i == totalRow ? Look::Total : rowLook(i, false));
        }
    }
}

void SummaryTable::setSums(const YearTotals& totals, int totalRow) {
    ensureRow(totalRow);
    // Sum row r belongs to table row r + 1, below the headings. With totalRow 4 at most rows 1 to
    // 3 are written, so a surplus category cannot overwrite the total.
    for (size_t r = 0; r < totals.rows.size() && int(r) + 1 < totalRow; ++r)
        for (size_t m = 0; m < 12; ++m)
            setText(m_months[m][r + 1], totals.rows[r][m]);
    if (totals.totalFilled && totalRow >= 1)
        for (size_t m = 0; m < 12; ++m)
            setText(m_months[m][size_t(totalRow)], totals.total[m]);
}

// The widths belong to the caller and are updated in place. Months that are not shown are measured
// and placed as well.
void SummaryTable::placeMonthColumns(int totalRow, std::array<int, 12>& monthColumnWidth) {
    ensureRow(totalRow);
    // All rows are measured before any is placed; otherwise upper rows would be laid out with
    // widths that a longer amount further down still changes.
    for (int i = 0; i <= totalRow; ++i) {
        std::array<double, 12> widths{};
        for (size_t m = 0; m < 12; ++m)
            widths[m] = textWidth(m_months[m][size_t(i)].label);
        WidenMonthColumns(monthColumnWidth, widths);
    }
    for (int i = 0; i <= totalRow; ++i) {
        const auto boxes = MonthBoxes(m_names[size_t(i)].width, monthColumnWidth);
        for (size_t m = 0; m < 12; ++m) {
            Cell& cell = m_months[m][size_t(i)];
            cell.left = boxes[m].left;
            cell.width = boxes[m].width;
            cell.labelLeft = LabelLeft(cell.width, WholeTwips(textWidth(cell.label)));
            place(cell);
        }
    }
    // Comes last because it reads the December boxes just placed.
    fitPanel(totalRow);
}

void SummaryTable::fitPanel(int totalRow) {
    const Cell& last = m_names[size_t(totalRow)];
    // Wide columns widen the panel instead of being cut off; the scroll area around it reaches them.
    int right = DesignWidth;
    for (int i = 0; i <= totalRow; ++i)
        right = std::max(right, m_months[11][size_t(i)].left + m_months[11][size_t(i)].width);
    // The height ends at the total row's lower edge: for total row 12 that is 3600 + 315 = 3915
    // twips. Rows left visible further down by a longer query are cut off there.
    resize(Twips(right), Twips(last.top + last.height));
}
