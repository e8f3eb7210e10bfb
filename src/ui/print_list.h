#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;
class QPrinter;

// What the print panel asks for, checked and ready for a run.
struct PrintSettings {
    QString title;         // printed first when not empty
    double titleSize = 12; // points
    double textSize = 10;  // points
    int copies = 1;        // 1 to 32767
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// The panel's texts as the user left them.
struct PrintRequest {
    QString title;
    QString titleSizeText;
    QString textSizeText;
    QString copiesText;
    bool landscape = false;
};

// Checks the texts of a request. A size must be a plain number from 1 to 400 points (the title's only matters when
// there is a title); the copies are the leading number of their text rounded to a whole number, from 1 to 32767.
// Returns nothing and a message in `error` when a value cannot be printed.
std::optional<PrintSettings> CheckPrintRequest(const PrintRequest& request, QString* error);

// Margins of the printout, in twips from the edges of the printable area.
constexpr int PrintLeftTwips = 300;
constexpr int PrintTopTwips = 300;

// How the widest of the lines stands against the width that the page leaves right of the margin, in the list face.
struct LineFit {
    bool fits = true;
    // The largest of `choices` below the asked size at which the widest line fits; below the smallest choice, the
    // largest half point size that fits. 0 when none does.
    double largestFitting = 0;
};
LineFit FitWidestLine(const QPrinter& printer, const QStringList& lines, double size,
                      QPageLayout::Orientation orientation, const QList<double>& choices);

// Starts a document on the printer with the settings' copies and orientation, the painter drawing from the corner
// of the printable area. Returns false with a message when the printer refuses the document.
bool BeginPrintRun(QPrinter& printer, QPainter& painter, const PrintSettings& settings, QString* error);

// Prints the lines as one document on the printer: the title at (300, 300) twips in the list face at the title
// size, one empty line, then every line exactly as given at x = 300 twips in the list face at the text size.
// Every character stands in cells of its display width, so that columns padded with spaces stay aligned
// whatever the glyph widths of the face. A line that does not fit on the page goes to the top of the next one, at
// the same margins. Returns false with a message when the printer refuses the document.
bool PrintList(QPrinter& printer, const QStringList& lines, const PrintSettings& settings, QString* error);
