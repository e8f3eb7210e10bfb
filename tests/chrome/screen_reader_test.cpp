// Every window as a screen reader reads it through the accessibility tree: each control that takes input has a role
// and a name, and the main menu's pictures are buttons that a reader can press.
#include "browser_window.h"
#include "entry_window.h"
#include "login_panel.h"
#include "main_window.h"
#include "setup_window.h"
#include "summary_window.h"
#include "terms_window.h"
#include "test_context.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTest>

namespace {

// The roles of controls that a user works with; any other control counts when it takes the keyboard focus.
bool TakesInput(const QAccessibleInterface* control) {
    switch (control->role()) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
        return true;
    default:
        break;
    }
    return control->state().focusable;
}

// What a reader says a control is: its name, or, where the name is only its value (Qt calls a drop-down box on
// Linux so), the labels that name it.
QString ReadName(QAccessibleInterface* control) {
    const QString name = control->text(QAccessible::Name);
    if (!name.isEmpty() && !(control->role() == QAccessible::ComboBox && name == control->text(QAccessible::Value)))
        return name;
    QStringList labels;
    for (const auto& [label, relation] : control->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    return labels.join(u' ');
}

struct Control {
    QString path; // object names from the window down
    QAccessible::Role role;
    QString name;
    QAccessibleInterface* face;
};

// The interfaces under a control: what a reader meets, and, with `hiddenToo`, the parts that the window keeps hidden
// until it shows them (a panel not open yet), which a reader meets then.
QList<QAccessibleInterface*> Children(QAccessibleInterface* face, bool hiddenToo) {
    QList<QAccessibleInterface*> children;
    QSet<QObject*> objects;
    for (int i = 0; i < face->childCount(); ++i)
        if (QAccessibleInterface* child = face->child(i)) {
            children.append(child);
            objects.insert(child->object());
        }
    auto* widget = qobject_cast<QWidget*>(face->object());
    if (hiddenToo && widget)
        for (QWidget* part : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!part->isWindow() && !objects.contains(part) && !part->isVisibleTo(widget))
                if (QAccessibleInterface* child = QAccessible::queryAccessibleInterface(part))
                    children.append(child);
    return children;
}

void Walk(QAccessibleInterface* face, const QString& path, QList<Control>& out, bool hiddenToo = true) {
    const QList<QAccessibleInterface*> children = Children(face, hiddenToo);
    for (int i = 0; i < children.size(); ++i) {
        QAccessibleInterface* child = children[i];
        QString name = child->object() ? child->object()->objectName() : QString();
        if (name.isEmpty())
            name = child->object() ? QString::fromLatin1(child->object()->metaObject()->className())
                                   : QStringLiteral("#%1").arg(i);
        const QString childPath = path + u'/' + name;
        if (TakesInput(child) || !hiddenToo)
            out.append({childPath, child->role(), ReadName(child), child});
        Walk(child, childPath, out, hiddenToo);
    }
}

// The controls of a window that take input, the hidden parts' included.
QList<Control> Controls(QWidget* window) {
    QList<Control> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        Walk(root, window->objectName(), out);
    return out;
}

// Everything a reader meets in a window, as it is now.
QList<Control> AsAReaderMeetsIt(QWidget* window) {
    QList<Control> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        Walk(root, window->objectName(), out, false);
    return out;
}

QStringList Unnamed(const QList<Control>& controls) {
    QStringList unnamed;
    for (const Control& control : controls)
        if (control.name.trimmed().isEmpty())
            unnamed.append(QStringLiteral("%1 (role %2)").arg(control.path).arg(int(control.role)));
    return unnamed;
}

void DeleteWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows.append(window);
    // Closed first, as the user closes them: a box that holds the focus lets it go while its window still stands.
    for (const QPointer<QWidget>& window : windows)
        if (window)
            window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WriteAcceptance(TestContext& t) {
    t.writeBytes(QStringLiteral("已經同意使用條約"), "\"accepted\"\r\n");
}

void WriteSettings(TestContext& t, const QString& password) {
    t.writeBytes(
        QStringLiteral("設定/設定記錄.bat"),
        Cp950(QStringLiteral("\"1\",\"%1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n").arg(password)));
}

// A stored password in the hash form, which the login panel asks for.
const QString StoredHash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA");

// Closes the test's windows before its program folder and context go.
struct WindowsClosed {
    ~WindowsClosed() { DeleteWindows(); }
};

const Control* Find(const QList<Control>& controls, const QString& name) {
    for (const Control& control : controls)
        if (control.name == name)
            return &control;
    return nullptr;
}

// Opens one of the windows by its row name, shown; "登入密碼窗" is the main window locked behind the login panel.
QWidget* Open(TestContext& t, SummaryState& summary, const QString& window) {
    WriteAcceptance(t);
    QWidget* shown = nullptr;
    if (window == u"主視窗" || window == u"登入密碼窗") {
        WriteSettings(t, window == u"登入密碼窗" ? StoredHash : QString());
        auto* menu = new 主視窗(t.ctx());
        menu->startUp();
        if (menu->loginPanel()->isVisible() != (window == u"登入密碼窗"))
            return nullptr;
        shown = menu;
    } else if (window == u"同意視窗") {
        shown = new 同意視窗(t.ctx(), t.showMenu());
    } else if (window == u"A_1") {
        shown = new A_1(t.ctx(), t.showMenu());
    } else if (window == u"A_2") {
        shown = new A_2(t.ctx(), t.showMenu());
    } else if (window == u"總和") {
        shown = new 總和(t.ctx(), summary, t.showMenu());
    } else {
        shown = new SETUP(t.ctx(), t.showMenu(), [] {});
    }
    shown->show();
    return QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void everyControlHasAName_data();
    void everyControlHasAName();
    void windowsAsAReaderMeetsThem_data();
    void windowsAsAReaderMeetsThem();
    void setupOptionsAreRadioButtons();
    void mainMenuPicturesArePressableButtons_data();
    void mainMenuPicturesArePressableButtons();
    void lockedMenuIgnoresAReaderPress();
};

void ScreenReaderTest::cleanup() {
    DeleteWindows();
    QVERIFY(OpenWindows().isEmpty());
}

void ScreenReaderTest::everyControlHasAName_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"主視窗", "登入密碼窗", "同意視窗", "A_1", "A_2", "總和", "SETUP"})
        QTest::newRow(window) << QString::fromUtf8(window);
}

