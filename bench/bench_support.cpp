/*
 * Times a piece of work and prints the results. MedianMs is the clock that PlainReadAndDecode uses
 * for both of its figures. Sink gives computed values a visible use, so the timed work cannot be
 * dropped as dead code. BenchReport writes each row as it arrives and also keeps it, because its
 * destructor prints the rows a second time as a Markdown table. A process that ends without
 * running destructors therefore leaves the console rows but no table.
 */
#include "bench_support.h"

#include "record_store.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Volatile makes every read and write of the sum an observable effect that the optimiser must
// keep.
volatile qint64 g_sink = 0;
}

void Sink(qint64 value) { g_sink = g_sink + value; }

// `runs` must be at least 1, since with no times the final index is out of range. An even count
// gives the upper of the two middle times: 4 runs return the third smallest.
double MedianMs(int runs, const std::function<void()>& work) {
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

PlainCost PlainReadAndDecode(const QStringList& paths, int runs) {
    PlainCost cost;
    QList<QByteArray> contents;
    cost.readMs = MedianMs(runs, [&] {
        // Each run starts from an empty list, so after the last one `contents` holds every file
        // once, ready for the byte count and the decoding.
        contents.clear();
        for (const QString& path : paths)
            contents.append(ReadWholeFile(path));
    });
    for (const QByteArray& bytes : contents)
        cost.bytes += bytes.size();
    // The converter's own decode, as the baseline: not our table decoding.
    cost.decodeMs = MedianMs(runs, [&] {
        for (const QByteArray& bytes : contents) {
            // A decoder keeps state between calls, so each file gets a new one and a character cut
            // off at a file's end cannot affect the next.
            QStringDecoder decoder("windows-950");
            Sink(QString(decoder(bytes)).size());
        }
    });
    return cost;
}

QString Ms(double ms) { return ms >= 100 ? QString::asprintf("%.0f ms", ms) : QString::asprintf("%.2f ms", ms); }

// The unit is appended after formatting, so a percent sign in it would not be read as a format.
QString Times(double ratio, const QString& unit) { return QString::asprintf("%.2f ", ratio) + unit; }

BenchReport::BenchReport(QString title) : m_title(std::move(title)), m_out(stdout) {
    m_out << "== " << m_title << " ==\n";
    m_out << QString::asprintf("%-46s %-16s %10s %9s  %-24s %s\n", "work", "size", "time", "ratio", "target", "");
    m_out.flush();
}

void BenchReport::add(const BenchRow& row) {
    m_rows.append(row);
    // An unset `met` means the row has no target, and its verdict stays empty.
    const QString verdict = !row.met ? QString() : *row.met ? QStringLiteral("met") : QStringLiteral("MISSED");
    // Padding by characters: Chinese names make the columns ragged, which is fine for a console.
    m_out << row.work.leftJustified(46) << ' ' << row.size.leftJustified(16) << ' ' << row.time.rightJustified(10)
          << ' ' << row.ratio.rightJustified(9) << "  " << row.target.leftJustified(24) << ' ' << verdict << '\n';
    m_out.flush();
}

void BenchReport::note(const QString& text) {
    m_out << "  " << text << '\n';
    m_out.flush();
}

BenchReport::~BenchReport() {
    m_out << "\n| work | size | time | ratio | target |\n|---|---|---:|---:|---|\n";
    for (const BenchRow& row : m_rows) {
        const QString verdict = !row.met ? QString() : *row.met ? QStringLiteral(" (met)") : QStringLiteral(" (missed)");
        m_out << "| " << row.work << " | " << row.size << " | " << row.time << " | "
              << (row.ratio.isEmpty() ? QStringLiteral("–") : row.ratio) << " | " << row.target << verdict << " |\n";
    }
    m_out << '\n';
    m_out.flush();
}
