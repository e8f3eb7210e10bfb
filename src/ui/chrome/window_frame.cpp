#include "window_frame.h"

#include "kept_drawing.h"
#include "twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace {

const QString ScrollerName = QStringLiteral("fittedScroller");
const QString ContentName = QStringLiteral("fittedContent");

// The frame a window draws along its edge stays there, around the scrolled controls, and the scroll bars inside it.
int FrameBand(const QWidget* window) {
    int band = 0;
    const auto drawings = window->findChildren<KeptDrawing*>(QString(), Qt::FindDirectChildrenOnly);
    for (const KeptDrawing* drawing : drawings)
        for (const KeptDrawing::Outline& outline : drawing->outlines())
            if (outline.insetTwips >= 0)
                band = std::max(band, Twips(outline.insetTwips) + 1);
    return band;
}

// Keeps the scroll area of a fitted window as large as the window, inside its frame. It is placed before the
// window's own resize handler runs, so that a layout made there sees the content's new size.
class ScrollerFit final : public QObject {
public:
    ScrollerFit(QWidget* window, QScrollArea* scroller) : QObject(scroller), m_window(window), m_scroller(scroller) {
        window->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit() {
        const int band = FrameBand(m_window);
        m_scroller->setGeometry(m_window->rect().adjusted(band, band, -band, -band));
    }

    QWidget* m_window;
    QScrollArea* m_scroller;
};

// Moves the window's controls into a scroll area that fills the window. The window keeps its background, its
// frame drawing and its mouse handling: presses and moves on the content's bare background reach it as before.
void MakeScrollable(QWidget* window, QSize fullSize) {
    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(ScrollerName);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(ContentName);
    content->setMinimumSize(fullSize);
    // Inside the window before the controls move in, so that they stay in the window's focus chain and tab order.
    scroller->setWidget(content);
    content->resize(fullSize);
    for (QWidget* part : {static_cast<QWidget*>(scroller), scroller->viewport(), content}) {
        part->setAutoFillBackground(false);
        part->setMouseTracking(window->hasMouseTracking());
    }

    const QObjectList children = window->children();
    for (QObject* object : children) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child == scroller || child->isWindow() || qobject_cast<KeptDrawing*>(child))
            continue;
        const bool hidden = child->isHidden();
        child->setParent(content); // a reparented widget is hidden; one that was shown is shown again
        if (!hidden)
            child->show();
    }
    new ScrollerFit(window, scroller);
}

// Where the window's controls other than `part` lie, together.
QRect OtherControls(const QWidget* window, const QWidget* part) {
    QRect box;
    const auto children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children)
        if (child != part && !child->isWindow() && !qobject_cast<const KeptDrawing*>(child))
            box |= child->geometry();
    return box;
}

// The size a window of `fullSize` needs to show its controls whole inside its frame and the scroll bars it gets
// where the area is too small: a scroll bar in one direction takes room in the other, so that it is not needed
// there too when the area has that room.
QSize ScrolledSize(QSize fullSize, QSize area, int band, int bar) {
    QSize size = fullSize + QSize(2 * band, 2 * band);
    bool vertical = size.height() > area.height();
    const bool horizontal = size.width() + (vertical ? bar : 0) > area.width();
    vertical = vertical || (horizontal && size.height() + bar > area.height());
    if (vertical)
        size.rwidth() += bar;
    if (horizontal)
        size.rheight() += bar;
    return size;
}

// Drags its window by the bare background.
class WindowDrag final : public QObject {
public:
    WindowDrag(QWidget* window, std::function<bool(QPoint)> grips)
        : QObject(window), m_window(window), m_grips(std::move(grips)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            if (mouse->button() != Qt::LeftButton || m_window->isMaximized() || !OnBareBackground(m_window, pos) ||
                (m_grips && !m_grips(pos)))
                return false;
            QWindow* handle = m_window->windowHandle();
            if (!handle || !handle->startSystemMove())
                m_grip = pos;
            return false;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_grip || mouse->buttons() != Qt::LeftButton || m_window->isMaximized())
                return false;
            m_window->move(m_window->pos() + mouse->position().toPoint() - *m_grip);
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_grip.reset();
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
    std::function<bool(QPoint)> m_grips;
    std::optional<QPoint> m_grip; // where the pointer holds the window, while it is dragged by hand
};

} // namespace

QRect WindowPlace(QSize size, const QRect& area) {
    QRect place(QPoint(0, 0), size.boundedTo(area.size()));
    place.moveCenter(area.center());
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    return place;
}

void PlaceOnScreen(QWidget* window, QWidget* scrollingPart) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize fullSize = window->size();
    if (fullSize.width() <= area.width() && fullSize.height() <= area.height()) {
        window->move(WindowPlace(fullSize, area).topLeft());
        return;
    }
    // On a screen too small even for the controls beside the part that scrolls, the whole window scrolls.
    if (scrollingPart) {
        const QRect others = OtherControls(window, scrollingPart);
        if (others.right() >= area.width() || others.bottom() >= area.height())
            scrollingPart = nullptr;
    }
    const QRect place =
        WindowPlace(scrollingPart ? fullSize
                                  : ScrolledSize(fullSize, area.size(), FrameBand(window),
                                                 window->style()->pixelMetric(QStyle::PM_ScrollBarExtent)),
                    area);
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(place.size());
    else
        window->resize(place.size());
    if (scrollingPart)
        scrollingPart->resize((scrollingPart->size() - (fullSize - place.size())).expandedTo(QSize(0, 0)));
    else
        MakeScrollable(window, fullSize);
    window->move(place.topLeft());
}

QScrollArea* FittedScroller(const QWidget* window) {
    return window->findChild<QScrollArea*>(ScrollerName, Qt::FindDirectChildrenOnly);
}

QSize ContentSize(const QWidget* window) {
    const QScrollArea* scroller = FittedScroller(window);
    return scroller ? scroller->widget()->size() : window->size();
}

bool OnBareBackground(const QWidget* window, QPoint pos) {
    const QWidget* child = window->childAt(pos);
    if (!child)
        return true;
    const QScrollArea* scroller = FittedScroller(window);
    return scroller && (child == scroller || child == scroller->viewport() || child == scroller->widget());
}

void EnableDragging(QWidget* window, std::function<bool(QPoint)> grips) {
    new WindowDrag(window, std::move(grips));
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}
