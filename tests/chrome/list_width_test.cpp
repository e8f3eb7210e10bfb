// The month lists of A_1 and A_2 and A_2's search result on the screens of the CTest entries (1280 x 1024,
// 800 x 600, 2560 x 2048 at 200 %): a line wider than its list gives way in its description, so that the amounts and
// running totals show whole, and what cannot be fitted scrolls with its cut cells marked; the lines printed and
// copied stay whole.
#include "browser_window.h"
#include "cell_text.h"
#include "codec.h"
#include "entry_window.h"
#include "fonts.h"
#include "test_context.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace {

const QString LongContent = QStringLiteral("午餐 雞腿便當（媽媽記在手機）");
const QString LongerContent = QStringLiteral("午餐 雞腿便當加滷蛋與燙青菜（媽媽記在手機，外婆生日）");

struct Record {
    QString day, category, content, amount, remark;
};

QByteArray MonthBytes(const QList<Record>& records) {
    QString text;
    for (const Record& r : records)
        text += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\"\r\n")
                    .arg(r.day, r.category, r.content, r.amount, r.remark);
    return Cp950(text);
}

// A family's month: long descriptions and a remark, running totals of five digits.
const QList<Record> FamilyMonth = {
    {u"1日"_qs, u"教育"_qs, u"安親班 十二月份學費（小明）"_qs, u"11500"_qs, u"轉帳"_qs},
    {u"3日"_qs, u"餐費"_qs, LongContent, u"313"_qs, u"媽媽記在手機"_qs},
    {u"12日"_qs, u"日常用品"_qs, u"衛生紙 洗衣精 牙膏（全聯）"_qs, u"324"_qs, QString()},
};

bool IsInk(QRgb pixel) {
    const QColor c(pixel);
    return std::abs(c.red() - 212) + std::abs(c.green() - 255) + std::abs(c.blue() - 212) > 120;
}

// The last column of pixels of the band (in device-independent pixels) that holds ink; -1 when there is none.
double LastInk(const QImage& image, const QRect& band) {
    const double ratio = image.devicePixelRatio();
    const int top = std::max(int(band.top() * ratio), 0);
    const int bottom = std::min(int((band.bottom() + 1) * ratio), image.height()) - 1;
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = top; y <= bottom; ++y)
            if (IsInk(image.pixel(x, y)))
                return x / ratio;
    return -1;
}

// The words of a text, as a person reads them apart.
QStringList Words(const QString& text) {
    return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class ListWidthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numbersShowWholeInTheList_data();
    void numbersShowWholeInTheList();
    void aLineThatCannotBeFittedScrollsWithItsCutsMarked_data();
    void aLineThatCannotBeFittedScrollsWithItsCutsMarked();

private:
    QListView* open(const QString& window);
    CellLineDelegate* delegate(QListView* list) { return dynamic_cast<CellLineDelegate*>(list->itemDelegate()); }

    std::unique_ptr<TestContext> m_test;
    QPointer<QWidget> m_window;
};

void ListWidthTest::initTestCase() {
    RegisterFontSubstitutions();
}

void ListWidthTest::init() {
    m_test = std::make_unique<TestContext>();
    // What the program measures of the screen for its 600-pixel layouts.
    m_test->screenHeightPixels = QGuiApplication::primaryScreen()->geometry().height();
}

void ListWidthTest::cleanup() {
    QToolTip::hideText();
    if (m_window)
        m_window->close();
    delete m_window.data();
    QVERIFY(OpenWindows().isEmpty());
    m_test.reset();
}

