/*
 * Turns two years of stored records into the descriptions offered for a category and works out
 * where their lists stand. The table is gathered oldest first, so the description pass walks it
 * backwards to meet the newest use first. That result is divided into one or two columns, whose
 * counts and drawn widths then give the geometry. No state is kept between calls: the table is
 * handed from step to step, and only the first step reads the disk.
 */
#include "history_logic.h"

#include "numbers.h"
#include "record_format.h"
#include "record_store.h"

#include <QSet>
#include <algorithm>
#include <cmath>

QList<HistoryEntry> ReadHistoryTable(const RecordStore& store, const QString& yearText) {
    QList<HistoryEntry> table;
    const double value = NumberFromText(yearText);
    // The bound keeps both later conversions in range: to qint64 here and to int for YearText.
    // Year text that gives no usable number yields an empty table.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return table;
    const qint64 year = qint64(value);
    for (qint64 y = year - 1; y <= year; ++y) {
        const QString yText = YearText(int(y));
        for (int m = 1; m <= 12; ++m) {
            const QString mText = MonthText(m);
            if (!store.MonthFileExists(yText, mText))
                continue;
            FileError error;
            const QByteArray bytes = ReadWholeFile(store.MonthFilePath(yText, mText), &error);
            if (error)
                continue;
            // Only the category and the description are kept: two years of large months are millions of records,
            // and whole records in between cost more than the reading itself.
            ForEachRecord<3>(bytes, [&table](std::array<QString, 3>&& fields) {
                table.append({std::move(fields[1]), std::move(fields[2])});
            });
        }
    }
    return table;
}

QStringList HistoryDescriptions(const QList<HistoryEntry>& table, const QString& category) {
    QStringList list;
    QSet<QString> seen;
    // With the uses A, B, A in reading order, the backward walk meets A first, then B, and skips
    // the oldest A, so the list is A, B.
    for (auto it = table.crbegin(); it != table.crend(); ++it) {
        if (it->category != category || it->content.isEmpty())
            continue;
        if (seen.contains(it->content))
            continue;
        seen.insert(it->content);
        list.append(it->content);
    }
    return list;
}

HistoryColumns SplitHistory(const QStringList& newestFirst) {
    HistoryColumns columns;
    const qsizetype n = newestFirst.size();
    if (n < HistorySplitFrom) {
        columns.left = newestFirst;
        return columns;
    }
    // Half the count, halves to the even neighbour: 37 gives 18, 39 gives 20, 41 gives 20.
    const qsizetype h = qsizetype(RoundHalfEven(double(n) / 2));
    // The input is newest first, so of 37 entries the first 18 go right and the remaining 19 go
    // left.
    columns.right = newestFirst.mid(0, h);
    columns.left = newestFirst.mid(h);
    return columns;
}

int HistoryListHeight(int n, int currentHeight) {
    if (n <= 0)
        return currentHeight;
    // 19 items give 3765 and 20 give 3960; 36 would give 7128 and are cut to 7080. The qint64
    // product cannot overflow for a large n.
    const qint64 height = n < 20 ? 60 + 195 * qint64(n) : 198 * qint64(n);
    return int(std::min<qint64>(height, 7080));
}

HistoryLayout LayoutHistory(int leftCount, int leftWidestTwips, int rightCount, int rightWidestTwips,
                            int leftCurrentHeight, int rightCurrentHeight) {
    constexpr int Margin = 360;
    constexpr int ListLeft = 120;
    constexpr int ListTop = 120;
    constexpr int Gap = 120;
    HistoryLayout layout;
    layout.left = QRect(ListLeft, ListTop, leftWidestTwips + Margin, HistoryListHeight(leftCount, leftCurrentHeight));
    int height = layout.left.height() + 240;
    int width = ListLeft + layout.left.width() + 120;
    if (rightCount > 0) {
        layout.right = QRect(ListLeft + layout.left.width() + Gap, ListTop, rightWidestTwips + Margin,
                             HistoryListHeight(rightCount, rightCurrentHeight));
        if (layout.right.height() > layout.left.height())
            height = layout.right.height() + 240;
        width = layout.right.x() + layout.right.width() + 120;
    }
    // A single list of 16 items makes the box 3420 high and leaves its top at 4440; 17 items make
    // it 3615, which moves the top up to 960.
    const int top = height > 3600 ? 960 : 4440;
    layout.box = QRect(HistoryBoxLeft, top, width, height);
    return layout;
}
