#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QValidator>
#include <QWidget>
#include <functional>

class QComboBox;
class QEvent;
class QLineEdit;

// A frame with a caption in its top border, in the colour and font given, over the window's background.
class CaptionFrame : public QWidget {
    Q_OBJECT
public:
    CaptionFrame(const QString& name, const QString& caption, QWidget* parent);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    void setCaptionColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A frame is no bare background: pressing on it does not drag the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QColor m_captionColor;
};

// Runs a function for every event of one object; returning true eats the event. Lives as the object's child.
class EventHook final : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent*)> m_handler;
};

// Passes every text through a filter, whatever brought it (typing, pasting, an input method, the program).
class FilterValidator final : public QValidator {
public:
    FilterValidator(std::function<QString(QStringView)> filter, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    std::function<QString(QStringView)> m_filter;
};

// A box's character limit holds for what the user types. A text that the program puts in (a computed amount, a field
// of a record read from the month file) goes in whole, so that nothing is cut off unseen and then written back
// shortened; once the text fits the limit again, the limit is back.
void LimitTyping(QLineEdit* box, int limit);
void SetWholeText(QLineEdit* box, const QString& text);

// A date box's current item follows the text put in: a box whose text differs from its item takes the text as a
// choice from the list when it loses the focus, and a choice reads the month.
void SetDateText(QComboBox* box, const QString& text);

// Whether a key event types a character (as opposed to Enter, Backspace, Tab, Escape or a shortcut).
bool TypesCharacter(const QEvent* event);
bool IsEnterKey(const QEvent* event);
