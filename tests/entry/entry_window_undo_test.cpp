// Taking the entry window's changes back and doing them again, and month and category files that another program
// changes while the window shows them.
#include "entry_rules.h"
#include "entry_undo.h"
#include "entry_window.h"
#include "entry_window_fixture.h"
#include "files.h"
#include "fonts.h"
#include "month_table.h"
#include "record_store.h"
#include "test_context.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryFile>
#include <QTest>
#include <tuple>

namespace {

// The order counts: Make and the tests click category 0 for 餐飲 and category 1 for 交通, and 交通 has
// to stand second so that it can be moved up.
const QByteArray TwoCategories = Cp950(CategoryLines({u"餐飲"_qs, u"交通"_qs}));
// Three records; the middle one ends in the older 12,12,0, which a delete writes for every line that stays.
const QByteArray ThreeRecords =
    Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) + u"\"3日\",\"交通\",\"公車\",\"15\",\"\",12,12,0\r\n"_qs +
          Line(u"5日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs));
// What the other program writes in these tests. Its day and content occur in none of the three
// records, so finding 捷運 in the file proves that the line survived, and it makes the list one line
// longer.
const QByteArray OtherLine = Cp950(Line(u"9日"_qs, u"交通"_qs, u"捷運"_qs, u"25"_qs));
constexpr int BusLine = 2; // 公車, list position: the title, 午餐, 公車, 早餐

// Make carries these out through the window's own controls. The last three rewrite the category
// file, the others a month file.
enum class Change { Add, Modify, Delete, MoveUp, MoveDown, AddCategory, DeleteCategory, MoveCategory };

// Takes the names from the list widget in the order shown, so that a comparison catches a wrong
// order as well as a wrong name.
QStringList CategoryNames(const Window& w) {
    QStringList names;
    for (int i = 0; i < w.categories()->count(); ++i)
        names.append(w.categories()->item(i)->text());
    return names;
}

// The name is the one the action keeps, not its caption: the caption changes with the step, so 復原
// still finds the action when it reads 復原 刪除 3日 公車.
QAction* Action(const Window& w, const QString& name) {
    return w.get<QAction>(name);
}

// Sends the first chord of the sequence to the month list. The focus goes there first because a
// text box takes Ctrl+Z as an undo of its own typing. Returns once the window is idle, so callers
// can read the files at once.
void PressKeys(const Window& w, const QKeySequence& keys) {
    QWidget* list = w.list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
    QTRY_VERIFY(w.idle());
}
void Undo(const Window& w) {
    PressKeys(w, QKeySequence(Qt::CTRL | Qt::Key_Z));
}
void Redo(const Window& w) {
    PressKeys(w, QKeySequence(Qt::CTRL | Qt::Key_Y));
}

// The index counts from zero, so 10 is November.
void ChooseMonth(const Window& w, int index) {
    auto* month = w.get<QComboBox>(u"月"_qs);
    month->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the helper emits it by hand.
    emit month->activated(index);
    QTRY_VERIFY(w.idle());
}

// In the add mode, on the month the date boxes show.
void AddLine(TestContext& tc, const Window& w, const QString& content, const QString& amount) {
    w.clickCategory(0);
    typeText(w.box(u"支出內容"_qs), content);
    w.box(u"支出金額"_qs)->setText(amount);
    // The answer is laid ready before the click, since the message comes up while the save is
    // under way and nobody is there to answer it. It replaces the Yes that Make has set.
    tc.messages().answers = {MessageAnswer::Ok};
    w.button(u"儲存"_qs)->click();
    QTRY_VERIFY(w.idle());
}

// Makes one change as a user would and returns when the window is idle, so the file can be read
// straight after. The line changes act on whatever stands at BusLine, which is 公車 just while the
// list is as ThreeRecords gives it.
void Make(TestContext& tc, const Window& w, Change change) {
    tc.messages().answers = {MessageAnswer::Yes};
    switch (change) {
    case Change::Add:
        w.chooseMode(0);
        // AddLine sets its own answer and waits for the window itself, so this case returns
        // instead of going on to the wait at the end.
        AddLine(tc, w, u"晚餐"_qs, u"80"_qs);
        return;
    case Change::Modify:
        w.clickLine(BusLine);
        // 公車 costs 15 in ThreeRecords, so 20 is sure to change the bytes of the file.
        w.box(u"支出金額"_qs)->setText(u"20"_qs);
        w.button(u"修改"_qs)->click();
        break;
    case Change::Delete:
        w.clickLine(BusLine);
        w.button(u"刪除"_qs)->click();
        break;
    case Change::MoveUp:
        w.clickLine(BusLine);
        w.button(u"修上"_qs)->click();
        break;
    case Change::MoveDown:
        w.clickLine(BusLine);
        w.button(u"修下"_qs)->click();
        break;
    case Change::AddCategory:
        typeText(w.box(u"分類內容"_qs), u"娛樂"_qs);
        w.button(u"新增類"_qs)->click();
        break;
    case Change::DeleteCategory:
        w.clickCategory(1);
        w.button(u"刪除類"_qs)->click();
        break;
    case Change::MoveCategory:
        w.clickCategory(1);
        w.button(u"上"_qs)->click();
        break;
    }
    QTRY_VERIFY(w.idle());
}

// The texts of the context menu of the month list, as it opens over the list.
QStringList ContextMenuTexts(const Window& w) {
    // Filled by the lambda through a reference and returned right after sendEvent, so the lambda
    // has to run while the event is still being handled.
    QStringList texts;
    // Queued before the event is sent, because the open menu holds up sendEvent: code after that
    // call could not reach the menu any more. With no menu open the cast gives null and the list
    // stays empty.
    QTimer::singleShot(0, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts.append(action->text() + (action->isEnabled() ? u""_qs : u" (off)"_qs));
            // Closing the menu lets sendEvent return. The texts are taken before that, while the
            // menu is sure to exist.
            menu->close();
        }
    });
    QWidget* viewport = w.list()->viewport();
    // The event carries the same point twice, once within the viewport and once on the screen,
    // where a menu is placed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewport->rect().center(),
                            viewport->mapToGlobal(viewport->rect().center()));
    QApplication::sendEvent(viewport, &event);
    return texts;
}

// Writes the bytes as a sync client does: into a file beside it, then renamed over it.
void ReplaceByRename(TestContext& tc, const QString& name, const QByteArray& bytes) {
    // The new bytes go into a file in the same folder, so that the rename stays on one volume.
    // After it the name stands for another file than the one the window has read.
    tc.writeBytes(name + u".sync"_qs, bytes);
    QString why;
    // A helper cannot hand a failed check back to the test that called it, so a failed rename ends
    // the whole run here.
    if (!ReplaceFile(tc.path(name + u".sync"_qs), tc.path(name), &why))
        qFatal("cannot rename: %s", qPrintable(why));
}

