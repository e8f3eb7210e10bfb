/*
 * Drives the SETUP window with simulated mouse and keyboard input and checks what follows on
 * screen, in the settings record in memory, in the settings file on disk and in the messages
 * asked. A test makes its own TestContext, puts a record in place, opens the window through open()
 * and finds controls by object name. File and record are set separately, so a test can show which
 * of the two the window goes by. A failed save has to leave both as they were and the window open.
 * Windows are left to cleanup(), which runs after every data row.
 */
#include "setup_window.h"

#include "kept_drawing.h"
#include "password_box.h"
#include "picture_button.h"
#include "picture_library.h"
#include "settings.h"
#include "test_context.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace {

// The folder part is spelled out again in the test of unwritable settings, which locks or replaces
// that folder, so the two must stay the same.
const QString SettingsFile = QStringLiteral("設定/設定記錄.bat");

// The one line of twelve quoted fields, as the settings file holds it.
QByteArray SettingsBytes(const std::array<QString, 12>& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(u'"' + field + u'"');
    // The line is stored in Cp950, whereas FieldsOnDisk decodes as UTF-8; ASCII fields such as
    // "kept" are the same bytes in both.
    return Cp950(quoted.join(u',') + QStringLiteral("\r\n"));
}

// Splits the written line back into its fields. A hash holds commas but never a quote.
QStringList FieldsOnDisk(const TestContext& t) {
    QByteArray bytes = t.readBytes(SettingsFile);
    // A line without its outer quotes or its line end gives an empty list, so a caller's check for
    // twelve fields fails instead of comparing shifted ones.
    if (!bytes.endsWith("\"\r\n") || !bytes.startsWith('"'))
        return {};
    // Dropping the last quote with CR LF, then the first quote, leaves only separators between
    // fields: "1","","kept" becomes 1","","kept, which splits at "," into 1, an empty field and
    // kept.
    bytes.chop(3);
    bytes.remove(0, 1);
    return QString::fromUtf8(bytes).split(QStringLiteral("\",\""));
}

// Field 0 is the update mode and field 1 the password. Field 5 carries a marker that the save
// tests look for afterwards, to show that a write keeps the fields it does not concern. The rest,
// field 11 among them, stay empty.
std::array<QString, 12> Record(const QString& mode, const QString& password) {
    std::array<QString, 12> fields;
    fields[0] = mode;
    fields[1] = password;
    fields[5] = QStringLiteral("kept");
    return fields;
}

// A stored setting as the start-up leaves it: the file on disk and the record in memory.
void Store(TestContext& t, const std::array<QString, 12>& fields) {
    t.writeBytes(SettingsFile, SettingsBytes(fields));
    t->settings.fields = fields;
}

// Finds a control at any depth below the window. A wrong name ends the run, so callers use the
// result without a null check. A base class works as T too, as with QAbstractButton for the save
// button.
template <typename T> T* Child(QWidget* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    if (!child)
        qFatal("no control %s", qPrintable(name));
    return child;
}

// Turned into an image so that comparisons go by pixels and not by which pixmap object is shown.
QImage PictureOf(QWidget* window, const QString& name) {
    return Child<PictureButton>(window, name)->shownPicture().toImage();
}

void SendMove(QWidget* widget, QPoint at) {
    // No button is held, so this is a hover, and the widget needs mouse tracking on for its
    // mouseMoveEvent to see it. The real cursor does not move, and sendEvent returns only after
    // handling, so the result can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// QTest runs the private slots in the order declared here and pairs each test with the slot of the
// same name plus _data. A new test has to be declared in this list to run at all.
class SetupWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void opensAsStored_data();
    void opensAsStored();
    void savesThePassword_data();
    void savesThePassword();
    void storedHashDiffersAtEverySave();
    void withoutAHashThePasswordStays_data();
    void withoutAHashThePasswordStays();
    void writesTheUpdateModeAtOnce_data();
    void writesTheUpdateModeAtOnce();
    void unwritableSettingsKeepTheProgramRunning_data();
    void unwritableSettingsKeepTheProgramRunning();
    void passwordBoxKeepsQuotesAndPastesOut();
    void opensTheMarkedLink_data();
    void opensTheMarkedLink();
    void looksForANewerVersionNow();
    void leaveButtonSwapsOncePerEntryAndLeaves();
    void showsItsFrameAndPanels();

private:
    SETUP* open(TestContext& t) {
        // A callable that does nothing, not an empty std::function, which would throw if the
        // window called it.
        return open(t, [] {});
    }
    // The caller gets a plain pointer to a window on the heap. It may delete it early, as
    // storedHashDiffersAtEverySave does; otherwise cleanup() deletes what is still open.
    SETUP* open(TestContext& t, std::function<void()> lookForNewVersion) {
        auto* window = new SETUP(t.ctx(), t.showMenu(), std::move(lookForNewVersion));
        window->show();
        // Clicks, visibility checks and grabs need a window that is really on screen. QVERIFY
        // cannot be used here, since on failure it returns without a value, hence qFatal.
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("window not shown");
        return window;
    }
};

