// The yearly summary window offscreen: the year list, choosing a year, the deferred steps and the grid they build.
#include "summary_table.h"
#include "summary_window.h"

#include "fonts.h"
#include "test_context.h"
#include "twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>
#if defined(_WIN32)
#include <QDir>
#include <qt_windows.h>
#endif

namespace {

using Entries = QList<QPair<QString, QString>>; // category, amount

void WriteMonth(TestContext& tc, const QString& year, int month, const Entries& entries) {
    QString text;
    for (const auto& [category, amount] : entries)
        text += QStringLiteral("\"3日\",\"%1\",\"項目\",\"%2\",\"\",\"12\",\"12\",\"vx\"\r\n").arg(category, amount);
    tc.writeBytes(year + QString::number(month) + QStringLiteral("月份支出記錄.txt"), Cp950(text));
}

void WriteCategories(TestContext& tc, const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += u'"' + name + QStringLiteral("\"\r\n");
    tc.writeBytes(QStringLiteral("開支種類.txt"), Cp950(text));
}

QString Indexed(const QString& name, int index) {
    return name + u'(' + QString::number(index) + u')';
}

// What each step saw of the next one right after it ran: whether its timer was started, and with which interval.
struct StepWatch {
    struct Seen {
        QString step;
        bool nextActive = false;
        int nextInterval = 0;
    };
    QList<Seen> seen;
    int tablesDone = 0;

    explicit StepWatch(QWidget* window) {
        const QStringList chain{QStringLiteral("查詢檔案"), QStringLiteral("自動排版"), QStringLiteral("寫入開支資料"),
                                QStringLiteral("自動排框")};
        for (qsizetype i = 0; i < chain.size(); ++i) {
            auto* timer = window->findChild<QTimer*>(chain[i]);
            QTimer* next = i + 1 < chain.size() ? window->findChild<QTimer*>(chain[i + 1]) : nullptr;
            // Connected after the window's own handler, so this runs once the step is done.
            QObject::connect(timer, &QTimer::timeout, window, [this, name = chain[i], next] {
                seen.append({name, next && next->isActive(), next ? next->interval() : 0});
                if (!next)
                    ++tablesDone;
            });
        }
    }
};

class Window {
public:
    // `state` stands for the main menu's, which outlives every opening of the window.
    Window(TestContext& tc, SummaryState& state)
        : w(std::make_unique<總和>(tc.ctx(), state, tc.showMenu())), watch(w.get()) {
        w->show();
    }

    QComboBox* year() const { return w->findChild<QComboBox*>(QStringLiteral("查詢年")); }
    QLabel* value(int month, int row) const {
        return w->findChild<QLabel*>(Indexed(QStringLiteral("月字") + QString::number(month), row));
    }
    QFrame* monthBox(int month, int row) const {
        return w->findChild<QFrame*>(Indexed(QStringLiteral("月框") + QString::number(month), row));
    }
    QLabel* name(int row) const { return w->findChild<QLabel*>(Indexed(QStringLiteral("項目名稱"), row)); }
    QFrame* nameBox(int row) const { return w->findChild<QFrame*>(Indexed(QStringLiteral("支出項目"), row)); }
    QWidget* panel() const { return w->findChild<QWidget*>(QStringLiteral("總合資料")); }
    QTimer* timer(const QString& name) const { return w->findChild<QTimer*>(name); }
    bool anyStepPending() const {
        const auto timers = w->findChildren<QTimer*>();
        for (QTimer* t : timers)
            if (t->isActive())
                return true;
        return false;
    }

    // Chooses an entry from the open list with the mouse, as a user does.
    void choose(const QString& text) const {
        QComboBox* box = year();
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->showPopup();
        QAbstractItemView* view = box->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex item = view->model()->index(index, 0);
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        QTRY_VERIFY(!view->isVisible());
    }
    // Chooses a year and waits until its table is complete.
    void query(const QString& text) {
        const int before = watch.tablesDone;
        choose(text);
        QTRY_COMPARE(watch.tablesDone, before + 1);
        QVERIFY(!anyStepPending());
    }
    void close() {
        QVERIFY(!anyStepPending());
        w->close();
    }

    std::unique_ptr<總和> w;
    StepWatch watch;
};

bool Bold(const QLabel* label) {
    return label->font().bold();
}
QColor Colour(const QFrame* box) {
    return box->palette().color(QPalette::Window);
}

// The text stands 140 twips from the right edge of its box (within a pixel of rounding).
bool RightAligned(const QFrame* box, const QLabel* label) {
    const int gap = box->width() - (label->x() + label->width());
    return qAbs(gap - Twips(140)) <= 1;
}

} // namespace

class SummaryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFontSubstitutions(); } // the faces the program shows, which the field must fit
    void cleanup();
    void yearList_data();
    void yearList();
    void yearTextsShowWhole();
    void typingNeverStartsAQuery();
    void yearWithoutMonthFiles();
    void monthsOfAYear();
    void categoryFileMissingOrEmpty_data();
    void categoryFileMissingOrEmpty();
    void categoriesChangeBetweenQueries();
    void unlistedCategoriesGetGreyRows();
    void everyCategoryUnlistedWithoutACategoryFile();
    void columnsNeverShrink();
    void secondChoiceWhileStepsPending_data();
    void secondChoiceWhileStepsPending();
    void editingWhileStepsPendingKeepsTheChosenYear();
    void fortyCategories();
    void unreadableFileStopsTheQuery_data();
    void unreadableFileStopsTheQuery();
    void leavingAndReopening();
};

void SummaryWindowTest::cleanup() {
    QVERIFY(OpenWindows().isEmpty());
}

void SummaryWindowTest::yearList_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("years");
    QTest::newRow("2026") << QDate(2026, 12, 22)
                          << QStringList{QStringLiteral("2026年"), QStringLiteral("2025年"), QStringLiteral("2024年"),
                                         QStringLiteral("2023年"), QStringLiteral("2022年"), QStringLiteral("2021年"),
                                         QStringLiteral("2020年"), QStringLiteral("2019年"), QStringLiteral("2018年"),
                                         QStringLiteral("2017年"), QStringLiteral("2016年"), QStringLiteral("2015年"),
                                         QStringLiteral("2014年"), QStringLiteral("2013年"), QStringLiteral("2012年"),
                                         QStringLiteral("2011年"), QStringLiteral("2010年"), QStringLiteral("2009年"),
                                         QStringLiteral("2008年"), QStringLiteral("2007年"), QStringLiteral("2006年")};
    QTest::newRow("first year") << QDate(2006, 1, 1) << QStringList{QStringLiteral("2006年")};
    QTest::newRow("before 2006") << QDate(2005, 6, 1) << QStringList{};
}

void SummaryWindowTest::yearList() {
    QFETCH(QDate, today);
    QFETCH(QStringList, years);
    TestContext tc(QDateTime(today, QTime(9, 0)));
    SummaryState state;
    Window win(tc, state);
    QStringList shown;
    for (int i = 0; i < win.year()->count(); ++i)
        shown << win.year()->itemText(i);
    QCOMPARE(shown, years);
    QCOMPARE(win.year()->currentIndex(), -1);
    QCOMPARE(win.year()->currentText(), QStringLiteral("年"));
    // Nothing is shown and nothing runs before a choice.
    QVERIFY(win.nameBox(0)->isHidden());
    QVERIFY(win.monthBox(1, 0)->isHidden());
    QVERIFY(!win.anyStepPending());
    win.close();
}

// A year in the field shows whole, from its first pixel: a field too narrow for its text scrolls it so that the end
// shows, with the cursor there, and cuts off its beginning.
void SummaryWindowTest::yearTextsShowWhole() {
    TestContext tc;
    SummaryState state;
    Window win(tc, state);
    QLineEdit* edit = win.year()->lineEdit();
    const QFontMetricsF metrics(edit->font());
    QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
    // The field scrolls its text when it paints.
    const auto cursorX = [edit] {
        edit->repaint();
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    for (int i = 0; i < win.year()->count(); ++i) {
        win.year()->setCurrentIndex(i);
        const QString text = win.year()->currentText();
        QCOMPARE(edit->cursorPosition(), text.size());
        const int end = cursorX();
        edit->setCursorPosition(0); // scrolls back to the beginning, if the text was scrolled
        const int start = cursorX();
        QVERIFY2(qAbs(end - start - metrics.horizontalAdvance(text)) <= 1,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels shown from the start")
                                .arg(text)
                                .arg(end - start)
                                .arg(metrics.horizontalAdvance(text))));
    }
    QVERIFY(!win.anyStepPending());
    win.close();
}