// A month of many records as the program leaves them: each line ends in `ending` after its fifth field (the
// form an add writes, or the one a delete leaves), days rising through the month, now and then a remark.
QByteArray ManyRecords(int records, const QString& ending) {
    // Makes the same bytes for the same arguments, so a test can build a month in both endings and
    // know that the two differ in nothing but those endings.
    static const QStringList categories{u"餐飲"_qs, u"交通"_qs, u"日用品"_qs, u"娛樂"_qs};
    static const QStringList contents{u"早餐"_qs, u"公車"_qs, u"衛生紙"_qs, u"電影"_qs, u"午餐便當"_qs};
    QString text;
    text.reserve(records * 40);
    // The day is 1 + r * 31 / records in whole numbers: of 20,000 records, r = 0 gives day 1 and r
    // = 19,999 gives 1 + 30 = 31. The amounts run from 10 to 999. The step of 7 through five
    // contents visits them all, as 0, 2, 4, 1, 3, and each thirteenth record from the first has a
    // remark.
    for (int r = 0; r < records; ++r)
        text += u"\"%1日\",\"%2\",\"%3\",\"%4\",\"%5\","_qs.arg(
                    QString::number(1 + r * 31 / records), categories[r % categories.size()],
                    contents[r * 7 % contents.size()], QString::number(10 + r % 990),
                    r % 13 == 0 ? u"備註 "_qs + QString::number(r) : QString()) +
                ending;
    return Cp950(text);
}
// With its line break this ending has 16 bytes and the shorter one below has 9, so changing a
// month from this form to the other takes 7 bytes off each line.
const QString WrittenEnding = u"\"12\",\"12\",\"vx\"\r\n"_qs;
const QString DeletedEnding = u"12,12,0\r\n"_qs;

// The step the window would take back next.
const FileStep& StepToUndo(const Window& w) {
    // The index of the stack is the number of steps that stand done, so the latest of them is at
    // index - 1: after one change the index is 1 and the step is command 0. There has to be such a
    // step. The reference lasts as long as the stack holds the step.
    const QUndoStack& stack = w.window->findChild<EntryUndo*>()->stack();
    return *static_cast<const FileStep*>(stack.command(stack.index() - 1));
}

// The step the window would do again next.
const FileStep& StepToRedo(const Window& w) {
    // Steps taken back stay on the stack from the index upwards: after one change and one undo the
    // index is 0 and the step to redo is command 0. Call it after an undo, while there is such a
    // step.
    const QUndoStack& stack = w.window->findChild<EntryUndo*>()->stack();
    return *static_cast<const FileStep*>(stack.command(stack.index()));
}

// A full disk in the system's temporary folder only: the program writes its own files in other ways.
class FullTemporaryFolder final : public FileFaults {
public:
    // Tells the file apart by its class: a QTemporaryFile gets -1, which is how a QIODevice
    // reports a failed write, and other files are written as usual. So the month itself can still
    // be saved while the temporary copy cannot.
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        return qobject_cast<QTemporaryFile*>(&file) ? -1 : FileFaults::write(file, bytes);
    }
};

// Writes that fail, as on a full disk, once `failing` is set.
class FullDiskLater final : public FileFaults {
public:
    // Set by the test in the middle of its run, so that the window's first change succeeds and the
    // undo after it fails.
    bool failing = false;
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        return failing ? -1 : FileFaults::write(file, bytes);
    }
};

// An undo stack on the store alone, with no window: what each step it applies reports.
struct StoreUndo {
    // The callback appends the kind of error of each step applied, with Kind::None for one that
    // went through. It holds this, so the object has to stay where it was made.
    explicit StoreUndo(TestContext& tc)
        : store(tc->programFolder),
          undo(
              store, [this](const FileStep&, const FileError& error, bool) { applied.append(error.kind); }, {}, &host) {
    }
    // The order of the members matters: undo is built from the store and the host and reports into
    // applied, so it is declared last, which makes it the last to be built and the first to be
    // destroyed.
    QWidget host;
    RecordStore store;
    QList<FileError::Kind> applied;
    EntryUndo undo;
};

} // namespace

class EntryWindowUndoTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the fonts are settled before a window is made.
    void initTestCase() { RegisterFontSubstitutions(); }
    // Runs after each test and each data row. It waits until the windows are gone, so that one
    // still closing cannot disturb the next row.
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void eachChangeIsUndoneAndRedoneByteForByte_data();
    void eachChangeIsUndoneAndRedoneByteForByte();
    void undoesSeveralStepsAcrossMonths();
    void theListMenuNamesTheStepAndUndoesIt();
    void undoIsRefusedWhenTheFileChangedElsewhere();
    void anUndoThatCannotBeWrittenChangesNothing();
    void aStepOfSeveralFilesIsTakenBackWholeOrNotAtAll();
    void aStepOnALargeMonthKeepsOnlyWhatChanged_data();
    void aStepOnALargeMonthKeepsOnlyWhatChanged();
    void aFirstDeleteKeepsTheRewrittenMonthOutOfMemory_data();
    void aFirstDeleteKeepsTheRewrittenMonthOutOfMemory();
    void aLostTemporaryFileRefusesTheStep_data();
    void aLostTemporaryFileRefusesTheStep();
    void aStepOfSeveralFilesWithABadTemporaryFileChangesNone_data();
    void aStepOfSeveralFilesWithABadTemporaryFileChangesNone();
    void stepsMakeAndRemoveFiles_data();
    void stepsMakeAndRemoveFiles();
    void anyChangeOfTheFileRefusesTheStep_data();
    void anyChangeOfTheFileRefusesTheStep();
    void rewritesAreRefusedWhenTheFileChangedElsewhere_data();
    void rewritesAreRefusedWhenTheFileChangedElsewhere();
    void readsAgainWhatAnotherProgramWrote_data();
    void readsAgainWhatAnotherProgramWrote();
    void anEditInProgressSurvivesAChangeElsewhere_data();
    void anEditInProgressSurvivesAChangeElsewhere();
    void aChangeElsewhereWaitsForThePrintPanel();
    void undoAndRedoSayWhatTheyDid();
    void ownWritesAreNotTakenForAnotherProgram();
};

// The column `file` is the one file the change may touch, and `step` is the caption that has to
// follow 復原 or 重做. The day of the add comes from the date boxes, which AddLine leaves as they are;
// the other days are those of the record 公車.
void EntryWindowUndoTest::eachChangeIsUndoneAndRedoneByteForByte_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("step");
    QTest::newRow("add") << Change::Add << December << u"新增 22日 晚餐"_qs;
    QTest::newRow("modify") << Change::Modify << December << u"修改 3日 公車"_qs;
    QTest::newRow("delete") << Change::Delete << December << u"刪除 3日 公車"_qs;
    QTest::newRow("move up") << Change::MoveUp << December << u"上移 3日 公車"_qs;
    QTest::newRow("move down") << Change::MoveDown << December << u"下移 3日 公車"_qs;
    QTest::newRow("add category") << Change::AddCategory << Categories << u"新增種類 娛樂"_qs;
    QTest::newRow("delete category") << Change::DeleteCategory << Categories << u"刪除種類 交通"_qs;
    QTest::newRow("move category") << Change::MoveCategory << Categories << u"上移種類 交通"_qs;
}

