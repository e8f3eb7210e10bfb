// Reading a month into the table and laying it out, and reading it as records, beside a plain read and decode of
// the same bytes (L). Absolute times drift on shared machines, so the ratios to L are what to compare.
#include "bench_support.h"
#include "codec.h"
#include "month_generator.h"
#include "month_lines.h"
#include "month_table.h"
#include "record_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace {

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    RecordStore store(dir.path());
    const QString year = QStringLiteral("2026年");
    const QString month = QStringLiteral("5月");
    BenchReport report(QStringLiteral("a month (L = plain read + converter decode of the same file)"));

    for (const int records : {10000, 100000}) {
        const QString path = store.MonthFilePath(year, month);
        if (WriteWholeFile(path, GenerateMonth(records)))
            qFatal("cannot write the month file");
        const int runs = records >= 100000 ? 11 : 31;
        const PlainCost l = PlainReadAndDecode({path}, runs);
        const QString size = QStringLiteral("%1 records").arg(records);
        report.note(QStringLiteral("%1: %2 bytes, read %3 + decode %4 = L %5")
                        .arg(size)
                        .arg(l.bytes)
                        .arg(Ms(l.readMs), Ms(l.decodeMs), Ms(l.ms())));

        // Each run reads into a new table, as the windows do; freeing the table shown before is part of their
        // layout step, not of the reading.
        std::vector<double> times;
        MonthTable table;
        for (int i = 0; i < runs + 1; ++i) {
            MonthTable fresh;
            QElapsedTimer clock;
            clock.start();
            Sink(ReadMonthTable(store, year, month, fresh));
            if (i > 0)
                times.push_back(double(clock.nsecsElapsed()) / 1e6);
            std::swap(table, fresh);
        }
        std::sort(times.begin(), times.end());
        const double read = times[times.size() / 2];
        report.add({QStringLiteral("read, parse, running totals (ReadMonthTable)"), size, Ms(read),
                    Times(read / l.ms(), "L"), QStringLiteral("≤ 3 L"), read <= 3 * l.ms()});
        // What the lists read: the compact month, its lines made only when a view asks for them.
        const double compact = MedianMs(runs, [&] {
            MonthLines lines;
            Sink(ReadMonthLines(store, year, month, lines));
        });
        report.add({QStringLiteral("read for the lists (ReadMonthLines)"), size, Ms(compact),
                    Times(compact / l.ms(), "L"), QStringLiteral("≤ 3 L"), compact <= 3 * l.ms()});
        const double align = MedianMs(runs, [&] { Sink(AlignColumns(table, table.recordCount).lines.size()); });
        report.add({QStringLiteral("aligned lines ready (AlignColumns)"), size, Ms(align), Times(align / l.ms(), "L"),
                    QStringLiteral("≤ 8 L"), align <= 8 * l.ms()});
        const double records_ = MedianMs(runs, [&] { Sink(store.ReadMonth(year, month).size()); });
        report.add({QStringLiteral("read as records (RecordStore::ReadMonth)"), size, Ms(records_),
                    Times(records_ / l.ms(), "L"), QStringLiteral("≤ 3 L"), records_ <= 3 * l.ms()});
        const QByteArray bytes = ReadWholeFile(path);
        const double text = MedianMs(runs, [&] { Sink(ParseRecords(DecodeDataFile(bytes)).size()); });
        report.add({QStringLiteral("decoded text to records (ParseRecords)"), size, Ms(text), Times(text / l.ms(), "L"),
                    QString(), std::nullopt});

        // The rewrite in memory alone, beside the walk through every field, on the month as generated (mostly as
        // appended) and on the number form that a delete leaves.
        const QByteArray generated = GenerateMonth(records);
        QByteArray numbered = generated;
        numbered.replace("\"12\",\"12\",\"vx\"", "12,12,0");
        const std::pair<const char*, const QByteArray*> forms[] = {{"as generated", &generated},
                                                                   {"deleted before", &numbered}};
        for (const auto& [form, bytesOfForm] : forms) {
            const QByteArray& month = *bytesOfForm;
            QByteArray out;
            const double fast =
                MedianMs(runs, [&] { Sink(DeleteRecordFromBytes(month, records / 2, path, &out).ok()); });
            const double walk =
                MedianMs(runs, [&] { Sink(DeleteRecordFromBytesGeneric(month, records / 2, path, &out).ok()); });
            report.add({QStringLiteral("delete in memory (DeleteRecordFromBytes / field walk), %1").arg(form), size,
                        QStringLiteral("%1 / %2").arg(Ms(fast), Ms(walk)), Times(fast / l.ms(), "L"), QString(),
                        std::nullopt});
        }

        // A delete of the middle line, on a fresh copy of the month each time. The processor time of this process:
        // the sync waits for the disk, which costs no processor time.
        std::vector<double> deletes;
        for (int i = 0; i < runs + 1; ++i) {
            if (WriteWholeFile(path, generated))
                qFatal("cannot write the month file");
            const double before = ProcessCpuMs();
            if (const FileError error = store.DeleteRecordAt(year, month, records / 2))
                qFatal("the delete failed: %s", qPrintable(error.message));
            if (i > 0)
                deletes.push_back(ProcessCpuMs() - before);
        }
        std::sort(deletes.begin(), deletes.end());
        const double remove = deletes[deletes.size() / 2];
        // 20 ms where L is 9.5 ms at 100,000 records: about 2 L, which holds however busy the machine is.
        report.add({QStringLiteral("delete of one line (DeleteRecordAt), processor time"), size, Ms(remove),
                    Times(remove / l.ms(), "L"), QStringLiteral("≤ 2 L (20 ms)"), remove <= 2 * l.ms()});
    }
    return 0;
}
