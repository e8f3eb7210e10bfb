/*
 * Checks the text and position rules of the entry form as plain function calls, with no window or
 * file involved. Qt Test calls a slot once for each row that its _data partner adds, and the slot
 * fetches the columns by name, so names and types must agree on both sides. The record search
 * alone needs prepared input: two lists of short texts become months through a shared helper
 * before they are compared. No slot leaves state behind for another, so they can run in any order
 * or singly.
 */
#include "entry_rules.h"

#include <QTest>

using namespace EntryRules;

// A _data slot is tied to its test by name alone; renaming one without the other leaves the test
// without its rows. The last two slots have no partner and run once.
class EntryRulesTest : public QObject {
    Q_OBJECT
private slots:
    void amountNumber_data();
    void amountNumber();
    void amountTyped_data();
    void amountTyped();
    void recordFoundAgain_data();
    void recordFoundAgain();
    void safeEntryText_data();
    void safeEntryText();
    void saveButtons_data();
    void saveButtons();
    void positions_data();
    void positions();
    void texts();
    void yearItems();
};

void EntryRulesTest::amountNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("whole") << "125" << true;
    QTest::newRow("decimal") << "12.50" << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("trailing point") << "5." << true;
    // A sign counts only in front of the digits: "-30" passes here, while "1-2" below fails.
    QTest::newRow("minus from the keypad") << "-30" << true;
    QTest::newRow("plus") << "+3" << true;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("point alone") << "." << false;
    QTest::newRow("sign alone") << "-" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("inner sign") << "1-2" << false;
    QTest::newRow("blank") << "1 2" << false;
    QTest::newRow("exponent") << "1E5" << false;
}

void EntryRulesTest::amountNumber() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(IsAmountNumber(text), number);
}

// An empty problem means the amount is acceptable. Text that cannot become a number, such as
// "12.5.3", is still kept as typed and only reported, so a half-finished entry is not taken away.
void EntryRulesTest::amountTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");    // what typing puts into the box
    QTest::addColumn<QString>("problem"); // what the box says of the half-width text
    QTest::newRow("a refund") << u"-199"_qs << u"-199"_qs << QString();
    QTest::newRow("full-width digits") << u"６０"_qs << u"60"_qs << QString();
    QTest::newRow("full-width sign and point") << u"－１２．５"_qs << u"-12.5"_qs << QString();
    QTest::newRow("full-width plus") << u"＋３"_qs << u"+3"_qs << QString();
    QTest::newRow("Chinese numerals are no digits") << u"六十"_qs << QString() << u"金額只能有數字"_qs;
    QTest::newRow("two points") << u"12.5.3"_qs << u"12.5.3"_qs << u"小數點只能有一個"_qs;
    QTest::newRow("a sign inside") << u"12-3"_qs << u"12-3"_qs << u"正負號只能在最前面"_qs;
    QTest::newRow("two signs") << u"--3"_qs << u"--3"_qs << u"正負號只能在最前面"_qs;
    QTest::newRow("a sign alone") << u"-"_qs << u"-"_qs << u"還沒有數字"_qs;
    QTest::newRow("a point alone") << u"."_qs << u"."_qs << u"還沒有數字"_qs;
    // The row where the two paths part: typing drops 元 and leaves "60", yet the problem is
    // reported because the pasted form still holds the unit.
    QTest::newRow("a unit") << u"60元"_qs << u"60"_qs << u"金額只能有數字"_qs;
}

// Typed text keeps what an amount may hold, in half-width forms; the problem is judged on the text as pasted.
void EntryRulesTest::amountTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, problem);
    QCOMPARE(TypedAmount(typed), kept);
    QCOMPARE(AmountProblem(SafeAmountText(typed)), problem);
    // Ties the two judgements together: text with a reported problem must not pass as a number,
    // and text without one must. The second condition makes a row with nothing kept expect no
    // number.
    QCOMPARE(IsAmountNumber(SafeAmountText(typed)), problem.isEmpty() && !kept.isEmpty());
}

// Months as lists of "content amount" records, all on the same day and category.
static MonthLines Month(const QStringList& records) {
    // Day and category are constant, so records differ only by content and amount. Each text is
    // split at single blanks: "早餐 40" gives content 早餐 and amount 40, so a content with a blank in
    // it would lose its tail and get a wrong amount.
    QList<ExpenseRecord> list;
    for (const QString& text : records) {
        ExpenseRecord record;
        record.day = u"1日"_qs;
        record.category = u"餐飲"_qs;
        record.content = text.section(u' ', 0, 0);
        record.amount = text.section(u' ', 1, 1);
        list.append(record);
    }
    MonthLines month;
    FillMonthLines(list, month);
    return month;
}

