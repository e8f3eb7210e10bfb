// Printouts of the print panel read back from the PDF: on the CUPS queue of the test run when there is one,
// otherwise through a PDF file.
#include "fonts.h"
#include "print_panel.h"
#include "test_context.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// The worked example of the browser: a header and two records, every line 44 columns wide.
const QStringList WorkedExample = {
    QStringLiteral("日期  類別  開支內容  金額  備註  累積花費  "),
    QStringLiteral("12日  交通  Bus       15    月票  135       "),
    QStringLiteral("5日   餐費  午餐      120         120       "),
};

struct Word {
    QString text;
    QRectF box; // points, from the top left corner of the page
};
using Line = QList<Word>;
struct Page {
    QSizeF size;
    QList<Line> lines;
    QList<Word> words; // in pdftotext's order
};

// The words of a PDF with their boxes, grouped into lines, by pdftotext. Its text is NFKC-normalised: it gives
// some characters as their Kangxi radicals.
QList<Page> ReadPdf(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Page> pages;
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}, {}});
            continue;
        }
        if (pages.isEmpty())
            continue;
        QString text = m.captured(7);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        pages.last().words.append({text.normalized(QString::NormalizationForm_KC),
                                   QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                          QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    // pdftotext gives the words in its own reading order: put them into lines by their height on the page.
    for (Page& page : pages) {
        QList<Word> words = page.words;
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            if (std::abs(a.box.top() - b.box.top()) > 1.0)
                return a.box.top() < b.box.top();
            return a.box.left() < b.box.left();
        });
        for (const Word& word : words) {
            if (page.lines.isEmpty() || std::abs(page.lines.last().first().box.top() - word.box.top()) > 1.0)
                page.lines.append(Line());
            page.lines.last().append(word);
        }
    }
    return pages;
}

QStringList Texts(const Line& line) {
    QStringList texts;
    for (const Word& word : line)
        texts.append(word.text);
    return texts;
}

// The words of a list line with the column at which each starts.
QList<QPair<QString, int>> Tokens(const QString& line) {
    QList<QPair<QString, int>> tokens;
    int column = 0;
    QString word;
    int start = 0;
    for (QChar ch : line) {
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
        column += ch.unicode() < 0x80 ? 1 : 2; // the example's characters: ASCII or double-byte
    }
    if (!word.isEmpty())
        tokens.append({word, start});
    return tokens;
}

// What the printer was asked for by the run, kept when the panel lets go of it.
struct PrinterRecord {
    int copies = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QRectF printable; // points
};

class RecordingPrinter : public QPrinter {
public:
    RecordingPrinter(const QPrinterInfo& info, PrinterRecord* record)
        : QPrinter(info, QPrinter::HighResolution), m_record(record) {}
    explicit RecordingPrinter(PrinterRecord* record) : QPrinter(QPrinter::HighResolution), m_record(record) {}
    ~RecordingPrinter() override {
        m_record->copies = copyCount();
        m_record->orientation = pageLayout().orientation();
        m_record->printable = pageLayout().paintRect(QPageLayout::Point);
    }

private:
    PrinterRecord* m_record;
};

bool CupsQueueEmpty() {
    QProcess process;
    process.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    return process.waitForFinished(10000) && process.exitCode() == 0 &&
           process.readAllStandardOutput().trimmed().isEmpty();
}

// The printer of the test run: the CUPS queue that tools/with-test-services set up, or a PDF file.
class PrintTarget {
public:
    PrintTarget() {
        static int count = 0;
        m_docName = QStringLiteral("xlprint%1n%2").arg(QCoreApplication::applicationPid()).arg(++count);
        const QString queue = qEnvironmentVariable("XL_TEST_CUPS_PRINTER");
        if (!queue.isEmpty())
            m_info = QPrinterInfo::printerInfo(queue);
    }
    ~PrintTarget() {
        if (!m_cupsPdf.isEmpty())
            QFile::remove(m_cupsPdf);
    }

    bool cups() const { return !m_info.isNull(); }
    QString docName() const { return m_docName; }
    PrinterRecord record;

