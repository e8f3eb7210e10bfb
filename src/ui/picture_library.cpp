/*
 * Makes a plain one-colour pixmap whose size and colour depend on how the name begins; the brown
 * of 小離開 is set last and so wins over the others.
 */
#include "picture_library.h"

#include "twips.h"

#include <QPainter>

// Placeholder looks until the pictures are drawn.
QPixmap LibraryPicture(const QString& name) {
    const bool door = name.startsWith(QStringLiteral("小離開"));
    QPixmap pixmap(door ? TwipsSize(1005, 975) : TwipsSize(315, 315));
    QColor color = name.startsWith(QStringLiteral("關閉")) ? QColor(200, 30, 30) : QColor(30, 60, 200);
    if (name.startsWith(QStringLiteral("Excel")))
        color = QColor(20, 130, 60);
    if (door)
        color = QColor(140, 90, 40);
    pixmap.fill(color);
    return pixmap;
}
