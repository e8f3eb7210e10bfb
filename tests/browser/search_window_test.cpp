// The browser's search over every month file, through the real window.
#include "browser_window.h"
#include "print_support.h"
#include "search_panel.h"
#include "test_context.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Drives the search panel inside the real browser window, with clicks and typed text, over a small
// household's month files. init() writes those files before a window exists, so a test can still
// replace or add some before it calls open(). After open(), a test fills in the criteria, search()
// starts the search and waits for it, and resultLines() reads the list back. Controls are looked
// up by object name, so renaming one in the window breaks these tests. cleanup() has to see the
// window gone before it drops the context the window was built on.
struct Line {
    QString day, category, content, amount, remark;
};

// Writes one record of eight quoted fields per line, ended by CR LF, with the last three fields
// the same throughout. The values go in unescaped, so a quote inside one would break the record.
// The five values are passed to a single arg() call, which keeps a "%1" inside a value from being
// replaced in turn.
QString MonthText(const QList<Line>& lines) {
    QString text;
    for (const Line& l : lines)
        text += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\"\r\n")
                    .arg(l.day, l.category, l.content, l.amount, l.remark);
    return text;
}

// Three years of a household, over two year ends; June 2025 saved in UTF-8 by another editor.
void WriteHousehold(TestContext& test) {
    // The household has nine records adding up to 33268. The expected counts and sums in the tests
    // below are worked out from these amounts, so a change here has to be carried through to them.
    test.writeBytes(u"2024年11月份支出記錄.txt"_qs,
                    Cp950(MonthText({{u"3日"_qs, u"交通"_qs, u"停車費"_qs, u"60"_qs, u"臺北車站"_qs},
                                     {u"9日"_qs, u"通訊"_qs, u"手機月租"_qs, u"499"_qs, u"中華電信"_qs}})));
    test.writeBytes(u"2024年12月份支出記錄.txt"_qs,
                    Cp950(MonthText({{u"1日"_qs, u"家電"_qs, u"冰箱"_qs, u"25800"_qs, u"年終換新"_qs},
                                     {u"20日"_qs, u"交通"_qs, u"Uber 機場"_qs, u"850"_qs, u"台北"_qs}})));
    test.writeBytes(u"2025年1月份支出記錄.txt"_qs,
                    Cp950(MonthText({{u"2日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, u"停車場旁"_qs},
                                     {u"5日"_qs, u"交通"_qs, u"ＵＢＥＲ"_qs, u"300"_qs, u""_qs},
                                     {u"8日"_qs, u"交通"_qs, u"停車費"_qs, u"40"_qs, u"月租"_qs}})));
    // These bytes have no byte order mark in front. The rows that find 通訊 in June 2025 therefore
    // depend on the encoding being recognised from the content.
    test.writeBytes(u"2025年6月份支出記錄.txt"_qs,
                    MonthText({{u"7日"_qs, u"通訊"_qs, u"手機月租"_qs, u"599"_qs, u""_qs},
                               {u"15日"_qs, u"旅遊"_qs, u"uber eats"_qs, u"5000"_qs, u"€"_qs}})
                        .toUtf8());
}

} // namespace

// init() and cleanup() run around every test and every row of a table, so each starts with a new
// folder, new message records and no window.
class SearchWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findsRecordsOfEveryMonth_data();
    void findsRecordsOfEveryMonth();
    void listsAlignedLinesWithTheirMonth();
    void offersTheCategoriesThatOccur();
    void namesAFileThatCannotBeRead();
    void namesAMonthWhoseTextCannotBeDecoded();
    void aLongSummaryShowsWhole();
    void opensTheMonthOfAResultWithItsLineSelected();
    void aResultWhoseFileWentLeavesNoSelectionBehind();
    void copiesTheResult();
    void printsTheResult();
    void refusesAnAmountThatIsNoNumber();
    void aLongSearchLetsTheWindowWork();

