/*
 * Hands an object's events to a function through an event filter, and offers tests for key events
 * that such handlers can use.
 */
#include "event_hook.h"

#include <QEvent>
#include <QKeyEvent>

EventHook::EventHook(QObject* target, std::function<bool(QEvent*)> handler)
    : QObject(target), m_handler(std::move(handler)) {
    target->installEventFilter(this);
}

bool EventHook::eventFilter(QObject*, QEvent* event) {
    return m_handler(event);
}

bool TypesCharacter(const QEvent* event) {
    // Counts whatever text the input method event carries.
    if (event->type() == QEvent::InputMethod)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const QString text = key->text();
    // Enter yields a carriage return, which is not printable and so fails here.
    return !text.isEmpty() && text[0].isPrint();
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
