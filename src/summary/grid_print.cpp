/*
 * Prints the yearly grid as a bordered table spread over as many pages as its rows and columns
 * need. The printing function measures every text first, to get one width per column and one row
 * height. The planner then cuts the table into pages, each a band of rows and a band of columns,
 * and the drawing loop paints them in that order. Measuring, planning and drawing share the same
 * fonts and sizes, so a height changed in one place must also change in the room given to the
 * planner.
 */
#include "grid_print.h"

#include "cell_text.h"
#include "fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {

// Soft tints of the grid's colours: on paper the heading rows stand out without filling the page with ink.
const QColor HeaderTint(232, 232, 255);
const QColor NameTint(236, 250, 236);
const QColor TotalTint(224, 224, 250);
// Marks the last amount column in category rows; in the total row TotalTint takes its place.
const QColor YearTint(255, 250, 228);
const QColor UnlistedTint(225, 225, 225); // a category no longer in the list, as the grid greys it
const QColor RuleColour(120, 120, 120);

// Cuts the sizes greedily into half-open index ranges whose sums stay within `room`. Sizes 40, 50,
// 30 in a room of 100 give {0, 2} and {2, 3}, as 40 + 50 fits and 120 does not. The `end == first`
// test lets an item larger than the room, even a negative room, take a band alone; without it the
// outer loop would never advance.
QList<QPair<int, int>> Bands(const QList<double>& sizes, double room) {
    QList<QPair<int, int>> bands;
    int first = 0;
    while (first < sizes.size()) {
        int end = first;
        double used = 0;
        while (end < sizes.size() && (end == first || used + sizes[end] <= room)) {
            used += sizes[end];
            ++end;
        }
        bands.append({first, end});
        first = end;
    }
    return bands;
}

} // namespace

// Pairs each column band with every row band. With rows 20 high in an area 420 high, 400 remains
// under the header, so 30 rows give bands of 20 and 10; two column bands then make four pages.
// Without rows or amount columns there are no pages.
QList<GridPage> PlanGridPages(double nameWidth, const QList<double>& columnWidths, int rowCount, double rowHeight,
                              QSizeF area) {
    QList<GridPage> pages;
    if (rowCount <= 0 || columnWidths.isEmpty())
        return pages;
    const QList<QPair<int, int>> columnBands = Bands(columnWidths, area.width() - nameWidth);
    const QList<double> rows(rowCount, rowHeight);
    // The header takes one row of every page.
    const QList<QPair<int, int>> rowBands = Bands(rows, area.height() - rowHeight);
    for (const auto& columns : columnBands)
        for (const auto& band : rowBands)
            pages.append({band.first, band.second, columns.first, columns.second});
    return pages;
}