private:
    std::unique_ptr<TestContext> m_test;
    // Not an owner: the window deletes itself when closed, so this pointer must not be used after
    // close().
    A_2* m_window = nullptr;

    // Searches the window's children at any depth and ends the whole run if nothing fits, which is
    // why callers use the result without a null check. A control of the right name but another
    // type counts as not found too.
    template <typename T> T* child(const QString& name) {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // These helpers stay out of the private slots, since Qt Test would run them as tests there.
    void open();
    bool search();
    QStringList resultLines();
};

void SearchWindowTest::init() {
    m_test = std::make_unique<TestContext>();
    WriteHousehold(*m_test);
}

void SearchWindowTest::cleanup() {
    // A test that skips before open() never had a window.
    if (m_window)
        m_window->close();
    m_window = nullptr;
    // Deleting on close happens through the event loop, so this wait lets events run until the
    // window is gone. Resetting the context earlier would take it away from a window still using
    // it.
    QTRY_VERIFY(OpenWindows().isEmpty());
    m_test.reset();
}

void SearchWindowTest::open() {
    // Nothing owns the window after this but its own delete-on-close attribute, set on the next
    // line.
    m_window = new A_2(m_test->ctx(), m_test->showMenu());
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    QTest::mouseClick(child<QWidget>(u"搜尋"_qs), Qt::LeftButton);
    // A child widget only counts as visible when its parents are shown, so this also relies on the
    // show() above.
    QVERIFY(child<QWidget>(u"搜尋視窗"_qs)->isVisible());
    // The categories are gathered between events; the search button waits for them.
    QTRY_VERIFY(child<QPushButton>(u"開始搜尋"_qs)->isEnabled());
}

// Waits up to about 3 seconds, 300 turns of 10 ms, for the timer that drives the search to stop,
// with events running meanwhile. True means only that nothing is running and the button is ready
// again. A search refused at once also ends that way, so a test that must rule this out checks the
// messages as well.
bool SearchWindowTest::search() {
    auto* start = child<QPushButton>(u"開始搜尋"_qs);
    QTest::mouseClick(start, Qt::LeftButton);
    QTimer* slices = child<QTimer>(u"搜尋進行"_qs);
    for (int i = 0; i < 300 && slices->isActive(); ++i)
        QTest::qWait(10);
    return !slices->isActive() && start->isEnabled();
}

QStringList SearchWindowTest::resultLines() {
    auto* list = child<QListView>(u"搜尋結果"_qs);
    QStringList lines;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        lines.append(list->model()->index(i, 0).data().toString().simplified());
    return lines;
}