// Runs after each test and each data row, also when a check failed and returned early, so that no
// window reaches the next one.
void SetupWindowTest::cleanup() {
    for (QWidget* window : QApplication::topLevelWidgets())
        delete window;
    // Windows that asked for deleteLater are destroyed only when this event is delivered; without
    // it they could still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(OpenWindows().isEmpty());
}

void SetupWindowTest::opensAsStored_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("autoMarked");
    QTest::addColumn<bool>("manualMarked");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("saveEnabled");
    // Made once and shared by the rows, each of which only needs some valid hash of "abc".
    const QString hash = HashPassword(QStringLiteral("abc"));
    // The update choice marked is the one in force: the start-up looks when the value is 0 (an empty record, as on a
    // first start, included) and not when it is 1; a value the choice never writes marks neither.
    QTest::newRow("first start: no file, the start-up looks") << false << "" << "" << true << false << "" << false;
    // The hash is in the record but no file exists, so the box stays empty and the save is
    // disabled. Compare the row "1 with a password", where the same record with a file shows the
    // mask.
    QTest::newRow("no file: the record's choice, no password") << false << "1" << hash << false << true << "" << false;
    QTest::newRow("empty mode looks at start") << true << "" << "" << true << false << "" << false;
    QTest::newRow("0") << true << "0" << "" << true << false << "" << false;
    QTest::newRow("1 with a password") << true << "1" << hash << false << true << PasswordMask << true;
    QTest::newRow("2 marks neither") << true << "2" << "" << false << false << "" << false;
    QTest::newRow("no leading number is 0") << true << "x" << "" << true << false << "" << false;
    QTest::newRow("older scrambled password") << true << "0" << Encode(QStringLiteral("abc"), 65) << true << false
                                              << PasswordMask << true;
    // A password field that is not empty can still yield no password; the window must then behave
    // as if none were set.
    QTest::newRow("scrambled to nothing") << true << "0" << "41A" << true << false << "" << false;
}

void SetupWindowTest::opensAsStored() {
    QFETCH(bool, fileExists);
    QFETCH(QString, mode);
    QFETCH(QString, password);
    QFETCH(bool, autoMarked);
    QFETCH(bool, manualMarked);
    QFETCH(QString, boxText);
    QFETCH(bool, saveEnabled);
    TestContext t;
    // Without a file only the record is filled, which separates what the window takes from memory
    // from what depends on the file.
    if (fileExists)
        Store(t, Record(mode, password));
    else
        t->settings.fields = Record(mode, password);
    SETUP* window = open(t);
    // Marking an option hides its unmarked image.
    QCOMPARE(!Child<PictureButton>(window, QStringLiteral("更新設定(0)"))->isVisible(), autoMarked);
    QCOMPARE(!Child<PictureButton>(window, QStringLiteral("更新設定(1)"))->isVisible(), manualMarked);
    QCOMPARE(Child<QLineEdit>(window, QStringLiteral("密碼"))->text(), boxText);
    // At opening the save is offered only when a password is shown; otherwise the user has to
    // change the box first.
    QCOMPARE(Child<QAbstractButton>(window, QStringLiteral("儲存"))->isEnabled(), saveEnabled);
    // The same in every case: the first link marked, no look under way, the door closed.
    QVERIFY(!Child<PictureButton>(window, QStringLiteral("網頁選擇(0)"))->isVisible());
    QVERIFY(Child<PictureButton>(window, QStringLiteral("網頁選擇(1)"))->isVisible());
    QVERIFY(Child<PictureButton>(window, QStringLiteral("網頁選擇(2)"))->isVisible());
    QCOMPARE(window->markedLink(), 0);
    QVERIFY(!Child<QLabel>(window, QStringLiteral("新版通知"))->isVisible());
    QCOMPARE(PictureOf(window, QStringLiteral("離開")), LibraryPicture(QStringLiteral("小離開(0)")).toImage());
    // Opening reads nothing back and writes nothing.
    QCOMPARE(t.exists(SettingsFile), fileExists);
    QVERIFY(t.messages().asked.isEmpty());
}

