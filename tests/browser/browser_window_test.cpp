/*
 * Runs the window under test against month files written to a test folder, by mouse clicks and
 * button calls, and compares what it lists, asks, copies and prints with expected texts. Tests
 * normally write their files before opening the window, since writing creates the test context
 * that `open` then reuses. Choosing a month takes two timed steps, a read and a layout, and a
 * query has a layout timer of its own, so the helpers wait for the right timer before the list may
 * be read. Context and window are shared members; `cleanup` closes and drops them after each test.
 */
#include "browser_window.h"
#include "cell_text.h"
#include "elided_button.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "month_table.h"
#include "picture_button.h"
#include "print_support.h"
#include "test_context.h"
#include "under_wine.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The first five fields of a record, all as text, so that an amount goes into the file exactly as
// written here. The tests fill it by position, so the order of the members must stay day,
// category, content, amount, remark.
struct Line {
    QString day, category, content, amount, remark;
};

// A month file as the entry window writes it, in code page 950 bytes.
QByteArray MonthBytes(const QList<Line>& lines) {
    QString text;
    // All five values go in through one `arg` call, which replaces the markers in a single pass: a
    // value that itself held "%1" would stay as it is. An empty list gives an empty file, which
    // still counts as a month.
    for (const Line& l : lines)
        text += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\"\r\n")
                    .arg(l.day, l.category, l.content, l.amount, l.remark);
    return Cp950(text);
}

// Stands in file order. The running total follows that order, 120 and then 120 + 15 = 135, while
// the list shows the last record first: 12日 with 135 comes directly under the header, and 5日 with
// 120 below it.
const QList<Line> WorkedExample = {{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"120"_qs, u""_qs},
                                   {u"12日"_qs, u"交通"_qs, u"Bus"_qs, u"15"_qs, u"月票"_qs}};

// A cell followed by `spaces` spaces.
QString Cell(const QString& text, int spaces) {
    // The number of spaces is chosen so that all cells of a column take the same number of code
    // page 950 bytes, in which a Chinese character counts two: "Bus" is 3 + 7 = 10, as "開支內容" is 8
    // + 2 = 10.
    return text + QString(spaces, u' ');
}

// The padded cells of the worked example, per line and column.
const QList<QStringList> WorkedCells = {{Cell(u"日期"_qs, 2), Cell(u"類別"_qs, 2), Cell(u"開支內容"_qs, 2),
                                         Cell(u"金額"_qs, 2), Cell(u"備註"_qs, 2), Cell(u"累積花費"_qs, 2)},
                                        {Cell(u"12日"_qs, 2), Cell(u"交通"_qs, 2), Cell(u"Bus"_qs, 7),
                                         Cell(u"15"_qs, 4), Cell(u"月票"_qs, 2), Cell(u"135"_qs, 7)},
                                        {Cell(u"5日"_qs, 3), Cell(u"餐費"_qs, 2), Cell(u"午餐"_qs, 6),
                                         Cell(u"120"_qs, 3), Cell(u""_qs, 6), Cell(u"120"_qs, 7)}};

// Builds the lines the list should show when only `columns` are ticked. The cells keep their full
// padding whatever is left out, and no columns at all still give one empty line for each row, not
// an empty list.
QStringList Join(const QList<QStringList>& cells, const QList<int>& columns) {
    QStringList lines;
    for (const QStringList& row : cells) {
        QString line;
        for (int k : columns)
            line += row.at(k);
        lines << line;
    }
    return lines;
}

// Compared for equality after a copy that worked and for inequality after one that failed, so it
// has to match the window's text to the character.
const QString Export = u"完成記憶載入，請開啟 Excel 程式後，在表單處點擊滑鼠右鍵，貼上即可將完成轉移"_qs;
const QString NothingToExport = u"清單中查無顯示資料無法將記憶載入 Excel 中"_qs;

} // namespace

// Qt Test runs the private slots one by one and calls a slot ending in `_data` first, to get the
// rows for the test of the same name. `cleanup` runs after each row too, so each row starts with
// no context and no window.
class BrowserWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so that the windows of all tests are built after the
    // substitutions are registered.
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup();

    void opensWithItsControlsInPlace_data();
    void opensWithItsControlsInPlace();
    void listsTheMonthFiles();
    void saysWhenThereIsNoMonthFile();
    void showsTheChosenMonthAfterTwoSteps();
    void showsTheTickedColumns_data();
    void showsTheTickedColumns();
    void aMonthWithoutRecordsShowsTheHeaderAlone();
    void aVanishedMonthFileLeavesTheWindowAsItWas();
    void readsAgainAMonthThatAnotherProgramChanged();
    void tellsOnceOfTextThatCannotBeDecoded();
    void picksARecordLine();
    void queriesByDay();
    void queriesCompareCategoriesExactly_data();
    void queriesCompareCategoriesExactly();
    void clicksInTheQueryViewChangeNothing();
    void queryValuesSurviveAChangeOfMonth();
    void longQueryValuesShowTheirBeginning();
    void closingTheQueryPanelReadsTheMonthAgain();
    void exportsTheTickedColumns_data();
    void exportsTheTickedColumns();
    void exportsTheWholeMonthAfterQueries();
    void exportsNothingBeforeAMonthIsChosen();
    void exportsToTheSystemClipboard();
    void bigMonthsAndBigResultsAreShownWhole();
    void aMonthOfOneHugeLineShowsAtOnce();
    void chromeButtonsSwapTheirPictures();
    void printButtonOpensThePanel();
    void printsTheListAsItShows_data();
    void printsTheListAsItShows();
    void returnShowsTheMainWindow();

private:
    // Created by whichever comes first, `writeMonth`, `open` or the test itself, and dropped in
    // `cleanup`. A test that uses it directly before `open` must have created it by then.
    std::unique_ptr<TestContext> m_test;
    // Not owned: the window deletes itself when it closes. A test that makes the window close must
    // set this to null, or `cleanup` would use a deleted window.
    A_2* m_window = nullptr;

    A_2* open(int screenHeightPixels = 1024);
    // Looks through all descendants for an object of this type and name. A missing control ends
    // the whole test program, so callers use the result without a null check.
    template <typename T> T* child(const QString& name) {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QListView* records() { return child<QListView>(u"紀錄清單"_qs); }
    // Counts the header too: a month of two records has three lines, and a shown month without
    // records has one. Zero means that no month has been shown yet.
    int recordLineCount() { return records()->model()->rowCount(); }
    // Position 0 is the header, 1 the last record of the file. The text comes from the model, so
    // it is whole even where the list paints a shortened line.
    QString recordLine(int position) { return records()->model()->index(position, 0).data().toString(); }
    QListWidget* files() { return child<QListWidget>(u"檔案清單"_qs); }
    QAbstractButton* button(const QString& name) { return child<QAbstractButton>(name); }
    QTimer* timer(const QString& name) { return child<QTimer>(name); }
    QStringList lines();
    void writeMonth(const QString& entry, const QList<Line>& lines);
    bool chooseMonth(const QString& entry);
    bool waitForLayout(const QString& timerName);
    void clickLine(int position);
    void setColumns(const QList<int>& ticked);
    bool query(const QString& buttonName);
    void mouseUp(QWidget* widget);
};

