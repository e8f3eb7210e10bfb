#include "print_list.h"

#include "codec.h"
#include "fonts.h"
#include "numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cmath>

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

// The single-byte characters of the list face come from a sister face of the same design. Print filters that
// re-encode a document's fonts into 8-bit subsets (cairo's PostScript, on the way to a PDF printer) lose the text of
// glyphs when one embedded face mixes Latin and Chinese; with two faces the printout stays readable text.
QFont LatinFont(const QFont& listFont) {
    QFont latin = listFont;
    latin.setFamilies({QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans Mono CJK SC"), MingLiU});
    return latin;
}

// Draws one line in cells: every character stands at the cell of its display column, so every column that the
// spaces pad starts where it should even where a glyph of the face is not exactly as wide as its cells.
void DrawInCells(QPainter& painter, const QFont& font, QPointF origin, double cell, const QString& line) {
    const QFont latin = LatinFont(font);
    int column = 0;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QString character = line.mid(i, length);
        i += length;
        if (character != QLatin1String(" ")) {
            painter.setFont(character.at(0).unicode() < 0x80 ? latin : font);
            painter.drawText(QPointF(origin.x() + column * cell, origin.y()), character);
        }
        column += DisplayWidth(character);
    }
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

bool PrintList(QPrinter& printer, const QStringList& lines, const PrintSettings& settings, QString* error) {
    // Copies and orientation belong to the whole document: set before anything is drawn.
    printer.setCopyCount(settings.copies);
    printer.setPageOrientation(settings.orientation);
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("印表機無法開始列印，沒有送出任何資料");
        return false;
    }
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
        const QFontMetricsF metrics(font, &printer);
        top = y(PrintTopTwips);
        DrawInCells(painter, font, QPointF(left, top + metrics.ascent()), metrics.horizontalAdvance(QLatin1Char('0')),
                    settings.title);
        top += metrics.lineSpacing();
    }
    top += QFontMetricsF(font, &printer).lineSpacing(); // the empty line

    font = FaceFont(MingLiU, settings.textSize);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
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
        DrawInCells(painter, font, QPointF(left, top + metrics.ascent()), cell, line);
        top += metrics.lineSpacing();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("印表機沒有接受這份文件，列印失敗");
        return false;
    }
    return true;
}
