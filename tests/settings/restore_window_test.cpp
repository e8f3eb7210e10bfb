// The kept copies through the real windows: made by the entry window's saves once a day, counted in SETUP, and put
// back by its restore window.
#include "backups.h"
#include "entry_window_fixture.h"
#include "messages.h"
#include "restore_window.h"
#include "setup_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDevice>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// A full disk for the copies only: every write into 備份 stops half-way.
class FullBackupDisk final : public FileFaults {
public:
    // Hands on only the first half of a block when the path has /備份/ in it, so a 90-byte block
    // becomes 45 bytes and a one-byte block becomes none. Both slashes are part of the match, so
    // the month file, which lies directly in the program folder, is still written whole.
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        if (file.fileName().contains(u"/備份/"))
            return FileFaults::write(file, bytes.first(bytes.size() / 2));
        return FileFaults::write(file, bytes);
    }
};

// Sorted by name, so tests can compare whole lists. A 備份 folder that does not exist gives the same
// empty list as one without files.
QStringList Copies(const TestContext& tc) {
    return QDir(tc.path(u"備份"_qs)).entryList(QDir::Files, QDir::Name);
}

// Clicks the first category, so a test must have written the category file before its window
// opens. The wait at the end matters: the callers read the files right after this returns. A
// timeout there fails the test but leaves only this helper, not the calling test.
void Save(const Window& w, const QString& content, const QString& amount) {
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), content);
    w.box(u"支出金額"_qs)->setText(amount);
    w.button(u"儲存"_qs)->click();
    QTRY_VERIFY(w.idle());
}

// The texts come in row order, so comparing them checks the order of the list as well as its
// content.
QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// The name is the label's object name. A label with it must exist below the window, since the
// result is used directly.
QString Text(QWidget* window, const QString& name) {
    return window->findChild<QLabel*>(name)->text();
}

} // namespace

// Each test builds its own TestContext, so no files or recorded messages pass from one test or
// data row to the next. The day in these tests is 2026-12-22, which is why the expected names of
// new copies carry that date.
class RestoreWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row. Windows may take a few turns
    // of the event loop to go away, so it waits for them; one that stays open fails the test that
    // left it.
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }
    void aDaysSavesAreKeptOnceAndRestored();
    void aCopyThatCannotBeWrittenStopsTheSave();
    void setupCountsTheCopies_data();
    void setupCountsTheCopies();
    void whatStandsInTheCopysWayStopsTheSave_data();
    void whatStandsInTheCopysWayStopsTheSave();
    void theDatesShowSizesAndOnlyTheChosenCopyIsRead();
    void aCopyCutInALineIsNamedInTheQuestion_data();
    void aCopyCutInALineIsNamedInTheQuestion();
    void theProgramGoesOnAfterARestore();

private:
    // The window is looked up among the children of SETUP straight after the click. QVERIFY cannot
    // be used here, as it returns without a value, so a window that does not appear ends the whole
    // run through qFatal.
    RestoreWindow* openRestore(SETUP* setup) {
        setup->findChild<QAbstractButton*>(u"還原備份"_qs)->click();
        auto* restore = setup->findChild<RestoreWindow*>();
        if (!restore || !QTest::qWaitForWindowExposed(restore))
            qFatal("restore window not shown");
        return restore;
    }
    // The window gets no parent and nothing here deletes it: the calling test has to close it, or
    // cleanup() fails. The empty function stands for the callback that SETUP takes.
    SETUP* openSetup(TestContext& tc) {
        auto* window = new SETUP(tc.ctx(), tc.showMenu(), [] {});
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("window not shown");
        return window;
    }
};

