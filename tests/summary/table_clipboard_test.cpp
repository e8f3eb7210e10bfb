// The copies for a spreadsheet read back from the real X clipboard by another program (xclip), as a spreadsheet
// that pastes them would: the plain text and, beside it, the HTML table of typed cells. Needs the X display of the
// test run (tools/with-test-services) and xclip; elsewhere it has nothing to read through.
#include "browser_window.h"
#include "summary_window.h"

#include "app_context.h"
#include "fonts.h"
#include "platform.h"
#include "test_context.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

bool OnX = false;

// What another program gets of the clipboard in the given format.
QByteArray ReadClipboard(const QString& target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {u"-o"_qs, u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, target});
    // The program answers the request from its event loop: keep it turning while xclip waits.
    if (!QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, 10000))
        xclip.kill();
    const QByteArray bytes = xclip.readAllStandardOutput();
    // XL_TEST_KEEP_HTML names a folder that keeps the tables, e.g. to paste them into a spreadsheet by hand.
    const QString keep = qEnvironmentVariable("XL_TEST_KEEP_HTML");
    if (!keep.isEmpty() && target == u"text/html"_qs) {
        QFile file(keep + u'/' + QString::fromLatin1(QTest::currentTestFunction()) + u".html"_qs);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return bytes;
}

struct HtmlCell {
    bool number = false;
    double value = 0;
    QString text;
};

// The table's cells: a number cell by its value, a text cell by its content with the markup undone.
QList<QList<HtmlCell>> HtmlCells(const QString& html) {
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"));
    static const QRegularExpression value(QStringLiteral("sdval=\"([^\"]*)\""));
    QList<QList<HtmlCell>> rows;
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QList<HtmlCell> cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();) {
            const auto m = c.next();
            HtmlCell parsed;
            const auto v = value.match(m.captured(1));
            parsed.number = v.hasMatch();
            parsed.value = v.captured(1).toDouble();
            parsed.text = m.captured(2)
                              .replace(u"&nbsp;"_qs, u" "_qs)
                              .replace(u"&lt;"_qs, u"<"_qs)
                              .replace(u"&gt;"_qs, u">"_qs)
                              .replace(u"&quot;"_qs, u"\""_qs)
                              .replace(u"&amp;"_qs, u"&"_qs);
            if (!parsed.number)
                QTest::qVerify(m.captured(1).contains(u"sdnum=\"1028;0;@\""_qs), "text cell", "", __FILE__, __LINE__);
            cells.append(parsed);
        }
        rows.append(cells);
    }
    return rows;
}

void WriteFile(TestContext& tc, const QString& name, const QString& text) {
    tc.writeBytes(name, Cp950(text));
}

QString Record(const QString& day, const QString& category, const QString& content, const QString& amount,
               const QString& remark = {}) {
    return QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\"\r\n")
        .arg(day, category, content, amount, remark);
}

// The program's own clipboard service on a test context.
void UseSystemClipboard(TestContext& tc) {
    const std::unique_ptr<AppContext> real = MakeRealContext();
    tc->setClipboardText = real->setClipboardText;
    tc->clipboardText = real->clipboardText;
    tc->setClipboardTable = real->setClipboardTable;
}

} // namespace

class TableClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void summaryGridPastesAsTable();
    void browserMonthPastesAsTable();
};

void TableClipboardTest::init() {
    if (!OnX)
        QSKIP("no X display with xclip for this run (tools/with-test-services gives one)");
}