void SummaryWindowTest::typingNeverStartsAQuery() {
    TestContext tc;
    SummaryState state;
    WriteMonth(tc, QStringLiteral("2026年"), 1, {{QStringLiteral("餐費"), QStringLiteral("5")}});
    WriteMonth(tc, QStringLiteral("2013年"), 1, {{QStringLiteral("餐費"), QStringLiteral("5")}});
    Window win(tc, state);
    QLineEdit* edit = win.year()->lineEdit();
    edit->setFocus();

    // Emptying the field puts the current year back at once.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(win.year()->currentText(), QStringLiteral("2026年"));
    edit->clear();
    QCOMPARE(win.year()->currentText(), QStringLiteral("2026年"));

    // Typing a listed year, even with Enter and leaving the field, is no choice.
    edit->selectAll();
    typeText(edit, QStringLiteral("2013年"));
    QCOMPARE(win.year()->currentText(), QStringLiteral("2013年"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    win.w->findChild<QPushButton*>(QStringLiteral("離開"))->setFocus();
    // Other typed text stays as typed.
    edit->selectAll();
    typeText(edit, QStringLiteral("20"));
    QCOMPARE(win.year()->currentText(), QStringLiteral("20"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!win.anyStepPending());
    QVERIFY(tc.messages().asked.isEmpty());

    // The arrow keys choose an entry, like the mouse.
    win.year()->setCurrentIndex(1);
    QTest::keyClick(win.year(), Qt::Key_Up);
    QCOMPARE(win.year()->currentText(), QStringLiteral("2026年"));
    QVERIFY(win.timer(QStringLiteral("查詢檔案"))->isActive());
    QTRY_COMPARE(win.watch.tablesDone, 1);
    win.close();
}

void SummaryWindowTest::yearWithoutMonthFiles() {
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐費")});
    WriteMonth(tc, QStringLiteral("2026年"), 2, {{QStringLiteral("餐費"), QStringLiteral("75")}});
    Window win(tc, state);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(win.value(2, 1)->text(), QStringLiteral("75"));

    win.choose(QStringLiteral("2013年"));
    QCOMPARE(tc.messages().asked.size(), 1);
    const auto& asked = tc.messages().asked.first();
    QCOMPARE(asked.title, QStringLiteral("錯誤提示"));
    QCOMPARE(asked.text, QStringLiteral("查無 2013年份支出記錄"));
    QCOMPARE(asked.icon, MessageIcon::Critical);
    QCOMPARE(asked.buttons, MessageButtons::Ok);
    QVERIFY(!win.anyStepPending());
    // The values become 0; what was shown stays shown, headings and names unchanged.
    for (int m = 1; m <= 2; ++m)
        for (int row = 1; row <= 2; ++row) {
            QCOMPARE(win.value(m, row)->text(), QStringLiteral("0"));
            QVERIFY(win.monthBox(m, row)->isVisibleTo(win.w.get()));
        }
    QCOMPARE(win.value(2, 0)->text(), QStringLiteral("2月份"));
    QCOMPARE(win.name(1)->text(), QStringLiteral("餐費"));
    QVERIFY(win.nameBox(2)->isVisibleTo(win.w.get()));
    win.close();
}

void SummaryWindowTest::monthsOfAYear() {
    TestContext tc;
    SummaryState state;
    const QString food = QStringLiteral("餐費");
    const QString bus = QStringLiteral("交通");
    WriteCategories(tc, {food, bus, QStringLiteral("醫療保健")});
    WriteMonth(tc, QStringLiteral("2026年"), 5,
               {{food, QStringLiteral("100")},
                {food, QStringLiteral("abc")},
                {food, QStringLiteral("12.50")},
                {bus, QStringLiteral("0.1")},
                {bus, QStringLiteral("0.2")},
                {QStringLiteral("其他"), QStringLiteral("999")}});
    WriteMonth(tc, QStringLiteral("2026年"), 7, {{food, QStringLiteral("-30")}});
    Window win(tc, state);

    win.choose(QStringLiteral("2026年"));
    QTimer* search = win.timer(QStringLiteral("查詢檔案"));
    QVERIFY(search->isActive());
    QVERIFY(search->isSingleShot());
    QCOMPARE(search->interval(), 250);
    QTRY_COMPARE(win.watch.tablesDone, 1);
    // Each step started the next one, 100 ms each.
    QCOMPARE(win.watch.seen.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(win.watch.seen[i].nextActive);
        QCOMPARE(win.watch.seen[i].nextInterval, 100);
    }

    QCOMPARE(state.yearMonths, (QList<int>{5, 7}));
    QCOMPARE(state.lastMonth, 7);
    QCOMPARE(state.totalRow, 4);

    QCOMPARE(win.name(0)->text(), QStringLiteral("支出名稱"));
    QCOMPARE(win.name(1)->text(), food);
    QCOMPARE(win.name(3)->text(), QStringLiteral("醫療保健"));
    // The category that is not in the file gets a row of its own below the listed ones.
    QCOMPARE(win.name(4)->text(), QStringLiteral("其他"));
    QCOMPARE(win.name(5)->text(), QStringLiteral("共計 : "));
    QCOMPARE(win.value(5, 1)->text(), QStringLiteral("112.5"));
    QCOMPARE(win.value(5, 2)->text(), QStringLiteral("0.3"));
    QCOMPARE(win.value(7, 1)->text(), QStringLiteral("-30"));
    QCOMPARE(win.value(5, 3)->text(), QStringLiteral("0"));
    // The other category counts in its row and in the total row.
    QCOMPARE(win.value(5, 4)->text(), QStringLiteral("999"));
    QCOMPARE(win.value(5, 5)->text(), QStringLiteral("1111.8"));
    QCOMPARE(win.value(7, 5)->text(), QStringLiteral("-30"));
    QCOMPARE(win.value(6, 5)->text(), QStringLiteral("0"));

    // Months 1 to 7 are shown (June with 0), August to December are not.
    for (int m = 1; m <= 12; ++m)
        for (int row = 0; row <= 5; ++row)
            QCOMPARE(win.monthBox(m, row)->isVisibleTo(win.w.get()), m <= 7);
    for (int row = 0; row <= 5; ++row)
        QVERIFY(win.nameBox(row)->isVisibleTo(win.w.get()));
    QVERIFY(win.nameBox(6)->isHidden());
    QVERIFY(win.monthBox(1, 6)->isHidden());

    // Colours and weights: headings, names, values and the bold total row.
    QCOMPARE(Colour(win.nameBox(0)), QColor(192, 192, 255));
    QCOMPARE(Colour(win.nameBox(2)), QColor(192, 255, 192));
    QCOMPARE(Colour(win.monthBox(3, 0)), QColor(255, 224, 192));
    QCOMPARE(Colour(win.monthBox(3, 2)), QColor(255, 255, 192));
    QVERIFY(Bold(win.value(3, 0)));
    QVERIFY(!Bold(win.value(3, 2)));
    QVERIFY(!Bold(win.name(0)));
    QVERIFY(!Bold(win.name(2)));
    QCOMPARE(Colour(win.nameBox(5)), QColor(192, 192, 255));
    QVERIFY(Bold(win.name(5)));
    for (int m = 1; m <= 7; ++m) {
        QCOMPARE(Colour(win.monthBox(m, 5)), QColor(192, 192, 255));
        QVERIFY(Bold(win.value(m, 5)));
    }

    // Widths: 255 more than the widest text, texts 140 from the right edge, columns overlapping their neighbours.
    double widestName = 120;
    for (int row = 0; row <= 5; ++row)
        widestName = std::max(widestName, SummaryTable::textWidth(win.name(row)));
    for (int row = 0; row <= 5; ++row) {
        QVERIFY(qAbs(win.nameBox(row)->width() - Twips(255 + int(std::nearbyint(widestName)))) <= 1);
        QVERIFY(RightAligned(win.nameBox(row), win.name(row)));
        QVERIFY(qAbs(win.monthBox(1, row)->x() - (win.nameBox(row)->x() + win.nameBox(row)->width() - 1)) <= 1);
        for (int m = 1; m <= 12; ++m) {
            QVERIFY(RightAligned(win.monthBox(m, row), win.value(m, row)));
            QVERIFY(qAbs(win.monthBox(m, row)->width() - Twips(255 + state.monthColumnWidth[size_t(m - 1)])) <= 1);
            QVERIFY(state.monthColumnWidth[size_t(m - 1)] >= int(SummaryTable::textWidth(win.value(m, row))));
            if (m > 1)
                QVERIFY(qAbs(win.monthBox(m, row)->x() -
                             (win.monthBox(m - 1, row)->x() + win.monthBox(m - 1, row)->width() - 1)) <= 1);
        }
    }
    // Rows share their borders; the panel ends with the total row.
    QVERIFY(qAbs(win.monthBox(1, 1)->y() - (win.monthBox(1, 0)->y() + win.monthBox(1, 0)->height() - 1)) <= 1);
    QCOMPARE(win.panel()->height(), Twips(300 * 5 + 320));
    win.close();
}

void SummaryWindowTest::categoryFileMissingOrEmpty_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("totalRow");
    QTest::addColumn<int>("panelHeight"); // twips
    QTest::newRow("no category file") << false << 0 << 320;
    QTest::newRow("empty category file") << true << 1 << 620;
}

void SummaryWindowTest::categoryFileMissingOrEmpty() {
    QFETCH(bool, fileExists);
    QFETCH(int, totalRow);
    QFETCH(int, panelHeight);
    TestContext tc;
    SummaryState state;
    if (fileExists)
        tc.writeBytes(QStringLiteral("開支種類.txt"), QByteArray());
    // A month without records: with records, their categories would be rows (everyCategoryUnlistedWithoutACategoryFile).
    WriteMonth(tc, QStringLiteral("2026年"), 3, {});
    Window win(tc, state);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(state.totalRow, totalRow);
    QCOMPARE(win.panel()->height(), Twips(panelHeight));
    // The name column stays hidden; the shown months carry the total row's look in row totalRow.
    QVERIFY(win.nameBox(0)->isHidden());
    for (int m = 1; m <= 3; ++m) {
        QCOMPARE(win.value(m, 0)->text(), QString::number(m) + QStringLiteral("月份"));
        for (int row = 0; row <= totalRow; ++row)
            QVERIFY(win.monthBox(m, row)->isVisibleTo(win.w.get()));
        QVERIFY(win.monthBox(m, totalRow + 1)->isHidden());
        QCOMPARE(Colour(win.monthBox(m, totalRow)), QColor(192, 192, 255));
        QVERIFY(Bold(win.value(m, totalRow)));
        if (totalRow == 1)
            QCOMPARE(win.value(m, 1)->text(), QStringLiteral("0"));
    }
    QVERIFY(win.monthBox(4, 0)->isHidden());
    win.close();
}

void SummaryWindowTest::categoriesChangeBetweenQueries() {
    TestContext tc;
    SummaryState state;
    const QStringList four{QStringLiteral("餐費"), QStringLiteral("交通"), QStringLiteral("房租"),
                           QStringLiteral("娛樂")};
    // Month M holds one record of category M, as far as the categories are listed: a record of an unlisted
    // category would have a row of its own.
    const auto writeMonths = [&](qsizetype listed) {
        for (qsizetype i = 0; i < four.size(); ++i)
            WriteMonth(tc, QStringLiteral("2026年"), int(i) + 1,
                       i < listed ? Entries{{four[i], QStringLiteral("10")}} : Entries{});
        WriteCategories(tc, four.mid(0, listed));
    };
    writeMonths(3);
    Window win(tc, state);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(win.name(4)->text(), QStringLiteral("共計 : "));

    // Fewer categories: the rows below the new total row stay shown with their names and 0, the old total row
    // keeps its look.
    writeMonths(1);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(state.totalRow, 2);
    QCOMPARE(win.name(2)->text(), QStringLiteral("共計 : "));
    QCOMPARE(win.value(1, 2)->text(), QStringLiteral("10"));
    QCOMPARE(win.name(3)->text(), QStringLiteral("房租"));
    QCOMPARE(win.name(4)->text(), QStringLiteral("共計 : "));
    for (int row = 3; row <= 4; ++row) {
        QVERIFY(win.nameBox(row)->isVisibleTo(win.w.get()));
        for (int m = 1; m <= 4; ++m)
            QCOMPARE(win.value(m, row)->text(), QStringLiteral("0"));
    }
    QCOMPARE(Colour(win.nameBox(4)), QColor(192, 192, 255));
    QVERIFY(Bold(win.name(4)));
    QCOMPARE(Colour(win.monthBox(2, 4)), QColor(192, 192, 255));
    QVERIFY(Bold(win.value(2, 4)));

    // More categories again: a former total row that now holds a category looks like a category row.
    writeMonths(4);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(win.name(2)->text(), QStringLiteral("交通"));
    QCOMPARE(win.value(2, 2)->text(), QStringLiteral("10"));
    QCOMPARE(Colour(win.nameBox(2)), QColor(192, 255, 192));
    QVERIFY(!Bold(win.name(2)));
    QCOMPARE(Colour(win.monthBox(1, 2)), QColor(255, 255, 192));
    QVERIFY(!Bold(win.value(1, 2)));
    QCOMPARE(win.value(1, 5)->text(), QStringLiteral("10"));
    QVERIFY(Bold(win.value(1, 5)));
    win.close();
}

void SummaryWindowTest::unlistedCategoriesGetGreyRows() {
    TestContext tc;
    SummaryState state;
    const QString food = QStringLiteral("餐費");
    const QString bus = QStringLiteral("交通");
    const QString gifts = QStringLiteral("禮金禮物");
    const QString old = QStringLiteral("舊類");
    // 禮金禮物 was deleted from the list in December, 舊類 long before; their records stay in the months.
    WriteCategories(tc, {food, bus});
    WriteMonth(tc, QStringLiteral("2026年"), 11, {{old, QStringLiteral("10")}, {food, QStringLiteral("5")}});
    WriteMonth(tc, QStringLiteral("2026年"), 12,
               {{food, QStringLiteral("100")}, {gifts, QStringLiteral("600")}, {bus, QStringLiteral("6141")}});
    Window win(tc, state);
    QLabel* note = win.w->findChild<QLabel*>(QStringLiteral("未列種類說明"));
    QVERIFY(note);
    QVERIFY(note->isHidden());
    win.query(QStringLiteral("2026年"));

    // Below the listed rows, in the order they first occur in the year; the total row counts every record.
    QCOMPARE(state.totalRow, 3);
    const QStringList names{QStringLiteral("支出名稱"), food, bus, old, gifts, QStringLiteral("共計 : ")};
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(win.name(row)->text(), names[row]);
        QVERIFY(win.nameBox(row)->isVisibleTo(win.w.get()));
        QVERIFY(win.monthBox(12, row)->isVisibleTo(win.w.get()));
    }
    QVERIFY(win.nameBox(6)->isHidden());
    QCOMPARE(win.value(12, 4)->text(), QStringLiteral("600"));
    QCOMPARE(win.value(11, 3)->text(), QStringLiteral("10"));
    QCOMPARE(win.value(12, 5)->text(), QStringLiteral("6841"));
    QCOMPARE(win.value(11, 5)->text(), QStringLiteral("15"));
    QCOMPARE(win.panel()->height(), Twips(300 * 5 + 315));

    // Grey, with a word on what they are; the listed rows and the total row keep their looks.
    for (int row = 3; row <= 4; ++row) {
        QCOMPARE(Colour(win.nameBox(row)), SummaryTable::UnlistedNameColour);
        QCOMPARE(win.name(row)->palette().color(QPalette::WindowText), SummaryTable::UnlistedTextColour);
        QVERIFY(!win.name(row)->toolTip().isEmpty());
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(Colour(win.monthBox(m, row)), SummaryTable::UnlistedValueColour);
    }
    QCOMPARE(Colour(win.nameBox(2)), QColor(192, 255, 192));
    QVERIFY(win.name(2)->toolTip().isEmpty());
    QCOMPARE(Colour(win.nameBox(5)), QColor(192, 192, 255));
    QVERIFY(Bold(win.name(5)));
    QVERIFY(Bold(win.value(12, 5)));
    QVERIFY(note->isVisible());
    QVERIFY(RightAligned(win.nameBox(4), win.name(4)));

    // Listed again: the same rows in their categories' colours, and no word on grey rows.
    WriteCategories(tc, {food, bus, old, gifts});
    win.query(QStringLiteral("2026年"));
    QCOMPARE(state.totalRow, 5);
    QCOMPARE(win.name(4)->text(), gifts);
    QCOMPARE(Colour(win.nameBox(4)), QColor(192, 255, 192));
    QCOMPARE(Colour(win.monthBox(12, 4)), QColor(255, 255, 192));
    QVERIFY(win.name(4)->toolTip().isEmpty());
    QCOMPARE(win.value(12, 5)->text(), QStringLiteral("6841"));
    QVERIFY(note->isHidden());
    win.close();
}

void SummaryWindowTest::everyCategoryUnlistedWithoutACategoryFile() {
    TestContext tc;
    SummaryState state;
    WriteMonth(tc, QStringLiteral("2026年"), 3, {{QStringLiteral("餐費"), QStringLiteral("5")},
                                                  {QStringLiteral("交通"), QStringLiteral("7")}});
    Window win(tc, state);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(state.totalRow, 0);
    QCOMPARE(win.name(1)->text(), QStringLiteral("餐費"));
    QCOMPARE(win.name(2)->text(), QStringLiteral("交通"));
    QCOMPARE(win.name(3)->text(), QStringLiteral("共計 : "));
    QVERIFY(win.nameBox(1)->isVisibleTo(win.w.get()));
    QCOMPARE(Colour(win.nameBox(1)), SummaryTable::UnlistedNameColour);
    QCOMPARE(win.value(3, 3)->text(), QStringLiteral("12"));
    QVERIFY(Bold(win.value(3, 3)));
    win.close();
}

void SummaryWindowTest::columnsNeverShrink() {
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐")});
    WriteMonth(tc, QStringLiteral("2025年"), 1, {{QStringLiteral("餐"), QStringLiteral("123456789.125")}});
    WriteMonth(tc, QStringLiteral("2026年"), 1, {{QStringLiteral("餐"), QStringLiteral("1")}});
    std::array<int, 12> wide{};
    int wideBox = 0;
    {
        Window win(tc, state);
        win.query(QStringLiteral("2025年"));
        wide = state.monthColumnWidth;
        wideBox = win.monthBox(1, 1)->width();
        QVERIFY(wide[0] >= int(SummaryTable::textWidth(win.value(1, 1))));
        // Small values in the same window keep the width.
        win.query(QStringLiteral("2026年"));
        QCOMPARE(state.monthColumnWidth, wide);
        QCOMPARE(win.monthBox(1, 1)->width(), wideBox);
        // The name column is never narrower than 375 twips, however short the names.
        QVERIFY(win.nameBox(1)->width() >= Twips(375) - 1);
        win.close();
    }
    // ...and so do the queries of a window opened again.
    Window again(tc, state);
    again.query(QStringLiteral("2026年"));
    QCOMPARE(state.monthColumnWidth, wide);
    QCOMPARE(again.monthBox(1, 1)->width(), wideBox);
    // A month column is at least as wide as its bold heading.
    for (int m = 1; m <= 12; ++m)
        QVERIFY(wide[size_t(m - 1)] >= int(SummaryTable::textWidth(again.value(m, 0))));
    again.close();
}

void SummaryWindowTest::secondChoiceWhileStepsPending_data() {
    QTest::addColumn<QString>("pendingStep"); // the step whose timer runs when the second choice comes
    QTest::newRow("file search pending") << QStringLiteral("查詢檔案");
    QTest::newRow("naming pending") << QStringLiteral("自動排版");
    QTest::newRow("summing pending") << QStringLiteral("寫入開支資料");
    QTest::newRow("sizing pending") << QStringLiteral("自動排框");
}

void SummaryWindowTest::secondChoiceWhileStepsPending() {
    QFETCH(QString, pendingStep);
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐費")});
    for (int m = 1; m <= 12; ++m)
        WriteMonth(tc, QStringLiteral("2025年"), m, {{QStringLiteral("餐費"), QStringLiteral("1000")}});
    WriteMonth(tc, QStringLiteral("2026年"), 2, {{QStringLiteral("餐費"), QStringLiteral("7")}});
    Window win(tc, state);
    win.choose(QStringLiteral("2025年"));
    QTRY_VERIFY(win.timer(pendingStep)->isActive());
    win.choose(QStringLiteral("2026年"));
    QTRY_COMPARE(win.watch.tablesDone, 1);
    // Nothing of the first choice is left to run.
    QVERIFY(!win.anyStepPending());
    QCOMPARE(state.yearMonths, QList<int>{2});
    QCOMPARE(state.lastMonth, 2);
    QCOMPARE(win.value(2, 1)->text(), QStringLiteral("7"));
    QCOMPARE(win.value(2, 2)->text(), QStringLiteral("7"));
    for (int m = 3; m <= 12; ++m)
        QCOMPARE(win.value(m, 1)->text(), QStringLiteral("0"));
    win.close();
}

void SummaryWindowTest::editingWhileStepsPendingKeepsTheChosenYear() {
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐費")});
    WriteMonth(tc, QStringLiteral("2026年"), 3, {{QStringLiteral("餐費"), QStringLiteral("9")}});
    WriteMonth(tc, QStringLiteral("2013年"), 3, {{QStringLiteral("餐費"), QStringLiteral("500")}});
    Window win(tc, state);
    win.choose(QStringLiteral("2026年"));
    QTRY_VERIFY(win.timer(QStringLiteral("寫入開支資料"))->isActive());
    // Typing another year is no choice: the steps under way finish the year that was chosen.
    QLineEdit* edit = win.year()->lineEdit();
    edit->selectAll();
    typeText(edit, QStringLiteral("2013年"));
    QTRY_COMPARE(win.watch.tablesDone, 1);
    QCOMPARE(win.value(3, 1)->text(), QStringLiteral("9"));
    QCOMPARE(win.value(3, 2)->text(), QStringLiteral("9"));
    QVERIFY(tc.messages().asked.isEmpty());
    win.close();
}

void SummaryWindowTest::fortyCategories() {
    TestContext tc;
    SummaryState state;
    QStringList names;
    Entries entries;
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("類別%1").arg(i);
        entries.append({names.last(), QString::number(i)});
    }
    WriteCategories(tc, names);
    WriteMonth(tc, QStringLiteral("2026年"), 12, entries);
    Window win(tc, state);
    win.query(QStringLiteral("2026年"));
    QCOMPARE(state.totalRow, 41);
    QCOMPARE(win.name(40)->text(), QStringLiteral("類別40"));
    QCOMPARE(win.value(12, 40)->text(), QStringLiteral("40"));
    QCOMPARE(win.name(41)->text(), QStringLiteral("共計 : "));
    QCOMPARE(win.value(12, 41)->text(), QStringLiteral("820")); // 1 + 2 + ... + 40
    QVERIFY(win.nameBox(41)->isVisibleTo(win.w.get()));
    QCOMPARE(win.panel()->height(), Twips(300 * 41 + 315));

    // The table is taller than the window: it scrolls, and the total row can be brought into view.
    auto* scroll = win.w->findChild<QScrollArea*>(QStringLiteral("總合資料捲動"));
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QFrame* total = win.monthBox(12, 41);
    scroll->ensureWidgetVisible(total, 0, 0);
    const QRect inViewport(total->mapTo(scroll->viewport(), QPoint(0, 0)), total->size());
    QVERIFY(scroll->viewport()->rect().contains(inViewport));
    QVERIFY(scroll->geometry().bottom() < win.w->height());
    win.close();
}

