#pragma once

// Printing in tests: the printer of the test run (the CUPS queue that tools/with-test-services set up, or a PDF
// file) and the printout read back from its PDF by pdftotext.
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QPrinterInfo>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QPrinter;
class TestContext;

struct PrintedWord {
    QString text;
    QRectF box; // points, from the top left corner of the page
};
using PrintedLine = QList<PrintedWord>;
struct PrintedPage {
    QSizeF size;              // points
    QList<PrintedLine> lines; // by their height on the page, each from left to right
    QList<PrintedWord> words; // in pdftotext's order
};

// Whether pdftotext can be run to read printouts back.
bool CanReadPdf();

// The words of a PDF with their boxes, per page, grouped into lines; empty when pdftotext fails. The text is
// NFKC-normalised: pdftotext gives some characters as their Kangxi radicals.
QList<PrintedPage> ReadPdf(const QString& path);

// The lines of every page of a PDF, one page after the other.
QList<PrintedLine> ReadPdfLines(const QString& path);

// The printed lines that hold any text, by pdftotext's layout, with their spaces left out (the spacing of the
// columns comes back only roughly), NFKC-normalised; {"pdftotext failed"} when it fails.
QStringList ReadPdfTextLines(const QString& path);

// The words of a list line with the display column at which each starts (a Chinese character is two columns).
QList<QPair<QString, int>> Tokens(const QString& line);

// What the printer was asked for, kept when the code under test lets go of it.
struct PrinterRecord {
    int copies = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QRectF printable; // points
};

// The printer that a test hands to the program: the CUPS queue of the test run when there is one, otherwise a PDF
// file; PdfFile always prints to a file.
class PrintTarget {
public:
    enum class Via { TestRunPrinter, PdfFile };
    explicit PrintTarget(Via via = Via::TestRunPrinter);
    ~PrintTarget();
    PrintTarget(const PrintTarget&) = delete;
    PrintTarget& operator=(const PrintTarget&) = delete;

    bool cups() const { return !m_info.isNull(); }
    QString docName() const { return m_docName; }

    // A new printer, which fills `record` when it is deleted.
    std::unique_ptr<QPrinter> make();
    // Makes this the default printer of the test's program.
    void serve(TestContext& test);

    // The printed PDF, once the job is through; empty when CUPS gave none. XL_TEST_KEEP_PDF names a folder that
    // keeps a copy to look at.
    QString pdf();

    PrinterRecord record;
    int made = 0;

private:
    QString printedPdf();

    QString m_docName;
    QPrinterInfo m_info;
    QTemporaryDir m_dir;
    QString m_cupsPdf;
};
