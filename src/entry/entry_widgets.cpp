/*
 * Helpers for the entry window's boxes and picture buttons. LimitTyping and SetWholeText work as a
 * pair through the box's maximum length: the second raises it for a long text from the program,
 * and the first's textChanged handler lowers it again once the text fits.
 */
#include "entry_widgets.h"

#include "filter_validator.h"
#include "picture_button.h"
#include "svg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

void LimitTyping(QLineEdit* box, int limit) {
    box->setMaxLength(limit);
    QObject::connect(box, &QLineEdit::textChanged, box, [box, limit] {
        if (box->maxLength() > limit && box->text().size() <= limit) {
            // setMaxLength puts the text in again and moves the caret to the end, so the caret is
            // put back.
            const int caret = box->cursorPosition();
            box->setMaxLength(limit);
            box->setCursorPosition(caret);
        }
    });
}

void SetWholeText(QLineEdit* box, const QString& text) {
    if (text.size() > box->maxLength())
        box->setMaxLength(int(text.size()));
    // The filter must know the text before setText brings it in.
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

void SetPictureLooks(PictureButton* button, const QString& resource) {
    const QPixmap normal = SvgPixmap(resource, button->size());
    QPixmap disabled(normal.size());
    disabled.setDevicePixelRatio(normal.devicePixelRatio());
    disabled.fill(Qt::transparent);
    {
        QPainter painter(&disabled);
        painter.setOpacity(0.45);
        painter.drawPixmap(0, 0, normal);
        painter.setOpacity(1);
        // SourceAtop greys the drawn pixels and leaves the transparent surroundings clear.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(disabled.rect(), QColor(128, 128, 128, 110));
    }
    button->setLookPixmaps(normal, Tinted(normal, QColor(255, 255, 255, 60)),
                           Tinted(normal, QColor(0, 0, 40, 50), {1, 1}), disabled);
}
