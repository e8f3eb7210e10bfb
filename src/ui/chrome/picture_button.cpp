#include "picture_button.h"

#include "svg.h"

#include <QEnterEvent>
#include <QPainter>

QPixmap Tinted(const QPixmap& picture, const QColor& tint, QPoint offset) {
    QPixmap result(picture.size());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(offset, picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), tint);
    return result;
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setLooks(const QString& normal, const QString& lit, const QString& pressed, const QString& disabled) {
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

QSize PictureButton::sizeHint() const {
    return m_normal.isNull() ? QSize(60, 40) : m_normal.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap* look = &m_normal;
    if (!isEnabled()) {
        if (!m_disabled.isNull())
            look = &m_disabled;
        else
            painter.setOpacity(0.4);
    } else if (isDown() && !m_pressed.isNull()) {
        look = &m_pressed;
    } else if (m_hover && !m_lit.isNull()) {
        look = &m_lit;
    }
    if (!look->isNull())
        painter.drawPixmap(rect(), *look);
    if (hasFocus() && isEnabled()) {
        painter.setOpacity(1.0);
        QPen pen(QColor(0, 0, 0, 110), 1, Qt::DotLine);
        painter.setPen(pen);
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