// Compares bytes and not just the lists, because the middle record ends in another form than its
// neighbours. An undo that wrote the record anew in the usual form would show the same list and
// still leave another file.
void EntryWindowUndoTest::eachChangeIsUndoneAndRedoneByteForByte() {
    QFETCH(Change, change);
    QFETCH(QString, file);
    QFETCH(QString, step);
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const QStringList linesBefore = w.lines();
    const QStringList namesBefore = CategoryNames(w);
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原"_qs);

    Make(tc, w, change);
    const QByteArray before = file == December ? ThreeRecords : TwoCategories;
    const QByteArray after = tc.readBytes(file);
    // Without this check a change that did nothing would let all the comparisons below pass.
    QVERIFY(after != before);
    const QStringList linesAfter = w.lines();
    const QStringList namesAfter = CategoryNames(w);
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原 "_qs + step);

    // Cleared here so that the check for no messages covers the undo alone and not what the change
    // itself asked.
    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(file), before);
    // The file that the change does not concern must come through the undo untouched.
    QCOMPARE(tc.readBytes(file == December ? Categories : December), file == December ? TwoCategories : ThreeRecords);
    QCOMPARE(w.lines(), linesBefore);
    QCOMPARE(CategoryNames(w), namesBefore);
    QCOMPARE(Action(w, u"重做"_qs)->text(), u"重做 "_qs + step);
    // The bare caption means that nothing is left to take back: the one change made one step, not
    // two.
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原"_qs);
    QVERIFY(tc.messages().asked.isEmpty());

    Redo(w);
    QCOMPARE(tc.readBytes(file), after);
    QCOMPARE(CategoryNames(w), namesAfter);
    if (file == December && change != Change::MoveUp && change != Change::MoveDown)
        QCOMPARE(w.lines(), linesAfter); // a move shows the old running totals until the month is read again
    // For a move this is all that is asked of the list after a redo; the order of the records is
    // proved by the bytes above.
    QCOMPARE(w.lines().size(), linesAfter.size());

    // Ctrl+Shift+Z does it again as well.
    Undo(w);
    QCOMPARE(tc.readBytes(file), before);
    PressKeys(w, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(tc.readBytes(file), after);
    QVERIFY(tc.messages().asked.isEmpty());
}

// Four changes in three files go on one stack: a delete and an add in December, an add in November
// and a category moved. The undos meet them in the reverse order, so the expected state after each
// is the snapshot taken before the change it undoes.
void EntryWindowUndoTest::undoesSeveralStepsAcrossMonths() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());

    Make(tc, w, Change::Delete);
    const QByteArray afterDelete = tc.readBytes(December);
    Make(tc, w, Change::Add);
    const QByteArray afterAdd = tc.readBytes(December);
    // November has no file: the add makes it, and taking the add back removes it again.
    w.chooseMode(0);
    ChooseMonth(w, 10);
    AddLine(tc, w, u"書"_qs, u"300"_qs);
    QVERIFY(tc.exists(November));
    const QByteArray november = tc.readBytes(November);
    Make(tc, w, Change::MoveCategory);
    const QByteArray movedCategories = tc.readBytes(Categories);

    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(Categories), TwoCategories);
    Undo(w);
    QVERIFY(!tc.exists(November));
    QCOMPARE(w.get<QComboBox>(u"月"_qs)->currentText(), u"11月"_qs);
    // A month without a file shows a single line saying that nothing was found, in place of a
    // title and records.
    QCOMPARE(w.lines(), QStringList{EntryRules::NoneFoundLine(u"2026年"_qs, u"11月"_qs)});
    Undo(w);
    QCOMPARE(tc.readBytes(December), afterDelete);
    // The list goes back to the month of the step.
    QCOMPARE(w.get<QComboBox>(u"月"_qs)->currentText(), u"12月"_qs);
    // The title and the two records that the delete left. The next undo brings the third record
    // back, which makes four lines.
    QCOMPARE(w.lines().size(), 3);
    Undo(w);
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    QCOMPARE(w.lines().size(), 4);
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原"_qs);

    // One redo for each of the four steps. The files are compared at the end, which also shows
    // that the redo of the November add makes the file again.
    for (int i = 0; i < 4; ++i)
        Redo(w);
    QCOMPARE(tc.readBytes(December), afterAdd);
    QCOMPARE(tc.readBytes(November), november);
    QCOMPARE(tc.readBytes(Categories), movedCategories);
    QVERIFY(tc.messages().asked.isEmpty());

    // A new change after an undo drops the steps that were undone.
    Undo(w);
    // Only the category move has been taken back at this point, and the new change replaces it on
    // the stack, so the caption of redo goes back to the bare word.
    Make(tc, w, Change::AddCategory);
    QCOMPARE(Action(w, u"重做"_qs)->text(), u"重做"_qs);
}

// The menu shows the captions with the step's name, greys out what cannot be done, and its first
// entry has to carry out the undo just as the key does.
void EntryWindowUndoTest::theListMenuNamesTheStepAndUndoesIt() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QCOMPARE(ContextMenuTexts(w), (QStringList{u"復原 (off)"_qs, u"重做 (off)"_qs}));
    Make(tc, w, Change::Delete);
    QCOMPARE(ContextMenuTexts(w), (QStringList{u"復原 刪除 3日 公車"_qs, u"重做 (off)"_qs}));

    // Armed before the menu opens, as in ContextMenuTexts, but this one also triggers the first
    // entry.
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Asking for value(0) gives null for an empty menu, where an index would be out of
            // range; the check before the trigger rests on that.
            QAction* undo = menu->actions().value(0);
            menu->close();
            if (undo)
                undo->trigger();
        }
    });
    QWidget* viewport = w.list()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewport->rect().center(),
                            viewport->mapToGlobal(viewport->rect().center()));
    QApplication::sendEvent(viewport, &event);
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    QCOMPARE(ContextMenuTexts(w), (QStringList{u"復原 (off)"_qs, u"重做 刪除 3日 公車"_qs}));
}

// An undo may replace only the exact bytes that the step left. Otherwise it would wipe out what
// the other program wrote, here a line at the end that the step never touched.
void EntryWindowUndoTest::undoIsRefusedWhenTheFileChangedElsewhere() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    Make(tc, w, Change::Delete);
    const QByteArray changed = tc.readBytes(December) + OtherLine;
    tc.writeBytes(December, changed);
    // The title, the two records left by the delete and the new line. Waiting for this shows that
    // the refusal holds even after the window has read the other program's version.
    QTRY_COMPARE(w.lines().size(), 4); // read again: the other program's line shows

    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(December), changed);
    QCOMPARE(tc.messages().asked.size(), 1);
    QVERIFY(tc.messages().asked[0].text.startsWith(u"無法復原「刪除 3日 公車」。"_qs));
    QVERIFY(tc.messages().asked[0].text.contains(u"已被其他程式變更"_qs));
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Critical);
    // The step stays, and goes through once the file holds again what the step left.
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原 刪除 3日 公車"_qs);
    // Cutting the added line off again gives byte for byte what the delete wrote, which is the
    // state the undo asks for.
    tc.writeBytes(December, changed.left(changed.size() - OtherLine.size()));
    QTRY_COMPARE(w.lines().size(), 3);
    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    QVERIFY(tc.messages().asked.isEmpty());
}

// A failed write must leave the month as it was and the step on the undo side, so that the same
// undo can be tried again when there is room.
void EntryWindowUndoTest::anUndoThatCannotBeWrittenChangesNothing() {
    TestContext tc;
    auto faults = std::make_unique<FullDiskLater>();
    // The context takes over the object in the next line, so this plain pointer is kept to switch
    // the failure on later. It stays good while the context keeps these faults.
    FullDiskLater* disk = faults.get();
    tc->fileFaults = std::move(faults);
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    Make(tc, w, Change::Modify);
    const QByteArray modified = tc.readBytes(December);

    disk->failing = true;
    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(December), modified);
    QCOMPARE(tc.messages().asked.size(), 1);
    QVERIFY(tc.messages().asked[0].text.startsWith(u"無法復原「修改 3日 公車」。"_qs));
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原 修改 3日 公車"_qs);
    // The failed undo must not count as taken back, or redo would offer a change that is still in
    // the file.
    QCOMPARE(Action(w, u"重做"_qs)->text(), u"重做"_qs);

    disk->failing = false;
    Undo(w);
    QCOMPARE(tc.readBytes(December), ThreeRecords);
}

