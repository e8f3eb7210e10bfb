/*
 * Hands the program under test a printer and reads the printout back through command-line tools. A
 * PrintTarget supplies printers through make() or serve(); each fills the shared record when it is
 * deleted, so the record and the file are to be looked at only after the program has let go of its
 * printer. pdf() then gives the path, waiting for the CUPS queue where there is one, and ReadPdf()
 * or ReadPdfTextLines() turns that file into words or lines. RunTool() hides whether a tool runs
 * here or is asked for over a socket.
 */
#include "print_support.h"

#include "test_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#if defined(_WIN32)
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#endif
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Writes its settings into a record it does not own, so the record must outlive the printer.
class RecordingPrinter : public QPrinter {
public:
    RecordingPrinter(const QPrinterInfo& info, PrinterRecord* record)
        : QPrinter(info, QPrinter::HighResolution), m_record(record) {}
    explicit RecordingPrinter(PrinterRecord* record) : QPrinter(QPrinter::HighResolution), m_record(record) {}
    // This body runs before QPrinter's own destructor, so copyCount() and pageLayout() still give
    // what the program set last.
    ~RecordingPrinter() override {
        m_record->copies = copyCount();
        m_record->orientation = pageLayout().orientation();
        m_record->printable = pageLayout().paintRect(QPageLayout::Point);
    }

private:
    PrinterRecord* m_record;
};

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program of the test machine; nothing when it does not end in time.
std::optional<ToolResult> RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
#if defined(_WIN32)
    // Under Wine a Windows program cannot start the Linux machine's programs: tools/windows/test runs them for it
    // and answers on the port it names.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(qEnvironmentVariableIntValue("XL_TEST_HOST_TOOLS_PORT")));
    if (!socket.waitForConnected(5000))
        return std::nullopt;
    const QJsonObject request{{QStringLiteral("program"), program},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("timeout"), timeoutMs / 1000.0}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer clock;
    clock.start();
    // Waits five seconds beyond the tool's own limit, 35 s for a limit of 30 s, so that an answer
    // about a tool that ran out of time can still arrive.
    while (!socket.canReadLine() && clock.elapsed() < timeoutMs + 5000)
        socket.waitForReadyRead(1000);
    const QJsonObject answer = QJsonDocument::fromJson(socket.readLine()).object();
    if (!answer.value(QStringLiteral("exit")).isDouble())
        return std::nullopt;
    return ToolResult{answer.value(QStringLiteral("exit")).toInt(),
                      QByteArray::fromBase64(answer.value(QStringLiteral("output")).toString().toLatin1())};
#else
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return std::nullopt;
    return ToolResult{process.exitCode(), process.readAllStandardOutput()};
#endif
}

// A failed or late lpstat counts as a queue that is not empty, so printedPdf() goes on waiting
// instead of looking for the file too early.
bool CupsQueueEmpty() {
    const std::optional<ToolResult> lpstat = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}, 10000);
    return lpstat && lpstat->exitCode == 0 && lpstat->output.trimmed().isEmpty();
}

// pdftotext's output for the PDF with the given option, or nothing when it fails.
std::optional<QString> PdfToText(const QString& option, const QString& path) {
    const std::optional<ToolResult> text =
        RunTool(QStringLiteral("pdftotext"), {option, QDir::toNativeSeparators(path), QStringLiteral("-")}, 30000);
    if (!text || text->exitCode != 0)
        return std::nullopt;
    return QString::fromUtf8(text->output);
}

} // namespace

bool CanReadPdf() {
#if defined(_WIN32)
    return qEnvironmentVariableIsSet("XL_TEST_HOST_TOOLS_PORT");
#else
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
#endif
}

