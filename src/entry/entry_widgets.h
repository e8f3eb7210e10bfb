#pragma once

#include <QObject>
#include <QString>
#include <QValidator>
#include <QWidget>
#include <functional>

class QComboBox;
class QEvent;
class QLineEdit;

// Runs a function for every event of one object; returning true eats the event. Lives as the object's child.
class EventHook final : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent*)> m_handler;
};

// Passes what is put into a box through a filter, whatever brings it (typing, pasting, an input method, a drop).
// Only the characters put in are filtered: those the box already held stay, so that typing into a field of a record
// read from a file never takes the record's other characters away unseen.
class FilterValidator final : public QValidator {
public:
    FilterValidator(std::function<QString(QStringView)> filter, QObject* parent);
    State validate(QString& input, int& position) const override;
    // The box is about to hold `text` as it stands, unfiltered (SetWholeText).
    void keepAsItStands(const QString& text) const { m_held = text; }

private:
    std::function<QString(QStringView)> m_filter;
    mutable QString m_held; // the text of the box as last validated
};

// A box's character limit and its filter hold for what the user types. A text that the program puts in (a computed
// amount, a field of a record read from the month file) goes in whole and unfiltered, so that nothing is cut off or
// dropped unseen and then written back changed; once the text fits the limit again, the limit is back.
void LimitTyping(QLineEdit* box, int limit);
void SetWholeText(QLineEdit* box, const QString& text);

// A date box's current item follows the text put in: a box whose text differs from its item takes the text as a
// choice from the list when it loses the focus, and a choice reads the month.
void SetDateText(QComboBox* box, const QString& text);

// Whether a key event types a character (as opposed to Enter, Backspace, Tab, Escape or a shortcut).
bool TypesCharacter(const QEvent* event);
bool IsEnterKey(const QEvent* event);
