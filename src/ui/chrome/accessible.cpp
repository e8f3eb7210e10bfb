#include "accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// The press of a picture for a screen reader, kept as the picture's child.
class ReaderPress final : public QObject {
public:
    ReaderPress(QWidget* picture, std::function<void()> press) : QObject(picture), run(std::move(press)) {}
    std::function<void()> run;
};

ReaderPress* PressOf(QObject* object) {
    for (QObject* child : object->children())
        if (auto* press = dynamic_cast<ReaderPress*>(child))
            return press;
    return nullptr;
}

// A picture that its window hit-tests, read as a push button whose press action is the window's own.
class PicturePressable final : public QAccessibleWidget {
public:
    explicit PicturePressable(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action != pressAction())
            return;
        if (ReaderPress* press = PressOf(object()); press && press->run)
            press->run();
    }
};

// Marks a picture of an option group that is marked by hiding it, kept as the picture's child.
class ReaderOption final : public QObject {
public:
    explicit ReaderOption(QWidget* picture) : QObject(picture) {}
};

bool IsOption(const QObject* object) {
    for (const QObject* child : object->children())
        if (dynamic_cast<const ReaderOption*>(child))
            return true;
    return false;
}

// An option picture read as a radio button: checked while hidden, there where it stands while its panel shows.
class PictureOption final : public QAccessibleWidget {
public:
    explicit PictureOption(QAbstractButton* picture) : QAccessibleWidget(picture, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = marked();
        state.invisible = !panelShown();
        return state;
    }
    QRect rect() const override {
        return panelShown() ? QRect(widget()->mapToGlobal(QPoint(0, 0)), widget()->size()) : QRect();
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
    }

private:
    bool marked() const { return !widget()->isVisibleTo(widget()->parentWidget()); }
    bool panelShown() const { return widget()->parentWidget() && widget()->parentWidget()->isVisible(); }
};

QAccessibleInterface* PictureFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* option = qobject_cast<QAbstractButton*>(widget); option && IsOption(option))
        return new PictureOption(option);
    if (qobject_cast<QAbstractButton*>(widget) || !PressOf(widget))
        return nullptr;
    return new PicturePressable(widget);
}

// Whether the eye meets a control of a window or panel: it has a size, and it shows or is a marked option, hidden
// while its marked look shows in its place.
bool MeetsTheEye(const QWidget* control, const QWidget* holder) {
    return !control->size().isEmpty() && (control->isVisibleTo(holder) || IsOption(control));
}

// A window or a panel as a reader meets it: of its controls only those that show. The windows keep hidden pictures
// as looks and holders (the stacked title-bar buttons, the settings corner's holder) and hidden panels until they
// open; the eye does not meet them, nor should a reader.
class ShownControls : public QAccessibleWidget {
public:
    ShownControls(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override { return shown().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shown().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> shown() const {
        QList<QAccessibleInterface*> controls;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* control = QAccessibleWidget::child(i);
            auto* widget = control ? qobject_cast<QWidget*>(control->object()) : nullptr;
            if (control && (!widget || MeetsTheEye(widget, this->widget())))
                controls.append(control);
        }
        return controls;
    }
};

// A frame with a title, read by its title as Qt reads it; the labels hidden in it that name its drop-down boxes
// (NameForReader) stay out of sight.
class ShownGroup final : public ShownControls {
public:
    explicit ShownGroup(QGroupBox* group) : ShownControls(group, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        const QString own = ShownControls::text(kind);
        if (kind != QAccessible::Name || !own.isEmpty())
            return own;
        return static_cast<const QGroupBox*>(widget())->title().remove(u'&');
    }
};

// A window that the task bar lists is a frame (Qt's role Window, which a reader on Linux hears as frame), one that
// it does not (a tool window) a dialog; Qt names both by their title. A panel keeps the role Qt gives its kind.
QAccessible::Role RoleOf(const QWidget* widget, QAccessible::Role panel) {
    if (!widget->isWindow())
        return panel;
    switch (widget->windowType()) {
    case Qt::Window:
        return QAccessible::Window;
    case Qt::Tool:
    case Qt::Dialog:
    case Qt::Sheet:
        return QAccessible::Dialog;
    default:
        return panel;
    }
}

// The plain widgets that hold controls: the windows and panels of our own (QWidget), frames (QFrame, a QGroupBox
// that cannot be checked) and the pictures that controls stand in front of (a QLabel with children). Every other
// kind keeps Qt's own reading.
QAccessibleInterface* ContainerFactory(const QString& kind, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (kind == u"QWidget")
        return new ShownControls(widget, RoleOf(widget, QAccessible::Client));
    if (kind == u"QFrame")
        return new ShownControls(widget, RoleOf(widget, QAccessible::Border));
    if (auto* group = qobject_cast<QGroupBox*>(widget); group && kind == u"QGroupBox" && !group->isCheckable())
        return new ShownGroup(group);
    if (kind == u"QLabel" && widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        return new ShownControls(widget, RoleOf(widget, QAccessible::Pane));
    return nullptr;
}

// Installed before the first window is read; the interfaces Qt made before stay as they were.
void InstallReaderFactories() {
    static const bool installed = [] {
        QAccessible::installFactory(&ContainerFactory);
        QAccessible::installFactory(&PictureFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void NameForReader(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    auto* box = qobject_cast<QComboBox*>(control);
    if (!box)
        return;
    if (box->lineEdit())
        box->lineEdit()->setAccessibleName(name);
    box->view()->setAccessibleName(name);
    // Qt on Linux calls a drop-down box by its value, and a reader finds what the box is for in the label that
    // names it: the label beside it that reads so, or else one that is never shown.
    QWidget* parent = box->parentWidget();
    if (!parent)
        return;
    QLabel* label = nullptr;
    for (QLabel* sibling : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (sibling->buddy() == box || (!sibling->buddy() && sibling->text().trimmed() == name))
            label = sibling;
    if (!label) {
        label = new QLabel(name, parent);
        label->setObjectName(QStringLiteral("讀名(%1)").arg(box->objectName()));
        label->hide();
    }
    label->setBuddy(box);
}

void NameControlsForReader(QWidget* window, std::initializer_list<ReaderName> names) {
    InstallReaderFactories();
    for (const ReaderName& entry : names) {
        const QString objectName = entry.objectName.toString();
        QWidget* control = window->objectName() == objectName ? window : window->findChild<QWidget*>(objectName);
        if (!control) {
            qWarning("no control %s to name for a screen reader", qPrintable(objectName));
            continue;
        }
        // A real button presses itself; only a picture needs the window's press. It is attached before the name,
        // whose change already makes the picture's reading when a reader is listening.
        if (entry.press && !qobject_cast<QAbstractButton*>(control))
            new ReaderPress(control, entry.press);
        if (entry.option && qobject_cast<QAbstractButton*>(control))
            new ReaderOption(control);
        NameForReader(control, entry.name.toString());
    }
}