// Goes through one day in order: two saves, a look at the copies, a restore answered with No, then
// the same restore answered with Yes. Each step builds on the files that the one before it left.
void RestoreWindowTest::aDaysSavesAreKeptOnceAndRestored() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray morning = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    tc.writeBytes(December, morning);
    const QString copyName = u"2026年12月份支出記錄 2026-12-22.txt"_qs;
    {
        // The inner block destroys the entry window before SETUP is opened, so only the settings
        // and restore windows are at work in the second half.
        Window w(tc);
        QTRY_VERIFY(w.idle());
        Save(w, u"午餐"_qs, u"90"_qs);
        QCOMPARE(Copies(tc), QStringList{copyName});
        // The copy holds the one record from before the save, not the two after it: it is made
        // from the file as it stood before the change.
        QCOMPARE(tc.readBytes(u"備份/"_qs + copyName), morning);
        // The second save of the day keeps the morning's copy as it is.
        Save(w, u"晚餐"_qs, u"120"_qs);
        QCOMPARE(Copies(tc), QStringList{copyName});
        QCOMPARE(tc.readBytes(u"備份/"_qs + copyName), morning);
    }
    const QByteArray evening = tc.readBytes(December);
    // One record from the morning and one from each of the two saves.
    QCOMPARE(evening.count("\r\n"), 3);

    // Drops what the saves reported, so that the indexes into asked below count only the restore's
    // boxes.
    tc.messages().clear();
    QPointer<SETUP> setup = openSetup(tc);
    QCOMPARE(Text(setup, u"備份說明"_qs), u"1 份，共 1 KB"_qs);
    setup->findChild<QAbstractButton*>(u"還原備份"_qs)->click();
    auto* restore = setup->findChild<RestoreWindow*>();
    QVERIFY(restore && restore->isVisible());
    // Nothing has been clicked in the restore window yet: the month, its date and the content are
    // expected to be chosen and filled on opening.
    QCOMPARE(Items(restore->findChild<QListWidget*>(u"月份"_qs)), QStringList{u"2026年12月"_qs});
    QCOMPARE(Items(restore->findChild<QListWidget*>(u"日期"_qs)),
             QStringList{u"2026-12-22（%1 位元組）"_qs.arg(morning.size())});
    QCOMPARE(Items(restore->findChild<QListWidget*>(u"內容"_qs)), QStringList{u"1日  餐飲  早餐  40"_qs});
    QVERIFY2(Text(restore, u"比較"_qs).contains(u"目前的檔案：3 筆"_qs), qPrintable(Text(restore, u"比較"_qs)));
    auto* button = restore->findChild<QAbstractButton*>(u"還原"_qs);

    // Asked first; No changes nothing.
    tc.messages().answers = {MessageAnswer::No};
    button->click();
    // A single box: after No there is no message of completion. The checks below also show that no
    // further copy is made until the user agrees.
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].buttons, MessageButtons::YesNo);
    QVERIFY(tc.messages().asked[0].text.contains(
        u"2026-12-22 的備份（1 筆）取代目前的「2026年12月份支出記錄.txt」（3 筆）"_qs));
    QCOMPARE(tc.readBytes(December), evening);
    QCOMPARE(Copies(tc), QStringList{copyName});

    tc.messages().clear();
    tc.messages().answers = {MessageAnswer::Yes};
    button->click();
    QCOMPARE(tc.readBytes(December), morning);
    // The day's changes, which no copy held yet, are kept before they are replaced.
    const QString keptName = u"2026年12月份支出記錄 2026-12-22 2.txt"_qs;
    QStringList both{copyName, keptName};
    // A space sorts before a full stop, so "2026-12-22 2.txt" comes before "2026-12-22.txt".
    // Sorting here gives the order in which Copies() returns them.
    both.sort();
    QCOMPARE(Copies(tc), both);
    QCOMPARE(tc.readBytes(u"備份/"_qs + keptName), evening);
    // The question first, then the report that names the copy just made.
    QCOMPARE(tc.messages().asked.size(), 2);
    const auto& told = tc.messages().asked[1];
    QCOMPARE(told.title, u"完成提示"_qs);
    QVERIFY2(
        told.text.contains(u"已將「2026年12月份支出記錄.txt」還原為 2026-12-22 的備份（1 筆），取代了原本的 3 筆"_qs) &&
            told.text.contains(keptName),
        qPrintable(told.text));
    // The new copy is listed at once, newest first.
    QCOMPARE(Items(restore->findChild<QListWidget*>(u"日期"_qs)),
             (QStringList{u"2026-12-22 第2份（%1 位元組）"_qs.arg(evening.size()),
                          u"2026-12-22（%1 位元組）"_qs.arg(morning.size())}));

    restore->findChild<QAbstractButton*>(u"離開"_qs)->click();
    // The restore window may outlive the click for a moment, so this waits. The label in SETUP is
    // read only after that and must already count the second copy.
    QTRY_VERIFY(!setup->findChild<RestoreWindow*>());
    QCOMPARE(Text(setup, u"備份說明"_qs), u"2 份，共 1 KB"_qs);
    setup->close();
}

