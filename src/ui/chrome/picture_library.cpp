/*
 * Finds a picture by name in a fixed table, renders its SVG resource at the size given there and
 * keeps the result in QPixmapCache. Names are compared exactly, and one that is not in the table
 * never reaches the renderer or the cache.
 */
#include "picture_library.h"

#include "svg.h"
#include "twips.h"

#include <QPixmapCache>
#include <QSize>

namespace {

struct LibraryEntry {
    const char16_t* name;
    const char* file;
    int widthTwips;
    int heightTwips;
};

constexpr LibraryEntry Library[] = {
    {u"關閉_凸", "close_raised", 315, 315},       {u"關閉_亮", "close_lit", 315, 315},
    {u"關閉_凹", "close_pressed", 315, 315},      {u"縮小_凸", "minimise_raised", 315, 315},
    {u"縮小_亮", "minimise_lit", 315, 315},       {u"縮小_凹", "minimise_pressed", 315, 315},
    {u"小離開(0)", "leave_0", 1005, 975},         {u"小離開(1)", "leave_1", 1005, 975},
    {u"小離開(2)", "leave_2", 1005, 975},         {u"Excel_凸", "excel_raised", 315, 315},
    {u"Excel_亮", "excel_lit", 315, 315},         {u"Excel_凹", "excel_pressed", 315, 315},
    {u"Excel_灰", "excel_grey", 315, 315},
};

const LibraryEntry* FindEntry(const QString& name) {
    for (const LibraryEntry& entry : Library)
        if (name == QStringView(entry.name))
            return &entry;
    return nullptr;
}

} // namespace

QPixmap LibraryPicture(const QString& name) {
    const LibraryEntry* entry = FindEntry(name);
    if (!entry)
        return {};
    // Qt's own cache: it lives and dies with the application, so no pixmap outlives the GUI.
    const QString key = QStringLiteral("xl-library/") + name;
    QPixmap pixmap;
    // The cache may drop entries when it is full, so a miss can follow an earlier success; the
    // picture is then rendered again.
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // "關閉_凸" is loaded from ":/library/close_raised.svg".
    pixmap = SvgPixmap(QStringLiteral(":/library/%1.svg").arg(QLatin1String(entry->file)),
                       TwipsSize(entry->widthTwips, entry->heightTwips));
    // A failed rendering is not stored, so the next request tries again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QStringList LibraryPictureNames() {
    QStringList names;
    for (const LibraryEntry& entry : Library)
        names.append(QString::fromUtf16(entry.name));
    return names;
}
