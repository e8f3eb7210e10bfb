#include "entry_widgets.h"

#include "filter_validator.h"

#include <QComboBox>
#include <QLineEdit>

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