void SearchWindowTest::findsRecordsOfEveryMonth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field"); // 0 any, 1 category, 2 description, 3 remark
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("lowest");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QStringList>("span");  // from year, from month, to year, to month; empty: the default
    QTest::addColumn<QStringList>("found"); // month, day and amount of each hit, in order
    QTest::addColumn<QString>("summary");

    // Two hits come from the description 停車費 and one from the remark 停車場旁: 60 + 120 + 40 = 220.
    QTest::newRow("text in any field") << u"停車"_qs << 0 << QString() << QString() << QString() << QStringList()
                                       << QStringList{u"2024年11月 3日 60"_qs, u"2025年1月 2日 120"_qs,
                                                      u"2025年1月 8日 40"_qs}
                                       << u"共 3 筆，合計 220"_qs;
    QTest::newRow("text in the remark only") << u"停車"_qs << 3 << QString() << QString() << QString() << QStringList()
                                             << QStringList{u"2025年1月 2日 120"_qs} << u"共 1 筆，合計 120"_qs;
    QTest::newRow("half-width text finds full-width and any case, UTF-8 file too")
        << u"uber"_qs << 2 << QString() << QString() << QString() << QStringList()
        << QStringList{u"2024年12月 20日 850"_qs, u"2025年1月 5日 300"_qs, u"2025年6月 15日 5000"_qs}
        << u"共 3 筆，合計 6150"_qs;
    // The text ends in a full-width space, which is kept and folded to a plain one. "uber " is
    // found in "Uber 機場" and "uber eats" but not in ＵＢＥＲ, where nothing follows, so the 300 is
    // missing from the sum: 850 + 5000 = 5850.
    QTest::newRow("full-width text finds half-width")
        << u"Ｕｂｅｒ　"_qs << 0 << QString() << QString() << QString() << QStringList()
        << QStringList{u"2024年12月 20日 850"_qs, u"2025年6月 15日 5000"_qs} << u"共 2 筆，合計 5850"_qs;
    QTest::newRow("台 finds 臺") << u"台北"_qs << 0 << QString() << QString() << QString() << QStringList()
                                 << QStringList{u"2024年11月 3日 60"_qs, u"2024年12月 20日 850"_qs}
                                 << u"共 2 筆，合計 910"_qs;
    QTest::newRow("臺 finds 台, in the remark")
        << u"臺北"_qs << 3 << QString() << QString() << QString() << QStringList()
        << QStringList{u"2024年11月 3日 60"_qs, u"2024年12月 20日 850"_qs} << u"共 2 筆，合計 910"_qs;
    // "99" lies inside both 499 and 599, so part of an amount is enough.
    QTest::newRow("every field holds the amount, also in a UTF-8 file")
        << u"99"_qs << 0 << QString() << QString() << QString() << QStringList()
        << QStringList{u"2024年11月 9日 499"_qs, u"2025年6月 7日 599"_qs} << u"共 2 筆，合計 1098"_qs;
    QTest::newRow("an amount in full-width digits")
        << u"４９９"_qs << 0 << QString() << QString() << QString() << QStringList()
        << QStringList{u"2024年11月 9日 499"_qs} << u"共 1 筆，合計 499"_qs;
    // An empty result still has a summary, with count and sum 0, and the list keeps its title
    // line.
    QTest::newRow("the description holds no amount") << u"499"_qs << 2 << QString() << QString() << QString()
                                                     << QStringList() << QStringList() << u"共 0 筆，合計 0"_qs;
    QTest::newRow("category alone, also in a UTF-8 file")
        << QString() << 0 << u"通訊"_qs << QString() << QString() << QStringList()
        << QStringList{u"2024年11月 9日 499"_qs, u"2025年6月 7日 599"_qs} << u"共 2 筆，合計 1098"_qs;
    // The limit itself is included: the record of exactly 5000 is a hit. The highest amount is
    // left empty and so sets no limit.
    QTest::newRow("lowest amount alone") << QString() << 0 << QString() << u"5000"_qs << QString() << QStringList()
                                         << QStringList{u"2024年12月 1日 25800"_qs, u"2025年6月 15日 5000"_qs}
                                         << u"共 2 筆，合計 30800"_qs;
    // The upper limit is inclusive too, as 300 is found. The records of 60 and 40 fall below 100.
    QTest::newRow("amount range in full-width digits")
        << QString() << 0 << QString() << u"１００"_qs << u"３００"_qs << QStringList()
        << QStringList{u"2025年1月 2日 120"_qs, u"2025年1月 5日 300"_qs} << u"共 2 筆，合計 420"_qs;
    // The starting month 12 is larger than the closing month 1, so years and months have to be
    // compared together. Both end months belong to the span.
    QTest::newRow("span over a year end")
        << QString() << 0 << QString() << QString() << QString()
        << QStringList{u"2024年"_qs, u"12月"_qs, u"2025年"_qs, u"1月"_qs}
        << QStringList{u"2024年12月 1日 25800"_qs, u"2024年12月 20日 850"_qs, u"2025年1月 2日 120"_qs,
                       u"2025年1月 5日 300"_qs, u"2025年1月 8日 40"_qs}
        << u"共 5 筆，合計 27110"_qs;
    // Each condition removes something: 停車 leaves three records, 交通 drops the 餐費 one of 120, and
    // the lowest amount 50 drops the one of 40. The span reaches past the files at both ends and
    // must not disturb the rest.
    QTest::newRow("text, category, amount and span combined")
        << u"停車"_qs << 0 << u"交通"_qs << u"50"_qs << QString()
        << QStringList{u"2024年"_qs, u"1月"_qs, u"2025年"_qs, u"12月"_qs} << QStringList{u"2024年11月 3日 60"_qs}
        << u"共 1 筆，合計 60"_qs;
    QTest::newRow("no match") << u"停車"_qs << 0 << u"通訊"_qs << QString() << QString() << QStringList()
                              << QStringList() << u"共 0 筆，合計 0"_qs;
}