void TableClipboardTest::summaryGridPastesAsTable() {
    TestContext tc;
    UseSystemClipboard(tc);
    WriteFile(tc, u"開支種類.txt"_qs, u"\"餐費\"\r\n\"3/4\"\r\n\"=1+2\"\r\n"_qs);
    WriteFile(tc, u"2026年1月份支出記錄.txt"_qs,
              Record(u"1日"_qs, u"餐費"_qs, u"午餐"_qs, u"120.5"_qs) + Record(u"2日"_qs, u"3/4"_qs, u"x"_qs, u"15"_qs));
    WriteFile(tc, u"2026年3月份支出記錄.txt"_qs,
              Record(u"1日"_qs, u"=1+2"_qs, u"y"_qs, u"1234567.25"_qs) +
                  Record(u"9日"_qs, u"餐費"_qs, u"z"_qs, u"-20"_qs));
    SummaryState state;
    總和 window(tc.ctx(), state, tc.showMenu());
    window.show();
    auto* year = window.findChild<QComboBox*>(u"查詢年"_qs);
    year->setCurrentIndex(year->findText(u"2026年"_qs));
    emit year->activated(year->currentIndex());
    QTRY_VERIFY(!window.findChild<QTimer*>(u"查詢檔案"_qs)->isActive() &&
                !window.findChild<QTimer*>(u"自動排版"_qs)->isActive() &&
                !window.findChild<QTimer*>(u"寫入開支資料"_qs)->isActive() &&
                !window.findChild<QTimer*>(u"自動排框"_qs)->isActive());
    QTest::mouseClick(window.findChild<QWidget*>(u"複製"_qs), Qt::LeftButton);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Exclamation);

    const QString expected = u"支出名稱\t1月份\t2月份\t3月份\t全年共計\r\n"
                             u"餐費\t120.5\t0\t-20\t100.5\r\n"
                             u"3/4\t15\t0\t0\t15\r\n"
                             u"=1+2\t0\t0\t1234567.25\t1234567.25\r\n"
                             u"共計\t135.5\t0\t1234547.25\t1234682.75\r\n"_qs;
    QCOMPARE(QString::fromUtf8(ReadClipboard(u"UTF8_STRING"_qs)), expected);

    const QString html = QString::fromUtf8(ReadClipboard(u"text/html"_qs));
    const auto rows = HtmlCells(html);
    QCOMPARE(rows.size(), 5);
    QStringList names;
    for (const auto& row : rows) {
        QCOMPARE(row.size(), 5);
        QVERIFY(!row[0].number);
        names.append(row[0].text);
    }
    QCOMPARE(names, QStringList({u"支出名稱"_qs, u"餐費"_qs, u"3/4"_qs, u"=1+2"_qs, u"共計"_qs}));
    // Every amount a number cell; each column of amounts sums to the total row, and the rows to the year column.
    for (int column = 1; column < 5; ++column) {
        double sum = 0;
        for (int r = 1; r <= 3; ++r) {
            QVERIFY(rows[r][column].number);
            sum += rows[r][column].value;
        }
        QCOMPARE(sum, rows[4][column].value);
    }
    for (int r = 1; r <= 4; ++r)
        QCOMPARE(rows[r][1].value + rows[r][2].value + rows[r][3].value, rows[r][4].value);
    window.close();
}

void TableClipboardTest::browserMonthPastesAsTable() {
    TestContext tc;
    UseSystemClipboard(tc);
    WriteFile(tc, u"2026年12月份支出記錄.txt"_qs,
              Record(u"5日"_qs, u"餐費"_qs, u"3/4"_qs, u"120"_qs) +
                  Record(u"12日"_qs, u"交通"_qs, u"a  b"_qs, u"15.50"_qs, u"=1+2"_qs));
    A_2 window(tc.ctx(), tc.showMenu());
    window.show();
    auto* files = window.findChild<QListWidget*>(u"檔案清單"_qs);
    QTRY_COMPARE(files->findItems(u"2026年12月份支出記錄"_qs, Qt::MatchExactly).size(), 1);
    QListWidgetItem* item = files->findItems(u"2026年12月份支出記錄"_qs, Qt::MatchExactly).first();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(item).center());
    QTRY_VERIFY(window.findChild<QListView*>(u"紀錄清單"_qs)->model()->rowCount() == 3);
    QWidget* copy = window.findChild<QWidget*>(u"轉至Excel"_qs);
    QTest::mousePress(copy, Qt::LeftButton);
    QTest::mouseRelease(copy, Qt::LeftButton);
    QTRY_COMPARE(tc.messages().asked.size(), 1);

    // The text exactly as before; the table beside it with the description kept a text and its spaces kept.
    QCOMPARE(QString::fromUtf8(ReadClipboard(u"UTF8_STRING"_qs)), u"日期\t類別\t開支內容\t金額\t備註\t累積花費\r\n"
                                                                  u"12日\t交通\ta  b\t15.50\t=1+2\t135.5\r\n"
                                                                  u"5日\t餐費\t3/4\t120\t\t120\r\n"_qs);
    const auto rows = HtmlCells(QString::fromUtf8(ReadClipboard(u"text/html"_qs)));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][2].text, u"a  b"_qs);
    QVERIFY(!rows[1][2].number);
    QCOMPARE(rows[1][4].text, u"=1+2"_qs);
    QCOMPARE(rows[2][2].text, u"3/4"_qs);
    QVERIFY(rows[1][3].number);
    QCOMPARE(rows[1][3].text, u"15.50"_qs);
    QCOMPARE(rows[1][3].value + rows[2][3].value, rows[1][5].value);
    window.close();
}

int main(int argc, char** argv) {
    // On the display of the test run, through the X clipboard that other programs read.
    const QByteArray display = qgetenv("XL_TEST_DISPLAY");
    OnX = !display.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
    if (OnX) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    TableClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "table_clipboard_test.moc"