// Each row gives the stored password, what is done to the box, and what the file must accept
// afterwards. Setting and removing a password differ in both message text and icon.
void SetupWindowTest::savesThePassword_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // "<clear>" empties the box, "<mask>" leaves it untouched
    QTest::addColumn<QString>("verifies"); // the password the stored form must accept; empty for none
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    const QString hash = HashPassword(QStringLiteral("abc"));
    const QString removed = QStringLiteral("無輸入密碼、啟動時將無密碼保護");
    const QString set = QStringLiteral("完成密碼設定、程式須關閉、重新啟動後才能生效");
    QTest::newRow("empty box removes the password")
        << hash << "<clear>" << "" << removed << int(MessageIcon::None);
    QTest::newRow("untouched mask keeps it") << hash << "<mask>" << "abc" << set << int(MessageIcon::Exclamation);
    // An untouched mask does not mean an untouched field here: the older form is turned into a
    // hash of the same password, so "abc" must still verify.
    QTest::newRow("older form kept as a hash")
        << Encode(QStringLiteral("abc"), 70) << "<mask>" << "abc" << set << int(MessageIcon::Exclamation);
    QTest::newRow("typing replaces it") << hash << "new 密碼" << "new 密碼" << set << int(MessageIcon::Exclamation);
    // Stars typed by hand have to be hashed like other text, and the old "abc" must not survive.
    QTest::newRow("eight typed stars are a password")
        << hash << "********" << "********" << set << int(MessageIcon::Exclamation);
    QTest::newRow("first password") << "" << "abc" << "abc" << set << int(MessageIcon::Exclamation);
    // The save starts out disabled in this row; typing one character and deleting it again is what
    // enables it.
    QTest::newRow("no password, empty box") << "" << "<clear>" << "" << removed << int(MessageIcon::None);
}

void SetupWindowTest::savesThePassword() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, verifies);
    QFETCH(QString, message);
    QFETCH(int, icon);
    TestContext t;
    Store(t, Record(QStringLiteral("1"), stored));
    SETUP* window = open(t);
    auto* box = Child<QLineEdit>(window, QStringLiteral("密碼"));
    if (typed == QStringLiteral("<clear>")) {
        // A change that leaves the box empty still offers the save.
        QTest::keyClicks(box, QStringLiteral("x"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (typed != QStringLiteral("<mask>")) {
        // Selecting everything first makes the typed text replace the mask instead of joining it.
        box->selectAll();
        typeText(box, typed);
    }
    auto* save = Child<PictureButton>(window, QStringLiteral("儲存"));
    // A disabled button ignores the click, so without this check the failure would only show later
    // as a missing message.
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    QCOMPARE(t.messages().asked.size(), 1);
    QCOMPARE(t.messages().asked[0].title, QStringLiteral("完成提示"));
    QCOMPARE(t.messages().asked[0].text, message);
    QCOMPARE(int(t.messages().asked[0].icon), icon);
    QCOMPARE(t.endCount, 1);

    const QStringList onDisk = FieldsOnDisk(t);
    // A failing QCOMPARE leaves the test, so the indexing below only ever meets a full list of
    // twelve.
    QCOMPARE(onDisk.size(), 12);
    QCOMPARE(onDisk[0], QStringLiteral("1"));
    QCOMPARE(onDisk[5], QStringLiteral("kept"));
    // Saving the password also fills field 11, which Record left empty. The update choice does
    // not; writesTheUpdateModeAtOnce expects it still empty.
    QCOMPARE(onDisk[11], QStringLiteral("30"));
    // File and memory must agree after a save.
    QCOMPARE(onDisk[1], t->settings.ScrambledPassword());
    if (verifies.isEmpty()) {
        // Removing the password writes an empty field, not the hash of an empty string.
        QCOMPARE(onDisk[1], QString());
    } else {
        QVERIFY(IsPasswordHash(onDisk[1]));
        QVERIFY(VerifyPassword(onDisk[1], verifies));
        // A check that accepted everything would pass the line above, so one extra character must
        // be refused. The field must not hold the typed password in the clear either.
        QVERIFY(!VerifyPassword(onDisk[1], verifies + u'x'));
        QVERIFY(!onDisk[1].contains(verifies));
    }
    // A hash already stored goes back character for character and is not made anew. The older form
    // is left out because it does change.
    if (typed == QStringLiteral("<mask>") && IsPasswordHash(stored))
        QCOMPARE(onDisk[1], stored);
}

// Saves the same password twice in a row. The second round opens on the first round's hash, and
// the two stored hashes must still differ, which takes a fresh salt each time.
void SetupWindowTest::storedHashDiffersAtEverySave() {
    TestContext t;
    Store(t, Record(QStringLiteral("0"), QString()));
    QStringList written;
    for (int round = 0; round < 2; ++round) {
        SETUP* window = open(t);
        auto* box = Child<QLineEdit>(window, QStringLiteral("密碼"));
        box->selectAll();
        typeText(box, QStringLiteral("same"));
        QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("儲存")), Qt::LeftButton);
        // value(1) gives an empty string for a malformed file, so the checks after the loop fail
        // instead of reading past the list.
        written.append(FieldsOnDisk(t).value(1));
        delete window;
    }
    QCOMPARE(t.endCount, 2);
    QVERIFY(written[0] != written[1]);
    for (const QString& hash : written)
        QVERIFY(VerifyPassword(hash, QStringLiteral("same")));
}