void SearchWindowTest::findsRecordsOfEveryMonth() {
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, category);
    QFETCH(QString, lowest);
    QFETCH(QString, highest);
    QFETCH(QStringList, span);
    QFETCH(QStringList, found);
    QFETCH(QString, summary);
    open();
    // The span starts over every month file there is.
    QCOMPARE(child<QComboBox>(u"起始年"_qs)->currentText(), u"2024年"_qs);
    QCOMPARE(child<QComboBox>(u"起始月"_qs)->currentText(), u"11月"_qs);
    QCOMPARE(child<QComboBox>(u"結束年"_qs)->currentText(), u"2025年"_qs);
    QCOMPARE(child<QComboBox>(u"結束月"_qs)->currentText(), u"6月"_qs);
    typeText(child<QLineEdit>(u"搜尋文字"_qs), text);
    child<QComboBox>(u"搜尋欄位"_qs)->setCurrentIndex(field);
    // An empty column leaves the box at its first entry, 全部類別.
    if (!category.isEmpty())
        child<QComboBox>(u"搜尋類別"_qs)->setCurrentText(category);
    typeText(child<QLineEdit>(u"最低金額"_qs), lowest);
    typeText(child<QLineEdit>(u"最高金額"_qs), highest);
    if (!span.isEmpty()) {
        // The order matches the span column, whose four values are taken by position.
        const QStringList boxes = {u"起始年"_qs, u"起始月"_qs, u"結束年"_qs, u"結束月"_qs};
        for (int k = 0; k < 4; ++k)
            child<QComboBox>(boxes[k])->setCurrentText(span[k]);
    }
    QVERIFY(search());
    // search() would also return true after a refusal, so this makes sure that no message came up,
    // and shows its text if one did.
    QVERIFY2(m_test->messages().asked.isEmpty(), qPrintable(m_test->messages().asked.value(0).text));

    const QStringList lines = resultLines();
    QCOMPARE(lines.value(0), u"月份 日期 類別 開支內容 金額 備註 累積花費"_qs);
    // Checked before the loop, which then can index lines[i + 1] without running past the end.
    QCOMPARE(lines.size(), found.size() + 1);
    for (int i = 0; i < found.size(); ++i) {
        const QStringList want = found[i].split(u' ');
        const QStringList words = lines[i + 1].split(u' ');
        // The month and the day first, the amount among the cells after the description.
        QCOMPARE(words.mid(0, 2), want.mid(0, 2));
        // The amount has no fixed position, because a description can contain a space: "Uber 機場"
        // makes two words. Leaving out the first three words skips month, day and category.
        QVERIFY2(words.mid(3).contains(want[2]), qPrintable(lines[i + 1]));
    }
    QCOMPARE(child<QLabel>(u"搜尋摘要"_qs)->text(), summary);
}

void SearchWindowTest::listsAlignedLinesWithTheirMonth() {
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"手機"_qs);
    QVERIFY(search());
    // Wide characters take two columns, and a field is padded to its widest cell plus two.
    // 2024年11月 takes 10 columns, so the month field is 12 wide: 月份 takes 4 and gets 8 spaces,
    // 2025年6月 takes 9 and gets 3.
    const auto cell = [](const QString& text, int spaces) { return text + QString(spaces, u' '); };
    const QStringList expected = {
        cell(u"月份"_qs, 8) + cell(u"日期"_qs, 2) + cell(u"類別"_qs, 2) + cell(u"開支內容"_qs, 2) +
            cell(u"金額"_qs, 2) + cell(u"備註"_qs, 6) + cell(u"累積花費"_qs, 2),
        cell(u"2024年11月"_qs, 2) + cell(u"9日"_qs, 3) + cell(u"通訊"_qs, 2) + cell(u"手機月租"_qs, 2) +
            cell(u"499"_qs, 3) + cell(u"中華電信"_qs, 2) + cell(u"499"_qs, 7),
        cell(u"2025年6月"_qs, 3) + cell(u"7日"_qs, 3) + cell(u"通訊"_qs, 2) + cell(u"手機月租"_qs, 2) +
            cell(u"599"_qs, 3) + cell(QString(), 10) + cell(u"1098"_qs, 6),
    };
    // Reads the model directly, because resultLines() would remove the very padding this test
    // checks.
    auto* list = child<QListView>(u"搜尋結果"_qs);
    QStringList lines;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        lines.append(list->model()->index(i, 0).data().toString());
    QCOMPARE(lines, expected);
}

