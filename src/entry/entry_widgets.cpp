#include "entry_widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

EventHook::EventHook(QObject* target, std::function<bool(QEvent*)> handler)
    : QObject(target), m_handler(std::move(handler)) {
    target->installEventFilter(this);
}

bool EventHook::eventFilter(QObject*, QEvent* event) {
    return m_handler(event);
}

FilterValidator::FilterValidator(std::function<QString(QStringView)> filter, QObject* parent)
    : QValidator(parent), m_filter(std::move(filter)) {}

QValidator::State FilterValidator::validate(QString& input, int& position) const {
    // An edit replaces one stretch of the text held: what lies between the start and the end that both share.
    const qsizetype shared = std::min(m_held.size(), input.size());
    qsizetype start = 0;
    while (start < shared && m_held[start] == input[start])
        ++start;
    qsizetype end = 0;
    while (end < shared - start && m_held[m_held.size() - 1 - end] == input[input.size() - 1 - end])
        ++end;
    // A character of two code units is judged whole.
    if (start > 0 && input[start - 1].isHighSurrogate())
        --start;
    if (end > 0 && input[input.size() - end].isLowSurrogate())
        --end;
    const qsizetype putEnd = input.size() - end;
    const QStringView put = QStringView(input).sliced(start, putEnd - start);
    const QString kept = m_filter(put);
    if (kept != put) {
        // The cursor stays behind what was kept of the text before it.
        if (position >= putEnd)
            position -= int(put.size() - kept.size());
        else if (position > start)
            position = int(start + m_filter(QStringView(input).sliced(start, position - start)).size());
        input = input.left(start) + kept + input.right(end);
    }
    m_held = input;
    return Acceptable;
}

bool TypesCharacter(const QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const QString text = key->text();
    return !text.isEmpty() && text[0].isPrint();
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void LimitTyping(QLineEdit* box, int limit) {
    box->setMaxLength(limit);
    QObject::connect(box, &QLineEdit::textChanged, box, [box, limit] {
        if (box->maxLength() > limit && box->text().size() <= limit) {
            const int caret = box->cursorPosition();
            box->setMaxLength(limit);
            box->setCursorPosition(caret);
        }
    });
}

void SetWholeText(QLineEdit* box, const QString& text) {
    if (text.size() > box->maxLength())
        box->setMaxLength(int(text.size()));
    if (const auto* filter = dynamic_cast<const FilterValidator*>(box->validator()))
        filter->keepAsItStands(text);
    box->setText(text);
}

void SetDateText(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    box->setEditText(text);
}
