#pragma once

#include <QObject>
#include <functional>

class QEvent;

// Runs a function for every event of one object; returning true eats the event. Lives as the object's child.
class EventHook final : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent*)> m_handler;
};

// Whether a key event types a character (as opposed to Enter, Backspace, Tab, Escape or a shortcut).
bool TypesCharacter(const QEvent* event);
bool IsEnterKey(const QEvent* event);
