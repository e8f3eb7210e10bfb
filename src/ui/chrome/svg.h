#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Renders one of our SVG pictures (a resource path such as ":/startup/main_background.svg") at the given size in
// device-independent pixels, sharp on high-density screens. A missing picture gives a null pixmap.
QPixmap SvgPixmap(const QString& resource, QSize size);