void EntryWindowUndoTest::aStepOfSeveralFilesIsTakenBackWholeOrNotAtAll() {
    // A step of another feature of the window: lines added to two months at once.
    TestContext tc;
    QWidget host;
    RecordStore store(tc->programFolder);
    // For each step applied, whether it went through and what it was called, in the order of the
    // calls.
    QList<std::pair<bool, QString>> applied;
    EntryUndo undo(
        store,
        [&](const FileStep& step, const FileError& error, bool) {
            applied.append({error.ok(), step.text()});
        },
        {}, &host);
    const QByteArray novemberBefore = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs));
    tc.writeBytes(November, novemberBefore);
    tc.writeBytes(December, ThreeRecords);
    QList<FileChange> changes;
    for (const auto& [name, year, month] :
         {std::tuple(November, u"2026年"_qs, u"11月"_qs), std::tuple(December, u"2026年"_qs, u"12月"_qs)}) {
        // AppendRecord fills this with the bytes before and after the add, and those two sides are
        // what the undo works from later.
        FileEdit edit;
        QVERIFY(
            store.AppendRecord(year, month, RecordOfRow({u"9日"_qs, u"交通"_qs, u"捷運"_qs, u"25"_qs, {}, {}}), &edit)
                .ok());
        changes.append({tc.path(name), edit.before, edit.after, year, month});
    }
    // The files already hold the result when the step is pushed. Both months go in as one step, so
    // a single undo has to answer for both.
    undo.push(u"匯入 2 筆"_qs, changes);
    const QByteArray novemberAfter = tc.readBytes(November);
    const QByteArray decemberAfter = tc.readBytes(December);
    QCOMPARE(undo.undoCaption(), u"復原 匯入 2 筆"_qs);

    // December changed elsewhere: November, written back first, is put forward again.
    tc.writeBytes(December, decemberAfter + OtherLine);
    // November is still as the step left it and could be written back by itself; it is December
    // that makes the whole step fail.
    undo.undo();
    QCOMPARE(tc.readBytes(November), novemberAfter);
    QCOMPARE(tc.readBytes(December), decemberAfter + OtherLine);
    QCOMPARE(applied.last(), std::pair(false, u"匯入 2 筆"_qs));
    // A refused step stays on the undo side, which the second try below depends on.
    QVERIFY(undo.stack().canUndo());

    tc.writeBytes(December, decemberAfter);
    undo.undo();
    QCOMPARE(tc.readBytes(November), novemberBefore);
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    QCOMPARE(applied.last(), std::pair(true, u"匯入 2 筆"_qs));
    undo.redo();
    QCOMPARE(tc.readBytes(November), novemberAfter);
    QCOMPARE(tc.readBytes(December), decemberAfter);
}

// The ending is chosen so that each change leaves the other lines as they are. With the longer
// ending a delete would rewrite the whole month, which is the case of the next test.
void EntryWindowUndoTest::aStepOnALargeMonthKeepsOnlyWhatChanged_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("ending");
    // A delete leaves every line in the shorter form: on a month already in it, only the line goes.
    QTest::newRow("delete") << Change::Delete << DeletedEnding;
    QTest::newRow("add") << Change::Add << WrittenEnding;
    QTest::newRow("move up") << Change::MoveUp << WrittenEnding;
}

void EntryWindowUndoTest::aStepOnALargeMonthKeepsOnlyWhatChanged() {
    QFETCH(Change, change);
    QFETCH(QString, ending);
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    // In cp950 a line in the shorter form takes at least 37 bytes, so 20,000 records come to over
    // 740,000 bytes. Keeping one whole side of the step would go far past the limit of 1024.
    const QByteArray before = ManyRecords(20'000, ending);
    tc.writeBytes(December, before);
    Window w(tc);
    QTRY_VERIFY(w.idle());

    Make(tc, w, change);
    const QByteArray after = tc.readBytes(December);
    QVERIFY(after != before);
    // Read before the undo, since StepToUndo needs a step that stands done.
    const qsizetype kept = StepToUndo(w).keptBytes();
    QVERIFY2(kept < 1024, qPrintable(u"%1 bytes kept of a month of %2"_qs.arg(kept).arg(before.size())));

    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.readBytes(December), before);
    Redo(w);
    QCOMPARE(tc.readBytes(December), after);
    // Undone a second time, after the redo, because the bytes kept change sides each time and have
    // to be right again for this direction.
    Undo(w);
    QCOMPARE(tc.readBytes(December), before);
    QVERIFY(tc.messages().asked.isEmpty());
}

// The second row takes the temporary folder away, and the step must then work from memory instead
// of being lost.
void EntryWindowUndoTest::aFirstDeleteKeepsTheRewrittenMonthOutOfMemory_data() {
    QTest::addColumn<bool>("temporaryFolderFull");
    QTest::newRow("in a temporary file") << false;
    QTest::newRow("in memory, the temporary folder full") << true;
}

