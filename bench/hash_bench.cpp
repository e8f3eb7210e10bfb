// The content hash that stamps every month read and every write, beside a plain read of the same bytes (R: their
// 64-bit words summed, as fast as memory brings them). A delete at 100,000 records hashes the month some three
// times, so the hash should come near R.
#include "bench_support.h"
#include "content_hash.h"
#include "month_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

quint64 PlainRead(QByteArrayView bytes) {
    // Four sums, so that the adds do not wait on each other.
    quint64 sums[4] = {};
    const char* p = bytes.data();
    const qsizetype words = bytes.size() / 8;
    qsizetype i = 0;
    for (; i + 4 <= words; i += 4) {
        for (int k = 0; k < 4; ++k) {
            quint64 word;
            std::memcpy(&word, p + 8 * (i + k), sizeof word);
            sums[k] += word;
        }
    }
    return sums[0] + sums[1] + sums[2] + sums[3];
}

using Hash = quint64 (*)(QByteArrayView);

// The median time of one call in milliseconds over `runs` runs of `calls` calls, each on the next of `inputs`.
double MedianCallMs(int runs, int calls, const std::vector<QByteArray>& inputs, Hash hash) {
    std::vector<double> times;
    std::size_t next = 0;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int call = 0; call < calls; ++call) {
            Sink(qint64(hash(inputs[next])));
            next = (next + 1) % inputs.size();
        }
        if (run > 0) // the first run warms up
            times.push_back(double(timer.nsecsElapsed()) / 1e6 / calls);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The same for bytes just written, as after a read or a rewrite: each call on a fresh copy of `bytes`.
double MedianJustWrittenMs(int runs, const QByteArray& bytes, Hash hash) {
    std::vector<double> times;
    QByteArray target(bytes.size(), Qt::Uninitialized);
    for (int run = 0; run <= runs; ++run) {
        std::memcpy(target.data(), bytes.constData(), bytes.size());
        QElapsedTimer timer;
        timer.start();
        Sink(qint64(hash(target)));
        if (run > 0)
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString Speed(double ms, qsizetype bytes) {
    const double gbPerS = double(bytes) / (ms * 1e6);
    return ms >= 0.01 ? QString::asprintf("%.3f ms, %.1f GB/s", ms, gbPerS)
                      : QString::asprintf("%.1f ns, %.1f GB/s", ms * 1e6, gbPerS);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("the content hash of the file stamps (R = a plain read of the same bytes)"));
    const QByteArray month = GenerateMonth(100000);
    const QString monthSize = QStringLiteral("%1 bytes").arg(month.size());

    // Sixteen copies of the month (some 80 MB) outrun every cache: each hash finds its bytes in memory alone.
    std::vector<QByteArray> copies;
    for (int i = 0; i < 16; ++i)
        copies.push_back(QByteArray(month.constData(), month.size()));
    struct Case {
        const char* name;
        Hash hash;
    };
    const Case cases[] = {{"ContentHash", static_cast<quint64 (*)(QByteArrayView)>(ContentHash)},
                          {"PortableContentHash", PortableContentHash}};
    const int runs = 21;
    const double coldRead = MedianCallMs(runs, 4, copies, PlainRead);
    const double warmRead = MedianJustWrittenMs(runs, month, PlainRead);
    report.note(QStringLiteral("R of the month: %1 not in cache, %2 just written")
                    .arg(Speed(coldRead, month.size()), Speed(warmRead, month.size())));
    for (const Case& c : cases) {
        const double cold = MedianCallMs(runs, 4, copies, c.hash);
        // Four streams of reads beat the one of R where memory is slow; the portable path has no target.
        const bool machine = c.hash == cases[0].hash;
        report.add({QStringLiteral("%1, the month not in cache").arg(c.name), monthSize, Speed(cold, month.size()),
                    Times(cold / coldRead, "R"), machine ? QStringLiteral("≤ 1.5 R") : QString(),
                    machine ? std::optional(cold <= 1.5 * coldRead) : std::nullopt});
        const double warm = MedianJustWrittenMs(runs, month, c.hash);
        report.add({QStringLiteral("%1, the month just written").arg(c.name), monthSize, Speed(warm, month.size()),
                    Times(warm / warmRead, "R"), QString(), std::nullopt});
    }
    // Short inputs, a category file's size and less: their time is mostly the hash's fixed cost.
    for (const qsizetype size : {64, 1000}) {
        const std::vector<QByteArray> small(1, month.left(size));
        const double read = MedianCallMs(runs, 20000, small, PlainRead);
        for (const Case& c : cases) {
            const double ms = MedianCallMs(runs, 20000, small, c.hash);
            report.add({QString::fromLatin1(c.name), QStringLiteral("%1 bytes").arg(size), Speed(ms, size),
                        Times(ms / read, "R"), QString(), std::nullopt});
        }
    }
    return 0;
}