A_2* BrowserWindowTest::open(int screenHeightPixels) {
    // Keeps a context that `writeMonth` has made; a new one would come without the files already
    // written.
    if (!m_test)
        m_test = std::make_unique<TestContext>();
    // Has to be set before the window is built, since the window takes its usual or its compact
    // layout from it.
    m_test->screenHeightPixels = screenHeightPixels;
    m_window = new A_2(m_test->ctx(), m_test->showMenu());
    // Closing the window then also deletes it, which is what lets `cleanup` and the closing tests
    // wait until no window is left.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    return m_window;
}

void BrowserWindowTest::cleanup() {
    if (m_window) {
        // No test may end with a read or a layout still to come: such a step would mean that the
        // test looked at the list too early or set off work it did not expect.
        for (const char* name : {"讀取檔案", "自動排列", "陣列自動排列"})
            QVERIFY2(!timer(QString::fromUtf8(name))->isActive(), name);
        m_window->close();
        m_window = nullptr;
    }
    // The deletion after a close is done by the event loop, so it has to be waited for. The
    // context goes only afterwards, because the window was built on it.
    QTRY_VERIFY(OpenWindows().isEmpty());
    m_test.reset();
}

// Includes the header as the first entry, so record n of the list is at index n.
QStringList BrowserWindowTest::lines() {
    QStringList texts;
    for (int i = 0; i < recordLineCount(); ++i)
        texts << recordLine(i);
    return texts;
}

// `entry` is the name as the file list shows it, without ".txt". An existing file of that name is
// replaced, which the tests use to change a month while the window is open.
void BrowserWindowTest::writeMonth(const QString& entry, const QList<Line>& lines) {
    if (!m_test)
        m_test = std::make_unique<TestContext>();
    m_test->writeBytes(entry + u".txt"_qs, MonthBytes(lines));
}

// Clicks an entry of the file list; checks that the read starts with its interval and hands over to the month
// layout with its own.
bool BrowserWindowTest::chooseMonth(const QString& entry) {
    // The result is a bool because `QVERIFY` leaves with a plain return, which a function with a
    // result cannot use. Callers must check it: false can mean a missing or doubled entry, a wrong
    // interval or a layout that never came.
    const QList<QListWidgetItem*> found = files()->findItems(entry, Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    QListWidget* list = files();
    // The click goes to the viewport, which is the widget that receives a list's mouse events and
    // the one whose coordinates `visualItemRect` uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    // Looked at before the event loop runs again, so the timer must have been started by the click
    // itself. Its 150 ms cannot have run out yet.
    QTimer* read = timer(u"讀取檔案"_qs);
    if (!read->isActive() || read->interval() != 150)
        return false;
    return waitForLayout(u"自動排列"_qs);
}

// Serves both ways to a layout: the layout timer may be running already, after a query or a column
// box, or be started only when the pending read is done. The list may be read once this returns
// true.
bool BrowserWindowTest::waitForLayout(const QString& timerName) {
    QTimer* read = timer(u"讀取檔案"_qs);
    QTimer* layout = timer(timerName);
    bool startedRight = layout->isActive() && layout->interval() == 150;
    // Qt calls slots in the order in which they were connected. The window's own slot, connected
    // when it was built, has therefore run before this one, and the layout timer it starts can be
    // seen here.
    auto connection =
        connect(read, &QTimer::timeout, this, [&] { startedRight = layout->isActive() && layout->interval() == 150; });
    QSignalSpy laidOut(layout, &QTimer::timeout);
    // The spy too is connected after the window's slot, so the list is already filled when the
    // wait ends. Without a layout it gives up after 3 seconds and the result is false.
    const bool done = laidOut.wait(3000);
    // The lambda refers to local variables, so it must be gone before the function returns.
    disconnect(connection);
    return done && startedRight;
}

// Works for lines in view only, since the click goes to the middle of the line's rectangle in the
// viewport. Position 0 clicks the header.
void BrowserWindowTest::clickLine(int position) {
    QListView* list = records();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(position, 0)).center());
}