QListView* ListWidthTest::open(const QString& window) {
    if (window == u"A_1")
        m_window = new A_1(m_test->ctx(), m_test->showMenu());
    else
        m_window = new A_2(m_test->ctx(), m_test->showMenu());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    if (window == u"A_1")
        return m_window->findChild<QListView*>(u"支出清單"_qs);
    if (window == u"A_2") {
        m_window->findChild<QListWidget*>(u"檔案清單"_qs)->setCurrentRow(0);
        return m_window->findChild<QListView*>(u"紀錄清單"_qs);
    }
    // Every record of every month, found by the search.
    QTest::mouseClick(m_window->findChild<QWidget*>(u"搜尋"_qs), Qt::LeftButton);
    auto* start = m_window->findChild<QPushButton*>(u"開始搜尋"_qs);
    if (!QTest::qWaitFor([start] { return start->isEnabled(); }))
        return nullptr;
    QTest::mouseClick(start, Qt::LeftButton);
    if (!QTest::qWaitFor([start] { return start->isEnabled(); }))
        return nullptr;
    return m_window->findChild<QListView*>(u"搜尋結果"_qs);
}

void ListWidthTest::numbersShowWholeInTheList_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("content");     // of the second record
    QTest::addColumn<bool>("shortened");      // the long description gives way
    QTest::addColumn<QStringList>("amounts"); // of the lines after the title
    QTest::addColumn<QStringList>("totals");
    const QStringList latestFirst[] = {{u"324"_qs, u"313"_qs, u"11500"_qs}, {u"12137"_qs, u"11813"_qs, u"11500"_qs}};
    const QStringList asFound[] = {{u"11500"_qs, u"313"_qs, u"324"_qs}, {u"11500"_qs, u"11813"_qs, u"12137"_qs}};
    QTest::newRow("A_1") << u"A_1"_qs << LongContent << true << latestFirst[0] << latestFirst[1];
    // The record list is wider and its face smaller: the lines fit as they are.
    QTest::newRow("A_2") << u"A_2"_qs << LongContent << false << latestFirst[0] << latestFirst[1];
    // The search's list is as wide as the record list, its lines a month wider: a longer description does not fit.
    QTest::newRow("search") << u"search"_qs << LongerContent << true << asFound[0] << asFound[1];
}

void ListWidthTest::numbersShowWholeInTheList() {
    QFETCH(QString, window);
    QFETCH(QString, content);
    QFETCH(bool, shortened);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, totals);
    QList<Record> month = FamilyMonth;
    month[1].content = content;
    m_test->writeBytes(u"2026年12月份支出記錄.txt"_qs, MonthBytes(month));
    QListView* list = open(window);
    QVERIFY(list);
    QTRY_COMPARE(list->model()->rowCount(), 4);
    const QModelIndex longLine = list->model()->index(2, 0);
    QVERIFY(longLine.data().toString().contains(content)); // the line printed and copied is whole

    // Every column fits the list: nothing to scroll to, and the ink of every line ends in the list's filling.
    QTRY_VERIFY(!list->visualRect(list->model()->index(3, 0)).isEmpty());
    QTRY_VERIFY(!list->horizontalScrollBar()->isVisible());
    const QImage shot = list->viewport()->grab().toImage();
    const double cell = QFontMetricsF(list->font(), list).horizontalAdvance(u'0');
    for (int p = 0; p < 4; ++p) {
        const double last = LastInk(shot, list->visualRect(list->model()->index(p, 0)));
        QVERIFY2(
            last >= 0 && last < list->viewport()->width() - cell,
            qPrintable(QStringLiteral("line %1: ink up to %2 of %3").arg(p).arg(last).arg(list->viewport()->width())));
    }

    // What the list shows: the numbers and the heading whole, the description given way.
    CellLineDelegate* cells = delegate(list);
    QVERIFY(cells);
    const QStringList title = Words(cells->shownLine(list, list->model()->index(0, 0)).visibleText());
    QCOMPARE(title.mid(title.size() - 3), (QStringList{u"金額"_qs, u"備註"_qs, u"累積花費"_qs}));
    for (int p = 1; p < 4; ++p) {
        const QStringList words = Words(cells->shownLine(list, list->model()->index(p, 0)).visibleText());
        QCOMPARE(words.last(), totals.at(p - 1));
        QVERIFY2(words.contains(amounts.at(p - 1)), qPrintable(words.join(u'|')));
    }
    const QString shown = cells->shownLine(list, longLine).visibleText();
    if (!shortened) {
        QVERIFY2(shown.contains(content), qPrintable(shown));
        return;
    }
    QVERIFY2(shown.contains(u"午餐 雞腿") && !shown.contains(content) && shown.contains(u'…'), qPrintable(shown));

    // The description given way shows whole as the tooltip over it.
    const QRect line = list->visualRect(longLine);
    const qint64 contentCell = DisplayWidth(shown.first(shown.indexOf(u"午餐 雞腿")));
    const QPoint overContent(line.left() + int((contentCell + 4) * cell), line.center().y());
    QHelpEvent help(QEvent::ToolTip, overContent, list->viewport()->mapToGlobal(overContent));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), content);
}