void SetupWindowTest::withoutAHashThePasswordStays_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // "<mask>" leaves the box untouched
    // The passwords expected to reach the hash function, in order; an empty list means that it
    // must not be called.
    QTest::addColumn<QStringList>("hashed");
    QTest::addColumn<bool>("saved"); // the untouched mask keeps the stored password, which needs no hash
    const QString hash = HashPassword(QStringLiteral("abc"));
    const QString older = Encode(QStringLiteral("abc"), 70);
    QTest::newRow("new password over a hash") << hash << "new" << QStringList{"new"} << false;
    QTest::newRow("new password over the older form") << older << "new 密碼" << QStringList{"new 密碼"} << false;
    QTest::newRow("first password") << "" << "abc" << QStringList{"abc"} << false;
    QTest::newRow("untouched mask keeps a hash") << hash << "<mask>" << QStringList{} << true;
    // The save tries to turn the older form into a hash, hence the call with "abc". When that
    // fails the older form stays stored and the save still counts as done, since the password is
    // unchanged.
    QTest::newRow("untouched mask keeps the older form") << older << "<mask>" << QStringList{"abc"} << true;
}

void SetupWindowTest::withoutAHashThePasswordStays() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QStringList, hashed);
    QFETCH(bool, saved);
    TestContext t;
    const std::array<QString, 12> before = Record(QStringLiteral("1"), stored);
    Store(t, before);
    const QByteArray bytesBefore = t.readBytes(SettingsFile);
    // Argon2id finds no memory.
    QStringList asked;
    // An empty result stands for a failed hash. Recording each call also shows when none was made.
    t->hashPassword = [&asked](const QString& password) {
        asked.append(password);
        return QString();
    };
    SETUP* window = open(t);
    auto* box = Child<QLineEdit>(window, QStringLiteral("密碼"));
    if (typed != QStringLiteral("<mask>")) {
        box->selectAll();
        typeText(box, typed);
    }
    QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("儲存")), Qt::LeftButton);

    QCOMPARE(asked, hashed);
    QCOMPARE(t.messages().asked.size(), 1);
    const auto& said = t.messages().asked[0];
    if (saved) {
        QCOMPARE(said.text, QStringLiteral("完成密碼設定、程式須關閉、重新啟動後才能生效"));
        QCOMPARE(t.endCount, 1);
        // The stored form is unchanged, in the older-form row too, where the attempt at a hash
        // came back empty.
        QCOMPARE(FieldsOnDisk(t).value(1), stored);
        QCOMPARE(t->settings.ScrambledPassword(), stored);
        return;
    }
    QCOMPARE(said.icon, MessageIcon::Critical);
    QVERIFY(said.title != QStringLiteral("完成提示"));
    QVERIFY2(said.text.contains(QStringLiteral("密碼沒有變更")), qPrintable(said.text));
    // After a failed hash the program goes on, the window keeps the typed text for another try,
    // and neither record nor file has changed.
    QCOMPARE(t.endCount, 0);
    QVERIFY(window->isVisible());
    QCOMPARE(box->text(), typed);
    QCOMPARE(t->settings.fields, before);
    QCOMPARE(t.readBytes(SettingsFile), bytesBefore);

    // Once a hash can be made, the same save goes through.
    t->hashPassword = HashPassword;
    // Nothing is typed again, so this relies on the text left in the box. It also needs the window
    // to use the hash function in force at the click, not one taken at opening.
    QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("儲存")), Qt::LeftButton);
    QCOMPARE(t.endCount, 1);
    QVERIFY(VerifyPassword(FieldsOnDisk(t).value(1), typed));
}

