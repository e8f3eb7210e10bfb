/*
 * Turns mouse events into one of three pictures and calls `released` when a press that began on
 * the label ends.
 */
#include "swap_picture_button.h"

#include "picture_library.h"

#include <QMouseEvent>

SwapPictureButton::SwapPictureButton(const QString& pictures, OnRelease onRelease, QWidget* parent)
    : QLabel(parent), m_pictures(pictures), m_onRelease(onRelease) {
    setMouseTracking(true);
    setScaledContents(true);
    setLook(Look::Normal);
}

void SwapPictureButton::setLook(Look look) {
    // Indexed by Look, so both must keep the same order.
    static const char16_t* const endings[] = {u"_凸", u"_亮", u"_凹"};
    m_look = look;
    setPixmap(LibraryPicture(m_pictures + QString::fromUtf16(endings[int(look)])));
}

// Hover reaches this through mouse tracking, which the constructor turns on.
void SwapPictureButton::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held down the pressed look stays, so that the picture does not flicker back to lit.
    if (!m_pressed && m_look != Look::Lit)
        setLook(Look::Lit);
    event->accept();
}

void SwapPictureButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    setLook(Look::Pressed);
    event->accept();
}

void SwapPictureButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!m_pressed)
        return;
    m_pressed = false;
    // The look is settled before the callback runs. With KeepPressed the pressed picture stays
    // until the next move or setLook.
    if (m_onRelease == OnRelease::BackToNormal)
        setLook(Look::Normal);
    if (released)
        released();
}