void ScreenReaderTest::everyControlHasAName() {
    QFETCH(QString, window);
    TestContext t;
    const WindowsClosed closed;
    t.writeBytes(QStringLiteral("2026年12月份支出記錄.txt"),
                 Cp950(QStringLiteral("\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n")));
    SummaryState summary;
    QWidget* shown = Open(t, summary, window);
    QVERIFY(shown);
    // Hidden panels count too (the print panel, the keypad, the history lists, the query panel): the walk takes
    // every control the window holds, shown or not.
    const QList<Control> controls = Controls(shown);
    QVERIFY(!controls.isEmpty());
    const QStringList unnamed = Unnamed(controls);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    for (QTimer* timer : shown->findChildren<QTimer*>())
        timer->stop();
}

void ScreenReaderTest::windowsAsAReaderMeetsThem_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("role"); // a window the task bar lists is a frame (Qt's Window), a tool window a dialog
    QTest::addColumn<QString>("title");
    const int frame = QAccessible::Window;
    const int dialog = QAccessible::Dialog;
    QTest::newRow("主視窗") << "主視窗" << frame << "Xe Lorvan";
    QTest::newRow("登入密碼窗") << "登入密碼窗" << frame << "Xe Lorvan";
    QTest::newRow("同意視窗") << "同意視窗" << dialog << "Xe Lorvan";
    QTest::newRow("A_1") << "A_1" << frame << "Xe Lorvan系統";
    QTest::newRow("A_2") << "A_2" << frame << "Xe Lorvan";
    QTest::newRow("總和") << "總和" << dialog << "Xe Lorvan";
    QTest::newRow("SETUP") << "SETUP" << dialog << "系統設定";
}

void ScreenReaderTest::windowsAsAReaderMeetsThem() {
    QFETCH(QString, window);
    QFETCH(int, role);
    QFETCH(QString, title);
    TestContext t;
    const WindowsClosed closed;
    SummaryState summary;
    QWidget* shown = Open(t, summary, window);
    QVERIFY(shown);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown);
    QCOMPARE(int(face->role()), role);
    QCOMPARE(face->text(QAccessible::Name), title);

    // No control that the eye does not meet: hidden pictures kept as looks or holders, panels not open, controls of
    // no size. Qt's own parts of a control (a drop-down's list, a scroll bar not needed) are its business.
    const QList<Control> met = AsAReaderMeetsIt(shown);
    QStringList unseen;
    QMap<QString, int> names;
    for (const Control& control : met) {
        auto* widget = qobject_cast<QWidget*>(control.face->object());
        if (!widget || widget->window() != shown || widget->objectName().isEmpty() ||
            widget->objectName().startsWith(u"qt_"))
            continue;
        // A marked option is hidden, and its marked look shows in its place.
        const bool markedOption = control.role == QAccessible::RadioButton && control.face->state().checked;
        if ((!widget->isVisible() && !markedOption) || widget->size().isEmpty())
            unseen.append(control.path);
        ++names[control.name];
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u'\n')));
    if (window == u"主視窗") {
        // One of each title-bar button, however many pictures it keeps for its looks.
        QCOMPARE(names.value(QStringLiteral("縮小")), 1);
        QCOMPARE(names.value(QStringLiteral("關閉")), 1);
        QCOMPARE(names.value(QStringLiteral("設定圖樣")), 0);
    }
    for (QTimer* timer : shown->findChildren<QTimer*>())
        timer->stop();
}