void SetupWindowTest::writesTheUpdateModeAtOnce_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("option");
    QTest::newRow("自動 to 手動更新") << true << "0" << 1;
    QTest::newRow("手動 to 自動更新") << true << "1" << 0;
    // With mode 2 neither option is marked, so both images show before the click and exactly one
    // must be hidden after it.
    QTest::newRow("neither to 手動更新") << true << "2" << 1;
    QTest::newRow("no file yet") << false << "" << 1;
}

void SetupWindowTest::writesTheUpdateModeAtOnce() {
    QFETCH(bool, fileExists);
    QFETCH(QString, mode);
    QFETCH(int, option);
    TestContext t;
    // Field 1 as loaded at start-up; the window must write it back untouched.
    const QString stored = HashPassword(QStringLiteral("abc"));
    if (fileExists)
        Store(t, Record(mode, stored));
    else
        t->settings.fields = Record(mode, stored);
    SETUP* window = open(t);
    QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("更新設定(%1)").arg(option)), Qt::LeftButton);

    // The click on the option alone must have written the file; the save button is not touched in
    // this test.
    const QStringList onDisk = FieldsOnDisk(t);
    QCOMPARE(onDisk.size(), 12);
    QCOMPARE(onDisk[0], QString::number(option));
    QCOMPARE(onDisk[1], stored);
    QCOMPARE(onDisk[5], QStringLiteral("kept"));
    // Only a password save fills field 11, so it stays empty here.
    QCOMPARE(onDisk[11], QString());
    QCOMPARE(t->settings.UpdateMode(), QString::number(option));
    QVERIFY(!Child<PictureButton>(window, QStringLiteral("更新設定(%1)").arg(option))->isVisible());
    // The other of the two options: for option 1 this is 0, and for option 0 it is 1.
    QVERIFY(Child<PictureButton>(window, QStringLiteral("更新設定(%1)").arg(1 - option))->isVisible());
    QVERIFY(t.messages().asked.isEmpty());
    QCOMPARE(t.endCount, 0);
    QVERIFY(window->isVisible());
}

void SetupWindowTest::unwritableSettingsKeepTheProgramRunning_data() {
    // The test matches some of these names by their ending: "-fails" covers both fault rows and
    // "link" both link rows. A new name with such an ending would take that branch.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("savePassword");
    QTest::newRow("read-only folder, update mode") << "read-only" << false;
    QTest::newRow("read-only folder, password") << "read-only" << true;
    QTest::newRow("file is a folder, update mode") << "file-is-folder" << false;
    QTest::newRow("folder is a file, password") << "folder-is-file" << true;
    // Whoever can create files in the program folder must not make the program write the settings elsewhere.
    QTest::newRow("file is a link, update mode") << "link" << false;
    QTest::newRow("file is a link, password") << "link" << true;
    QTest::newRow("file is a dangling link, password") << "dangling-link" << true;
    // Faults that no permission can make, and that bind root too.
    QTest::newRow("write stops half-way, update mode") << "write-fails" << false;
    QTest::newRow("write stops half-way, password") << "write-fails" << true;
    QTest::newRow("rename refused, password") << "replace-fails" << true;
}