// The first delete in a month written in the add form rewrites every line: the step's middles are the whole month.
void EntryWindowUndoTest::aFirstDeleteKeepsTheRewrittenMonthOutOfMemory() {
    QFETCH(bool, temporaryFolderFull);
    TestContext tc;
    if (temporaryFolderFull)
        tc->fileFaults = std::make_unique<FullTemporaryFolder>();
    tc.writeBytes(Categories, TwoCategories);
    const QByteArray before = ManyRecords(20'000, WrittenEnding);
    tc.writeBytes(December, before);
    QStringList temporaryFiles;
    {
        Window w(tc);
        QTRY_VERIFY(w.idle());
        Make(tc, w, Change::Delete);
        const QByteArray after = tc.readBytes(December);
        QVERIFY2(after.size() < before.size() * 9 / 10,
                 qPrintable(tc.messages().asked.isEmpty() ? QString() : tc.messages().asked.last().text));
        tc.messages().clear();

        // Each side in turn is the one that is not in the file.
        const auto checkKept = [&](const FileStep& step, qsizetype middle) {
            const KeptBytes& kept = step.changes().value(0).kept;
            if (temporaryFolderFull) {
                QVERIFY(kept.fileName().isEmpty());
                QVERIFY2(step.keptBytes() >= middle, qPrintable(u"%1 bytes kept"_qs.arg(step.keptBytes())));
            } else {
                QVERIFY(QFile::exists(kept.fileName()));
                // Where the next start finds it, whatever became of this run; the folder is the user's alone.
                QCOMPARE(QFileInfo(kept.fileName()).absolutePath(), UndoFolderPath(tc.folder()));
#if !defined(_WIN32)
                QCOMPARE(QFileInfo(UndoFolderPath(tc.folder())).permissions() & 0x0077, QFile::Permissions());
#endif
                temporaryFiles.append(kept.fileName());
                QVERIFY2(step.keptBytes() < 1024,
                         qPrintable(u"%1 bytes kept of a month of %2"_qs.arg(step.keptBytes()).arg(before.size())));
            }
        };
        checkKept(StepToUndo(w), before.size() * 9 / 10);
        Undo(w);
        QCOMPARE(tc.readBytes(December), before);
        checkKept(StepToRedo(w), after.size() * 9 / 10);
        Redo(w);
        QCOMPARE(tc.readBytes(December), after);
        checkKept(StepToUndo(w), before.size() * 9 / 10);
        Undo(w);
        QCOMPARE(tc.readBytes(December), before);
        QVERIFY(tc.messages().asked.isEmpty());
        // A copy no longer needed is gone at once, also when a new change drops the step that was taken back.
        for (int i = 0; i + 1 < temporaryFiles.size(); ++i)
            QVERIFY(!QFile::exists(temporaryFiles[i]));
        Make(tc, w, Change::AddCategory);
        for (const QString& name : std::as_const(temporaryFiles))
            QVERIFY(!QFile::exists(name));
        // And the one of a step still offered when the window closes.
        Make(tc, w, Change::Delete);
        checkKept(StepToUndo(w), before.size() * 9 / 10);
    }
    for (const QString& name : std::as_const(temporaryFiles))
        QTRY_VERIFY(!QFile::exists(name));
}

// An empty `written` with `removed` false stands for a file cut to nothing. That is a case apart
// from a missing file, since the copy can still be opened.
void EntryWindowUndoTest::aLostTemporaryFileRefusesTheStep_data() {
    QTest::addColumn<bool>("redo");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QByteArray>("written"); // what stands in the temporary file, when it is not removed
    QTest::newRow("undo, removed") << false << true << QByteArray();
    QTest::newRow("undo, emptied") << false << false << QByteArray();
    QTest::newRow("undo, a byte changed") << false << false << QByteArray("changed at the start");
    QTest::newRow("redo, removed") << true << true << QByteArray();
    QTest::newRow("redo, a byte changed") << true << false << QByteArray("changed at the start");
}

// The step refuses when its temporary copy is gone or no longer holds what was put there. Writing
// such a copy back would put wrong bytes into the month, or none.
void EntryWindowUndoTest::aLostTemporaryFileRefusesTheStep() {
    QFETCH(bool, redo);
    QFETCH(bool, removed);
    QFETCH(QByteArray, written);
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    const QByteArray before = ManyRecords(20'000, WrittenEnding);
    tc.writeBytes(December, before);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    Make(tc, w, Change::Delete);
    const QByteArray after = tc.readBytes(December);
    if (redo)
        Undo(w);
    // What the month holds when the step is tried, and what it must still hold after the refusal.
    const QByteArray stands = redo ? before : after;
    // Asked for after the undo, if there is one, because a step has another copy once it has
    // changed sides.
    const QString name = (redo ? StepToRedo(w) : StepToUndo(w)).changes().value(0).kept.fileName();
    QVERIFY2(QFile::exists(name), qPrintable(name));
    if (removed) {
        QVERIFY(QFile::remove(name));
    } else {
        QFile file(name);
        // ReadWrite does not cut the file, so writing at the start replaces the first bytes and
        // leaves the length as it was. The size alone cannot give the change away.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(written.isEmpty() ? file.resize(0) : file.write(written) == written.size());
    }

    tc.messages().clear();
    // The messages were cleared just before, so the one found below belongs to this try.
    redo ? Redo(w) : Undo(w);
    QCOMPARE(tc.readBytes(December), stands);
    QCOMPARE(tc.messages().asked.size(), 1);
    const QString message = tc.messages().asked[0].text;
    QVERIFY(message.startsWith((redo ? u"無法重做「刪除 "_qs : u"無法復原「刪除 "_qs)));
    QVERIFY2(message.contains(FileError::make(FileError::Kind::UndoCopyLost, tc.path(December)).message),
             qPrintable(message));
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Critical);
    // The step stays where it was.
    QVERIFY(redo ? Action(w, u"重做"_qs)->text().startsWith(u"重做 刪除 "_qs)
                 : Action(w, u"復原"_qs)->text().startsWith(u"復原 刪除 "_qs));
}

void EntryWindowUndoTest::aStepOfSeveralFilesWithABadTemporaryFileChangesNone_data() {
    QTest::addColumn<bool>("lost");
    QTest::newRow("the second copy lost") << true;
    // Found out only once the first month is written, which is then put back.
    QTest::newRow("the second copy of its size, other bytes") << false;
}

// Both months of a step rewritten whole; the second one's temporary copy bad: the first month is left as it was.
void EntryWindowUndoTest::aStepOfSeveralFilesWithABadTemporaryFileChangesNone() {
    QFETCH(bool, lost);
    TestContext tc;
    StoreUndo bare(tc);
    EntryUndo& undo = bare.undo;
    const QList<FileError::Kind>& applied = bare.applied;
    const QByteArray before = ManyRecords(20'000, WrittenEnding);
    const QByteArray after = ManyRecords(20'000, DeletedEnding);
    // Both files hold the later state before the push, as they would after a real change.
    tc.writeBytes(November, after);
    tc.writeBytes(December, after);
    undo.push(u"兩個月"_qs, {{tc.path(November), before, after, u"2026年"_qs, u"11月"_qs},
                             {tc.path(December), before, after, u"2026年"_qs, u"12月"_qs}});
    // The one step on the stack. The list is a reference into that step, so it may be used while
    // the step stays there.
    const QList<FileChange>& changes = static_cast<const FileStep*>(undo.stack().command(0))->changes();
    QCOMPARE(changes.size(), 2);
    if (lost) {
        QVERIFY(QFile::remove(changes[1].kept.fileName()));
    } else {
        QFile file(changes[1].kept.fileName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Seven bytes in the middle are replaced and the length stays, so neither the size nor the
        // first bytes show that the copy is bad.
        QVERIFY(file.seek(file.size() / 2));
        QCOMPARE(file.write("changed"), qint64(7));
    }
    // Noted before the undo, to check afterwards that the copy of the first month has outlived the
    // refusal; without it the step could not be tried again.
    const QString first = changes[0].kept.fileName();

    undo.undo();
    // Two files, but one report: the step answers as a whole.
    QCOMPARE(applied, QList<FileError::Kind>{FileError::Kind::UndoCopyLost});
    QCOMPARE(tc.readBytes(November), after);
    QCOMPARE(tc.readBytes(December), after);
    QVERIFY(undo.stack().canUndo());
    QVERIFY(QFile::exists(first));
}

// A missing file and an empty one are different states, and the rows cover both on either side.
// The last three rows change a month at its very start or end, or beside a line just like the new
// one.
void EntryWindowUndoTest::stepsMakeAndRemoveFiles_data() {
    QTest::addColumn<bool>("existedBefore");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("existsAfter");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("made") << false << QByteArray() << true << ThreeRecords;
    QTest::newRow("made empty") << false << QByteArray() << true << QByteArray();
    QTest::newRow("removed") << true << ThreeRecords << false << QByteArray();
    QTest::newRow("emptied") << true << ThreeRecords << true << QByteArray();
    QTest::newRow("filled") << true << QByteArray() << true << ThreeRecords;
    const QByteArray month = ManyRecords(300, DeletedEnding);
    // The length of the first line with its line break, and so the place where the second line
    // starts.
    const qsizetype firstLine = month.indexOf('\n') + 1;
    QTest::newRow("first line gone") << true << month << true << month.mid(firstLine);
    // The month ends in CR LF, so a search back from the third byte from the end passes over the
    // last line break and finds the one before it. Adding 1 keeps that line break.
    QTest::newRow("last line gone") << true << month << true << month.left(month.lastIndexOf('\n', -3) + 1);
    // With the first line doubled, the bytes that both sides share at the front and those they
    // share at the end overlap in the shorter side. Counting both in full would come to more than
    // that side has.
    QTest::newRow("line like its neighbour added")
        << true << month << true << month.left(firstLine) + month.left(firstLine) + month.mid(firstLine);
}

void EntryWindowUndoTest::stepsMakeAndRemoveFiles() {
    QFETCH(bool, existedBefore);
    QFETCH(QByteArray, before);
    QFETCH(bool, existsAfter);
    QFETCH(QByteArray, after);
    TestContext tc;
    StoreUndo bare(tc);
    EntryUndo& undo = bare.undo;
    const QList<FileError::Kind>& applied = bare.applied;
    // Puts the month into a given state, where `exists` false means no file and the bytes are then
    // of no account.
    const auto stands = [&](bool exists, const QByteArray& bytes) {
        if (exists)
            tc.writeBytes(December, bytes);
        else
            QFile::remove(tc.path(December));
    };
    // The counterpart of stands: for a missing file the bytes are not compared, as there are none
    // to read.
    const auto holds = [&](bool exists, const QByteArray& bytes) {
        return tc.exists(December) == exists && (!exists || tc.readBytes(December) == bytes);
    };
    stands(existsAfter, after);
    // An absent side goes in as nullopt and not as an empty array, which would mean a file of no
    // bytes.
    undo.push(u"一步"_qs, {{tc.path(December), existedBefore ? std::optional(before) : std::nullopt,
                            existsAfter ? std::optional(after) : std::nullopt, u"2026年"_qs, u"12月"_qs}});
    QVERIFY(undo.stack().canUndo());

    // Two rounds, so that each direction is also taken from a state that the step itself has
    // written.
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        QVERIFY(holds(existedBefore, before));
        undo.redo();
        QVERIFY(holds(existsAfter, after));
    }
    // Two rounds of an undo and a redo make four reports, and all of them have to be free of
    // errors.
    QCOMPARE(applied, QList<FileError::Kind>(4, FileError::Kind::None));
}

void EntryWindowUndoTest::anyChangeOfTheFileRefusesTheStep_data() {
    // The step is one of the window's (the record at `line` deleted, a record added at the end) on a month of many
    // records; another program leaves `changed` in the file before the step is taken back, or done again.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("redo");
    QTest::addColumn<bool>("changedExists");
    QTest::addColumn<QByteArray>("changed");
    const QByteArray month = ManyRecords(2'000, DeletedEnding);
    // The first record of day 16 is number 968 of the 2,000, since 968 * 31 / 2000 gives 15 and
    // the day is one more. It lies near the middle, with many unchanged lines on both sides.
    const qsizetype lineStart = month.indexOf(Cp950(u"\"16日\""_qs));
    const qsizetype lineEnd = month.indexOf('\n', lineStart) + 1;
    const QByteArray deleted = month.left(lineStart) + month.mid(lineEnd);
    const QByteArray added = month + OtherLine;
    // Changes one byte and keeps the length: a '1' becomes '2' and anything else becomes '1', so
    // the result differs from what was there. The array comes in by value, so the caller's stays
    // as it is.
    const auto flip = [](QByteArray bytes, qsizetype at) {
        bytes[at] = bytes[at] == '1' ? '2' : '1';
        return bytes;
    };
    QTest::newRow("delete, a line added at the end") << month << deleted << false << true << deleted + OtherLine;
    QTest::newRow("delete, a line added at the start") << month << deleted << false << true << OtherLine + deleted;
    // The file already holds what the undo would write, yet the step is still refused: what counts
    // is whether the file holds what the step left.
    QTest::newRow("delete, the line put back") << month << deleted << false << true << month;
    QTest::newRow("delete, a byte changed far before") << month << deleted << false << true << flip(deleted, 1);
    QTest::newRow("delete, a byte changed far after")
        << month << deleted << false << true << flip(deleted, deleted.size() - 20);
    // In `deleted` this place belongs to the line that followed the removed one, so the changed
    // byte lies right beside the cut.
    QTest::newRow("delete, a byte changed next to the line")
        << month << deleted << false << true << flip(deleted, lineStart + 1);
    // The file is missing here, while a row below has it emptied; both must be refused, and a
    // missing file must not be made.
    QTest::newRow("delete, the file removed") << month << deleted << false << false << QByteArray();
    QTest::newRow("add, a byte of the line changed")
        << month << added << false << true << flip(added, month.size() + 1);
    QTest::newRow("add, a byte changed far before") << month << added << false << true << flip(added, 1);
    QTest::newRow("add, emptied") << month << added << false << true << QByteArray();
    QTest::newRow("redo of a delete, a line added") << month << deleted << true << true << month + OtherLine;
    QTest::newRow("redo of a delete, a byte changed") << month << deleted << true << true << flip(month, 1);
    QTest::newRow("redo of an add, the line added elsewhere") << month << added << true << true << added;
    QTest::newRow("redo of an add, a byte changed after")
        << month << added << true << true << flip(month, month.size() - 20);
}

void EntryWindowUndoTest::anyChangeOfTheFileRefusesTheStep() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, redo);
    QFETCH(bool, changedExists);
    QFETCH(QByteArray, changed);
    TestContext tc;
    StoreUndo bare(tc);
    EntryUndo& undo = bare.undo;
    const QList<FileError::Kind>& applied = bare.applied;
    tc.writeBytes(December, after);
    // The edit carries the whole month on both sides, as one made through the store does.
    undo.pushEdit(u"一步"_qs, tc.path(December), {{}, before, after, {}}, u"2026年"_qs, u"12月"_qs);
    if (redo) {
        // A real undo brings the step to the redo side, so the redo rows start from a file that
        // the step has written itself.
        undo.undo();
        QCOMPARE(tc.readBytes(December), before);
    }
    const QByteArray left = redo ? before : after;
    if (changedExists)
        tc.writeBytes(December, changed);
    else
        QFile::remove(tc.path(December));

    const auto take = [&] { redo ? undo.redo() : undo.undo(); };
    take();
    // Looks at the last report because in the redo rows the undo above has already left one
    // without an error.
    QCOMPARE(applied.last(), FileError::Kind::ChangedElsewhere);
    // The refusal must leave the other program's state alone, and that includes a file it has
    // removed.
    QCOMPARE(tc.exists(December), changedExists);
    if (changedExists)
        QCOMPARE(tc.readBytes(December), changed);
    QVERIFY(redo ? undo.stack().canRedo() : undo.stack().canUndo());

    // Once the file holds again what the step left, it goes through.
    tc.writeBytes(December, left);
    take();
    QCOMPARE(applied.last(), FileError::Kind::None);
    QCOMPARE(tc.readBytes(December), redo ? after : before);
}

void EntryWindowUndoTest::rewritesAreRefusedWhenTheFileChangedElsewhere_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("modify") << Change::Modify;
    QTest::newRow("delete") << Change::Delete;
    QTest::newRow("move") << Change::MoveUp;
    QTest::newRow("delete category") << Change::DeleteCategory;
    QTest::newRow("move category") << Change::MoveCategory;
}

// A change rests on what the window has read. If the file holds something else by the time of
// writing, the change is refused and the file read again, so that the other program's line is not
// lost.
void EntryWindowUndoTest::rewritesAreRefusedWhenTheFileChangedElsewhere() {
    QFETCH(Change, change);
    const bool categories = change == Change::DeleteCategory || change == Change::MoveCategory;
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const QString file = categories ? Categories : December;
    const QByteArray other = categories ? TwoCategories + Cp950(u"\"娛樂\"\r\n"_qs) : ThreeRecords + OtherLine;

    // The other program writes just before the window does, before the window could notice.
    tc.messages().answers = {MessageAnswer::Yes};
    switch (change) {
    case Change::Modify:
        w.clickLine(BusLine);
        // The box is filled before the other program writes, so the change is made from the old
        // reading.
        w.box(u"支出金額"_qs)->setText(u"20"_qs);
        tc.writeBytes(file, other);
        w.button(u"修改"_qs)->click();
        break;
    case Change::Delete:
        w.clickLine(BusLine);
        tc.writeBytes(file, other);
        w.button(u"刪除"_qs)->click();
        break;
    case Change::MoveUp:
        w.clickLine(BusLine);
        w.button(u"修上"_qs)->click();
        // For a move the other write comes after the click and still lands first, because the
        // window has not yet written when the click returns. The two category changes are ordered
        // the same way.
        tc.writeBytes(file, other);
        break;
    case Change::DeleteCategory:
        w.clickCategory(1);
        w.button(u"刪除類"_qs)->click();
        tc.writeBytes(file, other);
        break;
    // The one row left for this branch is the category move.
    default:
        w.clickCategory(1);
        w.button(u"上"_qs)->click();
        tc.writeBytes(file, other);
        break;
    }
    QTRY_VERIFY(w.idle());
    // The file holds just what the other program wrote, with nothing of the refused change in it.
    QCOMPARE(tc.readBytes(file), other);
    const auto& asked = tc.messages().asked;
    QVERIFY(!asked.isEmpty());
    QVERIFY(asked.last().text.contains(FileError::make(FileError::Kind::ChangedElsewhere, tc.path(file)).message));
    // Read again: the other program's line or name shows, and nothing is offered to undo.
    if (categories)
        QCOMPARE(CategoryNames(w), (QStringList{u"餐飲"_qs, u"交通"_qs, u"娛樂"_qs}));
    else
        QCOMPARE(w.lines().size(), 5);
    QCOMPARE(Action(w, u"復原"_qs)->text(), u"復原"_qs);

    // Made again on what is read now, the change goes through and keeps the other program's line.
    tc.messages().clear();
    // With the other line now at the top of the records, BusLine points at 午餐 and no longer at 公車.
    // The checks below therefore ask only that the file changed and that the other program's entry
    // is still there.
    Make(tc, w, change);
    QVERIFY(tc.readBytes(file) != other);
    // Leaves room for the question that a change may ask before it goes ahead.
    QVERIFY(tc.messages().asked.size() <= 1);
    if (categories)
        QVERIFY(CategoryNames(w).contains(u"娛樂"_qs));
    else
        QVERIFY(tc.readBytes(file).contains(Cp950(u"捷運"_qs)));
}

void EntryWindowUndoTest::readsAgainWhatAnotherProgramWrote_data() {
    QTest::addColumn<bool>("byRename");
    QTest::newRow("written in place") << false;
    QTest::newRow("renamed over it") << true;
}

void EntryWindowUndoTest::readsAgainWhatAnotherProgramWrote() {
    QFETCH(bool, byRename);
    // Does the same write in one of two ways: into the file that is there, or as a new file put in
    // its place.
    const auto write = [&](TestContext& tc, const QString& name, const QByteArray& bytes) {
        if (byRename)
            ReplaceByRename(tc, name, bytes);
        else
            tc.writeBytes(name, bytes);
    };
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());

    // The line picked stays picked, with its values in the boxes.
    w.clickLine(BusLine);
    // The list runs from the end of the file to its start, so a line put in front of the file
    // shows at the bottom and 公車 keeps its position.
    write(tc, December, OtherLine + ThreeRecords);
    QTRY_COMPARE(w.lines().size(), 5);
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.list()->currentIndex().row(), BusLine);
    QVERIFY(w.list()->selectionModel()->isSelected(w.list()->currentIndex()));
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"公車"_qs);
    QVERIFY(w.button(u"修改"_qs)->isEnabled() || w.button(u"刪除"_qs)->isEnabled());

    // Noticed again after that, also when the file was replaced.
    write(tc, December, ThreeRecords);
    QTRY_COMPARE(w.lines().size(), 4);
    QTRY_VERIFY(w.idle());

    // A month that had no file shows once another program makes it.
    w.chooseMode(0);
    ChooseMonth(w, 10);
    // The line saying that nothing was found. Once the file exists there are two, the title and
    // the record.
    QCOMPARE(w.lines().size(), 1);
    write(tc, November, OtherLine);
    QTRY_COMPARE(w.lines().size(), 2);

    // The category picked stays picked where it now stands.
    w.clickCategory(1);
    // 交通 moves from second to first, so the selection has to follow the name and not the row
    // number.
    write(tc, Categories, Cp950(CategoryLines({u"交通"_qs, u"餐飲"_qs, u"娛樂"_qs})));
    QTRY_COMPARE(CategoryNames(w), (QStringList{u"交通"_qs, u"餐飲"_qs, u"娛樂"_qs}));
    QCOMPARE(w.categories()->currentRow(), 0);
    QVERIFY(w.categories()->currentItem()->isSelected());
    QCOMPARE(w.box(u"分類內容"_qs)->text(), u"交通"_qs);
    QVERIFY(tc.messages().asked.isEmpty());
    // Reading again must not write: December still holds what the other program last put there.
    QCOMPARE(tc.readBytes(December), ThreeRecords);
}

