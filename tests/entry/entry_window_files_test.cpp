// The entry window and files that are not what the program wrote: a month with bytes that cannot be decoded, a
// month file that is a symbolic link, and a month that another program writes to just after the window did.
#include "entry_rules.h"
#include "entry_window.h"
#include "entry_window_fixture.h"
#include "fonts.h"
#include "month_table.h"
#include "record_store.h"
#include "test_context.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace {

// A record whose description holds A3 FE, which is no character of code page 950.
QByteArray Undecodable(const QString& day) {
    return Cp950(u"\"%1\",\"餐飲\",\"午"_qs.arg(day)) + "\xA3\xFE" +
           Cp950(u"\",\"100\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
}

void ChooseMonth(const Window& w, int index) {
    auto* month = w.get<QComboBox>(u"月"_qs);
    month->setCurrentIndex(index);
    emit month->activated(index);
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QTRY_VERIFY(w.idle());
}

} // namespace

class EntryWindowFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void tellsOnceOfTextThatCannotBeDecoded();
    void writesThroughALinkAreRefused_data();
    void writesThroughALinkAreRefused();
    void aLineDeletedOrAddedShowsTheFileAsItStands_data();
    void aLineDeletedOrAddedShowsTheFileAsItStands();
    void aSecondDeleteBeforeTheReadingTakesTheLineItNames();
};

void EntryWindowFilesTest::tellsOnceOfTextThatCannotBeDecoded() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray december = Undecodable(u"1日"_qs);
    tc.writeBytes(December, december);
    tc.writeBytes(November, Undecodable(u"2日"_qs));
    tc.writeBytes(u"2026年10月份支出記錄.txt"_qs, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.messages().asked.size(), 1);
    const auto& notice = tc.messages().asked[0];
    QCOMPARE(notice.title, QString()); // the program's title
    QCOMPARE(notice.icon, MessageIcon::Exclamation);
    QCOMPARE(notice.buttons, MessageButtons::Ok);
    QCOMPARE(notice.text, UndecodableMonthNotice(u"2026年"_qs, u"12月"_qs));
    QVERIFY(notice.text.contains(u"無法讀取"_qs));
    QVERIFY(w.lines()[1].contains(QChar::ReplacementCharacter));
    QCOMPARE(tc.readBytes(December), december);

    // A save reads the month again: no second notice for it.
    tc.messages().clear();
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), u"晚餐"_qs);
    w.box(u"支出金額"_qs)->setText(u"80"_qs);
    w.button(u"儲存"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"完成提示"_qs);
    QVERIFY(tc.readBytes(December).startsWith(december));
    QCOMPARE(w.lines().size(), 3);

    // Another such month is told of, a month without such text is not, and the first one again when it comes back.
    tc.messages().clear();
    ChooseMonth(w, 10);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].text, UndecodableMonthNotice(u"2026年"_qs, u"11月"_qs));
    ChooseMonth(w, 9);
    QCOMPARE(tc.messages().asked.size(), 1);
    ChooseMonth(w, 11);
    QCOMPARE(tc.messages().asked.size(), 2);
    QCOMPARE(tc.messages().asked[1].text, UndecodableMonthNotice(u"2026年"_qs, u"12月"_qs));
}

void EntryWindowFilesTest::writesThroughALinkAreRefused_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("save") << u"save"_qs;
    QTest::newRow("modify") << u"modify"_qs;
    QTest::newRow("delete") << u"delete"_qs;
    QTest::newRow("add a category") << u"add a category"_qs;
}

// Whoever can create files in the program folder must not make the program write where they want: the month file
// and the category file are read through a link, never written through one.
void EntryWindowFilesTest::writesThroughALinkAreRefused() {
    QFETCH(QString, operation);
#if defined(_WIN32)
    QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with "
          "developer rights");
