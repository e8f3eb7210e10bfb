#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

// Outlines drawn onto a window or panel that survive repainting: a transparent layer that paints last, above the
// host's children, and lets the mouse through.
class KeptDrawing final : public QWidget {
    Q_OBJECT
public:
    explicit KeptDrawing(QWidget* host);

    void clear();
    // A rectangle outline in pixels, one pixel wide, from topLeft to bottomRight inclusive.
    void addOutline(const QRect& rect, const QColor& color);
    // The frame outline of inset d twips: from (d, d) to (width - 15 - d, height - 15 - d) of the host.
    void addFrameOutline(int insetTwips, const QColor& color);
    // Erases and draws one frame outline per inset, in order.
    void drawFrame(const QList<QPair<int, QColor>>& insetsAndColors);

    struct Outline {
        QRect rect;
        QColor color;
        int insetTwips = -1; // >= 0 for a frame outline, which follows the host's size
    };
    const QList<Outline>& outlines() const { return m_outlines; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<Outline> m_outlines;
};