void SetupWindowTest::unwritableSettingsKeepTheProgramRunning() {
    QFETCH(QString, how);
    QFETCH(bool, savePassword);
#if defined(_WIN32)
    if (how.contains(u"link"))
        QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with developer rights");
#endif
    TestContext t;
    const std::array<QString, 12> before = Record(QStringLiteral("0"), HashPassword(QStringLiteral("abc")));
    const QString folder = t.path(QStringLiteral("設定"));
    // The file has to be stored before the folder loses its write permission.
    if (how == QStringLiteral("read-only")) {
        Store(t, before);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Some users, root among them, can write in spite of the permissions, and the save would
        // then succeed. If the probe file can be created the row proves nothing and is skipped.
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // QSKIP returns at once, so the write permission has to be given back before it.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions do not bind this user");
        }
    } else if (how.endsWith(QStringLiteral("-fails"))) {
        Store(t, before);
        // The good file is already in place, so the fault strikes while it is being replaced, and
        // its old bytes are what must survive.
        t->fileFaults = std::make_unique<FailingWrites>(
            how == QStringLiteral("write-fails") ? FailingWrites::Step::Write : FailingWrites::Step::Replace);
    } else if (how == QStringLiteral("file-is-folder")) {
        QDir().mkpath(t.path(SettingsFile));
        t->settings.fields = before;
    } else if (how.endsWith(QStringLiteral("link"))) {
        QDir().mkpath(folder);
        QDir().mkpath(t.path(QStringLiteral("elsewhere")));
        // In the dangling case the target is never made, so the later checks can tell whether the
        // save created it through the link.
        if (how == QStringLiteral("link"))
            t.writeBytes(QStringLiteral("elsewhere/target"), "@echo off\r\n");
        QVERIFY(QFile::link(t.path(QStringLiteral("elsewhere/target")), t.path(SettingsFile)));
        t->settings.fields = before;
    } else {
        // A plain file takes the folder's name, so the settings path below it cannot exist.
        t.writeBytes(QStringLiteral("設定"), "not a folder");
        t->settings.fields = before;
    }
    const QByteArray bytesBefore = t.readBytes(SettingsFile);

    SETUP* window = open(t);
    if (savePassword) {
        auto* box = Child<QLineEdit>(window, QStringLiteral("密碼"));
        box->selectAll();
        typeText(box, QStringLiteral("new"));
        QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("儲存")), Qt::LeftButton);
    } else {
        QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("更新設定(1)")), Qt::LeftButton);
    }
    // Given back before the first check, because a failing check returns and would leave a folder
    // whose contents cannot be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(t.messages().asked.size(), 1);
    QCOMPARE(int(t.messages().asked[0].icon), int(MessageIcon::Critical));
    QVERIFY(t.messages().asked[0].text.contains(QStringLiteral("設定檔無法寫入")));
    QVERIFY(t.messages().asked[0].title != QStringLiteral("完成提示"));
    QCOMPARE(t.endCount, 0);
    QVERIFY(window->isVisible());
    // Nothing changed: the record in memory and the file keep what they held.
    QCOMPARE(t->settings.fields, before);
    QCOMPARE(t.readBytes(SettingsFile), bytesBefore);
    if (how.endsWith(QStringLiteral("link"))) {
        QVERIFY(t.messages().asked[0].text.contains(QStringLiteral("符號連結")));
        // Had the save put a regular file in place of the link, the link target would be empty
        // here.
        QCOMPARE(QFileInfo(t.path(SettingsFile)).symLinkTarget(), t.path(QStringLiteral("elsewhere/target")));
        // The folder behind the link may hold the target alone, or nothing when the link dangles:
        // no file made through the link and no leftover beside it.
        QCOMPARE(QDir(t.path(QStringLiteral("elsewhere"))).entryList(QDir::Files),
                 how == QStringLiteral("link") ? QStringList{QStringLiteral("target")} : QStringList());
        QCOMPARE(t.readBytes(QStringLiteral("elsewhere/target")),
                 how == QStringLiteral("link") ? QByteArray("@echo off\r\n") : QByteArray());
    }
}

void SetupWindowTest::passwordBoxKeepsQuotesAndPastesOut() {
    TestContext t;
    Store(t, Record(QStringLiteral("0"), HashPassword(QStringLiteral("abc"))));
    SETUP* window = open(t);
    // A widget has the keyboard focus only while its window is active, so hasFocus() below depends
    // on this.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* box = Child<QLineEdit>(window, QStringLiteral("密碼"));
    // Getting the focus selects the whole text, so that typing replaces the mask.
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->selectionStart(), 0);
    QCOMPARE(box->selectionLength(), PasswordMask.size());
    // The quote is dropped while typing, leaving "ab". Fields are stored between quotes, so one
    // inside a password would break the line apart.
    QTest::keyClicks(box, QStringLiteral("a\"b"));
    QCOMPARE(box->text(), QStringLiteral("ab"));
    QCOMPARE(box->displayText(), QStringLiteral("**"));

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Text must not come in by Ctrl+V, Shift+Insert, middle click, context menu or drop; the box
    // has to keep "ab" through all of them.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(box, Qt::MiddleButton);
    QCOMPARE(box->text(), QStringLiteral("ab"));
    QCOMPARE(box->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!box->acceptDrops());

    // The quote is filtered out of mixed text as well: "ab" gains two characters, and four stars
    // are shown.
    typeText(box, QStringLiteral("密\"碼"));
    QCOMPARE(box->text(), QStringLiteral("ab密碼"));
    QCOMPARE(box->displayText(), QStringLiteral("****"));
    QCOMPARE(box->toolTip(), QStringLiteral("不需要密碼保護，請清除文字"));
}

