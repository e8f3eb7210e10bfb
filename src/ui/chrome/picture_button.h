#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A push button drawn from our pictures: a normal, a lit (pointer over it), a pressed and a disabled look. A look
// left null falls back to the normal one. Acts on release like any push button.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Loads the looks from SVG resources at the button's size (call after setting the size).
    void setLooks(const QString& normal, const QString& lit = {}, const QString& pressed = {},
                  const QString& disabled = {});
    void setLookPixmaps(const QPixmap& normal, const QPixmap& lit, const QPixmap& pressed, const QPixmap& disabled);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_normal, m_lit, m_pressed, m_disabled;
    bool m_hover = false;
};

// A picture with a colour laid over its drawn parts and shifted by `offset`: the lit and pressed looks of a button.
QPixmap Tinted(const QPixmap& picture, const QColor& tint, QPoint offset = {});
