// Reading a month into the table and laying it out, beside a plain read and decode of the same bytes (L).
// Absolute times drift on shared machines, so the ratios to L are what to compare; nothing here fails on time.
#include "codec.h"
#include "month_generator.h"
#include "month_table.h"
#include "record_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The median of several runs, in milliseconds.
double Median(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    work(); // warm-up: page cache, the code page tables, the allocator
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

volatile qsizetype g_sink = 0; // keeps the optimiser from dropping the work

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const RecordStore store(dir.path());
    const QString year = QStringLiteral("2026年");
    const QString month = QStringLiteral("5月");

    out << "records   bytes      read    decode   L=r+d   ReadMonthTable       AlignColumns       target\n";
    for (const int records : {10000, 100000}) {
        const QString path = store.MonthFilePath(year, month);
        if (WriteWholeFile(path, GenerateMonth(records)))
            qFatal("cannot write the month file");
        const int runs = records >= 100000 ? 11 : 31;

        QByteArray bytes;
        const double read = Median(runs, [&] {
            bytes = ReadWholeFile(path);
            g_sink = bytes.size();
        });
        // L is a plain read and the converter's decode of the same bytes.
        const double decode = Median(runs, [&] {
            QStringDecoder decoder("windows-950");
            g_sink = QString(decoder(bytes)).size();
        });
        const double l = read + decode;

        MonthTable table;
        const double readTable = Median(runs, [&] { g_sink = ReadMonthTable(store, year, month, table); });
        const double align = Median(runs, [&] {
            g_sink = AlignColumns(table, table.recordCount).lines.size();
        });

        out << QString::asprintf("%7d %8lld  %7.2f  %7.2f  %7.2f  %7.2f ms %5.2f L  %7.2f ms %5.2f L   read <= 3 L, "
                                 "align <= 8 L: %s\n",
                                 records, qint64(bytes.size()), read, decode, l, readTable, readTable / l, align,
                                 align / l, (readTable <= 3 * l && align <= 8 * l) ? "met" : "MISSED");
        out.flush();
    }
    return 0;
}
