#pragma once

#include <QGroupBox>

// A frame in the classic look: an etched line around it, the caption on the top line. The line runs through the
// middle of the caption's height, so that controls placed a little below the top edge stay clear of it.
class FrameBox final : public QGroupBox {
public:
    explicit FrameBox(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
