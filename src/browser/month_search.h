#pragma once

#include "month_files.h"
#include "month_table.h"
#include "record_store.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// Searching the records of many month files at once, straight from their bytes on every search: the files are the
// only store, so there is nothing to keep in step.

// Text as the search compares it: full-width letters, digits and signs as their half-width forms, the ideographic
// space as a space, every letter in one case, and 臺 as 台, 裏 as 裡 (one word each to every reader here).
QString FoldForSearch(QStringView text);

// A month as a number that orders months: year * 12 + month - 1. Nothing for texts that name no month.
std::optional<int> MonthKey(const QString& yearText, const QString& monthText);

struct SearchCriteria {
    // Where the text must occur. Any: the category, the content, the amount as written and the remark; not the
    // day, for which the span of months stands (a "12" would otherwise find every twelfth of every month).
    enum class TextField { Any, Category, Content, Remark };

    QString text; // folded before comparing; empty matches every record
    TextField field = TextField::Any;
    QString category; // the whole category, as it stands; empty matches every record
    std::optional<double> lowest, highest;
    // The span of months, both ends included, as MonthKey gives them; nothing for an open end.
    std::optional<int> fromMonth, toMonth;

    bool matchesAll() const;
};

// One record found: its month, its place in the month file, its five fields and the running total of the result.
struct SearchHit {
    QString yearText, monthText;
    int record = 0;               // position in its month file
    std::array<QString, 6> cells; // day, category, content, amount, remark, running total
};

Q_DECLARE_TYPEINFO(SearchHit, Q_RELOCATABLE_TYPE);

struct SearchResult {
    QList<SearchHit> hits;
    QString total = QStringLiteral("0"); // the running total of the last hit
    QStringList unreadable;              // the entries ("2013年3月份支出記錄") of files that could not be read
    QStringList undecodable;             // the entries of files in which text the search read could not be decoded
    QStringList categories;              // gatherCategoriesOnly: every category of the files, as they first occur
};

// A search over the month files of a folder, one file at a time, so that a window can run it between its events.
class MonthSearch {
public:
    MonthSearch(const RecordStore& store, const QList<MonthEntry>& months, SearchCriteria criteria);

    bool done() const { return m_next >= m_months.size(); }
    // Reads and searches the next month file.
    void step();
    // Runs what is left at once.
    void finish();
    // Reads the files only for the categories that occur in them: no record is taken.
    void gatherCategoriesOnly() { m_categoriesOnly = true; }
    const SearchResult& result() const { return m_result; }

private:
    void searchBytes(const MonthEntry& entry, QByteArrayView bytes);

    const RecordStore& m_store;
    QList<MonthEntry> m_months;
    SearchCriteria m_criteria;
    QString m_needle;
    qsizetype m_next = 0;
    bool m_categoriesOnly = false;
    double m_total = 0;
    QSet<QString> m_seenCategories;
    SearchResult m_result;
};

// The month column of a result line: "2013年3月".
QString SearchMonthCell(const SearchHit& hit);

// The result as aligned lines: a title line ("月份" and the six titles of a month), then one line per hit in the
// order found, every column padded with spaces to its widest cell + 2, as the month list does. `columns`, when
// given, is set to the columns of the lines.
QStringList SearchLines(const SearchResult& result, LineColumns* columns = nullptr);

// The result as tab-separated text for a spreadsheet, in the order of the lines, title first, CR LF after every
// line; no tab after the running total.
QString SearchExportText(const SearchResult& result);
// The same cells as an HTML table beside the text: the amount and the running total number cells.
QString SearchExportHtml(const SearchResult& result);

// "共 3 筆，合計 150", the files that could not be read, and those in which text the search read could not be
// decoded.
QString SearchSummary(const SearchResult& result);
