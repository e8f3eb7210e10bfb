#include "print_list.h"

#include "cell_text.h"
#include "codec.h"
#include "fonts.h"
#include "numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double MinimumPointSize = 1;
constexpr double MaximumPointSize = 400;
constexpr int MaximumCopies = 32767;

std::optional<double> PointSize(const QString& text) {
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(size) || size < MinimumPointSize || size > MaximumPointSize)
        return std::nullopt;
    return size;
}

} // namespace

std::optional<PrintSettings> CheckPrintRequest(const PrintRequest& request, QString* error) {
    PrintSettings settings;
    settings.title = request.title;
    settings.orientation = request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!settings.title.isEmpty()) {
        const auto size = PointSize(request.titleSizeText);
        if (!size)
            return fail(QStringLiteral("標題字型大小必須是 1 到 400 之間的數字，無法列印"));
        settings.titleSize = *size;
    }
    const auto textSize = PointSize(request.textSizeText);
    if (!textSize)
        return fail(QStringLiteral("列印字型大小必須是 1 到 400 之間的數字，無法列印"));
    settings.textSize = *textSize;
    const double copies = RoundHalfEven(NumberFromText(request.copiesText));
    if (!(copies >= 1 && copies <= MaximumCopies))
        return fail(QStringLiteral("列印份數必須是 1 到 32767 之間的整數，無法列印"));
    settings.copies = int(copies);
    return settings;
}

LineFit FitWidestLine(const QPrinter& printer, const QStringList& lines, double size,
                      QPageLayout::Orientation orientation, const QList<double>& choices) {
    // Every character stands in cells, so the line of the most cells is the widest; spaces at its end print nothing.
    QStringView widest;
    int widestCells = 0;
    for (const QString& line : lines) {
        QStringView text(line);
        while (!text.isEmpty() && text.back() == u' ')
            text.chop(1);
        const int cells = DisplayWidth(text);
        if (cells > widestCells) {
            widestCells = cells;
            widest = text;
        }
    }
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(orientation);
    const double dpi = printer.logicalDpiX();
    const double room = layout.paintRect(QPageLayout::Point).width() * dpi / 72.0 - PrintLeftTwips * dpi / 1440.0;
    const auto fitsAt = [&](double points) {
        return CellText(FaceFont(MingLiU, points), &printer).width(widest) <= room;
    };
    LineFit fit;
    fit.fits = widestCells == 0 || fitsAt(size);
    if (fit.fits)
        return fit;
    QList<double> candidates;
    for (const double choice : choices)
        if (choice < size)
            candidates.append(choice);
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    const double smallest = candidates.isEmpty() ? size : candidates.last();
    for (double points = std::ceil(smallest * 2 - 1) / 2; points >= MinimumPointSize; points -= 0.5)
        candidates.append(points);
    for (const double points : candidates) {
        if (fitsAt(points)) {
            fit.largestFitting = points;
            break;
        }
    }
    return fit;
}

bool BeginPrintRun(QPrinter& printer, QPainter& painter, const PrintSettings& settings, QString* error) {
    // Copies and orientation belong to the whole document: set before anything is drawn.
    printer.setCopyCount(settings.copies);
    printer.setPageOrientation(settings.orientation);
    printer.setFullPage(false);
    if (painter.begin(&printer))
        return true;
    if (error)
        *error = QStringLiteral("印表機無法開始列印，沒有送出任何資料");
    return false;
}

bool PrintList(QPrinter& printer, const QStringList& lines, const PrintSettings& settings, QString* error) {
    QPainter painter;
    if (!BeginPrintRun(printer, painter, settings, error))
        return false;
    // Positions are twips from the corner of the printable area, whatever the printer's resolution.
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    const auto x = [dpiX](int twips) { return twips * dpiX / 1440.0; };
    const auto y = [dpiY](int twips) { return twips * dpiY / 1440.0; };
    const double pageHeight = printer.height();
    const double left = x(PrintLeftTwips);
    // Paper is white whatever the screen's colours: window text is printed black.
    painter.setPen(Qt::black);

    double top = 0;
    // The title and the empty line come before the list face in a run; the list's face also holds the Chinese of
    // a title, so both use it.
    QFont font = FaceFont(MingLiU, settings.textSize);
    if (!settings.title.isEmpty()) {
        font = FaceFont(MingLiU, settings.titleSize);
        painter.setFont(font);
        const CellText title(font, &printer);
        top = y(PrintTopTwips);
        title.draw(painter, QPointF(left, top + title.metrics().ascent()), settings.title);
        top += title.metrics().lineSpacing();
    }
    top += QFontMetricsF(font, &printer).lineSpacing(); // the empty line

    font = FaceFont(MingLiU, settings.textSize);
    painter.setFont(font);
    const CellText cells(font, &printer);
    const QFontMetricsF& metrics = cells.metrics();
    // A continued page keeps the same margins: top and bottom as the title's top.
    const double bottom = pageHeight - y(PrintTopTwips);
    for (const QString& line : lines) {
        if (top + metrics.lineSpacing() > bottom && top > y(PrintTopTwips)) {
            if (!printer.newPage()) {
                // Half a list is no printout: nothing is sent.
                printer.abort();
                painter.end();
                if (error)
                    *error = QStringLiteral("印表機無法換頁，列印未完成");
                return false;
            }
            top = y(PrintTopTwips);
        }
        cells.draw(painter, QPointF(left, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("印表機沒有接受這份文件，列印失敗");
        return false;
    }
    return true;
}