// Clicks just the boxes whose state differs. When the wanted columns are ticked already, nothing
// is clicked and no layout follows, so callers must not wait for one then.
void BrowserWindowTest::setColumns(const QList<int>& ticked) {
    for (int k = 0; k < 6; ++k) {
        auto* box = child<QCheckBox>(QStringLiteral("顯示選項(%1)").arg(k));
        // The click goes near the left edge, onto the box itself: a check box ignores clicks in
        // the empty space to the right of its label.
        if (box->isChecked() != ticked.contains(k))
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
}

// The query panel must be open with a value to query. `click` does nothing on a disabled button,
// and the wait then ends with false. A query runs on its own layout timer, not on that of the
// month.
bool BrowserWindowTest::query(const QString& buttonName) {
    button(buttonName)->click();
    return waitForLayout(u"陣列自動排列"_qs);
}

void BrowserWindowTest::mouseUp(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
}

void BrowserWindowTest::opensWithItsControlsInPlace_data() {
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<QRect>("fileList");
    QTest::addColumn<QRect>("recordList");
    QTest::addColumn<QRect>("queryPanel");
    QTest::addColumn<QRect>("printButton");
    // twips / 15: 10125 → 675, 8700 → 580, 8340 → 556, 9120 → 608; compact 8200 → 547, 6540 → 436, 6180 → 412,
    // 6840 → 456, 6880 → 459.
    QTest::newRow("usual screen") << 1024 << 675 << QRect(16, 16, 137, 580) << QRect(160, 40, 625, 556)
                                  << QRect(160, 608, 625, 57) << QRect(16, 608, 49, 57);
    // 600 is the greatest height that still gets the compact layout and 601 the first that gets
    // the usual one, so the two rows pin the limit from both sides. In the compact layout the
    // print button stands 3 pixels lower than the query panel, 459 against 456; in the usual one
    // both stand at 608.
    QTest::newRow("600 pixels high") << 600 << 547 << QRect(16, 16, 137, 436) << QRect(160, 40, 625, 412)
                                     << QRect(160, 456, 625, 57) << QRect(16, 459, 49, 57);
    QTest::newRow("601 pixels high") << 601 << 675 << QRect(16, 16, 137, 580) << QRect(160, 40, 625, 556)
                                     << QRect(160, 608, 625, 57) << QRect(16, 608, 49, 57);
}

void BrowserWindowTest::opensWithItsControlsInPlace() {
    QFETCH(int, screenHeight);
    QFETCH(int, windowHeight);
    open(screenHeight);
    QCOMPARE(m_window->size(), QSize(800, windowHeight));
    QCOMPARE(m_window->windowTitle(), u"Xe Lorvan"_qs);
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QTEST(files()->geometry(), "fileList");
    QTEST(records()->geometry(), "recordList");
    QTEST(child<QGroupBox>(u"查詢視窗"_qs)->geometry(), "queryPanel");
    QTEST(button(u"列印"_qs)->geometry(), "printButton");
    // Fixed values instead of a column of the data: the button stands at the top, where the height
    // of the window does not move it.
    QCOMPARE(child<QWidget>(u"轉至Excel"_qs)->geometry(), QRect(616, 16, 21, 21));
    QCOMPARE(child<QWidget>(u"轉至Excel"_qs)->toolTip(), u"資料轉入Excel"_qs);

    QVERIFY(!button(u"列印"_qs)->isEnabled());
    QVERIFY(!button(u"查詢"_qs)->isEnabled());
    // `isHidden` asks for the panel's own state. `isVisible` would also be false when only a
    // parent is not shown, and would prove less.
    QVERIFY(child<QGroupBox>(u"查詢視窗"_qs)->isHidden());
    QVERIFY(child<QWidget>(u"列印視窗"_qs)->isHidden());
    for (int k = 0; k < 6; ++k)
        QVERIFY(child<QCheckBox>(QStringLiteral("顯示選項(%1)").arg(k))->isChecked());
    QCOMPARE(records()->font().family(), u"細明體"_qs);
    QCOMPARE(records()->font().pointSizeF(), 9.0);
    QVERIFY(records()->uniformItemSizes());

    // Three outlines on the window and the same three on the print panel, each inset one pixel further.
    const QList<QPair<int, QColor>> expected = {
        {0, QColor(0, 0, 255)}, {15, QColor(0, 61, 185)}, {30, QColor(0, 37, 115)}};
    for (QWidget* surface : {static_cast<QWidget*>(m_window), child<QWidget>(u"列印視窗"_qs)}) {
        // Direct children only: the print panel lies inside the window and has a drawing of its
        // own, which a deeper search from the window might return instead.
        auto* drawing = surface->findChild<KeptDrawing*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(drawing);
        QCOMPARE(drawing->outlines().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(drawing->outlines().at(i).insetTwips, expected.at(i).first);
            QCOMPARE(drawing->outlines().at(i).color, expected.at(i).second);
        }
    }
}

void BrowserWindowTest::listsTheMonthFiles() {
    // Two of these six are listed. 2013年03月 is refused for its leading zero, 13 is no month, and
    // the years 1999 and 2027 are not accepted. The files are written with 2013 before 2012, so
    // the expected order also shows that the list is sorted.
    for (const QString& entry : {u"2013年1月份支出記錄"_qs, u"2012年3月份支出記錄"_qs, u"2013年03月份支出記錄"_qs,
                                 u"1999年5月份支出記錄"_qs, u"2027年1月份支出記錄"_qs, u"2013年13月份支出記錄"_qs})
        writeMonth(entry, WorkedExample);
    // A folder with a fitting name must not be taken for a month file.
    QVERIFY(QDir(m_test->folder()).mkdir(u"2014年2月份支出記錄.txt"_qs));
    open();
    QStringList listed;
    for (int i = 0; i < files()->count(); ++i)
        listed << files()->item(i)->text();
    QCOMPARE(listed, (QStringList{u"2012年3月份支出記錄"_qs, u"2013年1月份支出記錄"_qs}));
    QVERIFY(m_test->messages().asked.isEmpty());
    QVERIFY(recordLineCount() == 0);
}

void BrowserWindowTest::saysWhenThereIsNoMonthFile() {
    // The context is made by hand because the folder has to exist before the window opens, and no
    // month file is written here that would create it.
    m_test = std::make_unique<TestContext>();
    // The name alone would pass, so the message proves that folders are not counted. With a month
    // file present, as in `listsTheMonthFiles`, no message comes.
    QVERIFY(QDir(m_test->folder()).mkdir(u"2014年2月份支出記錄.txt"_qs));
    open();
    QCOMPARE(m_test->messages().asked.size(), 1);
    const ScriptedMessages::Asked& asked = m_test->messages().asked.first();
    QCOMPARE(asked.title, u"問題提示"_qs);
    QCOMPARE(asked.text, u"查無紀錄資料"_qs);
    QCOMPARE(asked.icon, MessageIcon::Exclamation);
    QCOMPARE(asked.buttons, MessageButtons::Ok);
    QVERIFY(m_window->isVisible());
    QCOMPARE(files()->count(), 0);
    QCOMPARE(recordLineCount(), 0);
}

void BrowserWindowTest::showsTheChosenMonthAfterTwoSteps() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(lines(), Join(WorkedCells, {0, 1, 2, 3, 4, 5}));
    // 44 bytes are the six column widths added up: 6 + 6 + 10 + 6 + 6 + 10. Equal lengths are what
    // keeps the columns straight in a fixed-width font.
    for (const QString& line : lines())
        QCOMPARE(Cp950(line).size(), 44);
    QVERIFY(button(u"列印"_qs)->isEnabled());
    QVERIFY(!button(u"查詢"_qs)->isEnabled());

    // Lines that fit the list give it nothing to scroll to.
    QScrollBar* bar = records()->horizontalScrollBar();
    // The view places its lines later, in the event loop. Until the last line has a rectangle, a
    // scroll range of 0 would prove nothing.
    QTRY_VERIFY(!records()->visualRect(records()->model()->index(2, 0)).isEmpty());
    QCOMPARE(bar->maximum(), 0);
    QVERIFY(!bar->isVisible());

    // A second click on the same entry reads the file anew.
    writeMonth(u"2026年12月份支出記錄"_qs, {WorkedExample.first()});
    // The entry is already the current one, so the read must follow from the click and not from a
    // change of the selection.
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(lines().size(), 2);
}

void BrowserWindowTest::showsTheTickedColumns_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("running total unticked") << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("amount and remark") << QList<int>{3, 4};
    QTest::newRow("none") << QList<int>{};
}

void BrowserWindowTest::showsTheTickedColumns() {
    QFETCH(QList<int>, ticked);
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    setColumns(ticked);
    // With all six ticked, `setColumns` has clicked nothing and the list from `chooseMonth` still
    // stands, so a wait would run into its time limit.
    if (ticked.size() < 6)
        QVERIFY(waitForLayout(u"自動排列"_qs));
    // The widths never depend on the boxes: every cell is that of the full table.
    QCOMPARE(lines(), Join(WorkedCells, ticked));
}