const QString ReadAgain = u"這個月的檔案已被其他程式變更，已重新讀取"_qs;

void EntryWindowUndoTest::anEditInProgressSurvivesAChangeElsewhere_data() {
    QTest::addColumn<int>("picked");          // the list position picked first; 0: a new line in the add mode
    QTest::addColumn<QString>("typed");       // the amount typed before the change; empty: nothing typed
    QTest::addColumn<QByteArray>("written");  // what another program leaves in the month
    QTest::addColumn<int>("selected");        // the list position selected after the reading; -1: none
    QTest::addColumn<QString>("amount");      // the amount box after the reading
    QTest::addColumn<QString>("said");        // what the quiet line adds to ReadAgain
    QTest::addColumn<QByteArray>("modified"); // the month after 修改; empty: 修改 stays grey
    const QByteArray busChanged = Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) +
                                        Line(u"3日"_qs, u"交通"_qs, u"公車"_qs, u"18"_qs, u"漲價"_qs) +
                                        Line(u"5日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs));
    const QByteArray withoutBus =
        Cp950(Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) + Line(u"5日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs));
    const auto rewritten = [](const QString& busAmount, const QString& busRemark, bool other) {
        return Cp950((other ? Line(u"9日"_qs, u"交通"_qs, u"捷運"_qs, u"25"_qs) : QString()) +
                     Line(u"1日"_qs, u"餐飲"_qs, u"早餐"_qs, u"40"_qs) +
                     Line(u"3日"_qs, u"交通"_qs, u"公車"_qs, busAmount, busRemark) +
                     Line(u"5日"_qs, u"餐飲"_qs, u"午餐"_qs, u"100"_qs));
    };
    QTest::newRow("picked, a line added above it, nothing typed")
        << BusLine << QString() << OtherLine + ThreeRecords << BusLine << u"15"_qs << QString()
        << rewritten(u"15"_qs, {}, true);
    QTest::newRow("picked, a line added above it, an amount typed")
        << BusLine << u"20"_qs << OtherLine + ThreeRecords << BusLine << u"20"_qs << QString()
        << rewritten(u"20"_qs, {}, true);
    // The boxes keep what was typed; what was not typed follows the line as it now is.
    QTest::newRow("picked, the line itself changed, an amount typed")
        << BusLine << u"20"_qs << busChanged << BusLine << u"20"_qs << u"選取的這一筆也被改過"_qs
        << rewritten(u"20"_qs, u"漲價"_qs, false);
    QTest::newRow("picked, the line itself changed, nothing typed")
        << BusLine << QString() << busChanged << BusLine << u"18"_qs << u"選取的這一筆也被改過"_qs
        << rewritten(u"18"_qs, u"漲價"_qs, false);
    QTest::newRow("picked, the line removed, an amount typed")
        << BusLine << u"20"_qs << withoutBus << -1 << u"20"_qs << u"選取的那一筆已不在"_qs << QByteArray();
    QTest::newRow("picked, the month file removed, an amount typed")
        << BusLine << u"20"_qs << QByteArray() << -1 << u"20"_qs << u"選取的那一筆已不在"_qs << QByteArray();
    QTest::newRow("a new line being typed, a line added")
        << 0 << u"80"_qs << OtherLine + ThreeRecords << -1 << u"80"_qs << QString() << QByteArray();
}

// Another program changes the month while the user edits a line of it: the window reads the month again at once and
// says so, the boxes keep what was typed, and the line picked is picked again where it now stands, so that 修改
// changes the line as it now is and keeps the other program's change.
void EntryWindowUndoTest::anEditInProgressSurvivesAChangeElsewhere() {
    QFETCH(int, picked);
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    QFETCH(int, selected);
    QFETCH(QString, amount);
    QFETCH(QString, said);
    QFETCH(QByteArray, modified);
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QLineEdit* amountBox = w.box(u"支出金額"_qs);
    if (picked > 0) {
        w.clickLine(picked);
    } else {
        w.clickCategory(0);
        typeText(w.box(u"支出內容"_qs), u"晚餐"_qs);
    }
    const QString content = w.box(u"支出內容"_qs)->text();
    if (!typed.isEmpty()) {
        amountBox->setFocus();
        amountBox->selectAll();
        QTest::keyClicks(amountBox, typed);
    }
    auto* quiet = w.get<QLabel>(u"提示行"_qs);
    QVERIFY(quiet->text().isEmpty());

    if (written.isNull())
        QVERIFY(QFile::remove(tc.path(December)));
    else
        tc.writeBytes(December, written);
    QTRY_VERIFY(quiet->isVisible());
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.lines().size(), 1 + int(std::count(written.begin(), written.end(), '\n')));
    QVERIFY2(quiet->text().startsWith(ReadAgain), qPrintable(quiet->text()));
    if (!said.isEmpty())
        QVERIFY2(quiet->text().contains(said), qPrintable(quiet->text()));
    else
        QCOMPARE(quiet->text(), ReadAgain);
    QVERIFY(w.timer(u"收起提示"_qs)->isActive());
    QCOMPARE(w.timer(u"收起提示"_qs)->interval(), A_1::收起提示Interval);
    QVERIFY(tc.messages().asked.isEmpty());

    QCOMPARE(amountBox->text(), amount);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), content);
    if (selected < 0) {
        QVERIFY(!w.list()->selectionModel()->hasSelection());
    } else {
        QCOMPARE(w.list()->currentIndex().row(), selected);
        QVERIFY(w.list()->selectionModel()->isSelected(w.list()->currentIndex()));
    }
    QCOMPARE(w.button(u"修改"_qs)->isEnabled(), !modified.isEmpty());
    if (picked == 0)
        QVERIFY(w.button(u"儲存"_qs)->isEnabled());
    if (modified.isEmpty())
        return;
    tc.messages().answers = {MessageAnswer::Yes};
    w.button(u"修改"_qs)->click();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"修改資料"_qs);
    QCOMPARE(tc.readBytes(December), modified);
}

