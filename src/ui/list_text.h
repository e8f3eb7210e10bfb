#pragma once

#include <QAbstractItemView>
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

// The same for a view on a model: the lines as the view shows them.
inline QStringList ListLines(const QAbstractItemView* view) {
    QStringList lines;
    const QAbstractItemModel* model = view->model();
    if (!model)
        return lines;
    const int count = model->rowCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(model->index(i, 0).data().toString());
    return lines;
}
