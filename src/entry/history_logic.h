#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class RecordStore;

// The category and description of one record, as the history table holds them.
struct HistoryEntry {
    QString category;
    QString content;
    bool operator==(const HistoryEntry&) const = default;
};

// The history table of a year: the records of the year before and of the year itself, in reading order (the year
// before first, January to December, each month from its first line to its last). Months without a file, or
// whose file cannot be read, are skipped. No limit on the number of entries.
QList<HistoryEntry> ReadHistoryTable(const RecordStore& store, const QString& yearText);

// The distinct non-empty descriptions of one category (compared exactly, letter case included), newest first:
// each stays once, at the place of its most recent use.
QStringList HistoryDescriptions(const QList<HistoryEntry>& table, const QString& category);

// From 37 descriptions on the lists are two: the newer half (half the count, halves to the even neighbour) in the
// right-hand list, the older rest in the left-hand one. Both keep the newest-first order.
struct HistoryColumns {
    QStringList left;
    QStringList right; // empty when one list serves
};
constexpr int HistorySplitFrom = 37;
HistoryColumns SplitHistory(const QStringList& newestFirst);

// Height in twips of a list of n items: 60 + 195 n up to 19 items, 198 n from 20, at most 7080. A list with no
// items keeps `currentHeight`.
int HistoryListHeight(int n, int currentHeight);

// Places and sizes in twips of the history box and its lists, from the lists' item counts and the widest drawn
// item of each (in twips, the margin of 360 not yet added). The box's left stays where it is; its top is 960 when
// it is higher than 3600, else 4440.
struct HistoryLayout {
    QRect box;   // in the window
    QRect left;  // 歷史清單(0), in the box
    QRect right; // 歷史清單(1), in the box; empty when hidden
};
constexpr int HistoryBoxLeft = 3480;
HistoryLayout LayoutHistory(int leftCount, int leftWidestTwips, int rightCount, int rightWidestTwips,
                            int leftCurrentHeight, int rightCurrentHeight);
