/*
 * Keeps a list of outlines and redraws them on each paint, on a child widget stretched over its
 * host. The calls that change the list only request an update; the drawing follows when Qt
 * delivers the paint event. An event filter on the host keeps the layer at the host's size and
 * above its siblings.
 */
#include "kept_drawing.h"

#include "twips.h"

#include <QEvent>
#include <QPainter>

KeptDrawing::KeptDrawing(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("keptDrawing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
}

void KeptDrawing::clear() {
    m_outlines.clear();
    update();
}

void KeptDrawing::addOutline(const QRect& rect, const QColor& color) {
    // The inset of -1 marks a fixed rectangle, which stays put when the host is resized.
    m_outlines.append({rect, color, -1});
    raise();
    update();
}

void KeptDrawing::addFrameOutline(int insetTwips, const QColor& color) {
    m_outlines.append({{}, color, insetTwips});
    raise();
    update();
}

void KeptDrawing::drawFrame(const QList<QPair<int, QColor>>& insetsAndColors) {
    m_outlines.clear();
    for (const auto& [inset, color] : insetsAndColors)
        m_outlines.append({{}, color, inset});
    raise();
    update();
}

void KeptDrawing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QWidget* host = parentWidget();
    for (const Outline& outline : m_outlines) {
        QRect rect = outline.rect;
        if (outline.insetTwips >= 0) {
            // From (d, d) to (width - 15 - d, height - 15 - d) in twips: the last pixel row and column included.
            const int d = Twips(outline.insetTwips);
            // Worked out at each paint, so a resize needs no change to the list. With d = 2 on a
            // 200 by 100 host the corners are (2, 2) and (197, 97).
            rect = QRect(QPoint(d, d), QPoint(host->width() - 1 - d, host->height() - 1 - d));
        }
        painter.setPen(QPen(outline.color, 0));
        painter.setBrush(Qt::NoBrush);
        // QPainter's outline of a rect covers width + 1 pixels: draw it one smaller to end on the last pixel.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

bool KeptDrawing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            // Qt stacks a new child above its older siblings, so the layer must return to the top.
            raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}
