#pragma once

#include <QLabel>
#include <QString>
#include <functional>

// An image that swaps its picture from the picture library: lit while the pointer moves over it, pressed while a
// mouse button goes down on it. It acts when the button is released after a press on it, wherever the pointer is
// then. Its window gives it the normal picture back when the pointer crosses the bare background.
class SwapPictureButton final : public QLabel {
public:
    enum class Look { Normal, Lit, Pressed };
    enum class OnRelease { KeepPressed, BackToNormal };

    // `pictures` names the library pictures without their ending: "關閉" takes "關閉_凸", "關閉_亮" and "關閉_凹".
    SwapPictureButton(const QString& pictures, OnRelease onRelease, QWidget* parent);

    void setLook(Look look);
    Look look() const { return m_look; }

    std::function<void()> released;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_pictures;
    OnRelease m_onRelease;
    Look m_look = Look::Normal;
    bool m_pressed = false;
};
