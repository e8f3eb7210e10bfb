/*
 * Paints a group box by hand rather than through the widget style, with the routine chosen by the
 * style fixed at construction. Both routines draw a dark rectangle and a light one shifted by a
 * pixel, then fill a strip over the line and write the caption there, so the order matters.
 */
#include "frame_box.h"

#include <QMouseEvent>
#include <QPainter>

FrameBox::FrameBox(const QString& caption, QWidget* parent, Style style) : QGroupBox(caption, parent), m_style(style) {}

void FrameBox::paintEvent(QPaintEvent*) {
    if (m_style == Style::Blue)
        paintBlue();
    else
        paintPlatform();
}

void FrameBox::paintPlatform() {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The right and bottom edges stay one pixel short to leave room for the light rectangle, which
    // ends on the widget's last pixel.
    const QRect line = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(line.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(line.adjusted(1, 1, 0, 0));

    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect place(6, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.fillRect(place, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(place, Qt::AlignCenter, caption);
}

void FrameBox::paintBlue() {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("國"));
    // The ink's top is negative above the baseline; negated, it puts the character's top at y = 0.
    // With top -11 and height 13, the baseline is 11 and the line runs at 6.
    const int baseline = -ink.top();
    const int top = ink.height() / 2;
    const QRect box(0, top, width() - 2, height() - top - 2);
    painter.setPen(QColor(70, 110, 150));
    painter.drawRect(box);
    painter.setPen(QColor(235, 248, 255));
    painter.drawRect(box.translated(1, 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const int textWidth = metrics.horizontalAdvance(caption);
    painter.fillRect(QRect(7, 0, textWidth + 4, ink.height() + 2), palette().color(QPalette::Window));
    QColor color(0, 0, 192);
    if (!isEnabled())
        color.setAlpha(120);
    painter.setPen(color);
    painter.drawText(QPoint(9, baseline), caption);
}

void FrameBox::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps Qt from passing it on to the parent.
    event->accept();
}
