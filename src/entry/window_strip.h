#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class PictureButton;

// 視窗功能: the strip 縮放關圖 with the normal looks of minimise, maximise and close painted in it, and the three
// buttons 視窗按鈕(0), 視窗按鈕(1) and 關閉功能 over it, which show a picture only while lit or pressed. The pointer
// over one button lights it and takes the light from the others; after the action of a window button (not the close
// button) the window buttons lose their picture.
class WindowStrip final : public QWidget {
public:
    WindowStrip(std::function<void()> minimise, std::function<void()> maximise, std::function<void()> close,
                QWidget* parent);

    PictureButton* button(int index) const { return m_buttons[size_t(index)]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_strip;
    std::array<PictureButton*, 3> m_buttons{};
};
