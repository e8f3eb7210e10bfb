#pragma once

#include <QGroupBox>

// A frame in the classic look: an etched line around it, the caption on the top line over the frame's background.
// A frame is no bare background: pressing on it does not drag its window.
class FrameBox : public QGroupBox {
public:
    enum class Style {
        // Etched in the palette's dark and light; the line runs through the middle of the font's height, so that
        // controls placed a little below the top edge stay clear of it.
        Platform,
        // Etched in blue and white, the caption blue. The caption stands at the top by the height of its characters,
        // not by the font's line spacing, which for the CJK faces is much taller and would push the caption into the
        // controls below it.
        Blue,
    };

    explicit FrameBox(const QString& caption, QWidget* parent = nullptr, Style style = Style::Platform);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintPlatform();
    void paintBlue();

    Style m_style;
};
