#include "accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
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

QAccessibleInterface* PictureFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || qobject_cast<QAbstractButton*>(widget) || !PressOf(widget))
        return nullptr;
    return new PicturePressable(widget);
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
    for (const ReaderName& entry : names) {
        const QString objectName = entry.objectName.toString();
        QWidget* control = window->objectName() == objectName ? window : window->findChild<QWidget*>(objectName);
        if (!control) {
            qWarning("no control %s to name for a screen reader", qPrintable(objectName));
            continue;
        }
        // A real button presses itself; only a picture needs the window's press. It is attached before the name,
        // whose change already makes the picture's reading when a reader is listening.
        if (entry.press && !qobject_cast<QAbstractButton*>(control)) {
            static const bool installed = (QAccessible::installFactory(&PictureFactory), true);
            Q_UNUSED(installed);
            new ReaderPress(control, entry.press);
        }
        NameForReader(control, entry.name.toString());
    }
}