void SetupWindowTest::opensTheMarkedLink_data() {
    // The links clicked in order before the page is opened; the last one counts. The page column
    // is what must be added to the server address.
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("page");
    QTest::newRow("marked at opening") << QList<int>{} << "";
    QTest::newRow("問題留言版") << QList<int>{1} << "/txt.htm";
    QTest::newRow("官方網站 is the same page as 0") << QList<int>{2} << "";
    QTest::newRow("back to 繁體中文網") << QList<int>{1, 0} << "";
}

void SetupWindowTest::opensTheMarkedLink() {
    QFETCH(QList<int>, choices);
    QFETCH(QString, page);
    TestContext t;
    t->updateServerAddress = QStringLiteral("https://updates.test/xl");
    SETUP* window = open(t);
    for (int choice : choices)
        QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("網頁選擇(%1)").arg(choice)), Qt::LeftButton);
    // For the clicks 1 then 0 this gives 0, so image 0 is hidden and 1 and 2 show. With no click
    // it is the link marked at opening.
    const int marked = choices.isEmpty() ? 0 : choices.last();
    QCOMPARE(window->markedLink(), marked);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Child<PictureButton>(window, QStringLiteral("網頁選擇(%1)").arg(i))->isVisible(), i != marked);
    QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("開啟網頁")), Qt::LeftButton);
    // Comparing the whole list also shows that one click opens exactly one page.
    QCOMPARE(t.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://updates.test/xl") + page)});
    QVERIFY(t.messages().asked.isEmpty());
    QVERIFY(Child<PictureButton>(window, QStringLiteral("開啟網頁"))->isVisible());

    // A browser that cannot be started is said so.
    t->openUrl = [](const QUrl&) { return false; };
    QTest::mouseClick(Child<PictureButton>(window, QStringLiteral("開啟網頁")), Qt::LeftButton);
    QCOMPARE(t.messages().asked.size(), 1);
    QVERIFY(t.messages().asked[0].text.contains(QStringLiteral("無法開啟網頁")));
}

