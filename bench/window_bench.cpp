// The windows' deferred steps on the real windows (run with QT_QPA_PLATFORM=offscreen): reading a month in the
// entry window and in the browser, laying it out, filling the list and painting the first frame; whether anything
// keeps working once the list shows; the start-up to the main menu beside an empty Qt window (Q); and the memory
// of the process with large months shown. Start-up and memory are measured in child processes of this program.
#include "app_context.h"
#include "bench_support.h"
#include "browser_window.h"
#include "entry_window.h"
#include "fonts.h"
#include "main_window.h"
#include "month_generator.h"
#include "record_store.h"
#include "summary_window.h"
#include "terms_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

namespace {

const QString Year = QStringLiteral("2026年");
const QString Month = QStringLiteral("12月"); // the month of the fixed clock below: both windows open on it

// ---------------------------------------------------------------------------------------------------------------
// A context of our own: a temporary program folder, a fixed clock, boxes that answer at once and say what they
// were asked (a benchmark that meets a message box has measured the wrong thing); the other services inert.

class QuietMessages final : public Messages {
public:
    MessageAnswer ask(const QString& title, const QString& text, MessageIcon, MessageButtons buttons) override {
        qWarning("message box: %s: %s", qPrintable(title), qPrintable(text));
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

// Answers yes to every question: a delete goes through, as the user confirms it.
class YesMessages final : public Messages {
public:
    MessageAnswer ask(const QString&, const QString&, MessageIcon, MessageButtons buttons) override {
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};

class NoDownloads final : public Downloader {
public:
    void download(const QUrl&, const QString&, std::function<void(bool)>) override {}
    void cancel() override {}
};

std::unique_ptr<AppContext> BenchContext(const QString& folder, const QString& markers) {
    auto ctx = std::make_unique<AppContext>();
    ctx->programFolder = folder;
    ctx->markerFolder = markers;
    ctx->programTitle = QStringLiteral("Xe Lorvan");
    ctx->updateServerAddress = ctx->homePageAddress = QStringLiteral("http://127.0.0.1:9");
    ctx->now = [] { return QDateTime(QDate(2026, 12, 22), QTime(10, 30)); };
    ctx->messages = std::make_unique<QuietMessages>();
    return ctx;
}

void WriteProgramFolder(const QString& folder, int records) {
    RecordStore store(folder);
    if (store.RewriteCategories(GeneratedCategories()) ||
        WriteWholeFile(store.MonthFilePath(Year, Month), GenerateMonth(records)))
        qFatal("cannot write the program folder");
}

// ---------------------------------------------------------------------------------------------------------------
// Driving a window's steps

// Runs a step's work now, as its timer would: a single-shot timer stops, then sends its own signal, so that the
// window's handler runs unchanged.
void RunStep(QTimer* timer) {
    if (!timer)
        qFatal("no step to run");
    timer->stop();
    if (!QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection))
        qFatal("no step to run");
}

template <typename Done> bool ProcessUntil(Done done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The same without spinning, for processor times: the event loop sleeps between the checks.
template <typename Done> bool WaitUntil(Done done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(10);
    if (!done())
        loop.exec();
    return done();
}

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Every event that reaches any object while it is installed, except those of `ignored`. The blinking caret of a
// focused text box is no work left over: its timer and the repaints right after it are counted apart.
class EventWatch final : public QObject {
public:
    explicit EventWatch(QObject* ignored) : m_ignored(ignored) {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~EventWatch() override { qApp->removeEventFilter(this); }
    int events = 0;     // other than the caret's
    qint64 lastMs = -1; // of those
    int caretBlinks = 0;
    QStringList kinds;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (receiver == m_ignored || event->type() == QEvent::DeferredDelete)
            return false;
        const qint64 now = m_clock.elapsed();
        const bool repaint = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
        if (event->type() == QEvent::Timer && receiver->inherits("QWidgetLineControl")) {
            ++caretBlinks;
            m_caretMs = now;
        } else if (!(repaint && m_caretMs >= 0 && now - m_caretMs <= 5)) {
            ++events;
            lastMs = now;
            const QString kind = QStringLiteral("event %1 to %2")
                                     .arg(int(event->type()))
                                     .arg(QString::fromLatin1(receiver->metaObject()->className()));
            if (!kinds.contains(kind))
                kinds.append(kind);
        }
        return false;
    }

private:
    QObject* m_ignored;
    QElapsedTimer m_clock;
    qint64 m_caretMs = -1;
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct StepTimes {
    double read = 0;  // the reading step
    double lay = 0;   // the layout step: aligned lines and the list filled
    double frame = 0; // from the filled list to its first painted frame
};

// Runs read, lay out and the first frame `runs` times on a shown window; the medians.
StepTimes TimeSteps(int runs, QTimer* read, QTimer* layOut, QListView* list, int expectedLines) {
    PaintCounter painted(list->viewport());
    std::vector<double> reads, lays, frames;
    for (int i = 0; i < runs + 1; ++i) { // the first run warms up
        QElapsedTimer clock;
        clock.start();
        RunStep(read);
        const double t1 = double(clock.nsecsElapsed()) / 1e6;
        RunStep(layOut);
        const double t2 = double(clock.nsecsElapsed()) / 1e6;
        const int before = painted.paints;
        if (list->model()->rowCount() != expectedLines || !ProcessUntil([&] { return painted.paints > before; }))
            qFatal("the list did not show the month (%d lines)", int(list->model()->rowCount()));
        const double t3 = double(clock.nsecsElapsed()) / 1e6;
        if (i == 0)
            continue;
        reads.push_back(t1);
        lays.push_back(t2 - t1);
        frames.push_back(t3 - t2);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(reads), median(lays), median(frames)};
}

// After the list shows: the window's timers that still run, and every event and the CPU time of the next 500 ms.
void CheckQuiet(BenchReport& report, QWidget* window, const QString& name, const QString& size) {
    QStringList running;
    for (QTimer* timer : window->findChildren<QTimer*>())
        if (timer->isActive())
            running.append(timer->objectName());
    QTimer end;
    end.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    const double cpu0 = CpuMs();
    EventWatch watch(&end);
    end.start(500);
    loop.exec();
    const double cpu = CpuMs() - cpu0;
    const bool quiet = running.isEmpty() && (watch.events == 0 || watch.lastMs <= 16);
    report.add({name + QStringLiteral(": work left after the list shows"), size, QStringLiteral("%1 CPU").arg(Ms(cpu)),
                QString(), QStringLiteral("quiet within one frame"), quiet});
    report.note(QStringLiteral("%1 %2: in the 500 ms after the list shows: timers running: %3; caret blinks: %4; "
                               "other events: %5%6")
                    .arg(name, size, running.isEmpty() ? QStringLiteral("none") : running.join(u", "))
                    .arg(watch.caretBlinks)
                    .arg(watch.events)
                    .arg(watch.events
                             ? QStringLiteral(", the last at %1 ms (%2)").arg(watch.lastMs).arg(watch.kinds.join(u"; "))
                             : QString()));
}

void ReportSteps(BenchReport& report, const QString& name, const QString& size, const StepTimes& t, double l,
                 int records) {
    report.add({name + QStringLiteral(": read step (ReadMonthLines)"), size, Ms(t.read), Times(t.read / l, "L"),
                QStringLiteral("≤ 3 L"), t.read <= 3 * l});
    const double limit = records >= 100000 ? 100 : 16;
    report.add({name + QStringLiteral(": layout step, list filled, first frame"), size, Ms(t.lay + t.frame),
                Times((t.lay + t.frame) / l, "L"), QStringLiteral("≤ %1 ms").arg(limit), t.lay + t.frame <= limit});
    report.note(QStringLiteral("%1 %2: layout step %3 (layout and the model), first frame %4")
                    .arg(name, size, Ms(t.lay), Ms(t.frame)));
}

void BenchEntryWindow(BenchReport& report, int records) {
    QTemporaryDir dir, markers;
    WriteProgramFolder(dir.path(), records);
    const QString size = QStringLiteral("%1 records").arg(records);
    const double l = PlainReadAndDecode({RecordStore(dir.path()).MonthFilePath(Year, Month)}, 11).ms();
    auto ctx = BenchContext(dir.path(), markers.path());
    auto* window = new A_1(*ctx, [] {});
    window->show();
    auto* list = window->findChild<QListView*>(QStringLiteral("支出清單"));
    auto* read = window->findChild<QTimer*>(QStringLiteral("讀取檔案"));
    auto* layOut = window->findChild<QTimer*>(QStringLiteral("自動排列"));
    // The window reads its month on its own timers first, as it does for the user.
    if (!ProcessUntil(
            [&] { return list->model()->rowCount() == records + 1 && !read->isActive() && !layOut->isActive(); }))
        qFatal("the entry window did not show its month");
    const StepTimes t = TimeSteps(records >= 100000 ? 7 : 21, read, layOut, list, records + 1);
    ReportSteps(report, QStringLiteral("entry A_1"), size, t, l, records);
    CheckQuiet(report, window, QStringLiteral("entry A_1"), size);
    window->close();
    delete window;
}

// The entry window's delete of one line and add of one, as the user makes them: the line picked, 刪除 (or the boxes
// filled and 儲存), the question answered, the file written with its backup and undo step, the list shown again on
// the window's own timers. Processor time of this process from the click until the list shows the month again.
void BenchEntryChanges(BenchReport& report, int records) {
    QTemporaryDir dir, markers;
    WriteProgramFolder(dir.path(), records);
    const QString size = QStringLiteral("%1 records").arg(records);
    const double l = PlainReadAndDecode({RecordStore(dir.path()).MonthFilePath(Year, Month)}, 11).ms();
    auto ctx = BenchContext(dir.path(), markers.path());
    ctx->messages = std::make_unique<YesMessages>();
    KeepBackups(*ctx);
    auto* window = new A_1(*ctx, [] {});
    window->show();
    auto* list = window->findChild<QListView*>(QStringLiteral("支出清單"));
    // Found once: a search through every widget of the window at each look would cost more than the work measured.
    const QList<QTimer*> timers = window->findChildren<QTimer*>();
    const auto settled = [&timers] {
        return std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
    };
    int lines = records + 1;
    if (!ProcessUntil([&] { return list->model()->rowCount() == lines && settled(); }))
        qFatal("the entry window did not show its month");
    // The window waiting as long with nothing to do: its event loop's own share, taken off each figure.
    std::vector<double> idles;
    for (int round = 0; round < 3; ++round) {
        const double before = CpuMs();
        QElapsedTimer clock;
        clock.start();
        WaitUntil([&] { return clock.elapsed() > 700; });
        idles.push_back(CpuMs() - before);
    }
    std::sort(idles.begin(), idles.end());
    const double idle = idles[1];
    std::vector<double> deletes, adds;
    for (int round = 0; round < 6; ++round) {
        list->setCurrentIndex(list->model()->index(1 + round, 0)); // one of the newest lines
        const double before = CpuMs();
        window->findChild<QAbstractButton*>(QStringLiteral("刪除"))->click();
        --lines;
        // The file watcher's check comes 200 ms after the write: it is waited for as well.
        QElapsedTimer clock;
        clock.start();
        if (!WaitUntil([&] { return list->model()->rowCount() == lines && settled() && clock.elapsed() > 700; }))
            qFatal("the delete did not show");
        if (round > 0)
            deletes.push_back(CpuMs() - before - idle);
    }
    for (int round = 0; round < 6; ++round) {
        window->findChild<QAbstractButton*>(QStringLiteral("功能選擇(0)"))->click();
        auto* categories = window->findChild<QListWidget*>(QStringLiteral("分類清單"));
        categories->setCurrentRow(0);
        emit categories->itemClicked(categories->item(0));
        window->findChild<QLineEdit*>(QStringLiteral("支出內容"))->setText(QStringLiteral("便當"));
        window->findChild<QLineEdit*>(QStringLiteral("支出金額"))->setText(QStringLiteral("85"));
        const double before = CpuMs();
        window->findChild<QAbstractButton*>(QStringLiteral("儲存"))->click();
        ++lines;
        QElapsedTimer clock;
        clock.start();
        if (!WaitUntil([&] { return list->model()->rowCount() == lines && settled() && clock.elapsed() > 700; }))
            qFatal("the add did not show (%d lines)", int(list->model()->rowCount()));
        if (round > 0)
            adds.push_back(CpuMs() - before - idle);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    report.add({QStringLiteral("entry A_1: a line deleted, processor time to the list shown again"), size,
                Ms(median(deletes)), Times(median(deletes) / l, "L"), QStringLiteral("≤ 20 ms"),
                median(deletes) <= 20});
    report.add({QStringLiteral("entry A_1: a line added, processor time to the list shown again"), size,
                Ms(median(adds)), Times(median(adds) / l, "L"), QString(), std::nullopt});
    report.note(QStringLiteral("entry A_1 %1: the event loop's own share over the same wait, taken off: %2")
                    .arg(size, Ms(idle)));
    window->close();
    delete window;
}

void BenchBrowserWindow(BenchReport& report, int records) {
    QTemporaryDir dir, markers;
    WriteProgramFolder(dir.path(), records);
    const QString size = QStringLiteral("%1 records").arg(records);
    const double l = PlainReadAndDecode({RecordStore(dir.path()).MonthFilePath(Year, Month)}, 11).ms();
    auto ctx = BenchContext(dir.path(), markers.path());
    auto* window = new A_2(*ctx, [] {});
    window->show();
    auto* files = window->findChild<QListWidget*>(QStringLiteral("檔案清單"));
    auto* list = window->findChild<QListView*>(QStringLiteral("紀錄清單"));
    auto* read = window->findChild<QTimer*>(QStringLiteral("讀取檔案"));
    auto* layOut = window->findChild<QTimer*>(QStringLiteral("自動排列"));
    files->setCurrentRow(0); // the one month file: a click on it starts the reading
    if (!ProcessUntil(
            [&] { return list->model()->rowCount() == records + 1 && !read->isActive() && !layOut->isActive(); }))
        qFatal("the browser did not show its month");
    const StepTimes t = TimeSteps(records >= 100000 ? 7 : 21, read, layOut, list, records + 1);
    ReportSteps(report, QStringLiteral("browser A_2"), size, t, l, records);
    CheckQuiet(report, window, QStringLiteral("browser A_2"), size);
    window->close();
    delete window;
}

// The yearly summary's steps on the real window: the year chosen, then each deferred step run as its timer would
// and the window painted after it. The figures of a year of one record a month are taken in the same run, so that
// the large year's excess is the data's cost, as measured from outside.
struct SummarySteps {
    std::array<double, 4> steps{}; // 查詢檔案, 自動排版, 寫入開支資料, 自動排框, each with the paint after it
    double total = 0;
};

// `listed`: how many of the generated categories the category file still names; the others get rows of their own.
SummarySteps TimeSummary(int records, int runs, qsizetype listed = -1) {
    QTemporaryDir dir, markers;
    RecordStore store(dir.path());
    if (store.RewriteCategories(GeneratedCategories().mid(0, listed)))
        qFatal("cannot write the categories");
    for (int m = 1; m <= 12; ++m)
        if (WriteWholeFile(store.MonthFilePath(Year, MonthText(m)), GenerateMonth(records, quint32(m))))
            qFatal("cannot write a month");
    auto ctx = BenchContext(dir.path(), markers.path());
    SummaryState state;
    std::array<std::vector<double>, 4> times;
    std::vector<double> totals;
    for (int run = 0; run < runs + 1; ++run) { // the first run warms up
        // A window of its own each time, as each click of the menu opens one.
        auto* window = new 總和(*ctx, state, [] {});
        window->show();
        ProcessUntil([&] { return window->isVisible(); });
        QCoreApplication::processEvents();
        auto* year = window->findChild<QComboBox*>(QStringLiteral("查詢年"));
        const int index = year->findText(Year);
        std::array<QTimer*, 4> steps{};
        const char16_t* names[] = {u"查詢檔案", u"自動排版", u"寫入開支資料", u"自動排框"};
        for (size_t i = 0; i < 4; ++i)
            steps[i] = window->findChild<QTimer*>(QString::fromUtf16(names[i]));
        year->setCurrentIndex(index);
        QElapsedTimer clock;
        clock.start();
        emit year->activated(index);
        double last = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (!steps[i]->isActive())
                qFatal("the summary's step %zu did not start", i);
            RunStep(steps[i]);
            window->repaint();
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (run > 0)
                times[i].push_back(now - last);
            last = now;
        }
        if (run > 0)
            totals.push_back(last);
        window->close();
        delete window;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    SummarySteps result;
    for (size_t i = 0; i < 4; ++i)
        result.steps[i] = median(times[i]);
    result.total = median(totals);
    return result;
}

void BenchSummaryWindow(BenchReport& report, int records) {
    QTemporaryDir dir;
    RecordStore store(dir.path());
    QStringList paths;
    for (int m = 1; m <= 12; ++m) {
        paths.append(store.MonthFilePath(Year, MonthText(m)));
        if (WriteWholeFile(paths.last(), GenerateMonth(records, quint32(m))))
            qFatal("cannot write a month");
    }
    const double l = PlainReadAndDecode(paths, 11).ms() / 12;
    const int runs = records >= 100000 ? 5 : 15;
    const SummarySteps small = TimeSummary(1, runs);
    const SummarySteps large = TimeSummary(records, runs);
    const QString size = QStringLiteral("12 × %1 records").arg(records);
    const double cost = large.total - small.total;
    report.add({QStringLiteral("summary 總和: the steps and their paints, the data's cost"), size, Ms(cost),
                Times(cost / l, "L"), QStringLiteral("≤ 3 × 12 L"), cost <= 36 * l});
    // Half the categories no longer in the list: their rows are found while summing.
    const SummarySteps unlisted = TimeSummary(records, runs, GeneratedCategories().size() / 2);
    const double unlistedCost = unlisted.total - small.total;
    report.add({QStringLiteral("summary 總和: the same, half the categories no longer listed"), size, Ms(unlistedCost),
                Times(unlistedCost / l, "L"), QStringLiteral("≤ 3 × 12 L"), unlistedCost <= 36 * l});
    report.note(QStringLiteral("%1 %2: L %3 (one month); step by step, large (small): 查詢檔案 %4 (%5), 自動排版 %6 "
                               "(%7), 寫入開支資料 %8 (%9), 自動排框 %10 (%11)")
                    .arg(QStringLiteral("summary 總和"), size, Ms(l), Ms(large.steps[0]), Ms(small.steps[0]),
                         Ms(large.steps[1]), Ms(small.steps[1]), Ms(large.steps[2]), Ms(small.steps[2]))
                    .arg(Ms(large.steps[3]), Ms(small.steps[3])));
}

// ---------------------------------------------------------------------------------------------------------------
// Child processes

qint64 StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Prints "shown" once the window's first frame has been painted, then ends.
class ShownReporter final : public QObject {
public:
    explicit ShownReporter(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, [] { // after the paint event has been handled
                fputs("shown\n", stdout);
                fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

// An empty Qt window, shown (Q).
int ChildEmptyWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 150);
    ShownReporter reporter(&window);
    window.show();
    return QApplication::exec();
}

// The program's own start-up (as main() does it) up to the painted main menu, on a folder whose terms were accepted.
int ChildMainMenu(int argc, char** argv, const QString& folder) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("XeLorvan"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/xelorvan.svg")));
    RegisterFontSubstitutions();
    auto ctx = MakeRealContext();
    ctx->programFolder = folder;
    ctx->markerFolder = folder + QStringLiteral("/markers");
    ctx->downloader = std::make_unique<NoDownloads>();
    主視窗 window(*ctx);
    ShownReporter reporter(&window);
    QTimer::singleShot(0, &window, [&window] { window.startUp(); });
    return QApplication::exec();
}

// A window with a large month shown: the resident memory of the whole process.
int ChildMemory(int argc, char** argv, const QString& which, int records) {
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QTemporaryDir dir, markers;
    WriteProgramFolder(dir.path(), records);
    auto ctx = BenchContext(dir.path(), markers.path());
    std::unique_ptr<QWidget> window;
    if (which == u"empty") { // the same process with an empty window: what any Qt program holds
        window = std::make_unique<QWidget>();
        window->resize(400, 150);
        PaintCounter painted(window.get());
        window->show();
        ProcessUntil([&] { return painted.paints > 0; }, 2000);
        printf("%lld %lld %lld %lld\n", StatusKb("VmRSS:"), StatusKb("VmHWM:"), StatusKb("RssAnon:"),
               StatusKb("RssFile:"));
        return 0;
    }
    if (which == u"entry")
        window = std::make_unique<A_1>(*ctx, [] {});
    else
        window = std::make_unique<A_2>(*ctx, [] {});
    window->show();
    const QString listName = which == u"entry" ? QStringLiteral("支出清單") : QStringLiteral("紀錄清單");
    auto* list = window->findChild<QListView*>(listName);
    if (which != u"entry")
        window->findChild<QListWidget*>(QStringLiteral("檔案清單"))->setCurrentRow(0);
    PaintCounter painted(list->viewport());
    if (!ProcessUntil([&] { return list->model()->rowCount() == records + 1; }))
        return 1;
    const int before = painted.paints;
    ProcessUntil([&] { return painted.paints > before; }, 2000);
    printf("%lld %lld %lld %lld\n", StatusKb("VmRSS:"), StatusKb("VmHWM:"), StatusKb("RssAnon:"), StatusKb("RssFile:"));
    if (qEnvironmentVariableIsSet("XL_BENCH_SMAPS")) { // where the memory goes, for looking into it by hand
        QFile maps(QStringLiteral("/proc/self/smaps"));
        if (maps.open(QIODevice::ReadOnly))
            fputs(maps.readAll().constData(), stderr);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The parent's side of the child processes

// Milliseconds from starting the child until it says "shown".
double TimeChild(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray said;
    while (!said.contains("shown\n") && child.waitForReadyRead(10000))
        said += child.readAllStandardOutput();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(5000);
    if (!said.contains("shown\n"))
        qFatal("the child did not show its window: %s", qPrintable(args.join(u' ')));
    return ms;
}

void BenchStartUp(BenchReport& report) {
    QTemporaryDir dir;
    // A user's folder after the terms were accepted: no settings yet, a month of records.
    WriteProgramFolder(dir.path(), 10000);
    if (WriteWholeFile(同意視窗::markerPath(dir.path()), "accepted\r\n"))
        qFatal("cannot write the acceptance marker");
    std::vector<double> empty, menu;
    const int runs = 11;
    for (int i = 0; i < runs + 1; ++i) { // alternating, so that a busy moment of the machine hits both alike
        const double q = TimeChild({QStringLiteral("--child-empty")});
        const double m = TimeChild({QStringLiteral("--child-menu"), dir.path()});
        if (i == 0)
            continue; // the first run loads the libraries from disk
        empty.push_back(q);
        menu.push_back(m);
    }
    std::sort(empty.begin(), empty.end());
    std::sort(menu.begin(), menu.end());
    const double q = empty[empty.size() / 2];
    const double m = menu[menu.size() / 2];
    report.note(QStringLiteral("Q (an empty Qt window shown, process start included): %1").arg(Ms(q)));
    report.add({QStringLiteral("start to the main menu (主視窗 painted)"),
                QStringLiteral("accepted terms, no password"), Ms(m), Times(m / q, "Q"), QStringLiteral("≤ 3 Q"),
                m <= 3 * q});
}

struct Memory {
    double rss = 0;    // MB, the whole resident set
    double peak = 0;   // MB, its highest
    double own = 0;    // MB, anonymous memory: what this process alone holds
    double mapped = 0; // MB, resident pages of mapped files: libraries and fonts, shared with every program
};

Memory MeasureChild(const QString& which, int records) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child-memory"), which, QString::number(records)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("the memory child failed");
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    return {kb.value(0).toDouble() / 1024, kb.value(1).toDouble() / 1024, kb.value(2).toDouble() / 1024,
            kb.value(3).toDouble() / 1024};
}

void BenchMemory(BenchReport& report) {
    const Memory empty = MeasureChild(QStringLiteral("empty"), 0);
    report.note(QStringLiteral("an empty Qt window: resident %1 MB, of it private %2 MB, mapped files %3 MB")
                    .arg(empty.rss, 0, 'f', 1)
                    .arg(empty.own, 0, 'f', 1)
                    .arg(empty.mapped, 0, 'f', 1));
    for (const QString& which : {QStringLiteral("entry"), QStringLiteral("browser")}) {
        for (const int records : {10000, 100000}) {
            const Memory m = MeasureChild(which, records);
            const double limit = records >= 100000 ? 100 : 50;
            const QString window = which == u"entry" ? u"A_1"_qs : u"A_2"_qs;
            const QString size = QStringLiteral("%1 records").arg(records);
            report.add({QStringLiteral("memory with the month shown (%1), resident").arg(window), size,
                        QString::asprintf("%.1f MB", m.rss), QString(), QStringLiteral("≤ %1 MB").arg(limit),
                        m.rss <= limit});
            report.add({QStringLiteral("memory with the month shown (%1), private").arg(window), size,
                        QString::asprintf("%.1f MB", m.own), QString(), QStringLiteral("≤ %1 MB").arg(limit),
                        m.own <= limit});
            report.note(QStringLiteral("%1 %2: peak %3 MB; mapped files (libraries, fonts) %4 MB")
                            .arg(window, size)
                            .arg(m.peak, 0, 'f', 1)
                            .arg(m.mapped, 0, 'f', 1));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The windows are measured offscreen unless asked otherwise; the child processes inherit the setting.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--child-empty")
        return ChildEmptyWindow(argc, argv);
    if (mode == "--child-menu" && argc > 2)
        return ChildMainMenu(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--child-memory" && argc > 3)
        return ChildMemory(argc, argv, QString::fromLocal8Bit(argv[2]), atoi(argv[3]));

    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    // `--only entry|changes|browser|summary|startup|memory` runs one part.
    const QByteArray only = mode == "--only" && argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const auto runs = [&only](const char* part) { return only.isEmpty() || only == part; };
    BenchReport report(QStringLiteral("windows (L = plain read + converter decode of the month; Q = an empty window)"));
    for (const int records : {10000, 100000})
        if (runs("entry"))
            BenchEntryWindow(report, records);
    for (const int records : {10000, 100000})
        if (runs("changes"))
            BenchEntryChanges(report, records);
    for (const int records : {10000, 100000})
        if (runs("browser"))
            BenchBrowserWindow(report, records);
    for (const int records : {10000, 100000})
        if (runs("summary"))
            BenchSummaryWindow(report, records);
    if (runs("startup"))
        BenchStartUp(report);
    if (runs("memory"))
        BenchMemory(report);
    return 0;
}