void SearchWindowTest::offersTheCategoriesThatOccur() {
    open();
    auto* categories = child<QComboBox>(u"搜尋類別"_qs);
    QStringList offered;
    for (int i = 0; i < categories->count(); ++i)
        offered.append(categories->itemText(i));
    // After the entry for all categories, each one appears once, in the order in which the files
    // first mention it: 交通 and 通訊 from November 2024, 旅遊 last from June 2025.
    QCOMPARE(offered, (QStringList{u"全部類別"_qs, u"交通"_qs, u"通訊"_qs, u"家電"_qs, u"餐費"_qs, u"旅遊"_qs}));
}

void SearchWindowTest::namesAFileThatCannotBeRead() {
#if defined(_WIN32)
    QSKIP("Windows has no file that fails to read for everyone without holding it open");
#else
    // An ordinary file whose reading fails, even for the superuser.
    QVERIFY(QFile::remove(m_test->path(u"2025年1月份支出記錄.txt"_qs)));
    // The link bears the month's name, so it is listed like any other file. Opening it works, but
    // reading starts at address 0 of the process, which is not mapped, and fails. The old file had
    // to be removed first because link() does not overwrite.
    QVERIFY(QFile::link(u"/proc/self/mem"_qs, m_test->path(u"2025年1月份支出記錄.txt"_qs)));
    open();
    QVERIFY(search());
    // January's three records, 460 in all, are missing: 33268 - 460 = 32808. One bad file must not
    // stop the search, as June 2025 comes after it and is still counted.
    QCOMPARE(child<QLabel>(u"搜尋摘要"_qs)->text(), u"共 6 筆，合計 32808；無法讀取：2025年1月份支出記錄"_qs);
    QCOMPARE(child<QListView>(u"搜尋結果"_qs)->model()->rowCount(), 7);
#endif
}