// The copy comes before the change, so when it fails the month must stay byte for byte as it was
// and the user must be told.
void RestoreWindowTest::aCopyThatCannotBeWrittenStopsTheSave() {
    TestContext tc;
    tc->fileFaults = std::make_unique<FullBackupDisk>();
    KeepBackups(tc.ctx());
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray before = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    tc.writeBytes(December, before);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    tc.messages().clear();
    Save(w, u"午餐"_qs, u"90"_qs);
    // One box only, and the next check makes sure that it is not the report of a finished save.
    QCOMPARE(tc.messages().asked.size(), 1);
    QVERIFY(tc.messages().asked[0].title != u"完成提示"_qs);
    QVERIFY2(tc.messages().asked[0].text.contains(u"無法在「備份」資料夾中保存檔案「2026年12月份支出記錄.txt」"_qs),
             qPrintable(tc.messages().asked[0].text));
    QCOMPARE(tc.readBytes(December), before);
    // Half of the copy's bytes are written before the failure, so the empty list also shows that
    // the cut copy was not left under any listed name.
    QCOMPARE(Copies(tc), QStringList());
    // What was typed stays for another try.
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    QCOMPARE(w.lines().size(), 2);
}

void RestoreWindowTest::setupCountsTheCopies_data() {
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QList<int>{} << u"還沒有備份"_qs;
    // 10 and 20 bytes make 30, shown as 1 KB. Rounding each copy up by itself would give 2 KB, so
    // the sizes must be added before they are rounded.
    QTest::newRow("small ones") << QList<int>{10, 20} << u"2 份，共 1 KB"_qs;
    QTest::newRow("sizes add up") << QList<int>{1000, 1000, 1000} << u"3 份，共 3 KB"_qs;
}

void RestoreWindowTest::setupCountsTheCopies() {
    QFETCH(QList<int>, sizes);
    QFETCH(QString, shown);
    TestContext tc;
    // Every size gets its own day, from 1 December on, so that the names differ and no copy
    // overwrites another.
    for (int i = 0; i < sizes.size(); ++i)
        tc.writeBytes(u"備份/"_qs + BackupCopyName(December, QDate(2026, 12, 1 + i)), QByteArray(sizes[i], 'x'));
    // Lies in the same folder but does not have a copy's name, so it must not be counted: with no
    // sizes the label still says that there are no copies.
    tc.writeBytes(u"備份/說明.txt"_qs, "not a copy");
    SETUP* setup = openSetup(tc);
    QCOMPARE(Text(setup, u"備份說明"_qs), shown);
    setup->close();
}

void RestoreWindowTest::whatStandsInTheCopysWayStopsTheSave_data() {
    QTest::addColumn<QString>("blocker"); // what stands in the way
    QTest::addColumn<QString>("named");   // the name the message gives it
    // The message names a blocked copy by its path within the program folder, with the folder in
    // front; when 備份 itself is in the way, by that name alone.
    const QString copy = u"備份/2026年12月份支出記錄 2026-12-22.txt"_qs;
    QTest::newRow("備份 a link to a folder") << u"folder link"_qs << u"備份"_qs;
    QTest::newRow("備份 a file") << u"file"_qs << u"備份"_qs;
    QTest::newRow("the day's copy a link") << u"copy link"_qs << copy;
    QTest::newRow("the day's copy a dangling link") << u"dangling copy link"_qs << copy;
    QTest::newRow("the day's copy a folder") << u"copy folder"_qs << copy;
}

// Anything but a folder at 備份 and anything but a regular file at the day's copy stops the change: a write
// through a link there would write and prune outside the program folder, and anything standing under the copy's
// name would pass for the day's copy that no one made.
void RestoreWindowTest::whatStandsInTheCopysWayStopsTheSave() {
    QFETCH(QString, blocker);
    QFETCH(QString, named);
#if defined(_WIN32)
    if (blocker.contains(u"link"))
        QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with "
              "developer rights");