void BrowserWindowTest::aMonthWithoutRecordsShowsTheHeaderAlone() {
    writeMonth(u"2026年11月份支出記錄"_qs, WorkedExample);
    // The call above has created `m_test`, so it can be used here. A file of zero bytes is a month
    // without records, not a failed reading.
    m_test->writeBytes(u"2026年12月份支出記錄.txt"_qs, {});
    open();
    QVERIFY(chooseMonth(u"2026年11月份支出記錄"_qs));
    clickLine(1);
    QVERIFY(button(u"查詢"_qs)->isEnabled());

    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(lines(), QStringList{Cell(u"日期"_qs, 2) + Cell(u"類別"_qs, 2) + Cell(u"開支內容"_qs, 2) +
                                  Cell(u"金額"_qs, 2) + Cell(u"備註"_qs, 2) + Cell(u"累積花費"_qs, 2)});
    QVERIFY(button(u"查詢"_qs)->isEnabled()); // the pick of the other month still stands
    clickLine(0);
    QVERIFY(!button(u"查詢"_qs)->isEnabled());

    // The header does not count as data: the export refuses and leaves the clipboard alone,
    // although the list shows a line.
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    QCOMPARE(m_test->messages().asked.size(), 1);
    QCOMPARE(m_test->messages().asked.first().text, NothingToExport);
    QVERIFY(m_test->clipboard.isEmpty());
}

void BrowserWindowTest::aVanishedMonthFileLeavesTheWindowAsItWas() {
    writeMonth(u"2026年11月份支出記錄"_qs, WorkedExample);
    writeMonth(u"2026年12月份支出記錄"_qs, {WorkedExample.first()});
    writeMonth(u"2026年10月份支出記錄"_qs, {WorkedExample.first()});
    open();
    QVERIFY(chooseMonth(u"2026年11月份支出記錄"_qs));
    // Kept to compare with after each failed reading, which must change neither the lines nor the
    // month in memory.
    const QStringList shown = lines();

    // Removed after the list was made, or replaced by a folder of that name.
    QVERIFY(QFile::remove(m_test->path(u"2026年12月份支出記錄.txt"_qs)));
    QVERIFY(QFile::remove(m_test->path(u"2026年10月份支出記錄.txt"_qs)));
    QVERIFY(QDir(m_test->folder()).mkdir(u"2026年10月份支出記錄.txt"_qs));
    for (const QString& entry : {u"2026年12月份支出記錄"_qs, u"2026年10月份支出記錄"_qs}) {
        m_test->messages().clear();
        QListWidget* list = files();
        QListWidgetItem* item = list->findItems(entry, Qt::MatchExactly).first();
        // Clicks directly and not through `chooseMonth`, which would wait for a layout that must
        // not come here.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QTRY_COMPARE(m_test->messages().asked.size(), 1);
        const ScriptedMessages::Asked asked = m_test->messages().asked.first();
        QCOMPARE(asked.title, u"問題提示"_qs);
        QVERIFY2(asked.text.contains(entry), qPrintable(asked.text));
        QCOMPARE(asked.icon, MessageIcon::Exclamation);
        // The read stopped at the failure and did not hand over to the layout, so the old lines
        // were not laid out again either.
        QVERIFY(!timer(u"自動排列"_qs)->isActive());
        QCOMPARE(lines(), shown);
    }
    // The month in memory is still the one shown: the export copies it.
    m_test->messages().clear();
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    // "Bus" occurs only in the November file, so finding it shows that the failed readings did not
    // replace that month.
    QVERIFY(m_test->clipboard.contains(u"Bus"_qs));
}

void BrowserWindowTest::readsAgainAMonthThatAnotherProgramChanged() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(1);
    const Line added{u"20日"_qs, u"交通"_qs, u"Taxi"_qs, u"200"_qs, u""_qs};
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample + QList<Line>{added});
    // Nothing is clicked: the window has to notice the changed file by itself. Four lines are the
    // header and three records.
    QTRY_COMPARE(lines().size(), 4);
    QTRY_VERIFY(!timer(u"自動排列"_qs)->isActive());
    QVERIFY(lines()[1].contains(u"Taxi"_qs));
    QCOMPARE(records()->currentIndex().row(), 1); // the line picked stays picked
    QVERIFY(button(u"查詢"_qs)->isEnabled());

    // While a query is open the list stays as it is; closing the panel reads the month as ever.
    button(u"查詢"_qs)->click();
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    // A fixed wait, because the test is that nothing happens: `QTRY_COMPARE` with 4 would succeed
    // at once, before the window could have reacted.
    QTest::qWait(1000);
    QCOMPARE(lines().size(), 4);
    button(u"關閉1"_qs)->click();
    QTRY_COMPARE(lines().size(), 3);
    QTRY_VERIFY(!timer(u"自動排列"_qs)->isActive());
    QVERIFY(m_test->messages().asked.isEmpty());
}

void BrowserWindowTest::tellsOnceOfTextThatCannotBeDecoded() {
    m_test = std::make_unique<TestContext>();
    // A3 FE is no character of code page 950.
    const QByteArray undecodable =
        Cp950(u"\"5日\",\"餐費\",\"午"_qs) + "\xA3\xFE" + Cp950(u"\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
    // The undecodable record comes first in the file and therefore last in the list, where the
    // replacement character is looked for below. The records after it show that the rest of the
    // month is still read.
    m_test->writeBytes(u"2026年12月份支出記錄.txt"_qs, undecodable + MonthBytes(WorkedExample));
    m_test->writeBytes(u"2026年11月份支出記錄.txt"_qs, undecodable);
    writeMonth(u"2026年10月份支出記錄"_qs, WorkedExample);
    open();
    const auto& asked = m_test->messages().asked;
    QVERIFY(asked.isEmpty());
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QString()); // the program's title
    QCOMPARE(asked[0].icon, MessageIcon::Exclamation);
    QCOMPARE(asked[0].text, UndecodableMonthNotice(u"2026年"_qs, u"12月"_qs));
    QVERIFY(lines().last().contains(QChar::ReplacementCharacter));

    // The window's own readings of the same month tell nothing more: closing a query, another layout.
    clickLine(1);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢所有記錄"_qs));
    button(u"關閉1"_qs)->click();
    QVERIFY(waitForLayout(u"自動排列"_qs));
    setColumns({0, 2});
    QVERIFY(waitForLayout(u"自動排列"_qs));
    // Closing the query read the same file again, and the column boxes laid the month out once
    // more. Neither may repeat the notice.
    QCOMPARE(asked.size(), 1);

    // Another such month is told of, one without such text is not, and the first again when it comes back.
    QVERIFY(chooseMonth(u"2026年11月份支出記錄"_qs));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, UndecodableMonthNotice(u"2026年"_qs, u"11月"_qs));
    QVERIFY(chooseMonth(u"2026年10月份支出記錄"_qs));
    QCOMPARE(asked.size(), 2);
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    // The month between these two had only readable text. The first month counts as newly turned
    // to, so its notice comes again.
    QCOMPARE(asked.size(), 3);
    // Reading and showing a month must not write it: the bytes that could not be decoded are still
    // in the file.
    QCOMPARE(m_test->readBytes(u"2026年11月份支出記錄.txt"_qs), undecodable);
}

