#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class WindowStrip;

// A transparent button over the painted strip: it shows a picture only while lit or pressed.
class OverlayButton final : public QWidget {
public:
    enum class Look { None, Lit, Pressed };

    OverlayButton(WindowStrip* strip, const QString& name, const QPixmap& lit, const QPixmap& pressed);

    Look look() const { return m_look; }
    void setLook(Look look);
    std::function<void()> action;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WindowStrip* m_strip;
    QPixmap m_lit, m_pressed;
    Look m_look = Look::None;
};

// 視窗功能: the strip 縮放關圖 with the normal looks of minimise, maximise and close painted in it, and the three
// overlay buttons 視窗按鈕(0), 視窗按鈕(1) and 關閉功能 over it.
class WindowStrip final : public QWidget {
public:
    WindowStrip(std::function<void()> minimise, std::function<void()> maximise, std::function<void()> close,
                QWidget* parent);

    OverlayButton* button(int index) const { return m_buttons[size_t(index)]; }
    // The pointer is over one button: the others lose their picture, this one lights.
    void hovered(OverlayButton* button);
    // After the action of a window button (not the close button), the window buttons lose their picture.
    void released(OverlayButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_strip;
    std::array<OverlayButton*, 3> m_buttons{};
};
