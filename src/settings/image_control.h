#pragma once

#include <QLabel>

// An image control: shows one picture and reports the mouse on it. A click is a press and a release over the
// image, as with a button; moves are reported with or without a button held.
class ImageControl final : public QLabel {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

signals:
    void mouseDown();
    void mouseUp();
    void mouseMoved();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