void BrowserWindowTest::picksARecordLine() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(2);
    QVERIFY(button(u"查詢"_qs)->isEnabled());
    clickLine(0);
    QVERIFY(!button(u"查詢"_qs)->isEnabled());
    // Picks a line again, because the click on the header took the pick away. The captions checked
    // below come from this last pick, the 12日 record.
    clickLine(1);
    QVERIFY(button(u"查詢"_qs)->isEnabled());

    button(u"查詢"_qs)->click();
    QVERIFY(!child<QGroupBox>(u"查詢視窗"_qs)->isHidden());
    QVERIFY(!button(u"查詢"_qs)->isEnabled());
    QCOMPARE(button(u"查詢日期"_qs)->text(), u"查詢 12日 所有記錄"_qs);
    QCOMPARE(button(u"查詢所有記錄"_qs)->text(), u"查詢 交通 所有記錄"_qs);
    QCOMPARE(button(u"查詢工作項目"_qs)->text(), u"查詢 Bus 所有記錄"_qs);
    QCOMPARE(lines(), Join(WorkedCells, {0, 1, 2, 3, 4, 5})); // the panel alone changes nothing in the list
}

void BrowserWindowTest::queriesByDay() {
    writeMonth(u"2026年12月份支出記錄"_qs, {{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"100"_qs, u""_qs},
                                            {u"6日"_qs, u"交通"_qs, u"Bus"_qs, u"20"_qs, u""_qs},
                                            {u"5日"_qs, u"餐費"_qs, u"晚餐"_qs, u"30"_qs, u""_qs}});
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(1); // the third record: the last of the file stands under the header
    button(u"查詢"_qs)->click();
    QCOMPARE(button(u"查詢日期"_qs)->text(), u"查詢 5日 所有記錄"_qs);
    QVERIFY(query(u"查詢日期"_qs));
    // The running total is that of the result alone: 100, then 100 + 30 = 130. The 20 of 6日 is
    // left out, where the month view would show 150.
    QCOMPARE(lines(), (QStringList{Cell(u"日期"_qs, 2) + Cell(u"類別"_qs, 2) + Cell(u"開支內容"_qs, 2) +
                                       Cell(u"金額"_qs, 2) + Cell(u"備註"_qs, 2) + Cell(u"累積花費"_qs, 2),
                                   Cell(u"5日"_qs, 3) + Cell(u"餐費"_qs, 2) + Cell(u"晚餐"_qs, 6) + Cell(u"30"_qs, 4) +
                                       Cell(u""_qs, 6) + Cell(u"130"_qs, 7),
                                   Cell(u"5日"_qs, 3) + Cell(u"餐費"_qs, 2) + Cell(u"午餐"_qs, 6) + Cell(u"100"_qs, 3) +
                                       Cell(u""_qs, 6) + Cell(u"100"_qs, 7)}));

    // A column box while the result is shown lays the result out again.
    setColumns({0, 3, 5});
    // While a result is shown, a column box starts the query's layout timer. Waiting for the
    // month's timer would fail here.
    QVERIFY(waitForLayout(u"陣列自動排列"_qs));
    QCOMPARE(lines(), (QStringList{Cell(u"日期"_qs, 2) + Cell(u"金額"_qs, 2) + Cell(u"累積花費"_qs, 2),
                                   Cell(u"5日"_qs, 3) + Cell(u"30"_qs, 4) + Cell(u"130"_qs, 7),
                                   Cell(u"5日"_qs, 3) + Cell(u"100"_qs, 3) + Cell(u"100"_qs, 7)}));
}

void BrowserWindowTest::queriesCompareCategoriesExactly_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("contents"); // of the result, as listed: last match of the file first
    // Records in file order: a Food, b food, c Ｆｏｏｄ, d Food; so the list shows d, c, b, a under the header.
    QTest::newRow("Food") << 1 << QStringList{u"d"_qs, u"a"_qs};
    QTest::newRow("full-width Ｆｏｏｄ") << 2 << QStringList{u"c"_qs};
    QTest::newRow("lower-case food") << 3 << QStringList{u"b"_qs};
}

void BrowserWindowTest::queriesCompareCategoriesExactly() {
    QFETCH(int, position);
    QFETCH(QStringList, contents);
    writeMonth(u"2026年12月份支出記錄"_qs, {{u"1日"_qs, u"Food"_qs, u"a"_qs, u"1"_qs, u""_qs},
                                            {u"2日"_qs, u"food"_qs, u"b"_qs, u"2"_qs, u""_qs},
                                            {u"3日"_qs, u"Ｆｏｏｄ"_qs, u"c"_qs, u"3"_qs, u""_qs},
                                            {u"4日"_qs, u"Food"_qs, u"d"_qs, u"4"_qs, u""_qs}});
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(position);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢所有記錄"_qs));
    const QStringList shown = lines();
    QCOMPARE(shown.size(), contents.size() + 1);
    // Splitting at spaces works because no value in this month contains one and the first three
    // cells are never empty, so index 2 is the content.
    for (int i = 0; i < contents.size(); ++i)
        QCOMPARE(shown.at(i + 1).split(u' ', Qt::SkipEmptyParts).at(2), contents.at(i)); // day, category, content
}