void SummaryWindowTest::unreadableFileStopsTheQuery_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("category file") << QStringLiteral("開支種類.txt");
    QTest::newRow("month file") << QStringLiteral("2026年2月份支出記錄.txt");
}

void SummaryWindowTest::unreadableFileStopsTheQuery() {
    QFETCH(QString, file);
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐費")});
    WriteMonth(tc, QStringLiteral("2026年"), 1, {{QStringLiteral("餐費"), QStringLiteral("5")}});
    WriteMonth(tc, QStringLiteral("2026年"), 2, {{QStringLiteral("餐費"), QStringLiteral("6")}});
#if defined(_WIN32)
    // Windows has no file whose reading fails for everyone: one held open without sharing refuses every reader.
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(tc.path(file)).utf16()),
                                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
#else
    // An ordinary file whose reading fails, even for the superuser.
    QVERIFY(QFile::remove(tc.path(file)));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), tc.path(file)));
#endif
    Window win(tc, state);
    win.choose(QStringLiteral("2026年"));
    QTRY_COMPARE(tc.messages().asked.size(), 1);
    const auto asked = tc.messages().asked.first();
    QCOMPARE(asked.title, QStringLiteral("錯誤提示"));
    QCOMPARE(asked.icon, MessageIcon::Critical);
    QVERIFY2(asked.text.contains(file), qPrintable(asked.text));
    QVERIFY(!win.anyStepPending());
    QCOMPARE(win.watch.tablesDone, 0);

    // The window stays usable: once the file reads again, the next choice builds the table.