#endif
    TestContext tc;
    QTemporaryDir outside;
    // The photos end in dates older than the test's day, as old copies do, so pruning that
    // followed the link would be likely to take them. The names are in sorted order because the
    // list is compared with a sorted listing below.
    const QStringList outsideFiles{u"notes.txt"_qs, u"photo 2025-03-01.jpg"_qs, u"photo 2025-03-15.jpg"_qs};
    for (const QString& name : outsideFiles) {
        QFile file(outside.path() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
    }
    const QString folder = tc.path(u"備份"_qs);
    const QString copy = folder + u"/2026年12月份支出記錄 2026-12-22.txt"_qs;
    // QFile::link takes the target first and does not replace what exists, so nothing may stand at
    // 備份 yet. The links at the copy's name need the folder to be made first.
    if (blocker == u"folder link")
        QVERIFY(QFile::link(outside.path(), folder));
    else if (blocker == u"file")
        tc.writeBytes(u"備份"_qs, "not a folder");
    else if (blocker == u"copy link")
        QVERIFY(QDir().mkpath(folder) && QFile::link(outside.path() + u"/notes.txt"_qs, copy));
    else if (blocker == u"dangling copy link")
        QVERIFY(QDir().mkpath(folder) && QFile::link(outside.path() + u"/gone.txt"_qs, copy));
    else
        QVERIFY(QDir().mkpath(copy));
    tc.writeBytes(Categories, Cp950(CategoryLines({u"餐飲"_qs})));
    const QByteArray before = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    tc.writeBytes(December, before);

    Window w(tc);
    QTRY_VERIFY(w.idle());
    tc.messages().clear();
    Save(w, u"午餐"_qs, u"90"_qs);
    QCOMPARE(tc.messages().asked.size(), 1);
    const auto& told = tc.messages().asked[0];
    QVERIFY(told.title != u"完成提示"_qs);
    QCOMPARE(told.icon, MessageIcon::Critical);
    // Every row expects the same two phrases, also where a plain file or folder is in the way;
    // only the name differs.
    QVERIFY2(told.text.contains(u"「"_qs + named + u"」是符號連結"_qs) && told.text.contains(u"資料沒有變更"_qs),
             qPrintable(told.text));
    QCOMPARE(tc.readBytes(December), before);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"午餐"_qs);
    // Nothing written or removed outside.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files, QDir::Name), outsideFiles);
    // "picture" is seven bytes long. The listing above would catch a new gone.txt or a missing
    // photo, but not a write through the link into notes.txt, which keeps its name.
    QCOMPARE(QFile(outside.path() + u"/notes.txt"_qs).size(), 7);
}

void RestoreWindowTest::theDatesShowSizesAndOnlyTheChosenCopyIsRead() {
    TestContext tc;
    const QByteArray small =
        Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) + Line(u"2日"_qs, u"餐飲"_qs, u"午餐"_qs, u"90"_qs));
    tc.writeBytes(u"備份/2026年12月份支出記錄 2026-12-20.txt"_qs, small);
    // Past what the window shows: listed by its size, never read.
    const QByteArray huge(21 * 1024 * 1024, '\n');
    tc.writeBytes(u"備份/2026年12月份支出記錄 2026-12-21.txt"_qs, huge);
    // A link to a file elsewhere is no copy of the program's.
    QTemporaryDir outside;
    {
        QFile file(outside.path() + u"/theirs.txt"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(small) == small.size());
    }
#if !defined(_WIN32) // a shortcut there, which is a file
    QVERIFY(QFile::link(outside.path() + u"/theirs.txt"_qs, tc.path(u"備份/2026年12月份支出記錄 2026-12-19.txt"_qs)));
#endif
    tc.writeBytes(December, small);

    SETUP* setup = openSetup(tc);
    RestoreWindow* restore = openRestore(setup);
    auto* dates = restore->findChild<QListWidget*>(u"日期"_qs);
    auto* content = restore->findChild<QListWidget*>(u"內容"_qs);
    auto* button = restore->findChild<QAbstractButton*>(u"還原"_qs);
    // Two entries for three names in the folder: the link dated 2026-12-19 is left out.
    QCOMPARE(Items(dates), (QStringList{u"2026-12-21（21.0 MB）"_qs, u"2026-12-20（%1 位元組）"_qs.arg(small.size())}));
    // The newest is chosen: too large to be shown or restored, and said so.
    QCOMPARE(dates->currentRow(), 0);
    QCOMPARE(content->count(), 0);
    QVERIFY2(Text(restore, u"比較"_qs).contains(u"超過 20 MB"_qs), qPrintable(Text(restore, u"比較"_qs)));
    QVERIFY(!button->isEnabled());

    // The click goes to the viewport, because that is the widget which receives a list's mouse
    // events and visualItemRect gives its coordinates.
    QTest::mouseClick(dates->viewport(), Qt::LeftButton, {}, dates->visualItemRect(dates->item(1)).center());
    QCOMPARE(dates->currentRow(), 1);
    QCOMPARE(Items(content), (QStringList{u"1日  餐飲  早餐  40"_qs, u"2日  餐飲  午餐  90"_qs}));
    QVERIFY2(Text(restore, u"比較"_qs).contains(u"這份備份：2 筆"_qs), qPrintable(Text(restore, u"比較"_qs)));
    QVERIFY(button->isEnabled());
    restore->close();
    setup->close();
}