// A value too long for its button shows from its beginning and ends in "…", and its tooltip holds it whole; a short
// one shows whole.
void BrowserWindowTest::longQueryValuesShowTheirBeginning() {
    const QString content = u"早餐攤 (含 2 杯 Latte 與 1 份 Brunch 套餐，外帶)"_qs;
    writeMonth(u"2026年12月份支出記錄"_qs, {{u"5日"_qs, u"餐費"_qs, content, u"120"_qs, u""_qs}});
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(1);
    button(u"查詢"_qs)->click();

    auto* day = child<ElidedButton>(u"查詢日期"_qs);
    QCOMPARE(day->shownText(), u"查詢 5日 所有記錄"_qs);
    QCOMPARE(day->toolTip(), day->text());

    auto* cut = child<ElidedButton>(u"查詢工作項目"_qs);
    const QString whole = u"查詢 "_qs + content + u" 所有記錄"_qs;
    QCOMPARE(cut->text(), whole);
    QCOMPARE(cut->toolTip(), whole);
    const QString shown = cut->shownText();
    QVERIFY2(shown.endsWith(u'…') && shown.size() > 10 && whole.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(cut->fontMetrics().horizontalAdvance(shown) < cut->width());
    // It paints what it says it shows: inside its edge, it looks as a plain button holding that text, which fits.
    QPushButton plain(shown);
    // Font, palette and size are taken over so that the only difference left between the two
    // pictures could be the text and where it is drawn.
    plain.setFont(cut->font());
    plain.setPalette(cut->palette());
    plain.resize(cut->size());
    // Grabs the button's picture and cuts 2 pixels off each side. The conversion to RGB32 leaves
    // out transparency, so that only the colours are compared.
    const auto inside = [](QWidget* button) {
        return button->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(button->rect().adjusted(2, 2, -2, -2));
    };
    QCOMPARE(inside(cut), inside(&plain));

    // Only the exact content matches a query, so the one record found shows that the shortened
    // caption was not used as the value.
    QVERIFY(query(u"查詢工作項目"_qs)); // the whole value is queried
    QCOMPARE(lines().size(), 2);
}

void BrowserWindowTest::clicksInTheQueryViewChangeNothing() {
    writeMonth(u"2026年12月份支出記錄"_qs, {{u"5日"_qs, u"餐費"_qs, u"午餐"_qs, u"100"_qs, u""_qs},
                                            {u"5日"_qs, u"交通"_qs, u"Bus"_qs, u"20"_qs, u""_qs},
                                            {u"6日"_qs, u"餐費"_qs, u"晚餐"_qs, u"30"_qs, u""_qs}});
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(3); // 5日 餐費 午餐
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢日期"_qs));
    QCOMPARE(lines().size(), 3);

    clickLine(1); // the 交通 record of the result
    clickLine(0);
    clickLine(2);
    QVERIFY(!button(u"查詢"_qs)->isEnabled());
    QCOMPARE(button(u"查詢所有記錄"_qs)->text(), u"查詢 餐費 所有記錄"_qs);
    QVERIFY(query(u"查詢所有記錄"_qs));
    QCOMPARE(lines().size(), 3);
    // 晚餐 belongs to 6日 and is not in the day result shown before, so the second query searched the
    // whole month and not the last result.
    QVERIFY(lines().at(1).contains(u"晚餐"_qs));
    QVERIFY(lines().at(2).contains(u"午餐"_qs));
}

void BrowserWindowTest::queryValuesSurviveAChangeOfMonth() {
    writeMonth(u"2026年11月份支出記錄"_qs, WorkedExample);
    writeMonth(u"2026年12月份支出記錄"_qs, {{u"1日"_qs, u"交通"_qs, u"Taxi"_qs, u"200"_qs, u""_qs},
                                            {u"2日"_qs, u"餐費"_qs, u"早餐"_qs, u"40"_qs, u""_qs},
                                            {u"3日"_qs, u"交通"_qs, u"MRT"_qs, u"25"_qs, u""_qs}});
    open();
    QVERIFY(chooseMonth(u"2026年11月份支出記錄"_qs));
    clickLine(1); // 12日 交通 Bus
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QVERIFY(button(u"查詢"_qs)->isEnabled());
    button(u"查詢"_qs)->click();
    QCOMPARE(button(u"查詢所有記錄"_qs)->text(), u"查詢 交通 所有記錄"_qs);
    QVERIFY(query(u"查詢所有記錄"_qs));
    QCOMPARE(lines().size(), 3);
    // 225 is 200 + 25, the two 交通 records of the new month; the 40 of 餐費 between them is not
    // added.
    QVERIFY(lines().at(1).contains(u"MRT"_qs) && lines().at(1).endsWith(Cell(u"225"_qs, 7)));
    QVERIFY(lines().at(2).contains(u"Taxi"_qs) && lines().at(2).endsWith(Cell(u"200"_qs, 7)));

    QVERIFY(query(u"查詢工作項目"_qs)); // "Bus" is not in this month: the header alone
    QCOMPARE(lines().size(), 1);
}

void BrowserWindowTest::closingTheQueryPanelReadsTheMonthAgain() {
    writeMonth(u"2026年11月份支出記錄"_qs, WorkedExample);
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(1);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢所有記錄"_qs));
    QCOMPARE(lines().size(), 2);

    // The month is read from its file again: a line added meanwhile shows.
    writeMonth(u"2026年12月份支出記錄"_qs,
               WorkedExample + QList<Line>{{u"20日"_qs, u"x"_qs, u"y"_qs, u"1"_qs, u""_qs}});
    button(u"關閉1"_qs)->click();
    QVERIFY(child<QGroupBox>(u"查詢視窗"_qs)->isHidden());
    // Checked straight after the click, before the event loop runs: the panel is hidden at once,
    // while the reading is only begun.
    QVERIFY(timer(u"讀取檔案"_qs)->isActive());
    QVERIFY(waitForLayout(u"自動排列"_qs));
    QCOMPARE(lines().size(), 4);
    // Closing the panel drops the pick, unlike a file changed by another program, which keeps it.
    QVERIFY(!button(u"查詢"_qs)->isEnabled());

    // A click in the file list while the panel is open closes it and shows the chosen month.
    clickLine(2);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢日期"_qs));
    QVERIFY(chooseMonth(u"2026年11月份支出記錄"_qs));
    QVERIFY(child<QGroupBox>(u"查詢視窗"_qs)->isHidden());
    QCOMPARE(lines(), Join(WorkedCells, {0, 1, 2, 3, 4, 5}));
}

void BrowserWindowTest::exportsTheTickedColumns_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("text");
    // Cells are copied without their padding. Each of the first five columns brings a tab after it
    // when ticked, and the running total brings none, so leaving only the total out gives lines
    // that end in a tab.
    QTest::newRow("all boxes") << QList<int>{0, 1, 2, 3, 4, 5}
                               << u"日期\t類別\t開支內容\t金額\t備註\t累積花費\r\n"
                                  u"12日\t交通\tBus\t15\t月票\t135\r\n"
                                  u"5日\t餐費\t午餐\t120\t\t120\r\n"_qs;
    QTest::newRow("only the running total") << QList<int>{5} << u"累積花費\r\n135\r\n120\r\n"_qs;
    QTest::newRow("running total unticked") << QList<int>{0, 1, 2, 3, 4}
                                            << u"日期\t類別\t開支內容\t金額\t備註\t\r\n"
                                               u"12日\t交通\tBus\t15\t月票\t\r\n"
                                               u"5日\t餐費\t午餐\t120\t\t\r\n"_qs;
    // Each line still ends with its line break, so the header and two records give three empty
    // lines.
    QTest::newRow("no box") << QList<int>{} << u"\r\n\r\n\r\n"_qs;
}

void BrowserWindowTest::exportsTheTickedColumns() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, text);
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    setColumns(ticked);
    if (ticked.size() < 6)
        QVERIFY(waitForLayout(u"自動排列"_qs));
    auto* excel = child<PictureButton>(u"轉至Excel"_qs);
    mouseUp(excel);
    QCOMPARE(excel->look(), PictureButton::Look::Normal);
    QCOMPARE(m_test->clipboard, text);
    QCOMPARE(m_test->messages().asked.size(), 1);
    const ScriptedMessages::Asked asked = m_test->messages().asked.first();
    QCOMPARE(asked.title, u"載入完成 提示"_qs);
    QCOMPARE(asked.text, Export);
    QCOMPARE(asked.icon, MessageIcon::Exclamation);
    QCOMPARE(asked.buttons, MessageButtons::Ok);
}

