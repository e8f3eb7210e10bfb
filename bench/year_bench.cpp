// The work of the deferred steps that read many months: the yearly summary of 12 months, the history of two years
// and the browser's list of month files, each beside a plain read and decode of the same bytes (L).
#include "bench_support.h"
#include "history_logic.h"
#include "month_files.h"
#include "month_generator.h"
#include "record_store.h"
#include "yearly_totals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Months 1 to 12 of each year, `records` each, every month with its own seed.
QStringList WriteMonths(const RecordStore& store, QList<int> years, int records) {
    QStringList paths;
    for (const int year : years) {
        for (int month = 1; month <= 12; ++month) {
            const QString path = store.MonthFilePath(YearText(year), MonthText(month));
            if (WriteWholeFile(path, GenerateMonth(records, quint32(year * 100 + month))))
                qFatal("cannot write %s", qPrintable(path));
            paths.append(path);
        }
    }
    return paths;
}

void BenchYearAndHistory(BenchReport& report, int recordsPerMonth) {
    QTemporaryDir dir;
    RecordStore store(dir.path());
    if (store.RewriteCategories(GeneratedCategories() + QStringList{u"未用類別"_qs, u"禮品"_qs}))
        qFatal("cannot write the category file");
    const QStringList lastYear = WriteMonths(store, {2025}, recordsPerMonth);
    const QStringList thisYear = WriteMonths(store, {2026}, recordsPerMonth);
    const int runs = recordsPerMonth >= 100000 ? 5 : 15;

    // The yearly summary: the months that exist, the row names, the sums (its three reading steps).
    const PlainCost year = PlainReadAndDecode(thisYear, runs);
    const QString yearSize = QStringLiteral("12 × %1 records").arg(recordsPerMonth);
    report.note(QStringLiteral("%1: %2 bytes, L %3").arg(yearSize).arg(year.bytes).arg(Ms(year.ms())));
    const QString yearText = YearText(2026);
    const double sum = MedianMs(runs, [&] {
        SummaryState state;
        state.yearMonths = FindYearMonths(store, yearText);
        state.lastMonth = state.yearMonths.last();
        NameRows(store, state);
        YearTotals totals;
        SumYear(store, yearText, state.yearMonths, state.lastMonth, state.categoryNames, &totals);
        Sink(totals.recordsRead);
    });
    report.add({QStringLiteral("yearly summary (FindYearMonths, NameRows, SumYear)"), yearSize, Ms(sum),
                Times(sum / year.ms(), "L"), QStringLiteral("≤ 3 L (3 × 12 months)"), sum <= 3 * year.ms()});

    // The history: both years read into the table, then the descriptions of one category for its lists.
    const PlainCost two = PlainReadAndDecode(lastYear + thisYear, runs);
    const QString twoSize = QStringLiteral("24 × %1 records").arg(recordsPerMonth);
    report.note(QStringLiteral("%1: %2 bytes, L %3").arg(twoSize).arg(two.bytes).arg(Ms(two.ms())));
    QList<HistoryEntry> table;
    const double history = MedianMs(runs, [&] {
        table = ReadHistoryTable(store, yearText);
        Sink(table.size());
    });
    report.add({QStringLiteral("history of two years (ReadHistoryTable)"), twoSize, Ms(history),
                Times(history / two.ms(), "L"), QStringLiteral("≤ 3 L (3 × 24 months)"), history <= 3 * two.ms()});
    const double lists = MedianMs(runs, [&] {
        Sink(SplitHistory(HistoryDescriptions(table, u"餐費"_qs)).left.size());
    });
    report.add({QStringLiteral("history lists of a category (HistoryDescriptions)"), twoSize, Ms(lists),
                Times(lists / two.ms(), "L"), QStringLiteral("≤ 1 L"), lists <= two.ms()});
}

// The browser's list: every month from January 2000 to December of the current year is looked for.
void BenchMonthFiles(BenchReport& report, int lastYear) {
    QTemporaryDir dir;
    RecordStore store(dir.path());
    int files = 0;
    for (int year = 2000; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            if (WriteWholeFile(store.MonthFilePath(YearText(year), MonthText(month)), "\"1日\",\"a\",\"b\",\"1\",\"\",\"12\",\"12\",\"vx\"\r\n"))
                qFatal("cannot write a month file");
            ++files;
        }
    }
    const int runs = 31;
    // D: one plain read of the folder's names, the least any listing costs.
    const double d = MedianMs(runs, [&] { Sink(QDir(dir.path()).entryList(QDir::Files).size()); });
    const double list = MedianMs(runs, [&] { Sink(ListMonthFiles(store, lastYear).size()); });
    const QString size = QStringLiteral("%1 years, %2 files").arg(lastYear - 1999).arg(files);
    report.note(QStringLiteral("%1: D (a plain listing of the folder) %2").arg(size, Ms(d)));
    report.add({QStringLiteral("browser's file list (ListMonthFiles)"), size, Ms(list), Times(list / d, "D"),
                QStringLiteral("≤ 16 ms (one frame)"), list <= 16});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("many months (L = plain read + converter decode of the same files)"));
    for (const int records : {10000, 100000})
        BenchYearAndHistory(report, records);
    // 2000 to 2026, and ten times as many months (a current year of 2269).
    BenchMonthFiles(report, 2026);
    BenchMonthFiles(report, 2269);
    return 0;
}