    std::unique_ptr<QPrinter> make() {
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

    // The printed PDF, once the job is through. XL_TEST_KEEP_PDF names a folder that keeps a copy to look at.
    QString pdf() {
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

private:
    QString printedPdf() {
        if (!cups())
            return m_dir.path() + QStringLiteral("/out.pdf");
        if (!m_cupsPdf.isEmpty())
            return m_cupsPdf;
        const QDir out(qEnvironmentVariable("XL_TEST_CUPS_OUT"));
        for (int i = 0; i < 600 && !CupsQueueEmpty(); ++i)
            QTest::qWait(100);
        const QStringList found = out.entryList({QStringLiteral("*-") + m_docName + QStringLiteral(".pdf")});
        if (found.size() == 1)
            m_cupsPdf = out.filePath(found.first());
        return m_cupsPdf;
    }

private:
    QString m_docName;
    QPrinterInfo m_info;
    QTemporaryDir m_dir;
    QString m_cupsPdf;
};

struct PanelFields {
    QString title;
    QString titleSize = QStringLiteral("12");
    QString textSize = QStringLiteral("10");
    QString copies = QStringLiteral("1");
    bool landscape = false;
};

// Prints the lines through the browser's panel on a host window; returns the messages shown.
QList<ScriptedMessages::Asked> PrintThroughPanel(PrintTarget& target, const QStringList& lines,
                                                 const PanelFields& fields) {
    TestContext test;
    test->defaultPrinter = [&target] { return target.make(); };
    QWidget window;
    window.resize(800, 675);
    auto* panel = new PrintPanel(
        test.ctx(), PrintPanel::Variant::Browser, [&lines] { return lines; }, &window);
    window.show();
    panel->Open();
    window.findChild<QLineEdit*>(QStringLiteral("標題"))->setText(fields.title);
    window.findChild<QComboBox*>(QStringLiteral("標題大小"))->setCurrentText(fields.titleSize);
    window.findChild<QComboBox*>(QStringLiteral("文字大小"))->setCurrentText(fields.textSize);
    window.findChild<QLineEdit*>(QStringLiteral("列印份數"))->setText(fields.copies);
    if (fields.landscape)
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("列印方向(1)")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("確定列印")), Qt::LeftButton);
    window.close();
    return test.messages().asked;
}

constexpr double MarginPoints = 300.0 / 20; // 300 twips

// Whether a word's box starts at a line whose top is `lineTop`: the top of the box lies between the line's top and
// the top of the glyphs, depending on the ascent that the PDF's producer gives the face.
bool StartsLineAt(const Word& word, double lineTop, double size) {
    const double offset = word.box.top() - lineTop;
    return offset > -0.5 && offset < 0.35 * size;
}

const Word* FindWord(const Page& page, const QString& text) {
    for (const Word& word : page.words)
        if (word.text == text)
            return &word;
    return nullptr;
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        RegisterFontSubstitutions();
        qInfo("printing %s", qEnvironmentVariableIsEmpty("XL_TEST_CUPS_PRINTER") ? "to a PDF file" : "through CUPS");
    }
    void cleanup() { QVERIFY(OpenWindows().isEmpty()); }

    void listLinesAlignedAtTheMargin_data();
    void listLinesAlignedAtTheMargin();
    void longListContinuesOnTheNextPage();
    void copiesAndLandscapeReachTheJob();
};

void PrintTest::listLinesAlignedAtTheMargin_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("worked example with a title") << QStringLiteral("十二月份支出") << "10" << WorkedExample;
    QTest::newRow("worked example without a title") << QString() << "9" << WorkedExample;
    QTest::newRow("header of an empty month") << QString() << "10" << WorkedExample.mid(0, 1);
}

