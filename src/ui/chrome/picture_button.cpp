/*
 * Draws a button from up to four pictures and turns mouse events into looks and clicks. With
 * pointer tracking, the base class handles presses, and look() derives the look from isDown() and
 * the hover flag. With kept looks, the mouse handlers here drive m_keptLook and m_held themselves
 * and call click() on release. Painting goes through lookPixmap() in both cases, so a change of
 * state only has to be followed by update().
 */
#include "picture_button.h"

#include "picture_library.h"
#include "svg.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

QPixmap Tinted(const QPixmap& picture, const QColor& tint, QPoint offset) {
    QPixmap result(picture.size());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(offset, picture);
    // SourceAtop keeps the alpha already in the result, so the tint colours the drawn parts and
    // leaves the transparent ones clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in device-independent units: a picture of 42 × 42 pixels at ratio 2 is
    // filled as 21 × 21.
    painter.fillRect(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), tint);
    return result;
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

PictureButton::PictureButton(const KeptRules& rules, QWidget* parent)
    : QAbstractButton(parent), m_tracking(Tracking::Kept), m_rules(rules) {
    // Moves without a button held light it, as an image control's would; it takes no keyboard focus.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setLooks(const QString& normal, const QString& lit, const QString& pressed,
                             const QString& disabled) {
    // An empty path gives a null pixmap without any rendering, which lookPixmap() then replaces
    // with the normal look.
    const auto load = [this](const QString& path) { return path.isEmpty() ? QPixmap() : SvgPixmap(path, size()); };
    setLookPixmaps(load(normal), load(lit), load(pressed), load(disabled));
}

void PictureButton::setLookPixmaps(const QPixmap& normal, const QPixmap& lit, const QPixmap& pressed,
                                   const QPixmap& disabled) {
    m_normal = normal;
    m_lit = lit;
    m_pressed = pressed;
    m_disabled = disabled;
    update();
}

void PictureButton::setLibraryLooks(const QString& pictures) {
    setLookPixmaps(LibraryPicture(pictures + QStringLiteral("_凸")), LibraryPicture(pictures + QStringLiteral("_亮")),
                   LibraryPicture(pictures + QStringLiteral("_凹")), {});
}

PictureButton::Look PictureButton::look() const {
    if (m_tracking == Tracking::Kept)
        return m_keptLook;
    if (isDown())
        return Look::Pressed;
    return m_hover ? Look::Lit : Look::Normal;
}

void PictureButton::setLook(Look look) {
    if (m_keptLook == look)
        return;
    m_keptLook = look;
    update();
}

const QPixmap* PictureButton::lookPixmap() const {
    // Tested before the look, so a disabled button never shows a lit or pressed picture.
    if (!isEnabled())
        return m_disabled.isNull() ? &m_normal : &m_disabled;
    switch (look()) {
    case Look::Pressed:
        return m_pressed.isNull() ? &m_normal : &m_pressed;
    case Look::Lit:
        return m_lit.isNull() ? &m_normal : &m_lit;
    case Look::Normal:
        break;
    }
    return &m_normal;
}

QPixmap PictureButton::shownPicture() const {
    return *lookPixmap();
}

QSize PictureButton::sizeHint() const {
    return m_normal.isNull() ? QSize(60, 40) : m_normal.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap* look = lookPixmap();
    // Without a picture of its own, the disabled state is the normal picture faded to 40 %.
    if (!isEnabled() && m_disabled.isNull())
        painter.setOpacity(0.4);
    if (!look->isNull())
        painter.drawPixmap(rect(), *look);
    if (hasFocus() && isEnabled()) {
        painter.setOpacity(1.0);
        QPen pen(QColor(0, 0, 0, 110), 1, Qt::DotLine);
        painter.setPen(pen);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence -3:
        // on a 21 × 21 button it covers pixels 2 to 18, leaving two free on each side.
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (m_tracking == Tracking::Pointer) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (!m_rules.anyMouseButton && event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_held = true;
    setLook(Look::Pressed);
    event->accept();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
    if (m_tracking == Tracking::Pointer) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // While held down the pressed look stays, so that the picture does not flicker back to lit.
    if (m_held)
        return;
    // A pressed look that is no longer held stays pressed unless the rules let a move light it.
    // hovered() is emitted even when the look does not change.
    if (m_keptLook == Look::Normal || (m_keptLook == Look::Pressed && m_rules.moveLightsPressed))
        setLook(Look::Lit);
    emit hovered();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_tracking == Tracking::Pointer) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Releasing another button during a left press leaves m_held set, so the left release still
    // acts.
    if (!m_held || (!m_rules.anyMouseButton && event->button() != Qt::LeftButton))
        return;
    m_held = false;
    if (m_rules.actsAnywhere || rect().contains(event->position().toPoint())) {
        // Set before click(), so that a look chosen by a slot of clicked() is not overwritten
        // afterwards.
        setLook(m_rules.afterAction);
        click();
    } else {
        setLook(m_rules.afterMiss);
    }
}