// A category far too long for the list: the columns cannot give way enough. The list scrolls sideways, and a text
// cut by an edge of the list shows "…" there rather than the part in view, so that no number is misread.
void ListWidthTest::aLineThatCannotBeFittedScrollsWithItsCutsMarked_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("longLine");       // the line of the first record
    QTest::addColumn<QStringList>("totals"); // of the lines after the title
    QTest::newRow("A_2") << u"A_2"_qs << 3 << QStringList{u"12137"_qs, u"11813"_qs, u"11500"_qs};
    QTest::newRow("search") << u"search"_qs << 1 << QStringList{u"11500"_qs, u"11813"_qs, u"12137"_qs};
}

void ListWidthTest::aLineThatCannotBeFittedScrollsWithItsCutsMarked() {
    QFETCH(QString, window);
    QFETCH(int, longLine);
    QFETCH(QStringList, totals);
    const QString category = QStringLiteral("家庭日常生活必需用品與各項雜支及臨時開銷共用帳戶").repeated(2);
    QList<Record> month = FamilyMonth;
    month[0].category = category;
    m_test->writeBytes(u"2026年12月份支出記錄.txt"_qs, MonthBytes(month));
    QListView* list = open(window);
    QVERIFY(list);
    QTRY_COMPARE(list->model()->rowCount(), 4);
    QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
    CellLineDelegate* cells = delegate(list);
    QVERIFY(cells);

    const auto shownWords = [&](int position) {
        return Words(cells->shownLine(list, list->model()->index(position, 0)).visibleText());
    };
    // At every place the list is scrolled to, every word in view is whole or shows that it is cut; among them
    // numbers cut by the right or the left edge.
    QScrollBar* bar = list->horizontalScrollBar();
    int cutNumbers = 0;
    for (int value = 0; value <= bar->maximum(); value += 3) {
        bar->setValue(value);
        for (int p = 0; p < 4; ++p) {
            const QStringList words = shownWords(p);
            const QStringList whole = Words(list->model()->index(p, 0).data().toString());
            for (const QString& word : words) {
                QVERIFY2(word.contains(u'…') || whole.contains(word),
                         qPrintable(QStringLiteral("at %1: %2").arg(value).arg(words.join(u'|'))));
                bool number = false;
                QString(word).remove(u'…').toLongLong(&number);
                if (number && word.contains(u'…'))
                    ++cutNumbers;
            }
        }
    }
    QVERIFY(cutNumbers > 0);
    // Scrolled to its end, the list shows the running totals whole and the category marked as cut.
    bar->setValue(bar->maximum());
    QCOMPARE(shownWords(0).last(), u"累積花費"_qs);
    for (int p = 1; p < 4; ++p)
        QCOMPARE(shownWords(p).last(), totals.at(p - 1));
    QVERIFY(shownWords(longLine).first().startsWith(u'…'));
    // What is printed and copied keeps the whole category.
    QVERIFY(list->model()->index(longLine, 0).data().toString().contains(category));
}

QTEST_MAIN(ListWidthTest)
#include "list_width_test.moc"