#endif
    TestContext tc;
    const QByteArray categories = Cp950(CategoryLines({u"餐飲"_qs}));
    const QByteArray month =
        Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) + Line(u"2日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs));
    const bool categoryLink = operation == u"add a category";
    const QString linked = categoryLink ? Categories : December;
    const QByteArray target = categoryLink ? categories : month;
    tc.writeBytes(categoryLink ? December : Categories, categoryLink ? month : categories);
    tc.writeBytes(u"elsewhere/target.txt"_qs, target);
    QVERIFY(QFile::link(tc.path(u"elsewhere/target.txt"_qs), tc.path(linked)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.lines().size(), 3);
    QCOMPARE(w.categories()->count(), 1);

    if (categoryLink) {
        typeText(w.box(u"分類內容"_qs), u"書籍"_qs);
        w.button(u"新增類"_qs)->click();
    } else if (operation == u"save") {
        w.clickCategory(0);
        typeText(w.box(u"支出內容"_qs), u"晚餐"_qs);
        w.box(u"支出金額"_qs)->setText(u"80"_qs);
        w.button(u"儲存"_qs)->click();
    } else {
        w.clickLine(1);
        tc.messages().answers = {MessageAnswer::Yes};
        if (operation == u"modify") {
            w.box(u"支出金額"_qs)->setText(u"95"_qs);
            w.button(u"修改"_qs)->click();
        } else {
            w.button(u"刪除"_qs)->click();
        }
    }
    const auto& asked = tc.messages().asked;
    QCOMPARE(asked.last().icon, MessageIcon::Critical);
    QVERIFY2(asked.last().text.contains(u"符號連結"_qs), qPrintable(asked.last().text));
    for (const auto& message : asked)
        QVERIFY(!message.text.contains(u"完成"_qs));
    QCOMPARE(tc.readBytes(u"elsewhere/target.txt"_qs), target);
    QCOMPARE(QFileInfo(tc.path(linked)).symLinkTarget(), tc.path(u"elsewhere/target.txt"_qs));
    QCOMPARE(QDir(tc.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{December, Categories}));
    QTRY_VERIFY(w.idle());
}

void EntryWindowFilesTest::aLineDeletedOrAddedShowsTheFileAsItStands_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("otherProgram"); // another program appends a line before the window shows its own
    QTest::newRow("deleted") << false << false;
    QTest::newRow("added") << true << false;
    QTest::newRow("deleted, then a line of another program") << false << true;
    QTest::newRow("added, then a line of another program") << true << true;
}

// After the window's own delete or add, the list, its running totals and widths and the month's total are what the
// file holds, also when the widest line went and when another program wrote in between.
void EntryWindowFilesTest::aLineDeletedOrAddedShowsTheFileAsItStands() {
    QFETCH(bool, add);
    QFETCH(bool, otherProgram);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs})));
    QString month;
    for (int r = 0; r < 40; ++r)
        month += Line(QString::number(1 + r % 28) + u"日"_qs, r % 3 ? u"餐飲"_qs : u"交通"_qs,
                      r == 37 ? u"最寬的一筆說明文字"_qs : u"午餐"_qs, QString::number(r % 5 ? 10 * r : 3));
    tc.writeBytes(December, Cp950(month));
    Window w(tc);
    QTRY_VERIFY(w.idle());

    tc.messages().answers = {MessageAnswer::Yes, MessageAnswer::Ok};
    if (add) {
        w.chooseMode(0);
        w.clickCategory(0);
        typeText(w.box(u"支出內容"_qs), u"晚餐"_qs);
        w.box(u"支出金額"_qs)->setText(u"12.5"_qs);
        w.button(u"儲存"_qs)->click();
    } else {
        w.clickLine(3); // the title, then the newest records first: the widest one
        QCOMPARE(w.box(u"支出內容"_qs)->text(), u"最寬的一筆說明文字"_qs);
        w.button(u"刪除"_qs)->click();
    }
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    if (otherProgram)
        tc.writeBytes(December, tc.readBytes(December) + Cp950(Line(u"9日"_qs, u"交通"_qs, u"捷運"_qs, u"25"_qs)));
    QTRY_VERIFY(w.idle());

    const RecordStore store(tc.folder());
    MonthTable table;
    ReadMonthTable(store, u"2026年"_qs, u"12月"_qs, table);
    QCOMPARE(table.recordCount, 40 + (add ? 1 : -1) + (otherProgram ? 1 : 0));
    QCOMPARE(w.lines(), AlignColumns(table, table.recordCount).lines);
    Currency total;
    for (int r = 0; r < table.recordCount; ++r)
        total += Currency::fromDouble(NumberFromText(table.rows[r][3]));
    QCOMPARE(w.get<QLabel>(u"花費共計"_qs)->text(), EntryRules::TotalCaption(total));
}

// The list shows the month without the deleted line at once, not only when the month is read again: a line picked
// and deleted in between is the record that the question names and that the file loses.
void EntryWindowFilesTest::aSecondDeleteBeforeTheReadingTakesTheLineItNames() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    tc.writeBytes(December, Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) +
                                  Line(u"2日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs) +
                                  Line(u"3日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"120"_qs)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    tc.messages().answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    w.clickLine(1); // the newest record
    w.button(u"刪除"_qs)->click();
    QVERIFY(w.timer(u"讀取檔案"_qs)->isActive());
    QCOMPARE(w.lines().size(), 3);
    w.clickLine(1);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    w.button(u"刪除"_qs)->click();
    QCOMPARE(tc.messages().asked.size(), 2);
    QCOMPARE(tc.messages().asked[1].text, EntryRules::DeleteLineQuestion(u"午餐"_qs));
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(December), Cp950(u"\"1日\",\"餐飲\",\"早餐\",\"40\",\"\",12,12,0\r\n"_qs));
    QCOMPARE(w.lines().size(), 2);
}

QTEST_MAIN(EntryWindowFilesTest)
#include "entry_window_files_test.moc"