void SearchWindowTest::namesAMonthWhoseTextCannotBeDecoded() {
    // A3 FE is no character of code page 950; the second record of the month holds it.
    m_test->writeBytes(u"2025年1月份支出記錄.txt"_qs,
                       Cp950(MonthText({{u"2日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, u"停車場旁"_qs}})) +
                           Cp950(u"\"5日\",\"交通\",\"停車"_qs) + "\xA3\xFE" +
                           Cp950(u"\",\"300\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs));
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"停車"_qs);
    QVERIFY(search());
    // Text that cannot be decoded is reported in the summary only, without a message to dismiss.
    QVERIFY(m_test->messages().asked.isEmpty());
    const QStringList lines = resultLines();
    // The title and three hits: 60 from November 2024, then 120 and 300 from January, which make
    // 480.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[3].startsWith(u"2025年1月 5日 交通 停車\uFFFD"_qs), qPrintable(lines[3]));
    QCOMPARE(child<QLabel>(u"搜尋摘要"_qs)->text(),
             u"共 3 筆，合計 480；有些文字無法讀取，顯示為「\uFFFD」：2025年1月份支出記錄"_qs);
}

void SearchWindowTest::aLongSummaryShowsWhole() {
    // Two years of months, every second one with text that cannot be decoded: twelve names under the result.
    for (int year = 2022; year <= 2023; ++year) {
        for (int month = 1; month <= 12; ++month) {
            QByteArray bytes = Cp950(MonthText({{u"5日"_qs, u"交通"_qs, u"停車"_qs, u"30"_qs, u""_qs}}));
            // Puts the invalid pair right after 停車, so the even months still match the search and
            // are named for it.
            if (month % 2 == 0)
                bytes.replace(Cp950(u"停車"_qs), Cp950(u"停車"_qs) + "\xA3\xFE");
            m_test->writeBytes(QStringLiteral("%1年%2月份支出記錄.txt").arg(year).arg(month), bytes);
        }
    }
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"停車"_qs);
    QVERIFY(search());
    auto* summary = child<QLabel>(u"搜尋摘要"_qs);
    // The names follow the calendar, October before December, so the last two show that the list
    // was not cut short.
    QVERIFY2(summary->text().endsWith(u"2023年10月份支出記錄、2023年12月份支出記錄"_qs), qPrintable(summary->text()));
    // heightForWidth() is the height the text needs once wrapped at the label's present width. A
    // label lower than that would hide its last lines.
    QVERIFY2(
        summary->height() >= summary->heightForWidth(summary->width()),
        qPrintable(QStringLiteral("%1 < %2").arg(summary->height()).arg(summary->heightForWidth(summary->width()))));
    // The list gives up the room, and still shows lines.
    auto* list = child<QListView>(u"搜尋結果"_qs);
    // The list must end above the summary, not reach underneath it, and the next check asks for a
    // height of more than ten lines.
    QVERIFY(list->geometry().bottom() < summary->geometry().top());
    QVERIFY(list->height() > 10 * list->sizeHintForRow(0));

    // A short summary again takes its usual place.
    const int usual = list->height();
    // (The remarks alone: the boxes stand in descriptions.)
    child<QLineEdit>(u"搜尋文字"_qs)->clear();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"中華電信"_qs);
    child<QComboBox>(u"搜尋欄位"_qs)->setCurrentIndex(3);
    QVERIFY(search());
    QCOMPARE(summary->text(), u"共 1 筆，合計 499"_qs);
    QVERIFY(list->height() > usual);
}

void SearchWindowTest::opensTheMonthOfAResultWithItsLineSelected() {
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"停車"_qs);
    QVERIFY(search());
    auto* results = child<QListView>(u"搜尋結果"_qs);
    auto* openButton = child<QPushButton>(u"開啟"_qs);
    // Nothing is selected after a search, so there is no month to open yet.
    QVERIFY(!openButton->isEnabled());
    // The last hit: the third record of January 2025.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(3, 0)).center());
    QVERIFY(openButton->isEnabled());
    QTest::mouseClick(openButton, Qt::LeftButton);
    QVERIFY(child<QWidget>(u"搜尋視窗"_qs)->isHidden());
    auto* records = child<QListView>(u"紀錄清單"_qs);
    // The title line and January's three records. The wait allows for the month being loaded after
    // the click has returned.
    QTRY_COMPARE(records->model()->rowCount(), 4);
    QCOMPARE(child<QListWidget>(u"檔案清單"_qs)->currentItem()->text(), u"2025年1月份支出記錄"_qs);
    // The last record of the file stands right under the title line.
    QCOMPARE(records->currentIndex().row(), 1);
    const QModelIndex picked = records->model()->index(1, 0);
    QVERIFY(records->selectionModel()->isSelected(picked));
    const QString pickedLine = picked.data().toString();
    QVERIFY2(pickedLine.startsWith(u"8日"_qs), qPrintable(pickedLine));
    // The selected line is picked like a click on it: its values go to the query buttons.
    QVERIFY(child<QWidget>(u"查詢"_qs)->isEnabled());
}

void SearchWindowTest::aResultWhoseFileWentLeavesNoSelectionBehind() {
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"停車"_qs);
    QVERIFY(search());
    // Kept so that the very same file can be put back after the result has pointed at nothing.
    const QByteArray january = m_test->readBytes(u"2025年1月份支出記錄.txt"_qs);
    QVERIFY(QFile::remove(m_test->path(u"2025年1月份支出記錄.txt"_qs)));
    auto* results = child<QListView>(u"搜尋結果"_qs);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(3, 0)).center());
    QTest::mouseClick(child<QPushButton>(u"開啟"_qs), Qt::LeftButton);
    // Opening the result now fails with a single message. The line it meant to select must be
    // forgotten with it, or it would be selected in whichever month is shown next.
    QTRY_COMPARE(m_test->messages().asked.size(), 1);
    QVERIFY2(m_test->messages().asked.first().text.contains(u"2025年1月份支出記錄"_qs),
             qPrintable(m_test->messages().asked.first().text));

    // The month back and chosen by hand: it shows with no line selected.
    m_test->writeBytes(u"2025年1月份支出記錄.txt"_qs, january);
    auto* files = child<QListWidget>(u"檔案清單"_qs);
    QListWidgetItem* entry = files->findItems(u"2025年1月份支出記錄"_qs, Qt::MatchExactly).value(0);
    QVERIFY(entry);
    // With the selection cleared, the click below selects the entry anew.
    files->clearSelection();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(entry).center());
    auto* records = child<QListView>(u"紀錄清單"_qs);
    QTRY_COMPARE(records->model()->rowCount(), 4);
    // Row 1 would be selected here if the failed opening had left its record waiting.
    QVERIFY(!records->selectionModel()->hasSelection());
}