void ScreenReaderTest::setupOptionsAreRadioButtons() {
    TestContext t;
    const WindowsClosed closed;
    SummaryState summary;
    QWidget* shown = Open(t, summary, QStringLiteral("SETUP"));
    QVERIFY(shown);
    // The options of a group, as a reader meets them: a radio button each, the marked one checked.
    auto marks = [shown](std::initializer_list<const char*> names) {
        const QList<Control> met = AsAReaderMeetsIt(shown);
        QString marked;
        for (const char* name : names) {
            const Control* option = Find(met, QString::fromUtf8(name));
            if (!option || option->role != QAccessible::RadioButton || option->face->rect().isEmpty())
                return QStringLiteral("%1 missing").arg(QString::fromUtf8(name));
            if (option->face->state().checked)
                marked += QString::fromUtf8(name);
        }
        return marked;
    };
    QCOMPARE(marks({"自動更新", "手動更新"}), QStringLiteral("自動更新"));
    QCOMPARE(marks({"繁體中文網", "問題留言版", "官方網站"}), QStringLiteral("繁體中文網"));

    // Pressed by the reader, an option is chosen as by the mouse.
    const QList<Control> met = AsAReaderMeetsIt(shown);
    Find(met, QStringLiteral("手動更新"))->face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Find(met, QStringLiteral("官方網站"))->face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(marks({"自動更新", "手動更新"}), QStringLiteral("手動更新"));
    QCOMPARE(marks({"繁體中文網", "問題留言版", "官方網站"}), QStringLiteral("官方網站"));
    QCOMPARE(t->settings.UpdateMode(), QStringLiteral("1"));
}

void ScreenReaderTest::mainMenuPicturesArePressableButtons_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opens"); // the object name of the window that the press opens

    QTest::newRow("entry") << QStringLiteral("支出紀錄與修改") << QStringLiteral("A_1");
    QTest::newRow("browser") << QStringLiteral("支出分析") << QStringLiteral("A_2");
    QTest::newRow("summary") << QStringLiteral("總和統計") << QStringLiteral("總和");
    QTest::newRow("settings") << QStringLiteral("設定") << QStringLiteral("SETUP");
}

void ScreenReaderTest::mainMenuPicturesArePressableButtons() {
    QFETCH(QString, caption);
    QFETCH(QString, opens);
    TestContext t;
    const WindowsClosed closed;
    WriteAcceptance(t);
    WriteSettings(t, QString());
    auto* menu = new 主視窗(t.ctx());
    menu->startUp();
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    const QList<Control> controls = Controls(menu);
    const Control* choice = Find(controls, caption);
    QVERIFY2(choice, qPrintable(caption));
    QCOMPARE(choice->role, QAccessible::Button);
    QAccessibleActionInterface* actions = choice->face->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    for (const QString& other : {QStringLiteral("縮小"), QStringLiteral("關閉")})
        QVERIFY2(Find(controls, other), qPrintable(other));

    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(menu->isHidden());
    QWidget* opened = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == opens && window->isVisible())
            opened = window;
    QVERIFY2(opened, qPrintable(opens));
    // The picture is back, as after the mouse's release.
    QVERIFY(menu->findChild<QWidget*>(choice->face->object()->objectName())->isVisibleTo(menu));
}

void ScreenReaderTest::lockedMenuIgnoresAReaderPress() {
    TestContext t;
    const WindowsClosed closed;
    WriteAcceptance(t);
    WriteSettings(t, StoredHash);
    auto* menu = new 主視窗(t.ctx());
    menu->startUp();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->loginPanel()->isVisible());

    const QList<Control> controls = Controls(menu);
    for (const QString& caption : {QStringLiteral("支出紀錄與修改"), QStringLiteral("設定"), QStringLiteral("縮小")}) {
        const Control* choice = Find(controls, caption);
        QVERIFY2(choice, qPrintable(caption));
        choice->face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QCoreApplication::processEvents();
    QVERIFY(menu->isVisible());
    QVERIFY(!(menu->windowState() & Qt::WindowMinimized));
    QVERIFY(menu->loginPanel()->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