void RestoreWindowTest::aCopyCutInALineIsNamedInTheQuestion_data() {
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<bool>("cut");
    const QByteArray whole = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    QTest::newRow("whole") << whole << false;
    // The second record breaks off inside its third field, with neither a closing quote nor a line
    // end.
    QTest::newRow("cut in the last line") << whole + Cp950(u"\"2日\",\"餐飲\",\"午"_qs) << true;
    // Takes off only the CR LF. All fields are there, yet the line counts as incomplete.
    QTest::newRow("cut before its line end") << whole.chopped(2) << true;
}

void RestoreWindowTest::aCopyCutInALineIsNamedInTheQuestion() {
    QFETCH(QByteArray, copy);
    QFETCH(bool, cut);
    TestContext tc;
    tc.writeBytes(u"備份/2026年12月份支出記錄 2026-12-20.txt"_qs, copy);
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"120"_qs)));
    SETUP* setup = openSetup(tc);
    RestoreWindow* restore = openRestore(setup);
    tc.messages().clear();
    tc.messages().answers = {MessageAnswer::Yes};
    restore->findChild<QAbstractButton*>(u"還原"_qs)->click();
    // Keeps the index below from reaching into an empty list when no question was asked.
    QVERIFY(!tc.messages().asked.isEmpty());
    // Compared with the flag rather than just verified, so the "whole" row also proves that an
    // intact copy brings no such warning.
    QCOMPARE(tc.messages().asked[0].text.contains(u"這份備份的最後一行不完整"_qs), cut);
    // Restored as it is.
    QCOMPARE(tc.readBytes(December), copy);
    restore->close();
    setup->close();
}

// The restore's own boxes, shown as the program shows them, end no run: the program goes on in the restore window.
void RestoreWindowTest::theProgramGoesOnAfterARestore() {
    TestContext tc;
    const QByteArray copy = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    tc.writeBytes(u"備份/2026年12月份支出記錄 2026-12-20.txt"_qs, copy);
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"晚餐"_qs, u"120"_qs)));
    // Replaces the recorder of messages by real boxes before any window opens. From here on
    // nothing answers by itself, which is what the timer below is for.
    tc->messages = std::make_unique<BoxMessages>();
    QStringList answered;
    // Answers each box as the user does: 是, then 確定.
    QTimer answer;
    // A modal box runs its own event loop, and the click that opened it does not return until it
    // closes. The timer goes on firing inside that loop and so can answer the box.
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&answered] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == u"是(&Y)"_qs || b->text() == u"確定"_qs) {
                answered.append(b->text());
                b->click();
                // At most one button is clicked per tick; the next box is found by a later tick.
                return;
            }
        }
    });
    answer.start();
    QPointer<SETUP> setup;
    QPointer<RestoreWindow> restore;
    // Runs once exec() below has started. Capturing by reference is sound because exec() returns
    // within this function, while the locals still live.
    QTimer::singleShot(0, this, [&] {
        setup = openSetup(tc);
        restore = openRestore(setup);
        restore->findChild<QAbstractButton*>(u"還原"_qs)->click();
        // Well after the last box has closed.
        QTimer::singleShot(500, this, [] { QApplication::exit(7); });
    });
    const int status = QApplication::exec();
    answer.stop();
    QCOMPARE(answered, (QStringList{u"是(&Y)"_qs, u"確定"_qs}));
    // 7 can only come from the timed exit above. Had closing the last box ended the program,
    // exec() would have returned 0 before that.
    QCOMPARE(status, 7);
    QCOMPARE(tc.readBytes(December), copy);
    // The QPointers turn null when their window is deleted, so this can be asked even if a window
    // has gone.
    QVERIFY(restore && restore->isVisible() && setup && setup->isVisible());
    restore->close();
    setup->close();
}

// QTEST_MAIN sets up the QApplication that the widgets and the exec() call above need; the guiless
// form would not do.
QTEST_MAIN(RestoreWindowTest)
#include "restore_window_test.moc"
