#include "entry_widgets.h"

#include "filter_validator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

CaptionFrame::CaptionFrame(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_captionColor(0, 0, 192) {
    setObjectName(name);
}

void CaptionFrame::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void CaptionFrame::setCaptionColor(const QColor& color) {
    m_captionColor = color;
    update();
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The caption stands at the top of the frame by the height of its characters, not by the font's line spacing,
    // which for the CJK faces is much taller and would push the caption into the controls below it.
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("國"));
    const int baseline = -ink.top();
    const int top = ink.height() / 2;
    const QRect box(0, top, width() - 2, height() - top - 2);
    // An etched border: a shadow line and a light line beside it.
    painter.setPen(QColor(70, 110, 150));
    painter.drawRect(box);
    painter.setPen(QColor(235, 248, 255));
    painter.drawRect(box.translated(1, 1));
    if (m_caption.isEmpty())
        return;
    const int textWidth = metrics.horizontalAdvance(m_caption);
    painter.fillRect(QRect(7, 0, textWidth + 4, ink.height() + 2), palette().color(QPalette::Window));
    QColor color = m_captionColor;
    if (!isEnabled())
        color.setAlpha(120);
    painter.setPen(color);
    painter.drawText(QPoint(9, baseline), m_caption);
}

void CaptionFrame::mousePressEvent(QMouseEvent* event) {
    event->accept();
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