// A list on its way to the printer is not read again under it; it is once the panel is closed.
void EntryWindowUndoTest::aChangeElsewhereWaitsForThePrintPanel() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    w.button(u"列印"_qs)->click();
    QWidget* panel = w.get(u"列印視窗"_qs);
    QTRY_VERIFY(panel->isVisible());
    tc.writeBytes(December, ThreeRecords + OtherLine);
    QTest::qWait(1200);
    QCOMPARE(w.lines().size(), 4);
    panel->hide();
    QTRY_COMPARE(w.lines().size(), 5);
    QTRY_COMPARE(w.get<QLabel>(u"提示行"_qs)->text(), ReadAgain);
}

// What Ctrl+Z took back, or Ctrl+Y did again, shows for a few seconds in the quiet line; so does that there is
// nothing to take back.
void EntryWindowUndoTest::undoAndRedoSayWhatTheyDid() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    auto* quiet = w.get<QLabel>(u"提示行"_qs);
    QTimer* fade = w.timer(u"收起提示"_qs);
    QVERIFY(!quiet->isVisible());
    for (const auto& [keys, text] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Z), u"沒有可以復原的動作"_qs},
                                     {QKeySequence(Qt::CTRL | Qt::Key_Y), u"沒有可以重做的動作"_qs}}) {
        PressKeys(w, keys);
        QCOMPARE(quiet->text(), text);
        QVERIFY(quiet->isVisible());
        QVERIFY(fade->isActive());
        QCOMPARE(fade->interval(), A_1::收起提示Interval);
    }
    Make(tc, w, Change::Delete);
    // From a box with nothing of its own to take back, as from anywhere in the window.
    w.chooseMode(0);
    QLineEdit* remark = w.box(u"備註內容"_qs);
    remark->setFocus();
    QTest::keyClick(w.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    QCOMPARE(quiet->text(), u"已復原：刪除 3日 公車"_qs);
    // A box that has typing to take back takes its own first.
    typeText(remark, u"ab"_qs);
    QTest::keyClick(w.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(remark->text(), QString());
    QCOMPARE(tc.readBytes(December), ThreeRecords);
    Redo(w);
    QCOMPARE(quiet->text(), u"已重做：刪除 3日 公車"_qs);
    QVERIFY(tc.messages().asked.size() == 1); // the question of the delete, nothing more
    // The line is out of the way again after its few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!quiet->isVisible(), A_1::收起提示Interval + 2000);
    QVERIFY(!fade->isActive());
    // A refused step says so in its box, and the quiet line does not claim it was done.
    tc.writeBytes(December, tc.readBytes(December) + OtherLine);
    QTRY_COMPARE(w.lines().size(), 4);
    tc.messages().clear();
    Undo(w);
    QCOMPARE(tc.messages().asked.size(), 1);
    QVERIFY(!quiet->text().startsWith(u"已復原"_qs));
}

// The window must recognise its own writes. If it took one for a change from outside, it would
// read the month again, and the running totals shown after a move would change by themselves.
void EntryWindowUndoTest::ownWritesAreNotTakenForAnotherProgram() {
    TestContext tc;
    tc.writeBytes(Categories, TwoCategories);
    tc.writeBytes(December, ThreeRecords);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    Make(tc, w, Change::MoveUp);
    // A move is not read again: the moved lines keep the running totals they showed.
    const QStringList moved = w.lines();
    const int selected = w.list()->currentIndex().row();
    // Long enough for a mistaken reading to show, as in waitsForAnEditInProgress.
    QTest::qWait(1200);
    QCOMPARE(w.lines(), moved);
    QCOMPARE(w.list()->currentIndex().row(), selected);
    QCOMPARE(w.box(u"支出內容"_qs)->text(), u"公車"_qs);
    // And the next move goes from what the window wrote.
    tc.messages().clear();
    // The second move passes only if the window took its own first write as the new state of the
    // file; measured against the older reading it would be refused as changed elsewhere.
    w.button(u"修上"_qs)->click();
    QTRY_VERIFY(w.idle());
    QVERIFY(tc.messages().asked.isEmpty());
}

// Supplies a main function with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(EntryWindowUndoTest)
#include "entry_window_undo_test.moc"