bool PrintYearGrid(QPrinter& printer, const YearGrid& grid, const PrintSettings& settings, QString* error) {
    QPainter painter;
    if (!BeginPrintRun(printer, painter, settings, error))
        return false;
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    // Twips are 1/1440 inch, so 720 twips at 600 dpi become 300 device units. Each axis uses its
    // own resolution.
    const double left = PrintLeftTwips * dpiX / 1440.0;
    const double top = PrintTopTwips * dpiY / 1440.0;
    const QSizeF page(printer.width(), printer.height());

    // One weight throughout: the heading and total rows stand out by their tint. A bold face goes into the PDF as
    // drawn glyphs without their characters, which no reader of the printout (search, copy, a screen reader) gets
    // back.
    const QFont titleFont = FaceFont(MingLiU, settings.titleSize);
    const QFont font = FaceFont(MingLiU, settings.textSize);
    // Drawn in cells as the list printout is, so that the columns of digits line up whatever the glyphs.
    const CellText titleCells(titleFont, &printer);
    const CellText cells(font, &printer);
    const QFontMetricsF& titleMetrics = titleCells.metrics();
    const QFontMetricsF& metrics = cells.metrics();
    const double padding = metrics.averageCharWidth() * 0.8;
    const double rowHeight = metrics.height() * 1.45;

    // The name column is as wide as its heading or its longest name, over all rows and not just
    // those of one page, so it keeps its width from page to page.
    double nameWidth = cells.width(grid.header.value(0));
    for (const YearGrid::Row& row : grid.rows)
        nameWidth = std::max(nameWidth, cells.width(row.name));
    nameWidth += 2 * padding;
    QList<double> columnWidths;
    // Header entry 0 belongs to the name column, so header entry c goes with amount c - 1. Rows
    // with fewer amounts are skipped here and print as empty cells later.
    for (qsizetype c = 1; c < grid.header.size(); ++c) {
        double width = cells.width(grid.header[c]);
        for (const YearGrid::Row& row : grid.rows)
            if (c - 1 < row.amounts.size())
                width = std::max(width, cells.width(row.amounts[c - 1]));
        columnWidths.append(width + 2 * padding);
    }

    const double titleHeight = settings.title.isEmpty() ? 0 : titleMetrics.lineSpacing() * 1.6;
    const double footHeight = metrics.lineSpacing() * 1.5;
    // The title and foot heights are taken off beforehand, so the planned rows cannot run into the
    // foot line unless a single row is already too tall.
    const QSizeF area(page.width() - 2 * left, page.height() - 2 * top - titleHeight - footHeight);
    const QList<GridPage> pages = PlanGridPages(nameWidth, columnWidths, int(grid.rows.size()), rowHeight, area);

    // Draws one cell: fill, border, then text, so that the fill covers neither. An invalid colour
    // means no fill, and the pen of width 0 stays one device pixel wide at any resolution. The
    // baseline is set so that the text is centred by height: with ascent 80 and descent 20 it lies
    // 30 below the middle, leaving the text 50 above and 50 below it.
    const auto cell = [&](const QRectF& box, const QString& text, const QColor& fill, Qt::Alignment align) {
        if (fill.isValid())
            painter.fillRect(box, fill);
        painter.setPen(QPen(RuleColour, 0));
        painter.drawRect(box);
        painter.setPen(Qt::black);
        const double width = cells.width(text);
        const double x = align.testFlag(Qt::AlignRight)     ? box.right() - padding - width
                         : align.testFlag(Qt::AlignHCenter) ? box.center().x() - width / 2
                                                            : box.left() + padding;
        cells.draw(painter, QPointF(x, box.center().y() + (metrics.ascent() - metrics.descent()) / 2), text);
    };

    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The first page is already open when the painter starts, so a new one is requested only
        // from the second on. If that fails, the job is aborted before the painter ends.
        if (p > 0 && !printer.newPage()) {
            printer.abort();
            painter.end();
            if (error)
                *error = QStringLiteral("印表機無法換頁，列印未完成");
            return false;
        }
        const GridPage& sheet = pages[p];
        double y = top;
        if (!settings.title.isEmpty()) {
            painter.setPen(Qt::black);
            titleCells.draw(painter, QPointF(left, y + titleMetrics.ascent()), settings.title);
            y += titleHeight;
        }
        // The header row: the name heading, then the page's month headings.
        double x = left;
        cell(QRectF(x, y, nameWidth, rowHeight), grid.header.value(0), HeaderTint, Qt::AlignLeft);
        x += nameWidth;
        for (int c = sheet.firstColumn; c < sheet.endColumn; ++c) {
            cell(QRectF(x, y, columnWidths[c], rowHeight), grid.header.value(c + 1), HeaderTint, Qt::AlignHCenter);
            x += columnWidths[c];
        }
        y += rowHeight;
        // Tracked per page, so the note on grey names appears only on sheets that show one.
        bool unlistedOnPage = false;
        for (int r = sheet.firstRow; r < sheet.endRow; ++r) {
            const YearGrid::Row& row = grid.rows[r];
            x = left;
            cell(QRectF(x, y, nameWidth, rowHeight), row.name,
                 row.total ? TotalTint : (row.unlisted ? UnlistedTint : NameTint), Qt::AlignLeft);
            unlistedOnPage = unlistedOnPage || row.unlisted;
            x += nameWidth;
            for (int c = sheet.firstColumn; c < sheet.endColumn; ++c) {
                // The year's sum is the last amount column of the whole table, not of the page, so
                // the test uses the full column count.
                const bool yearColumn = c == int(columnWidths.size()) - 1;
                cell(QRectF(x, y, columnWidths[c], rowHeight), row.amounts.value(c),
                     row.total ? TotalTint : (yearColumn ? YearTint : QColor()), Qt::AlignRight);
                x += columnWidths[c];
            }
            y += rowHeight;
        }
        // Leaves room for descenders above the bottom margin; the note at the left and the page
        // number at the right share this baseline.
        const double baseline = page.height() - top - metrics.descent();
        if (unlistedOnPage) {
            // Grey on paper may not tell itself from the other names: the foot says what it means.
            painter.setPen(Qt::black);
            cells.draw(painter, QPointF(left, baseline), UnlistedNote());
        }
        if (pages.size() > 1) {
            painter.setPen(Qt::black);
            const QString foot = QStringLiteral("第 %1 頁，共 %2 頁").arg(p + 1).arg(pages.size());
            cells.draw(painter, QPointF(page.width() - left - cells.width(foot), baseline), foot);
        }
    }
    // Ending the painter hands over the document, so a refusal can still show up after all pages
    // were drawn.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("印表機沒有接受這份文件，列印失敗");
        return false;
    }
    return true;
}
