/*
 * Turns left-button events on a label into press, release and click signals, and reports moves, a
 * click needing both ends over the image.
 */
#include "image_control.h"

#include <QMouseEvent>

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
    setScaledContents(false);
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
    emit mouseDown();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    // Cleared before the signals go out, so a slot already finds the press ended; mouseUp comes
    // before clicked.
    m_pressed = false;
    event->accept();
    const bool over = rect().contains(event->position().toPoint());
    emit mouseUp();
    if (over)
        emit clicked();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit mouseMoved();
}