void SearchWindowTest::copiesTheResult() {
    open();
    QString html;
    AppContext& ctx = m_test->ctx();
    // Takes the place of the context's hook to keep the HTML table, and hands the plain text on so
    // that it still arrives in the test's clipboard.
    ctx.setClipboardTable = [&ctx, &html](const QString& text, const QString& table) {
        html = table;
        ctx.setClipboardText(text);
    };
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"手機"_qs);
    QVERIFY(search());
    auto* copy = child<QWidget>(u"轉至Excel"_qs);
    QTest::mousePress(copy, Qt::LeftButton, {}, copy->rect().center());
    QTest::mouseRelease(copy, Qt::LeftButton, {}, copy->rect().center());
    // One line per record under the title, with tabs between the cells and CR LF after every line,
    // the last included. The empty remark of June leaves two tabs in a row, which keeps 1098 in
    // its own column.
    QCOMPARE(m_test->clipboard, u"月份\t日期\t類別\t開支內容\t金額\t備註\t累積花費\r\n"
                                u"2024年11月\t9日\t通訊\t手機月租\t499\t中華電信\t499\r\n"
                                u"2025年6月\t7日\t通訊\t手機月租\t599\t\t1098\r\n"_qs);
    QCOMPARE(m_test->messages().asked.size(), 1);
    QCOMPARE(m_test->messages().asked.first().title, u"載入完成 提示"_qs);
    // Beside the text a table for spreadsheets: the month a text cell, the amounts and the running total numbers.
    QVERIFY2(html.contains(u">2024年11月</td>"_qs) && html.contains(u"sdval=\"499\""_qs) &&
                 html.contains(u"sdval=\"1098\""_qs),
             qPrintable(html));
    // A month read as a number would lose its text in the spreadsheet, so no numeric value may
    // begin with the year.
    QVERIFY(!html.contains(u"sdval=\"2024"_qs));

    // A search without hits copies nothing.
    m_test->clipboard.clear();
    m_test->messages().clear();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"不存在"_qs);
    QVERIFY(search());
    QTest::mousePress(copy, Qt::LeftButton, {}, copy->rect().center());
    QTest::mouseRelease(copy, Qt::LeftButton, {}, copy->rect().center());
    QVERIFY(m_test->clipboard.isEmpty());
    QCOMPARE(m_test->messages().asked.value(0).text, u"清單中查無顯示資料無法將記憶載入 Excel 中"_qs);
}

