// The entry window and files that are not what the program wrote: a month with bytes that cannot be decoded, and a
// month file that is a symbolic link.
#include "entry_window.h"
#include "entry_window_fixture.h"
#include "fonts.h"
#include "month_table.h"
#include "test_context.h"

#include <QDir>
#include <QFileInfo>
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
    QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with developer rights");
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

QTEST_MAIN(EntryWindowFilesTest)
#include "entry_window_files_test.moc"