void EntryRulesTest::recordFoundAgain_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("changed");
    // Rows count from 0, so row 1 picks 公車 15. One record put in front moves it to 2, and
    // three.mid(1), which drops 早餐, moves it to 0.
    const QStringList three{u"早餐 40"_qs, u"公車 15"_qs, u"午餐 100"_qs};
    QTest::newRow("unchanged") << three << 1 << three << 1 << false;
    QTest::newRow("a record added before it") << three << 1 << (QStringList{u"捷運 25"_qs} + three) << 2 << false;
    QTest::newRow("a record removed before it") << three << 1 << three.mid(1) << 0 << false;
    // Only 公車 went from 15 to 18 while both neighbours stayed equal, so row 1 is accepted as the
    // same record with changed set. In the next case 早餐 differs too, which leaves no sure match
    // and gives -1.
    QTest::newRow("the record itself changed")
        << three << 1 << QStringList{u"早餐 40"_qs, u"公車 18"_qs, u"午餐 100"_qs} << 1 << true;
    QTest::newRow("it and another changed")
        << three << 1 << QStringList{u"早餐 45"_qs, u"公車 18"_qs, u"午餐 100"_qs} << -1 << false;
    QTest::newRow("the record removed") << three << 1 << QStringList{u"早餐 40"_qs, u"午餐 100"_qs} << -1 << false;
    // 公車 15 stands at rows 0 and 2 of the later month. The picked row was 2, so the match at
    // distance 0 wins over the one at distance 2.
    QTest::newRow("twice in the month, the nearest")
        << QStringList{u"公車 15"_qs, u"早餐 40"_qs, u"公車 15"_qs} << 2
        << QStringList{u"公車 15"_qs, u"早餐 40"_qs, u"公車 15"_qs, u"午餐 100"_qs} << 2 << false;
}

// The line picked before another program changed the month: where the same record stands now, or the record that
// took its place when nothing else changed.
void EntryRulesTest::recordFoundAgain() {
    QFETCH(QStringList, before);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    QFETCH(int, found);
    QFETCH(bool, changed);
    const FoundAgain again = FindRecordAgain(Month(before), row, Month(after));
    QCOMPARE(again.row, found);
    QCOMPARE(again.changed, changed);
}

void EntryRulesTest::safeEntryText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain Chinese") << u"午餐 便當"_qs << u"午餐 便當"_qs;
    QTest::newRow("double quote") << u"12\"吋"_qs << u"12吋"_qs;
    // Breaks are removed, not turned into blanks, so the two lines join directly.
    QTest::newRow("line breaks") << u"第一行\r\n第二行\n"_qs << u"第一行第二行"_qs;
    QTest::newRow("tab") << u"a\tb"_qs << u"ab"_qs;
    // ☕ is one UTF-16 code unit and 😀 is two; both halves of the pair must go, or a lone surrogate
    // would stay in the text.
    QTest::newRow("emoji, a pair of code units") << u"咖啡☕😀好"_qs << u"咖啡好"_qs;
    QTest::newRow("simplified only") << u"买書"_qs << u"書"_qs;
    QTest::newRow("comma and euro stay") << u"a,b €5"_qs << u"a,b €5"_qs;
    QTest::newRow("full-width quotes stay") << u"「好」"_qs << u"「好」"_qs;
}

void EntryRulesTest::safeEntryText() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(SafeEntryText(text), kept);
}

// Plain literals go into the QString columns as UTF-8, so this source must stay in that encoding.
void EntryRulesTest::saveButtons_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("recordLine");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("modify");
    QTest::newRow("all filled, adding") << "12" << "餐飲" << "午餐" << true << false << true << false;
    QTest::newRow("all filled, a line selected") << "12" << "餐飲" << "午餐" << true << true << true << true;
    // From here on a record line is selected in each row, so a disabled modify can only come from
    // the missing or bad field.
    QTest::newRow("not a number") << "1.2.3" << "餐飲" << "午餐" << true << true << false << false;
    QTest::newRow("no amount") << "" << "餐飲" << "午餐" << true << true << false << false;
    QTest::newRow("no description") << "12" << "餐飲" << "" << true << true << false << false;
    QTest::newRow("empty category box") << "12" << "" << "午餐" << true << true << false << false;
    QTest::newRow("no category picked") << "12" << "餐飲" << "午餐" << false << true << false << false;
}