void PrintTest::listLinesAlignedAtTheMargin() {
    QFETCH(QString, title);
    QFETCH(QString, textSize);
    QFETCH(QStringList, lines);
    PrintTarget target;
    PanelFields fields;
    fields.title = title;
    fields.titleSize = QStringLiteral("16");
    fields.textSize = textSize;
    const auto asked = PrintThroughPanel(target, lines, fields);
    QVERIFY2(asked.isEmpty(), asked.isEmpty() ? "" : qPrintable(asked.first().text));

    const QList<Page> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 1);
    const QRectF printable = target.record.printable;
    QList<Line> printed = pages[0].lines;
    QVERIFY(!printed.isEmpty());
    const double size = textSize.toDouble();
    if (!title.isEmpty()) {
        const Line titleLine = printed.takeFirst();
        QCOMPARE(Texts(titleLine), QStringList{title});
        QVERIFY2(std::abs(titleLine[0].box.left() - printable.left() - MarginPoints) < 1.0,
                 qPrintable(QString::number(titleLine[0].box.left())));
        // The title's top stands 300 twips below the top of the printable area.
        QVERIFY2(StartsLineAt(titleLine[0], printable.top() + MarginPoints, 16),
                 qPrintable(QString::number(titleLine[0].box.top() - printable.top())));
        // One empty line at the title's size lies between the title and the list.
        const double gap = printed[0][0].box.top() - titleLine[0].box.top();
        QVERIFY2(gap > 2 * 16 && gap < 2 * 16 * 1.7, qPrintable(QString::number(gap)));
    } else {
        // Without a title the list starts one empty line below the top of the printable area.
        const double lineSpacing = QFontMetricsF(FaceFont(MingLiU, size)).lineSpacing() * 72 / 96;
        QVERIFY2(StartsLineAt(printed[0][0], printable.top() + lineSpacing, size),
                 qPrintable(QString::number(printed[0][0].box.top() - printable.top())));
    }
    QCOMPARE(printed.size(), lines.size());
    // The cell of the list face, measured on the last column of the header: half the size in points, near enough.
    const auto header = Tokens(lines[0]);
    const double x0 = printable.left() + MarginPoints;
    const double cell = (printed[0].last().box.left() - x0) / header.last().second;
    QVERIFY2(std::abs(cell - size / 2) < size / 2 * 0.02, qPrintable(QString::number(cell)));
    for (int i = 0; i < lines.size(); ++i) {
        const auto tokens = Tokens(lines[i]);
        QCOMPARE(printed[i].size(), tokens.size());
        for (int k = 0; k < tokens.size(); ++k) {
            const Word& word = printed[i][k];
            QCOMPARE(word.text, tokens[k].first);
            // Every column starts at its cell: the columns line up under the header.
            const double expected = x0 + tokens[k].second * cell;
            QVERIFY2(
                std::abs(word.box.left() - expected) < 0.3,
                qPrintable(QStringLiteral("%1 at %2, expected %3").arg(word.text).arg(word.box.left()).arg(expected)));
        }
    }
}

void PrintTest::longListContinuesOnTheNextPage() {
    QStringList lines;
    for (int i = 1; i <= 90; ++i)
        lines.append(QStringLiteral("第%1行  午餐  %2  ").arg(i, 3, 10, QLatin1Char('0')).arg(i * 10));
    PrintTarget target;
    const auto asked = PrintThroughPanel(target, lines, {});
    QVERIFY(asked.isEmpty());

    const QList<Page> pages = ReadPdf(target.pdf());
    QCOMPARE(pages.size(), 2);
    const QRectF printable = target.record.printable;
    QStringList printed;
    for (const Page& page : pages) {
        for (const Line& line : page.lines) {
            QVERIFY(std::abs(line[0].box.left() - printable.left() - MarginPoints) < 0.3);
            printed.append(Texts(line).join(u' '));
        }
        // Nothing runs into the bottom margin.
        QVERIFY(page.lines.last()[0].box.bottom() < printable.bottom() - MarginPoints + 1.0);
    }
    QStringList expected;
    for (const QString& line : lines)
        expected.append(line.simplified());
    QCOMPARE(printed, expected);
    // The second page starts at the same top margin as a title.
    QVERIFY2(StartsLineAt(pages[1].lines[0][0], printable.top() + MarginPoints, 10),
             qPrintable(QString::number(pages[1].lines[0][0].box.top() - printable.top())));
}

void PrintTest::copiesAndLandscapeReachTheJob() {
    PrintTarget target;
    PanelFields fields;
    fields.copies = QStringLiteral("003");
    fields.landscape = true;
    const auto asked = PrintThroughPanel(target, WorkedExample, fields);
    QVERIFY(asked.isEmpty());
    QCOMPARE(target.record.copies, 3);
    QCOMPARE(target.record.orientation, QPageLayout::Landscape);

    const QList<Page> pages = ReadPdf(target.pdf());
    QVERIFY(!pages.isEmpty());
    // The lines run along the long side of the sheet: on a landscape page, or turned on a portrait sheet as a
    // printer feeds its paper.
    const Word* first = FindWord(pages[0], QStringLiteral("日期"));
    const Word* last = FindWord(pages[0], QStringLiteral("累積花費"));
    QVERIFY(first && last);
    const QPointF along = last->box.center() - first->box.center();
    const bool linesRunAcross = std::abs(along.x()) > std::abs(along.y());
    const bool wideSheet = pages[0].size.width() > pages[0].size.height();
    QVERIFY2(linesRunAcross == wideSheet, "the list is not printed landscape");
    if (target.cups()) {
        // Three copies of the one page reach the printer.
        QCOMPARE(pages.size(), 3);
        for (const Page& page : pages)
            QVERIFY(FindWord(page, QStringLiteral("累積花費")));
    }
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
