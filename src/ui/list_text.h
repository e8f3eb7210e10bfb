#pragma once

#include <QListWidget>
#include <QStringList>

// The lines of a list exactly as it holds them, first to last: what printing and copying take.
inline QStringList ListLines(const QListWidget* list) {
    QStringList lines;
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}
