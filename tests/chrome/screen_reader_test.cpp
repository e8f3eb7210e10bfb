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
#include <QPointer>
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

void Walk(QAccessibleInterface* face, const QString& path, QList<Control>& out) {
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (!child)
            continue;
        QString name = child->object() ? child->object()->objectName() : QString();
        if (name.isEmpty())
            name = child->object() ? QString::fromLatin1(child->object()->metaObject()->className())
                                   : QStringLiteral("#%1").arg(i);
        const QString childPath = path + u'/' + name;
        if (TakesInput(child))
            out.append({childPath, child->role(), ReadName(child), child});
        Walk(child, childPath, out);
    }
}

QList<Control> Controls(QWidget* window) {
    QList<Control> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        Walk(root, window->objectName(), out);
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

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void everyControlHasAName_data();
    void everyControlHasAName();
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
    WriteAcceptance(t);
    t.writeBytes(QStringLiteral("2026年12月份支出記錄.txt"),
                 Cp950(QStringLiteral("\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n")));
    SummaryState summary;
    QWidget* shown = nullptr;
    if (window == u"主視窗" || window == u"登入密碼窗") {
        WriteSettings(t, window == u"登入密碼窗" ? StoredHash : QString());
        auto* menu = new 主視窗(t.ctx());
        menu->startUp();
        QCOMPARE(menu->loginPanel()->isVisible(), window == u"登入密碼窗");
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
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Hidden panels count too (the print panel, the keypad, the history lists, the query panel): the walk takes
    // every control the window holds, shown or not.
    const QList<Control> controls = Controls(shown);
    QVERIFY(!controls.isEmpty());
    const QStringList unnamed = Unnamed(controls);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    for (QTimer* timer : shown->findChildren<QTimer*>())
        timer->stop();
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
