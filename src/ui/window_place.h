#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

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
