// The browser's search over every month file: ten years of months read and searched on each search, beside a
// plain read and decode of the same bytes (L).
#include "bench_support.h"
#include "month_files.h"
#include "month_generator.h"
#include "month_search.h"
#include "record_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Writes the month files into a temporary folder and times a plain read and decode of them, which
// gives L. Each case's search is then run on those same files, so its time can be given as a
// multiple of L. The limits that decide a result are absolute, 100 ms, while the ratio to L is
// only shown beside them.
void BenchSearch(BenchReport& report, int years, int recordsPerMonth) {
    QTemporaryDir dir;
    RecordStore store(dir.path());
    QStringList paths;
    const int lastYear = 2026;
    // Counts back from the last year, both ends included: 10 years give 2017 to 2026, so 120
    // files.
    for (int year = lastYear - years + 1; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QString path = store.MonthFilePath(YearText(year), MonthText(month));
            // The seed differs for each month but is the same on each start, as 202603 for March
            // 2026, so figures from two starts rest on the same seeds.
            if (WriteWholeFile(path, GenerateMonth(recordsPerMonth, quint32(year * 100 + month))))
                qFatal("cannot write %s", qPrintable(path));
            paths.append(path);
        }
    }
    const int runs = 15;
    const PlainCost plain = PlainReadAndDecode(paths, runs);
    const QString size = QStringLiteral("%1 × 12 × %2 records").arg(years).arg(recordsPerMonth);
    report.note(QStringLiteral("%1: %2 bytes, L %3 (read %4, decode %5)")
                    .arg(size)
                    .arg(plain.bytes)
                    .arg(Ms(plain.ms()), Ms(plain.readMs), Ms(plain.decodeMs)));

    struct Case {
        QString name;
        SearchCriteria criteria;
    };
    SearchCriteria text;
    text.text = QStringLiteral("停車");
    SearchCriteria place;
    place.text = QStringLiteral("臺北");
    SearchCriteria number;
    number.text = QStringLiteral("499");
    SearchCriteria remark;
    remark.text = QStringLiteral("ｕｂｅｒ");
    remark.field = SearchCriteria::TextField::Content;
    SearchCriteria amount;
    amount.lowest = 5000;
    SearchCriteria combined;
    combined.text = QStringLiteral("手機");
    combined.category = QStringLiteral("通訊");
    combined.lowest = 300;
    combined.fromMonth = MonthKey(YearText(lastYear), MonthText(1));
    // Left as constructed: the case without any criterion, which also leads to the timing of the
    // result lines below.
    SearchCriteria everything;
    const QList<Case> cases = {{QStringLiteral("text in any field (停車)"), text},
                               {QStringLiteral("text in any field, 臺 folded (臺北)"), place},
                               {QStringLiteral("digits in any field, amounts too (499)"), number},
                               {QStringLiteral("full-width text in the description (ｕｂｅｒ)"), remark},
                               {QStringLiteral("amount ≥ 5000"), amount},
                               {QStringLiteral("text, category, amount, this year"), combined},
                               {QStringLiteral("no criterion: every record a hit"), everything}};
    // Listed once, outside the timed part, so the search figures leave out the cost of finding the
    // files.
    const QList<MonthEntry> months = ListMonthFiles(store, lastYear);
    for (const Case& c : cases) {
        qsizetype hits = 0;
        double longestStep = 0;
        // A new search is built in each run because a finished one has no steps left to time. The
        // median covers whole searches, construction included, whereas longestStep keeps the
        // highest single step of all the runs, so one slow moment stays visible in it.
        const double ms = MedianMs(runs, [&] {
            MonthSearch search(store, months, c.criteria);
            QElapsedTimer step;
            while (!search.done()) {
                step.start();
                search.step();
                longestStep = std::max(longestStep, step.nsecsElapsed() / 1e6);
            }
            hits = search.result().hits.size();
            Sink(hits);
        });
        // The search is finished before the clock starts, so only SearchLines is measured, on the
        // largest result these cases can give.
        if (c.criteria.matchesAll()) {
            MonthSearch search(store, months, c.criteria);
            search.finish();
            const double lines = MedianMs(5, [&] { Sink(SearchLines(search.result()).size()); });
            report.add({QStringLiteral("result lines of every record (SearchLines)"), size, Ms(lines),
                        Times(lines / plain.ms(), "L"), QStringLiteral("≤ 100 ms"), lines <= 100});
        }
        // Only the median of the whole search is held to the limit; the longest step appears in
        // the row's name and fails nothing.
        report.add({QStringLiteral("search (MonthSearch): %1, %2 hits, longest file %3")
                        .arg(c.name)
                        .arg(hits)
                        .arg(Ms(longestStep)),
                    size, Ms(ms), Times(ms / plain.ms(), "L"), QStringLiteral("≤ 100 ms"), ms <= 100});
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("search over all months (L = plain read + converter decode of the same files)"));
    BenchSearch(report, 10, 1000);
    return 0;
}