void SetupWindowTest::looksForANewerVersionNow() {
    TestContext t;
    // Mode 1 means no look at start-up; the button must look all the same and leave that choice as
    // it is.
    Store(t, Record(QStringLiteral("1"), QString()));
    int looks = 0;
    SETUP* window = open(t, [&looks] { ++looks; });
    auto* lookNow = Child<PictureButton>(window, QStringLiteral("新版查詢"));
    QTest::mouseClick(lookNow, Qt::LeftButton);
    QCOMPARE(looks, 1);
    auto* notice = Child<QLabel>(window, QStringLiteral("新版通知"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("版本查詢中. ."));
    // With the button hidden, no second look can be clicked while the first is under way.
    QVERIFY(!lookNow->isVisible());
    QCOMPARE(t->settings.UpdateMode(), QStringLiteral("1"));
}

void SetupWindowTest::leaveButtonSwapsOncePerEntryAndLeaves() {
    TestContext t;
    // The window goes away by itself at the end, and QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<SETUP> window = open(t);
    auto* leave = Child<PictureButton>(window, QStringLiteral("離開"));
    const QImage normal = LibraryPicture(QStringLiteral("小離開(0)")).toImage();
    const QImage lit = LibraryPicture(QStringLiteral("小離開(1)")).toImage();
    const QImage pressed = LibraryPicture(QStringLiteral("小離開(2)")).toImage();

    SendMove(leave, {10, 10});
    QVERIFY(window->leaveLit());
    QCOMPARE(leave->shownPicture().toImage(), lit);
    // Moving on over the lit button keeps its picture; the bare window puts the normal one back.
    const qint64 litKey = leave->shownPicture().cacheKey();
    SendMove(leave, {20, 20});
    QCOMPARE(leave->shownPicture().cacheKey(), litKey);
    // The window is 336 high, so this is the point (5, 328). The panels start at x = 16, so it
    // lies on the bare window to their left.
    SendMove(window, {5, window->height() - 8});
    QVERIFY(!window->leaveLit());
    QCOMPARE(leave->shownPicture().toImage(), normal);
    // A move over a panel is not the bare window.
    SendMove(leave, {10, 10});
    SendMove(Child<QLabel>(window, QStringLiteral("Picture3")), {5, 5});
    QCOMPARE(leave->shownPicture().toImage(), lit);

    QTest::mousePress(leave, Qt::LeftButton);
    QCOMPARE(leave->shownPicture().toImage(), pressed);
    // Pressing only changes the picture; leaving happens on release.
    QCOMPARE(t.mainWindowShown, 0);
    QTest::mouseRelease(leave, Qt::LeftButton);
    QCOMPARE(t.mainWindowShown, 1);
    // Tried repeatedly while events run, since the window may be deleted only after the click has
    // been handled.
    QTRY_VERIFY(window.isNull());
}

void SetupWindowTest::showsItsFrameAndPanels() {
    TestContext t;
    SETUP* window = open(t);
    QCOMPARE(window->size(), QSize(347, 336));
    QCOMPARE(window->windowTitle(), QStringLiteral("系統設定"));
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window type is a value spread over several bits, so the whole masked part is compared;
    // testing for the Tool bits alone would also accept a splash screen.
    QCOMPARE(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(212, 255, 212));

    auto* drawing = window->findChild<KeptDrawing*>();
    QVERIFY(drawing);
    // Insets are in twips, 15 to a pixel at 96 dpi, so the four outlines lie 0, 1, 2 and 3 pixels
    // in from the edge.
    const QList<QPair<int, QColor>> frame = {
        {0, QColor(0, 19, 140)}, {15, QColor(0, 29, 160)}, {30, QColor(0, 61, 220)}, {45, QColor(128, 128, 128)}};
    QCOMPARE(drawing->outlines().size(), frame.size());
    for (int i = 0; i < frame.size(); ++i) {
        QCOMPARE(drawing->outlines()[i].insetTwips, frame[i].first);
        QCOMPARE(drawing->outlines()[i].color, frame[i].second);
    }
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(0, 19, 140));
    // Column 3 is the innermost outline, 45 / 15 = 3, hence grey. The last pixel, (346, 335) in a
    // window of 347 by 336, is on the outermost one again.
    QCOMPARE(shot.pixelColor(3, 100), QColor(128, 128, 128));
    QCOMPARE(shot.pixelColor(346, 335), QColor(0, 19, 140));

    struct Place {
        const char* name;
        QRect rect;
    };
    // Each rectangle is relative to the control's own parent, which is how two buttons can share
    // {138, 9, 67, 48}. The four panels are 80 pixels apart and 73 high; the last ends at 256 + 73
    // = 329, inside the frame.
    for (const Place& place : {Place{"密碼功能", {16, 16, 222, 73}}, Place{"Picture3", {16, 96, 222, 73}},
                               Place{"Picture2", {16, 176, 222, 73}}, Place{"備份功能", {16, 256, 222, 73}},
                               Place{"還原備份", {138, 9, 67, 48}}, Place{"離開", {256, 16, 67, 65}},
                               Place{"儲存", {138, 9, 67, 48}}, Place{"密碼", {19, 33, 110, 21}}}) {
        QWidget* control = Child<QWidget>(window, QString::fromUtf8(place.name));
        QCOMPARE(control->geometry(), place.rect);
    }
    // The version caption and its grey shadow one pixel lower, the shadow behind.
    auto* caption = Child<QLabel>(window, QStringLiteral("Label1(0)"));
    auto* shadow = Child<QLabel>(window, QStringLiteral("Label1(1)"));
    QCOMPARE(caption->text(), QStringLiteral("版本v3.4"));
    QCOMPARE(shadow->text(), caption->text());
    QCOMPARE(shadow->pos(), caption->pos() + QPoint(0, 1));
    QCOMPARE(shadow->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    // Siblings are painted in the order of the child list, so the shadow has to come first or it
    // would cover the caption.
    QVERIFY(window->children().indexOf(shadow) < window->children().indexOf(caption));
}

// Supplies main() with the application object that widgets need. The .moc file follows because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SetupWindowTest)
#include "setup_window_test.moc"