QList<PrintedPage> ReadPdf(const QString& path) {
    const std::optional<QString> xml = PdfToText(QStringLiteral("-bbox"), path);
    if (!xml)
        return {};
    // One pattern for both tags keeps the matches in document order, so a word belongs to the page
    // matched last. Groups 1 and 2 are set for a page, 3 to 7 for a word.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PrintedPage> pages;
    for (auto it = item.globalMatch(*xml); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}, {}});
            continue;
        }
        if (pages.isEmpty())
            continue;
        QString text = m.captured(7);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        // The ampersand comes last: an escaped "&amp;lt;" must end as the text "&lt;", and would
        // become "<" if the ampersand were decoded first.
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        pages.last().words.append({text.normalized(QString::NormalizationForm_KC),
                                   QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                          QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    // pdftotext gives the words in its own reading order: put them into lines by their height on the page.
    for (PrintedPage& page : pages) {
        // Sorts a copy, since page.words keeps pdftotext's order.
        QList<PrintedWord> words = page.words;
        std::sort(words.begin(), words.end(), [](const PrintedWord& a, const PrintedWord& b) {
            if (std::abs(a.box.top() - b.box.top()) > 1.0)
                return a.box.top() < b.box.top();
            return a.box.left() < b.box.left();
        });
        for (const PrintedWord& word : words) {
            // Compared with the line's first word, not its last: tops of 100.0 and 100.8 share a
            // line, but 101.5 starts a new one although it is only 0.7 below its neighbour.
            if (page.lines.isEmpty() || std::abs(page.lines.last().first().box.top() - word.box.top()) > 1.0)
                page.lines.append(PrintedLine());
            page.lines.last().append(word);
        }
    }
    return pages;
}

QList<PrintedLine> ReadPdfLines(const QString& path) {
    QList<PrintedLine> lines;
    for (const PrintedPage& page : ReadPdf(path))
        lines += page.lines;
    return lines;
}

QStringList ReadPdfTextLines(const QString& path) {
    const std::optional<QString> text = PdfToText(QStringLiteral("-layout"), path);
    if (!text)
        return {QStringLiteral("pdftotext failed")};
    static const QRegularExpression space(QStringLiteral("\\s"));
    QStringList lines;
    // Normalising first turns a full-width space (U+3000) into a plain one, which the pattern can
    // match; a page's form feed is removed as well.
    for (QString line : text->normalized(QString::NormalizationForm_KC).split(u'\n')) {
        line.remove(space);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// "12/01 餐飲 x" gives 12/01 at 0, 餐飲 at 6 and x at 11: five columns and a space, then four and a
// space.
QList<QPair<QString, int>> Tokens(const QString& line) {
    QList<QPair<QString, int>> tokens;
    int column = 0;
    QString word;
    int start = 0;
    for (const QChar ch : line) {
        if (ch == u' ') {
            if (!word.isEmpty())
                tokens.append({word, start});
            word.clear();
            ++column;
            continue;
        }
        if (word.isEmpty())
            start = column;
        word += ch;
        column += ch.unicode() < 0x80 ? 1 : 2; // the lists' characters: ASCII or double-byte
    }
    if (!word.isEmpty())
        tokens.append({word, start});
    return tokens;
}

PrintTarget::PrintTarget(Via via) {
    static int count = 0;
    // Process id and counter keep the names of running test programs apart, and printedPdf() finds
    // the job's file by this name.
    m_docName = QStringLiteral("xlprint%1n%2").arg(QCoreApplication::applicationPid()).arg(++count);
    const QString queue = qEnvironmentVariable("XL_TEST_CUPS_PRINTER");
    // An unknown queue name leaves m_info null as well, and make() then prints to a file.
    if (via == Via::TestRunPrinter && !queue.isEmpty())
        m_info = QPrinterInfo::printerInfo(queue);
}

PrintTarget::~PrintTarget() {
    // This file lies in the queue's output folder; out.pdf goes with m_dir.
    if (!m_cupsPdf.isEmpty())
        QFile::remove(m_cupsPdf);
}

// Printers made by one target share the record and, without CUPS, out.pdf, so a later printout
// replaces an earlier one.
std::unique_ptr<QPrinter> PrintTarget::make() {
    ++made;
    std::unique_ptr<QPrinter> printer;
    if (cups()) {
        printer = std::make_unique<RecordingPrinter>(m_info, &record);
    } else {
        printer = std::make_unique<RecordingPrinter>(&record);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir.path() + QStringLiteral("/out.pdf"));
    }
    printer->setDocName(m_docName);
    return printer;
}

void PrintTarget::serve(TestContext& test) {
    // Holds this target by pointer, so the target must outlive any call of defaultPrinter.
    test->defaultPrinter = [this] { return make(); };
}

QString PrintTarget::pdf() {
    const QString path = printedPdf();
    const QString keep = qEnvironmentVariable("XL_TEST_KEEP_PDF");
    if (!keep.isEmpty() && !path.isEmpty()) {
        QString name = QStringLiteral("%1-%2.pdf").arg(QTest::currentTestFunction(), QTest::currentDataTag());
        name.replace(u' ', u'_');
        QFile::remove(keep + u'/' + name);
        QFile::copy(path, keep + u'/' + name);
    }
    return path;
}

QString PrintTarget::printedPdf() {
    if (!cups())
        return m_dir.path() + QStringLiteral("/out.pdf");
    if (!m_cupsPdf.isEmpty())
        return m_cupsPdf;
    const QDir out(qEnvironmentVariable("XL_TEST_CUPS_OUT"));
    for (int i = 0; i < 600 && !CupsQueueEmpty(); ++i)
        QTest::qWait(100);
    const QStringList found = out.entryList({QStringLiteral("*-") + m_docName + QStringLiteral(".pdf")});
    // With no match or several, the path stays empty and the next call looks again.
    if (found.size() == 1)
        m_cupsPdf = out.filePath(found.first());
    return m_cupsPdf;
}