#if defined(_WIN32)
    CloseHandle(held);
#endif
    QVERIFY(QFile::remove(tc.path(file)));
    if (file.startsWith(QStringLiteral("開支")))
        WriteCategories(tc, {QStringLiteral("餐費")});
    else
        WriteMonth(tc, QStringLiteral("2026年"), 2, {{QStringLiteral("餐費"), QStringLiteral("6")}});
    win.query(QStringLiteral("2026年"));
    QCOMPARE(win.value(2, 1)->text(), QStringLiteral("6"));
    QCOMPARE(win.value(1, 2)->text(), QStringLiteral("5"));
    win.close();
}

void SummaryWindowTest::leavingAndReopening() {
    TestContext tc;
    SummaryState state;
    WriteCategories(tc, {QStringLiteral("餐費"), QStringLiteral("交通")});
    WriteMonth(tc, QStringLiteral("2026年"), 4, {{QStringLiteral("交通"), QStringLiteral("15")}});
    {
        Window win(tc, state);
        win.query(QStringLiteral("2026年"));
        QTest::mouseClick(win.w->findChild<QPushButton*>(QStringLiteral("離開")), Qt::LeftButton);
        QCOMPARE(tc.mainWindowShown, 1);
        QVERIFY(!win.w->isVisible());
    }
    // Opened again: an empty panel, the text "年", the year list filled, the query state kept.
    QVERIFY(QFile::remove(tc.path(QStringLiteral("開支種類.txt"))));
    Window again(tc, state);
    QCOMPARE(again.year()->currentText(), QStringLiteral("年"));
    QCOMPARE(again.year()->count(), 21);
    QVERIFY(again.nameBox(0)->isHidden());
    QVERIFY(again.monthBox(4, 1)->isHidden());
    QCOMPARE(again.name(1)->text(), QStringLiteral("什費用"));
    QCOMPARE(state.totalRow, 3);
    // Without a category file the rows of the last read in this run are named again.
    again.query(QStringLiteral("2026年"));
    QCOMPARE(again.name(1)->text(), QStringLiteral("餐費"));
    QCOMPARE(again.name(2)->text(), QStringLiteral("交通"));
    QCOMPARE(again.value(4, 2)->text(), QStringLiteral("15"));
    QCOMPARE(again.value(4, 3)->text(), QStringLiteral("15"));
    again.close();
}

QTEST_MAIN(SummaryWindowTest)
#include "summary_window_test.moc"