void BrowserWindowTest::exportsTheWholeMonthAfterQueries() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    clickLine(1);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢日期"_qs));
    QVERIFY(query(u"查詢所有記錄"_qs));
    // The last result holds one record, the only 交通 one, so a copy of what is shown would lack the
    // 5日 line expected below.
    QCOMPARE(lines().size(), 2);
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    QCOMPARE(m_test->clipboard, u"日期\t類別\t開支內容\t金額\t備註\t累積花費\r\n"
                                u"12日\t交通\tBus\t15\t月票\t135\r\n"
                                u"5日\t餐費\t午餐\t120\t\t120\r\n"_qs);
}

void BrowserWindowTest::exportsNothingBeforeAMonthIsChosen() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    // A marker text, which shows that the refused export did not even clear the clipboard.
    m_test->clipboard = u"untouched"_qs;
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    QCOMPARE(m_test->messages().asked.size(), 1);
    const ScriptedMessages::Asked asked = m_test->messages().asked.first();
    QCOMPARE(asked.title, u"載入完成 提示"_qs);
    QCOMPARE(asked.text, NothingToExport);
    QCOMPARE(asked.icon, MessageIcon::Exclamation);
    QCOMPARE(m_test->clipboard, u"untouched"_qs);

    // A column box before any month: nothing to lay out, 列印 stays disabled.
    setColumns({0});
    // A click on a column box may start the layout timer although there is no month, so it is
    // given time to run out before the list is checked.
    QTRY_VERIFY(!timer(u"自動排列"_qs)->isActive());
    QCOMPARE(recordLineCount(), 0);
    QVERIFY(!button(u"列印"_qs)->isEnabled());
}

void BrowserWindowTest::exportsToTheSystemClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Some platforms give a process no working clipboard. Writing a text and reading it back finds
    // that out, and the test is then skipped instead of failing.
    clipboard->setText(u"probe"_qs);
    if (clipboard->text() != u"probe"_qs)
        QSKIP("this platform has no clipboard within the process");
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    // The context normally keeps the text in `m_test->clipboard`. With both functions replaced,
    // the window writes to and reads from the clipboard of the system.
    m_test->ctx().setClipboardText = [clipboard](const QString& text) { clipboard->setText(text); };
    m_test->ctx().clipboardText = [clipboard] { return clipboard->text(); };
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    QCOMPARE(clipboard->text(), u"日期\t類別\t開支內容\t金額\t備註\t累積花費\r\n"
                                u"12日\t交通\tBus\t15\t月票\t135\r\n"
                                u"5日\t餐費\t午餐\t120\t\t120\r\n"_qs);
    QCOMPARE(m_test->messages().asked.last().text, Export);

    // A clipboard that does not take the text gets no success message.
    m_test->messages().clear();
    // The function returns nothing, so the window can learn of the failure only by reading the
    // clipboard back. It must also call the context's function at each copy, since this one is put
    // in after the window was opened.
    m_test->ctx().setClipboardText = [](const QString&) {};
    clipboard->setText(u"another program's text"_qs);
    mouseUp(child<QWidget>(u"轉至Excel"_qs));
    QCOMPARE(m_test->messages().asked.size(), 1);
    QVERIFY(m_test->messages().asked.first().text != Export);
    QCOMPARE(m_test->messages().asked.first().icon, MessageIcon::Critical);
}

void BrowserWindowTest::bigMonthsAndBigResultsAreShownWhole() {
    QList<Line> month;
    // Odd numbers are 餐費 and even ones 交通, 1250 of each. Each amount is 1, so a running total
    // equals the number of records counted so far.
    for (int i = 0; i < 2500; ++i)
        month.append({u"7日"_qs, i % 2 ? u"餐費"_qs : u"交通"_qs, QStringLiteral("item %1").arg(i), u"1"_qs, u""_qs});
    writeMonth(u"2026年12月份支出記錄"_qs, month);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(recordLineCount(), 2501);
    QVERIFY(recordLine(1).contains(u"item 2499"_qs));
    QVERIFY(recordLine(1).trimmed().endsWith(u"2500"_qs));
    QVERIFY(recordLine(2500).contains(u"item 0 "_qs));

    clickLine(1);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢日期"_qs));
    QCOMPARE(recordLineCount(), 2501);
    QVERIFY(query(u"查詢所有記錄"_qs)); // 餐費: every second record
    QCOMPARE(recordLineCount(), 1251);
    QVERIFY(recordLine(1).trimmed().endsWith(u"1250"_qs));
}

