// Changes one month in a loop until it is killed: appends, rewrites, deletes and moves lines, as the entry window
// does. Before each change it logs the month it is about to leave behind, and after it that the change is done,
// so that the test which kills it knows which two states the file may be in.
//
//   xl_crash_helper <program folder> <seed> <log file>
// Log lines: "B <n> <state>" before change n, "E <n>" after it, "F <n> <message>" when a change fails.
// A state is the records' first five fields, base64 of their UTF-8 (see crash_state.h).
#include "codec.h"
#include "crash_state.h"
#include "record_store.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

int g_log = -1;

int OpenLog(const char* path) {
#if defined(_WIN32)
    return ::_open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
#endif
}

// Straight to the kernel with one write: a kill right after it cannot lose the line.
void Log(const QByteArray& line) {
    const QByteArray out = line + '\n';
#if defined(_WIN32)
    const qsizetype written = ::_write(g_log, out.constData(), unsigned(out.size()));
#else
    const qsizetype written = ::write(g_log, out.constData(), size_t(out.size()));
#endif
    if (written != out.size())
        std::_Exit(3);
}

ExpenseRecord NewRecord(QRandomGenerator& random, int n) {
    static const QStringList categories{QStringLiteral("餐費"), QStringLiteral("交通"), QStringLiteral("雜,支"),
                                        QStringLiteral("許功蓋"), QStringLiteral("Books")};
    ExpenseRecord r;
    r.day = QString::number(1 + random.bounded(31)) + QStringLiteral("日");
    r.category = categories[random.bounded(int(categories.size()))];
    r.content = QStringLiteral("第%1筆 €, 餐\\").arg(n);
    r.amount = QString::number(random.bounded(100000) / 100.0);
    r.remark = random.bounded(2) ? QString() : QStringLiteral("備註%1").arg(n);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: xl_crash_helper <folder> <seed> <log>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QRandomGenerator random(quint32(QByteArray(argv[2]).toUInt()));
    g_log = OpenLog(argv[3]);
    if (g_log < 0)
        return 2;

    RecordStore store(folder);
    FileError error;
    QList<ExpenseRecord> records = store.ReadMonth(CrashYear, CrashMonth, &error);
    if (error) {
        Log("F 0 " + error.message.toUtf8());
        return 1;
    }
    // The code page's tables are built on first use, which takes longer than many changes: before "ready", so
    // that the kills spread over the changes rather than all landing in the first.
    (void)IsCp950Text(QStringLiteral("餐費"));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    for (int n = 1;; ++n) {
        QList<ExpenseRecord> next = records;
        const int kind = records.size() < 3 ? 0 : records.size() > 25 ? 2 : int(random.bounded(4));
        const int at = records.isEmpty() ? 0 : int(random.bounded(int(records.size())));
        switch (kind) {
        case 0: // append
            next.append(NewRecord(random, n));
            break;
        case 1: // rewrite: the content of one line changes
            next[at].content = QStringLiteral("改%1 ").arg(n) + next[at].content.left(20);
            break;
        case 2: // delete
            next.removeAt(at);
            break;
        default: // move one line up or down
            next.move(at, at + 1 < next.size() ? at + 1 : at - 1);
            break;
        }
        Log("B " + QByteArray::number(n) + ' ' + StateText(next));
        switch (kind) {
        case 0: error = store.AppendRecord(CrashYear, CrashMonth, next.last()); break;
        case 2: error = store.DeleteRecordAt(CrashYear, CrashMonth, at); break;
        default: error = store.RewriteMonth(CrashYear, CrashMonth, next); break;
        }
        if (error) {
            Log("F " + QByteArray::number(n) + ' ' + error.message.toUtf8() + " / " + error.detail.toUtf8());
            return 1;
        }
        Log("E " + QByteArray::number(n));
        records = next;
    }
}