void EntryRulesTest::saveButtons() {
    QFETCH(QString, amount);
    QFETCH(QString, box);
    QFETCH(QString, content);
    QFETCH(bool, selected);
    QFETCH(bool, recordLine);
    // The first three values are all strings and are matched by order; swapping two would still
    // compile.
    const SaveButtons buttons = SaveButtonsFor({amount, box, content, selected, recordLine});
    QTEST(buttons.save, "save");
    QTEST(buttons.modify, "modify");
}

void EntryRulesTest::positions_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    // Three records and the title line: position 1 is the last record of the file (row 2).
    QTest::newRow("top record line") << 4 << 1 << 2 << false << true;
    // The list runs opposite to the file: row = lines - 1 - position, here 4 - 1 - 2 = 1.
    QTest::newRow("middle line") << 4 << 2 << 1 << true << true;
    QTest::newRow("bottom line") << 4 << 3 << 0 << true << false;
    QTest::newRow("single record") << 2 << 1 << 0 << false << false;
    // The title gives row 3, one past the last of three records, so it must not be used as a
    // record index.
    QTest::newRow("title line") << 4 << 0 << 3 << false << false;
}

void EntryRulesTest::positions() {
    QFETCH(int, lines);
    QFETCH(int, position);
    // RowOfPosition takes the line count first, CanMoveDown takes it last; both are ints, so a
    // mix-up compiles.
    QTEST(RowOfPosition(lines, position), "row");
    QTEST(CanMoveUp(position), "up");
    QTEST(CanMoveDown(position, lines), "down");
}

void EntryRulesTest::texts() {
    QCOMPARE(SavedMessage(u"午餐"_qs), u"完成 [ 午餐 ] 資料紀錄"_qs);
    QCOMPARE(DeleteLineQuestion(u"午餐"_qs), u"是否刪除 [ 午餐 ] 的開支出記錄嗎?"_qs);
    QCOMPARE(DeleteCategoryQuestion(u"交通"_qs), u"確定刪除  [ 交通 ]  的種類項目嗎?"_qs);
    // A count of 0 must read the same as no count; only a positive one adds the paragraph about
    // this month's records.
    QCOMPARE(DeleteCategoryQuestion(u"交通"_qs, 0), u"確定刪除  [ 交通 ]  的種類項目嗎?"_qs);
    QCOMPARE(DeleteCategoryQuestion(u"禮金禮物"_qs, 3),
             u"確定刪除  [ 禮金禮物 ]  的種類項目嗎?\n\n本月還有 3 筆使用這個種類；這些記錄保留原來的種類，年度總和仍會把"
             u"它們列在灰色的列中計入。"_qs);
    QCOMPARE(NoneFoundLine(u"2006年"_qs, u"3月"_qs), u"查無 2006年3月份 支出記錄"_qs);
    QCOMPARE(ListFrameCaption(u"2026年"_qs, u"12月"_qs), u"2026年12月份 支出清單"_qs);
    // All five fields are listed even when equal, as 餐飲 is here. The old remark is empty, so its
    // line starts with the blanks before the arrow.
    QCOMPARE(ModifyConfirmation({u"3日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs, QString()},
                                {u"4日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"120"_qs, u"加蛋"_qs}),
             u"請確定是否修改以下資料\r\n\r\n3日   ＜改成＞   4日\r\n\r\n餐飲   ＜改成＞   餐飲\r\n\r\n午餐   ＜改成＞   晚餐"
             u"\r\n\r\n100   ＜改成＞   120\r\n\r\n   ＜改成＞   加蛋"_qs);
}

void EntryRulesTest::yearItems() {
    const QStringList years = YearItems(2026);
    // Newest first with both ends included: 2026 - 2006 + 1 = 21. The list ends at 2006, so that
    // year alone gives one item.
    QCOMPARE(years.size(), 21);
    QCOMPARE(years.first(), u"2026年"_qs);
    QCOMPARE(years.last(), u"2006年"_qs);
    QCOMPARE(YearItems(2006), QStringList{u"2006年"_qs});
}

// No application object is created, so tests added here cannot use widgets or an event loop. The
// .moc include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(EntryRulesTest)
#include "entry_rules_test.moc"