// A month file that is one line of 10 MB is shown as quickly as any: its lines are painted for what is in view, and
// the description gives way to the list's width, so that the amount shows whole.
void BrowserWindowTest::aMonthOfOneHugeLineShowsAtOnce() {
    // The repeated pair is one character of two bytes, shown as 餐 in the line checked below;
    // 5,000,000 of them make the 10 MB. Its second byte equals an ASCII backslash, which must not
    // be read as one.
    const QByteArray month = Cp950(u"\"3日\",\"餐費\",\""_qs) + QByteArray("\xC0\x5C").repeated(5'000'000) +
                             Cp950(u"\",\"60\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
    // Needed for the context alone; the next line replaces the empty file.
    writeMonth(u"2026年12月份支出記錄"_qs, {});
    m_test->writeBytes(u"2026年12月份支出記錄.txt"_qs, month);
    QElapsedTimer clock;
    clock.start();
    open();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    QCOMPARE(recordLineCount(), 2);
    QCoreApplication::processEvents();
    // Painting happens only on demand, so grabbing the viewport brings its cost into the measured
    // time. The second grab, after scrolling as far as the bar goes, does the same for the far
    // end.
    records()->viewport()->grab();
    QScrollBar* bar = records()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    records()->viewport()->grab();
    // The two steps take 300 ms; what the data costs stays well within the rest (in a sanitised build too).
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(bar->maximum(), 0);
    const auto* cells = dynamic_cast<const CellLineDelegate*>(records()->itemDelegate());
    QVERIFY(cells);
    // Asks the delegate for the line as it is painted. The content is cut with "…", and the amount
    // 60 after it is still there, which is why the bar has nothing to scroll.
    const QString shown = cells->shownLine(records(), records()->model()->index(1, 0)).visibleText();
    QVERIFY2(shown.startsWith(u"3日   餐費  餐餐") && shown.contains(u"…  60 "), qPrintable(shown));
    QVERIFY(recordLine(1).size() > 5'000'000); // the line printed and copied is whole
}

void BrowserWindowTest::chromeButtonsSwapTheirPictures() {
    if (UnderWine())
        QSKIP("Wine sends no mouse move for a pointer that the program moves (QTest::mouseMove), as Windows does");
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    auto* minimise = child<PictureButton>(u"視窗縮小"_qs);
    auto* close = child<PictureButton>(u"離開功能"_qs);
    auto* excel = child<PictureButton>(u"轉至Excel"_qs);
    const QPoint bare(400, 6); // window background between the outlines and the controls
    // Guards the chosen point: if a control ever stood there, the pointer would not cross the
    // background and the tests below would fail for the wrong reason.
    QVERIFY(!m_window->childAt(bare));

    // The platform passes the move on as an event, so the new picture may come a little later and
    // is waited for.
    QTest::mouseMove(minimise, minimise->rect().center());
    QTRY_COMPARE(minimise->look(), PictureButton::Look::Lit);
    QTest::mouseMove(excel, excel->rect().center());
    QTRY_COMPARE(excel->look(), PictureButton::Look::Lit);
    QCOMPARE(minimise->look(), PictureButton::Look::Lit); // lit until the bare background is crossed
    QTest::mouseMove(records(), QPoint(50, 50));
    QTest::mouseMove(m_window, bare);
    QTRY_COMPARE(minimise->look(), PictureButton::Look::Normal);
    QCOMPARE(excel->look(), PictureButton::Look::Normal);

    // Minimise keeps its pressed picture after the release, also over another control.
    QTest::mouseMove(minimise, minimise->rect().center());
    QTest::mousePress(minimise, Qt::LeftButton, {}, minimise->rect().center());
    QCOMPARE(minimise->look(), PictureButton::Look::Pressed);
    QTest::mouseRelease(minimise, Qt::LeftButton, {}, minimise->rect().center());
    QCOMPARE(minimise->look(), PictureButton::Look::Pressed);
    QTRY_VERIFY(m_window->isMinimized());
    // The window has to be back on the screen before the pointer can move over its controls again.
    m_window->showNormal();
    QTest::mouseMove(files(), QPoint(20, 20));
    QCOMPARE(minimise->look(), PictureButton::Look::Pressed);
    QTest::mouseMove(m_window, bare);
    QTRY_COMPARE(minimise->look(), PictureButton::Look::Normal);

    // Close: pressed picture, the main window shown again, the browser gone.
    QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());
    QCOMPARE(close->look(), PictureButton::Look::Pressed);
    QTest::mouseRelease(close, Qt::LeftButton, {}, close->rect().center());
    // Counted at once after the release: the main window is shown again by the click itself,
    // without waiting for this window to be deleted.
    QCOMPARE(m_test->mainWindowShown, 1);
    // The window is closing and will delete itself, so `cleanup` must not touch it.
    m_window = nullptr;
    QTRY_VERIFY(OpenWindows().isEmpty());
}

void BrowserWindowTest::printButtonOpensThePanel() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    auto* print = button(u"列印"_qs);
    QVERIFY(print->isEnabled());
    print->click();
    QVERIFY(child<QWidget>(u"列印視窗"_qs)->isVisible());

    // Once enabled it stays so: a later read or query does not disable it.
    clickLine(1);
    button(u"查詢"_qs)->click();
    QVERIFY(query(u"查詢日期"_qs));
    QVERIFY(print->isEnabled());
}

void BrowserWindowTest::printsTheListAsItShows_data() {
    QTest::addColumn<QList<Line>>("month");
    QTest::addColumn<int>("pickAndQueryDay"); // the line picked for a query by day; 0: the month view
    QTest::addColumn<QStringList>("printed"); // each printed line without its spaces
    const QString header = u"日期類別開支內容金額備註累積花費"_qs;
    QTest::newRow("the month, last record first")
        << WorkedExample << 0 << QStringList{header, u"12日交通Bus15月票135"_qs, u"5日餐費午餐120120"_qs};
    QTest::newRow("a query result, with its own running total")
        << (WorkedExample + QList<Line>{{u"12日"_qs, u"餐費"_qs, u"晚餐"_qs, u"80"_qs, u""_qs}}) << 1
        << QStringList{header, u"12日餐費晚餐8095"_qs, u"12日交通Bus15月票15"_qs};
    QTest::newRow("a month without records: the header line") << QList<Line>{} << 0 << QStringList{header};
}

void BrowserWindowTest::printsTheListAsItShows() {
    QFETCH(QList<Line>, month);
    QFETCH(int, pickAndQueryDay);
    QFETCH(QStringList, printed);
    // The printout is checked by reading its text back, so without the tool there is nothing to
    // compare and the test is skipped.
    if (!CanReadPdf())
        QSKIP("pdftotext is needed to read the printout back");
    PrintTarget target(PrintTarget::Via::PdfFile);
    writeMonth(u"2026年12月份支出記錄"_qs, month);
    // Comes after `writeMonth`, which creates `m_test`, and before the window opens, so that the
    // print run goes to the PDF file.
    target.serve(*m_test);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    if (pickAndQueryDay) {
        clickLine(pickAndQueryDay);
        button(u"查詢"_qs)->click();
        QVERIFY(query(u"查詢日期"_qs));
    }
    button(u"列印"_qs)->click();
    QWidget* panel = child<QWidget>(u"列印視窗"_qs);
    QVERIFY(panel->isVisible());
    QTest::mouseClick(panel->findChild<QWidget*>(u"確定列印"_qs), Qt::LeftButton);
    // A run without trouble asks nothing. `value(0)` gives an empty entry when the list is empty,
    // where `first` would not be allowed.
    QVERIFY2(m_test->messages().asked.isEmpty(), qPrintable(m_test->messages().asked.value(0).text));
    QVERIFY(panel->isHidden());
    QCOMPARE(ReadPdfTextLines(target.pdf()), printed);
}

void BrowserWindowTest::returnShowsTheMainWindow() {
    writeMonth(u"2026年12月份支出記錄"_qs, WorkedExample);
    open();
    QVERIFY(chooseMonth(u"2026年12月份支出記錄"_qs));
    // Becomes null by itself when the window is deleted, so the test can tell deletion from mere
    // hiding after `m_window` has been given up.
    QPointer<A_2> window = m_window;
    QCOMPARE(button(u"離開"_qs)->text(), u"返回"_qs);
    button(u"離開"_qs)->click();
    QCOMPARE(m_test->mainWindowShown, 1);
    m_window = nullptr;
    QTRY_VERIFY(window.isNull());
}

// Makes the program's `main`, with the application object that widgets need. The include below
// brings in the meta-object code, which has to be compiled here because the class with `Q_OBJECT`
// is declared in this source file and not in a header.
QTEST_MAIN(BrowserWindowTest)
#include "browser_window_test.moc"
