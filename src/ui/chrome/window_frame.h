#pragma once

// The habits every window of the program shares: where it opens, how it is dragged, how it sets a colour and how
// it sets up a deferred step.

#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>

class QColor;
class QScrollArea;
class QWidget;

// Where a window of `size` opens on a screen area: centred on it, and never beyond it. A window larger than the
// area is cut down to it.
QRect WindowPlace(QSize size, const QRect& area);

// Opens `window` centred on the available area of its screen (what task bars and docks leave free). Where the
// window does not fit, it is made as large as the area and its controls scroll inside it, at the places they have
// in a window of full size. `scrollingPart`, when given, is a child that scrolls by itself: it then gives up the
// missing size instead, and nothing else changes, as long as the other controls fit. Call it once, when the
// window's controls and its frame drawing exist.
void PlaceOnScreen(QWidget* window, QWidget* scrollingPart = nullptr);

// The scroll area that holds the controls of a window that did not fit its screen; null for a window that fits.
QScrollArea* FittedScroller(const QWidget* window);

// The size the window's controls are laid out in: the window's own, or that of its scrolled content.
QSize ContentSize(const QWidget* window);

// Whether `pos` (in the window) lies on the window's bare background, with no control under it. The scrolled
// content of a fitted window counts as background.
bool OnBareBackground(const QWidget* window, QPoint pos);

// Lets the user drag a borderless window by its bare background, never while it is maximised. Where the platform
// moves windows itself (Wayland must), it takes the drag over; elsewhere the window follows the pointer. `grips`,
// when given, says whether a press at a point of the bare background takes hold: a window that hit-tests pictures
// of its own keeps them out. A move that drags the window reaches none of the window's own handlers.
void EnableDragging(QWidget* window, std::function<bool(QPoint)> grips = {});

// Sets one colour of a widget's palette, the others as they were.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// Makes `timer` a deferred step of `owner`: named, single-shot, with its interval, running `step` when it fires.
// A timer without a parent becomes the owner's child, so that it can be found by its name.
template <typename Owner, typename Step>
void SetUpStep(QTimer& timer, const QString& name, int interval, Owner* owner, Step step) {
    if (!timer.parent())
        timer.setParent(owner);
    timer.setObjectName(name);
    timer.setSingleShot(true);
    timer.setInterval(interval);
    QObject::connect(&timer, &QTimer::timeout, owner, step);
}