void SearchWindowTest::printsTheResult() {
    // Skips before a window is opened, a case cleanup() allows for.
    if (!CanReadPdf())
        QSKIP("pdftotext is needed to read the printout back");
    PrintTarget target;
    target.serve(*m_test);
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"手機"_qs);
    QVERIFY(search());
    QTest::mouseClick(child<QWidget>(u"列印"_qs), Qt::LeftButton);
    QWidget* panel = child<QWidget>(u"列印視窗"_qs);
    QVERIFY(panel->isVisible());
    // Looked up inside the print panel, not in the whole window.
    QTest::mouseClick(panel->findChild<QWidget*>(u"確定列印"_qs), Qt::LeftButton);
    QVERIFY2(m_test->messages().asked.isEmpty(), qPrintable(m_test->messages().asked.value(0).text));
    // The text is compared without the gaps between cells. June's empty remark therefore lets the
    // amount 599 and the total 1098 run together as 5991098.
    QCOMPARE(ReadPdfTextLines(target.pdf()),
             (QStringList{u"月份日期類別開支內容金額備註累積花費"_qs, u"2024年11月9日通訊手機月租499中華電信499"_qs,
                          u"2025年6月7日通訊手機月租5991098"_qs}));
}

void SearchWindowTest::refusesAnAmountThatIsNoNumber() {
    open();
    typeText(child<QLineEdit>(u"最低金額"_qs), u"五百"_qs);
    // Clicks directly and does not wait: the refusal has to come within the click itself, before
    // any search starts.
    QTest::mouseClick(child<QPushButton>(u"開始搜尋"_qs), Qt::LeftButton);
    QCOMPARE(m_test->messages().asked.size(), 1);
    QCOMPARE(m_test->messages().asked.first().text, u"金額範圍必須是數字，或留空表示不限"_qs);
    QVERIFY(!child<QTimer>(u"搜尋進行"_qs)->isActive());
    // Not even the title line is there, unlike after a search that ran and found nothing.
    QCOMPARE(child<QListView>(u"搜尋結果"_qs)->model()->rowCount(), 0);
}

void SearchWindowTest::aLongSearchLetsTheWindowWork() {
    // Five years of months of 1,000 records each.
    QString month;
    // Descriptions are numbered 0 to 999, days run from 1 to 28 and amounts from 0 to 96.
    for (int i = 0; i < 1000; ++i)
        month += QStringLiteral("\"%1日\",\"餐費\",\"午餐 %2\",\"%3\",\"\",\"12\",\"12\",\"vx\"\r\n")
                     .arg(i % 28 + 1)
                     .arg(i)
                     .arg(i % 97);
    const QByteArray bytes = Cp950(month);
    // This also overwrites the household's November and December 2024, leaving January and June
    // 2025 as its only months.
    for (int year = 2020; year <= 2024; ++year)
        for (int m = 1; m <= 12; ++m)
            m_test->writeBytes(QStringLiteral("%1年%2月份支出記錄.txt").arg(year).arg(m), bytes);
    open();
    typeText(child<QLineEdit>(u"搜尋文字"_qs), u"午餐 99"_qs);
    int ticks = 0;
    QTimer events;
    connect(&events, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // An interval of 0 fires each time the event loop has dealt with what was pending, so the
    // ticks count how often the window got a turn. The timer is declared after the counter and is
    // therefore gone before it.
    events.start(0);
    // search() would wait for the end, and the state right after the click could not be checked.
    QTest::mouseClick(child<QPushButton>(u"開始搜尋"_qs), Qt::LeftButton);
    // The click returns with the search under way; the window's events run between its pieces.
    QVERIFY(child<QTimer>(u"搜尋進行"_qs)->isActive());
    QCOMPARE(child<QLabel>(u"搜尋摘要"_qs)->text(), u"搜尋中…"_qs);
    // 60,000 added records may need longer than the usual wait, hence 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(u"搜尋進行"_qs)->isActive(), 20000);
    events.stop();
    QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    // 午餐 99 and 午餐 990 to 999 in each of the 60 months besides the household's.
    QVERIFY2(child<QLabel>(u"搜尋摘要"_qs)->text().startsWith(u"共 660 筆"_qs),
             qPrintable(child<QLabel>(u"搜尋摘要"_qs)->text()));
}

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
