#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// Pieces that every benchmark shares: the median of repeated runs, the plain read and decode of the same bytes (L),
// and the result table. Absolute times drift by a third or more on shared machines, so each figure stands beside a
// baseline measured in the same run, and nothing fails on time.

// The median of `runs` runs after one warm-up run, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work);

// L: reading the files whole and decoding them with the converter, no more; the median over `runs`.
struct PlainCost {
    double readMs = 0;
    double decodeMs = 0;
    qint64 bytes = 0;
    double ms() const { return readMs + decodeMs; }
};
PlainCost PlainReadAndDecode(const QStringList& paths, int runs);

// Keeps the optimiser from dropping work whose result is not used.
void Sink(qint64 value);

// One line of results: what was measured, at what size, its time, its ratio to the baseline and the target.
struct BenchRow {
    QString work;
    QString size;
    QString time;   // e.g. "2.71 ms" or "31.2 MB"
    QString ratio;  // e.g. "2.83 L"; empty where no baseline applies
    QString target; // e.g. "≤ 3 L"
    std::optional<bool> met;
};

// Prints every row as it comes (the runs take a while) and, at the end, the whole table in Markdown.
class BenchReport {
public:
    explicit BenchReport(QString title);
    ~BenchReport();
    void add(const BenchRow& row);
    void note(const QString& text); // a line of context, e.g. the baselines

private:
    QString m_title;
    QList<BenchRow> m_rows;
    QTextStream m_out;
};

QString Ms(double ms);
QString Times(double ratio, const QString& unit); // "2.83 L"
