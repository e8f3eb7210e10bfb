// The program measured from outside: the real program started under Xvfb on a folder of generated months, a click
// on its menu button as a user clicks, and the time until the pixels of the list stop changing. Each figure is the
// run on a large month minus the run on a month of two records in the same round, so that the windows' own step
// timers and the start cancel out; beside it L, a plain read and decode of the same month file, and the private
// memory of the process (/proc/PID/smaps_rollup) above that of the small run. In A_1 then two lines deleted and
// a line added as a user does, each measured by the process's processor time, the wall time and its memory from the
// answering key or click until the list is quiet again. Linux with X11 only.
//
//   xl_bench_program [--program PATH] [--sizes 10000,100000,1000000] [--windows A_1,A_2,總和] [--rounds N]
//                    [--flows open,delete,add] [--shots DIR]

#include "backups.h"
#include "bench_support.h"
#include "files.h"
#include "month_generator.h"
#include "record_format.h"
#include "record_store.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace {

constexpr int TwipsPerPixel = 15; // the 96 dots per inch of Xvfb

// qFatal ends this process without destructors, and a failed run would leave the program under test and its display
// running on a shared machine: whatever was started is ended first.
QList<QProcess*> g_started;
QtMessageHandler g_defaultHandler = nullptr;

void EndStartedOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg)
        for (QProcess* process : std::as_const(g_started))
            process->kill();
    g_defaultHandler(type, context, message);
}

struct Started {
    explicit Started(QProcess& process) : m_process(&process) { g_started.append(m_process); }
    ~Started() { g_started.removeOne(m_process); }
    QProcess* m_process;
};

double NowMs(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// ---------------------------------------------------------------------------------------------------------------
// The screen

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class ScreenProbe {
public:
    explicit ScreenProbe(const QByteArray& display) {
        for (int i = 0; i < 100 && !m_display; ++i) {
            m_display = XOpenDisplay(display.constData());
            if (!m_display)
                QThread::msleep(50);
        }
        if (!m_display)
            qFatal("cannot open display %s", display.constData());
        m_name = display;
    }
    ~ScreenProbe() { XCloseDisplay(m_display); }

    // The largest viewable top-level window: with no window manager, the window the program shows on top.
    std::optional<Rect> topWindow() {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Rect> best;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return best;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable || a.width < 200)
                continue;
            if (!best || a.width * a.height > best->w * best->h)
                best = Rect{a.x, a.y, a.width, a.height};
        }
        if (children)
            XFree(children);
        return best;
    }

    // Every viewable top-level window at least `minW` × `minH`: a message box comes as one more of them.
    QList<QPair<Window, Rect>> windows(int minW, int minH) {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        QList<QPair<Window, Rect>> found;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable && a.width >= minW &&
                a.height >= minH)
                found.append({children[i], Rect{a.x, a.y, a.width, a.height}});
        }
        if (children)
            XFree(children);
        return found;
    }

    // A picture of the whole display, to see while developing where the clicks land.
    void shoot(const QString& path) {
        QProcess tool;
        tool.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                              QStringLiteral("-display"), QString::fromLatin1(m_name), path});
        tool.waitForFinished(10000);
    }

    // A fingerprint of the pixels in the rectangle, and whether any of them has the lists' text colour.
    std::pair<quint64, bool> look(const Rect& r) {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), r.x, r.y, unsigned(r.w), unsigned(r.h),
                                  AllPlanes, ZPixmap);
        if (!image)
            return {0, false};
        quint64 hash = 1469598103934665603ull;
        bool text = false;
        const bool direct = image->bits_per_pixel == 32;
        for (int y = 0; y < r.h; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image->data + qsizetype(y) * image->bytes_per_line);
            for (int x = 0; x < r.w; ++x) {
                const unsigned long p = direct ? row[x] : XGetPixel(image, x, y);
                hash = (hash ^ p) * 1099511628211ull;
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                text = text || (red < 90 && green > 60 && green < 170 && blue > 120);
            }
        }
        XDestroyImage(image);
        return {hash, text};
    }

    void run(const QStringList& xdotool) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), xdotool);
        tool.waitForFinished(5000);
    }
    void click(int x, int y) {
        run({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("1")});
    }
    void key(const QString& name) { run({QStringLiteral("key"), name}); }
    void type(const QString& text) {
        run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    void moveTo(int x, int y) { run({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}); }

private:
    Display* m_display = nullptr;
    QByteArray m_name;
};

// ---------------------------------------------------------------------------------------------------------------
// The program folder

QString ThisYear() {
    return YearText(QDate::currentDate().year());
}

// A program folder with the terms accepted and no look for a newer version: December of this year with `records`
// records (the month that 支出清單 shows), or every month of this year when `wholeYear`, and the categories of the
// generated months.
void WriteFolder(const QString& folder, const QString& program, int records, bool wholeYear) {
    RecordStore store(folder);
    if (store.RewriteCategories(GeneratedCategories()))
        qFatal("cannot write the categories");
    for (int m = wholeYear ? 1 : 12; m <= 12; ++m)
        if (WriteWholeFile(store.MonthFilePath(ThisYear(), MonthText(m)), GenerateMonth(records, quint32(m))))
            qFatal("cannot write a month");
    if (WriteWholeFile(folder + QStringLiteral("/已經同意使用條約"), "accepted\r\n"))
        qFatal("cannot write the acceptance marker");
    QDir().mkpath(SettingsFolderPath(folder));
    SettingsRecord settings;
    settings.UpdateMode() = QStringLiteral("1");
    if (SaveSettings(folder, settings))
        qFatal("cannot write the settings");
    const QString copy = folder + QStringLiteral("/XeLorvan");
    if (!QFile::copy(program, copy))
        qFatal("cannot copy the program");
}

double PrivateMb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    double kb = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            kb += line.mid(14).trimmed().split(' ').value(0).toDouble();
    }
    return kb / 1024;
}

// Private_Dirty alone: the heap and every other page the process wrote. The clean private pages are mostly of
// files (libraries, fonts) and count as private only while no other process maps them: on a shared machine they
// come and go by tens of MB with the programs that run beside, far above a growth of 1 MB.
double DirtyMb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:"))
            return line.mid(14).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The process's processor time, user and system, of all its threads, from /proc/PID/stat. The kernel counts it
// there in clock ticks (10 ms at the usual 100 per second), too coarse beside a target of 20 ms.
double TickCpuMs(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    // The name in parentheses may hold spaces; the fields after it start with the state (field 3).
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    static const long ticks = sysconf(_SC_CLK_TCK);
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) * 1000 / double(ticks) : 0;
}

// The same to the nanosecond: the time on the processor that /proc/PID/task/TID/schedstat gives for each thread
// alive now. A thread that ended in between is missing here; TickCpuMs still counts it.
double CpuMs(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double ns = 0;
    bool any = false;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + tid + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ns += file.readAll().split(' ').value(0).toDouble();
        any = true;
    }
    return any ? ns / 1e6 : TickCpuMs(pid);
}

// A line of /proc/PID/status in MB, e.g. VmHWM (the peak resident set) or VmRSS.
double StatusMb(qint64 pid, const QByteArray& name) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts the peak resident set afresh at the present one, so that VmHWM afterwards is the peak of the operation.
bool ResetPeak(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// One delete or add: from just before the key or click that makes the window write until the list is quiet again.
struct EditResult {
    double ms = 0;        // wall time to the last change of the list's pixels
    double cpuMs = 0;     // processor time of the process to that change (all threads, to the nanosecond)
    double tickCpuMs = 0; // the same from /proc/PID/stat, in clock ticks
    double beforeMb = 0;  // private memory with the month shown, just before
    double afterMb = 0;   // and once the list is quiet again
    double beforeDirtyMb = 0, afterDirtyMb = 0; // the same of Private_Dirty alone
    double peakMb = 0;                          // the peak resident set during the operation
    double residentMb = 0;                      // the resident set just before
};

struct RunResult {
    double ms = 0;        // from the click that starts the work to the last change of the list's pixels
    double privateMb = 0; // the process's private memory with the list shown
    double firstText = 0; // from the click to the first text in the list
    std::optional<EditResult> removed, removedAgain, added;
};

// Waits until the pixels of `area` (relative to the top window) have not changed for `quietMs`; the time of their
// last change, from `start`.
double LastChange(ScreenProbe& screen, const Rect& window, const Rect& area, const QElapsedTimer& clock, double start,
                  bool needText, double quietMs = 1500, double* firstText = nullptr,
                  const std::function<void()>& atChange = {}, const std::function<void(double)>& atLook = {}) {
    const Rect r{window.x + area.x, window.y + area.y, area.w, area.h};
    quint64 last = 0;
    double changed = start;
    bool sawText = !needText;
    while (NowMs(clock) - changed < quietMs || !sawText) {
        const auto [hash, text] = screen.look(r);
        if (hash != last) {
            last = hash;
            changed = NowMs(clock);
            if (atChange)
                atChange();
        }
        if (atLook)
            atLook(NowMs(clock) - start);
        if (text && !sawText && firstText)
            *firstText = NowMs(clock) - start;
        sawText = sawText || text;
        if (NowMs(clock) - start > 120000)
            qFatal("the list never showed");
        QThread::msleep(3); // the X server that shows the program also answers these looks: not too often
    }
    return changed - start;
}

// Waits for a new top window (not `other`) and for its content to settle.
Rect AwaitWindow(ScreenProbe& screen, const std::optional<Rect>& other) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const std::optional<Rect> top = screen.topWindow();
        if (top && (!other || top->w != other->w || top->h != other->h))
            return *top;
        if (clock.elapsed() > 60000)
            qFatal("no window came");
        QThread::msleep(5);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A delete and an add in A_1

// A_1's places in pixels from its top left, from the twips of its code.
constexpr int ListLeft = (3240 + 120) / TwipsPerPixel; // 支出清單 inside 支出顯示
constexpr int ListTop = (480 + 300) / TwipsPerPixel;
constexpr int LineHeight = 22; // a line of 支出清單 in MingLiU 11.25 points
constexpr int ButtonsY = (7320 + 855 / 2) / TwipsPerPixel;
constexpr int SaveX = (120 + 1455 / 2) / TwipsPerPixel;                                                // 儲存
constexpr int DeleteX = (960 + 615 / 2) / TwipsPerPixel;                                               // 刪除
constexpr int AddModeX = (240 + 1335 / 2) / TwipsPerPixel, AddModeY = (240 + 615 / 2) / TwipsPerPixel; // 增加支出
// The first name of 分類清單 inside 開支選項.
constexpr int CategoryX = (120 + 1155 + 1695 / 2) / TwipsPerPixel, CategoryY = (1800 + 720) / TwipsPerPixel + 8;
// The program's message boxes are larger than a tooltip.
constexpr int BoxMinWidth = 150, BoxMinHeight = 60;

// Waits for a message box: a top-level window that was not among `before`.
QPair<Window, Rect> AwaitBox(ScreenProbe& screen, const QList<QPair<Window, Rect>>& before, const char* what) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const auto& shown : screen.windows(BoxMinWidth, BoxMinHeight))
            if (std::none_of(before.begin(), before.end(), [&](const auto& w) { return w.first == shown.first; }))
                return shown;
        if (clock.elapsed() > 30000)
            qFatal("%s never came", what);
        QThread::msleep(2);
    }
}

// Answers the box with the key. A box just mapped may not hold the focus yet, and the modal box keeps the key from
// the window below, so the key is sent again until the box goes.
void AnswerBox(ScreenProbe& screen, Window box, const QString& key, const char* what) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            std::fprintf(stderr, "%s: the key once more (this round's times are long)\n", what);
        screen.key(key);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) {
            const auto shown = screen.windows(BoxMinWidth, BoxMinHeight);
            if (std::none_of(shown.begin(), shown.end(), [&](const auto& w) { return w.first == box; }))
                return;
            QThread::msleep(5);
        }
    }
    qFatal("%s was not answered", what);
}

// Lets the pixels of the rectangle (on the screen) settle after a click or typing that is not measured.
void Settle(ScreenProbe& screen, const Rect& area, double quietMs = 300) {
    QElapsedTimer clock;
    clock.start();
    LastChange(screen, Rect{}, area, clock, 0, false, quietMs);
}

// The processor time of this process for one durable write of `bytes` in `folder`, as the program writes a month:
// written beside it, synced, renamed over it, the folder synced. The median of five.
double DurableWriteMs(const QString& folder, const QByteArray& bytes) {
    const QString path = folder + QStringLiteral("/durable-write-probe.txt");
    std::vector<double> runs;
    for (int i = 0; i < 6; ++i) {
        const double before = CpuMs(QCoreApplication::applicationPid());
        if (WriteWholeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        if (i > 0)
            runs.push_back(CpuMs(QCoreApplication::applicationPid()) - before);
    }
    QFile::remove(path);
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// By then the window's steps after a write have run: the watcher looks 200 ms after it, the reading comes 250 ms
// after it and its layout at once.
constexpr double StepsRunMs = 700;

// Measures what `answer` sets off until the list (`list` in `window`) is quiet: the wall time and the processor
// time to the list's last change, the private memory before and after, and the peak resident set in between.
EditResult MeasureEdit(ScreenProbe& screen, qint64 pid, const Rect& window, const Rect& list, double quietMs,
                       const std::function<void()>& answer) {
    EditResult result;
    result.beforeMb = PrivateMb(pid);
    result.beforeDirtyMb = DirtyMb(pid);
    result.residentMb = StatusMb(pid, "VmRSS");
    if (!ResetPeak(pid))
        std::fprintf(stderr, "cannot start the peak resident set afresh: it is that of the whole run\n");
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = CpuMs(pid), ticksBefore = TickCpuMs(pid);
    double cpu = cpuBefore, ticks = ticksBefore;
    // The window's own steps after the write (its file watcher's look, the reading on its timer) may change no
    // pixel of the list: the processor time is taken at the last change or once they have all run, the later.
    double stepsCpu = -1, stepsTicks = -1;
    const double start = NowMs(clock);
    answer();
    result.ms = LastChange(
        screen, window, list, clock, start, false, quietMs, nullptr,
        [&] {
            cpu = CpuMs(pid);
            ticks = TickCpuMs(pid);
        },
        [&](double elapsed) {
            if (stepsCpu < 0 && elapsed > StepsRunMs) {
                stepsCpu = CpuMs(pid);
                stepsTicks = TickCpuMs(pid);
            }
        });
    if (result.ms < StepsRunMs && stepsCpu >= 0) {
        cpu = stepsCpu;
        ticks = stepsTicks;
    }
    result.cpuMs = cpu - cpuBefore;
    result.tickCpuMs = ticks - ticksBefore;
    result.afterMb = PrivateMb(pid);
    result.afterDirtyMb = DirtyMb(pid);
    result.peakMb = StatusMb(pid, "VmHWM");
    return result;
}

// The lines of a month file, and a line's first five fields (the trailing numbers may be written another way).
QList<QByteArray> Lines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray FirstFields(const QByteArray& line) {
    qsizetype end = 0;
    for (int i = 0; i < 5 && end >= 0; ++i)
        end = line.indexOf("\",", end == 0 ? 0 : end + 2);
    return line.left(end);
}

// A click on the newest record (the line under the title), 刪除, and Yes to the question by Enter.
EditResult DeleteNewest(ScreenProbe& screen, qint64 pid, const Rect& shown, const Rect& list, const QString& monthPath,
                        double quietMs, const QString& shots) {
    const QByteArray before = ReadWholeFile(monthPath);
    screen.click(shown.x + ListLeft + 60, shown.y + ListTop + LineHeight * 3 / 2);
    Settle(screen, {shown.x, shown.y, shown.w, shown.h});
    const auto windows = screen.windows(BoxMinWidth, BoxMinHeight);
    screen.click(shown.x + DeleteX, shown.y + ButtonsY);
    const auto [question, place] = AwaitBox(screen, windows, "the question of 刪除");
    Settle(screen, place);
    if (!shots.isEmpty())
        screen.shoot(shots + QStringLiteral("-delete-question.png"));
    // Enter presses 是(&Y), the question's default button.
    const EditResult result = MeasureEdit(screen, pid, shown, list, quietMs, [&screen, box = question] {
        AnswerBox(screen, box, QStringLiteral("Return"), "the question of 刪除");
    });
    if (!shots.isEmpty())
        screen.shoot(shots + QStringLiteral("-deleted.png"));
    // The newest record is the file's last line. The delete writes the other lines' trailing numbers in its own
    // way, so only their first fields are compared.
    const QList<QByteArray> was = Lines(before), is = Lines(ReadWholeFile(monthPath));
    if (is.size() != was.size() - 1 || (!is.isEmpty() && FirstFields(is.back()) != FirstFields(was[was.size() - 2])))
        qFatal("the delete did not happen: the month file holds %lld lines, %lld before", qint64(is.size()),
               qint64(was.size()));
    return result;
}

// 增加支出, the first category, a description and an amount typed, 儲存, and the 「完成提示」 box closed by Enter.
// Measured from the click on 儲存: the line is written before the box shows.
EditResult AddOne(ScreenProbe& screen, qint64 pid, const Rect& shown, const Rect& list, const QString& monthPath,
                  double quietMs, const QString& shots) {
    const QByteArray before = ReadWholeFile(monthPath);
    const Rect whole{shown.x, shown.y, shown.w, shown.h};
    screen.click(shown.x + AddModeX, shown.y + AddModeY);
    Settle(screen, whole);
    // The pick puts the focus into 支出內容, Tab then into 支出金額.
    screen.click(shown.x + CategoryX, shown.y + CategoryY);
    Settle(screen, whole);
    screen.type(QStringLiteral("bench add"));
    screen.key(QStringLiteral("Tab"));
    screen.type(QStringLiteral("321"));
    Settle(screen, whole);
    if (!shots.isEmpty())
        screen.shoot(shots + QStringLiteral("-add-filled.png"));
    const auto windows = screen.windows(BoxMinWidth, BoxMinHeight);
    const EditResult result = MeasureEdit(screen, pid, shown, list, quietMs, [&] {
        screen.click(shown.x + SaveX, shown.y + ButtonsY);
        const auto [box, place] = AwaitBox(screen, windows, "「完成提示」");
        // Drawn and given the focus, as a user sees it before the key.
        Settle(screen, place, 50);
        AnswerBox(screen, box, QStringLiteral("Return"), "「完成提示」");
    });
    if (!shots.isEmpty())
        screen.shoot(shots + QStringLiteral("-added.png"));
    const QByteArray after = ReadWholeFile(monthPath);
    const QByteArray added = after.mid(before.size());
    if (!after.startsWith(before) || added.count('\n') != 1 || !added.contains("\"bench add\"") ||
        !added.contains("\"321\""))
        qFatal("the add did not happen: the month file's end is \"%s\"", added.right(80).constData());
    return result;
}

// `quietMs`: how long the pixels must stay as they are before the work counts as done; longer than any pause
// between two of the window's steps.
RunResult RunOnce(ScreenProbe& screen, const QByteArray& display, const QString& folder, const QString& window,
                  double quietMs, const QStringList& flows = {}, const QString& shots = {}) {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(folder + QStringLiteral("/XeLorvan"), {});
    if (!program.waitForStarted(10000))
        qFatal("the program did not start");
    const Started started(program);

    // The main menu, settled.
    const Rect menu = AwaitWindow(screen, std::nullopt);
    QElapsedTimer clock;
    clock.start();
    LastChange(screen, menu, {0, 0, menu.w, menu.h}, clock, 0, false, 300);

    // Its buttons: 支出按鈕, 分析按鈕, 統計按鈕 (twips in the menu).
    const int buttonX = window == u"A_1" ? 360 + 2175 / 2 : window == u"A_2" ? 2640 + 1455 / 2 : 4200 + 1455 / 2;
    const int buttonY = 720 + 1215 / 2;
    RunResult result;
    double start = NowMs(clock);
    screen.click(menu.x + buttonX / TwipsPerPixel, menu.y + buttonY / TwipsPerPixel);
    const Rect shown = AwaitWindow(screen, menu);
    if (window == u"A_1") {
        // 支出清單 inside 支出顯示.
        // Its first lines: all lines come at once.
        const Rect list{(3240 + 120) / TwipsPerPixel + 4, (480 + 300) / TwipsPerPixel + 4, 8055 / TwipsPerPixel - 30,
                        100};
        result.ms = LastChange(screen, shown, list, clock, start, true, quietMs, &result.firstText);
        // The memory of the month shown, before a delete or an add changes it.
        result.privateMb = PrivateMb(program.processId());
        const QString monthPath = RecordStore(folder).MonthFilePath(ThisYear(), MonthText(12));
        if (!shots.isEmpty())
            screen.shoot(shots + QStringLiteral("-shown.png"));
        if (flows.contains(QStringLiteral("delete"))) {
            result.removed = DeleteNewest(screen, program.processId(), shown, list, monthPath, quietMs, shots);
            // The next one: the day's copy of the month is kept by now, and every line stands as a delete writes it.
            result.removedAgain = DeleteNewest(screen, program.processId(), shown, list, monthPath, quietMs, {});
        }
        if (flows.contains(QStringLiteral("add")))
            result.added = AddOne(screen, program.processId(), shown, list, monthPath, quietMs, shots);
    } else if (window == u"A_2") {
        // The file list fills when the window opens; the month shows after a click on its first entry.
        const Rect files{240 / TwipsPerPixel + 2, 240 / TwipsPerPixel + 2, 2055 / TwipsPerPixel - 20, 200};
        LastChange(screen, shown, files, clock, NowMs(clock), false, 300);
        start = NowMs(clock);
        screen.click(shown.x + 240 / TwipsPerPixel + 30, shown.y + 240 / TwipsPerPixel + 8);
        const Rect list{2400 / TwipsPerPixel + 4, 600 / TwipsPerPixel + 4, 9375 / TwipsPerPixel - 30, 100};
        result.ms = LastChange(screen, shown, list, clock, start, true, quietMs, &result.firstText);
    } else {
        // In the year box 查詢年: the first year of its list (this year), then Enter as the choice.
        LastChange(screen, shown, {0, 60, shown.w, shown.h - 60}, clock, NowMs(clock), false, 300);
        screen.click(shown.x + (3000 + 975 / 2) / TwipsPerPixel, shown.y + (210 + 315 / 2) / TwipsPerPixel);
        screen.key(QStringLiteral("Down"));
        start = NowMs(clock);
        screen.key(QStringLiteral("Return"));
        result.ms = LastChange(screen, shown, {0, 60, shown.w, shown.h - 60}, clock, start, false, quietMs);
    }
    if (window != u"A_1")
        result.privateMb = PrivateMb(program.processId());
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString Target(const QString& window, int records, double l) {
    if (window == u"總和")
        return QStringLiteral("≤ 3 × 12 L (%1)").arg(Ms(36 * l));
    if (records >= 1000000)
        return QStringLiteral("≤ 1 s");
    return QStringLiteral("≤ 3 L + %1 ms (%2)")
        .arg(records >= 100000 ? 50 : 16)
        .arg(Ms(3 * l + (records >= 100000 ? 50 : 16)));
}

bool Met(const QString& window, int records, double l, double ms) {
    if (window == u"總和")
        return ms <= 36 * l;
    if (records >= 1000000)
        return ms <= 1000;
    return ms <= 3 * l + (records >= 100000 ? 50 : 16);
}

QString Describe(const EditResult& e) {
    return QString::asprintf("%.1f ms, CPU %.1f ms (ticks %.0f), %.1f → %.1f MB (dirty %.1f → %.1f), peak %.1f MB",
                             e.ms, e.cpuMs, e.tickCpuMs, e.beforeMb, e.afterMb, e.beforeDirtyMb, e.afterDirtyMb,
                             e.peakMb);
}

std::vector<EditResult> Edits(const std::vector<RunResult>& runs, std::optional<EditResult> RunResult::*edit) {
    std::vector<EditResult> found;
    for (const RunResult& run : runs)
        if (run.*edit)
            found.push_back(*(run.*edit));
    return found;
}

// The median of one figure of the runs.
double MedianOf(const std::vector<EditResult>& runs, const std::function<double(const EditResult&)>& figure) {
    std::vector<double> v;
    for (const EditResult& run : runs)
        v.push_back(figure(run));
    return Median(v);
}

// The rows of a delete or an add: the large month's figures beside the small month's (the fixed cost of the
// boxes, the step timers and a repaint) and the difference of the two in each round, the data's cost.
// `writes`: what the edit's writes to disk cost alone, and what they are; the target is judged on the rest.
struct DiskWrites {
    double ms = 0;
    QString what;
};

void ReportEdit(BenchReport& report, const QString& name, const QString& size, double l,
                std::optional<double> cpuTargetMs, const std::vector<EditResult>& small,
                const std::vector<EditResult>& large, const std::optional<DiskWrites>& writes = std::nullopt) {
    std::vector<double> cpu, wall;
    for (size_t i = 0; i < std::min(small.size(), large.size()); ++i) {
        cpu.push_back(large[i].cpuMs - small[i].cpuMs);
        wall.push_back(large[i].ms - small[i].ms);
    }
    const auto both = [&](const std::function<double(const EditResult&)>& figure) {
        return QStringLiteral("%1 / %2").arg(Ms(MedianOf(large, figure)), Ms(MedianOf(small, figure)));
    };
    const double cpuCost = Median(cpu), wallCost = Median(wall);
    const bool judgedHere = cpuTargetMs && !writes;
    report.add({name + QStringLiteral(", processor time, the data's cost"), size, Ms(cpuCost), Times(cpuCost / l, "L"),
                judgedHere ? QStringLiteral("≤ %1 ms").arg(*cpuTargetMs)
                : writes   ? QStringLiteral("(its writes to disk included)")
                           : QString(),
                judgedHere ? std::optional<bool>(cpuCost <= *cpuTargetMs) : std::nullopt});
    if (writes) {
        const double rest = cpuCost - writes->ms;
        report.add({name + QStringLiteral(", processor time, the data's cost less its writes to disk (%1: %2)")
                               .arg(writes->what, Ms(writes->ms)),
                    size, Ms(rest), Times(rest / l, "L"),
                    cpuTargetMs ? QStringLiteral("≤ %1 ms + the sync").arg(*cpuTargetMs) : QString(),
                    cpuTargetMs ? std::optional<bool>(rest <= *cpuTargetMs) : std::nullopt});
    }
    report.add({name + QStringLiteral(", processor time, large / small"), size,
                both([](const EditResult& e) { return e.cpuMs; }), QString(), QString(), std::nullopt});
    report.add({name + QStringLiteral(", wall time, the data's cost"), size, Ms(wallCost), Times(wallCost / l, "L"),
                QString(), std::nullopt});
    report.add({name + QStringLiteral(", wall time, large / small"), size,
                both([](const EditResult& e) { return e.ms; }), QString(), QString(), std::nullopt});
    const auto mb = [](double value) { return QString::number(value, 'f', 1); };
    const auto growth = [](const EditResult& e) { return e.afterMb - e.beforeMb; };
    report.add({name + QStringLiteral(", private memory after − before, large / small"), size,
                QStringLiteral("%1 / %2 MB").arg(mb(MedianOf(large, growth)), mb(MedianOf(small, growth))), QString(),
                QString(), std::nullopt});
    // The target is judged on the written pages alone (see DirtyMb).
    const auto dirtyGrowth = [](const EditResult& e) { return e.afterDirtyMb - e.beforeDirtyMb; };
    const double grown = MedianOf(large, dirtyGrowth);
    report.add({name + QStringLiteral(", of it Private_Dirty after − before, large / small"), size,
                QStringLiteral("%1 / %2 MB").arg(mb(grown), mb(MedianOf(small, dirtyGrowth))), QString(),
                QStringLiteral("≤ 1 MB"), grown <= 1});
    report.add({name + QStringLiteral(", private memory (Private_Dirty) before, large / small"), size,
                QStringLiteral("%1 (%2) / %3 (%4) MB")
                    .arg(mb(MedianOf(large, [](const EditResult& e) { return e.beforeMb; })),
                         mb(MedianOf(large, [](const EditResult& e) { return e.beforeDirtyMb; })),
                         mb(MedianOf(small, [](const EditResult& e) { return e.beforeMb; })),
                         mb(MedianOf(small, [](const EditResult& e) { return e.beforeDirtyMb; }))),
                QString(), QString(), std::nullopt});
    report.add({name + QStringLiteral(", peak resident (resident before), large / small"), size,
                QStringLiteral("%1 (%2) / %3 (%4) MB")
                    .arg(mb(MedianOf(large, [](const EditResult& e) { return e.peakMb; })),
                         mb(MedianOf(large, [](const EditResult& e) { return e.residentMb; })),
                         mb(MedianOf(small, [](const EditResult& e) { return e.peakMb; })),
                         mb(MedianOf(small, [](const EditResult& e) { return e.residentMb; }))),
                QString(), QString(), std::nullopt});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/XeLorvan");
    QList<int> sizes{10000, 100000, 1000000};
    QStringList windows{QStringLiteral("A_1"), QStringLiteral("A_2"), QStringLiteral("總和")};
    int rounds = 5;
    QStringList flows{QStringLiteral("open"), QStringLiteral("delete"), QStringLiteral("add")};
    QString shots;
    bool sizesGiven = false;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--program")
            program = args[i + 1];
        else if (args[i] == u"--sizes") {
            sizes.clear();
            sizesGiven = true;
            for (const QString& s : args[i + 1].split(u','))
                sizes.append(s.toInt());
        } else if (args[i] == u"--windows")
            windows = args[i + 1].split(u',');
        else if (args[i] == u"--rounds")
            rounds = args[i + 1].toInt();
        else if (args[i] == u"--flows")
            flows = args[i + 1].split(u',');
        else if (args[i] == u"--shots")
            shots = args[i + 1];
    }
    const bool open = flows.contains(QStringLiteral("open"));

    const QByteArray display = ":" + QByteArray::number(600 + QCoreApplication::applicationPid() % 300);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000))
        qFatal("Xvfb did not start");
    const Started server(xvfb);
    g_defaultHandler = qInstallMessageHandler(EndStartedOnFatal);
    int status = 0;
    {
        ScreenProbe screen(display);
        BenchReport report(QStringLiteral("The program from outside (Xvfb, a click, the list's pixels)"));
        QTemporaryDir oneMonth, oneYear;
        // Two records, so that the small month too has a line for each of the two deletes.
        WriteFolder(oneMonth.path(), program, 2, false);
        WriteFolder(oneYear.path(), program, 1, true);
        const QByteArray oneDecember =
            ReadWholeFile(RecordStore(oneMonth.path()).MonthFilePath(ThisYear(), MonthText(12)));
        for (const int records : sizes) {
            QTemporaryDir bigMonth, bigYear;
            WriteFolder(bigMonth.path(), program, records, false);
            const QByteArray bigDecember =
                ReadWholeFile(RecordStore(bigMonth.path()).MonthFilePath(ThisYear(), MonthText(12)));
            if (windows.contains(QStringLiteral("總和")))
                WriteFolder(bigYear.path(), program, records, true);
            const RecordStore store(bigMonth.path());
            const QString december = store.MonthFilePath(ThisYear(), MonthText(12));
            const double l = PlainReadAndDecode({december}, 5).ms();
            const QString size = QStringLiteral("%1 records").arg(records);
            report.note(QStringLiteral("%1: L %2 (one month)").arg(size, Ms(l)));
            for (const QString& window : windows) {
                // The delete and the add at a million records only when those sizes were asked for.
                QStringList edits;
                if (window == u"A_1" && (records < 1000000 || sizesGiven))
                    for (const char* flow : {"delete", "add"})
                        if (flows.contains(QLatin1String(flow)))
                            edits.append(QLatin1String(flow));
                if (!open && edits.isEmpty())
                    continue;
                std::vector<double> costs, memory;
                std::vector<RunResult> smalls, larges;
                const int n = records >= 1000000 ? 1 : rounds;
                for (int r = 0; r < n; ++r) {
                    const bool year = window == u"總和";
                    // A step of the large run may take seconds without a change on the screen.
                    const double quiet = 1500 + records / (year ? 50 : 200);
                    // Every round starts from the generated months, whatever the one before deleted and added,
                    // and with no copy of the day kept yet, so that each round's first delete writes one.
                    for (const auto& [folder, bytes] :
                         {std::pair{oneMonth.path(), oneDecember}, std::pair{bigMonth.path(), bigDecember}}) {
                        if (edits.isEmpty())
                            continue;
                        if (WriteWholeFile(RecordStore(folder).MonthFilePath(ThisYear(), MonthText(12)), bytes))
                            qFatal("cannot write the month back");
                        if (!QDir(BackupFolderPath(folder)).removeRecursively())
                            qFatal("cannot remove the copies kept");
                    }
                    const QString shot = shots.isEmpty()
                                             ? QString()
                                             : QStringLiteral("%1/%2-%3-r%4").arg(shots, window).arg(records).arg(r);
                    const RunResult small = RunOnce(screen, display, (year ? oneYear : oneMonth).path(), window, quiet,
                                                    edits, shot.isEmpty() ? shot : shot + QStringLiteral("-one"));
                    const RunResult large =
                        RunOnce(screen, display, (year ? bigYear : bigMonth).path(), window, quiet, edits, shot);
                    smalls.push_back(small);
                    larges.push_back(large);
                    for (const auto& [what, one, big] : {std::tuple{"delete", small.removed, large.removed},
                                                         {"delete again", small.removedAgain, large.removedAgain},
                                                         {"add", small.added, large.added}})
                        if (one && big)
                            std::fprintf(stderr, "%s %d %s: small %s; large %s\n", qPrintable(window), records, what,
                                         qPrintable(Describe(*one)), qPrintable(Describe(*big)));
                    costs.push_back(large.ms - small.ms);
                    memory.push_back(large.privateMb - small.privateMb);
                    std::fprintf(stderr,
                                 "%s %d: small %.1f ms (first text %.1f), %.1f MB; large %.1f ms (first text "
                                 "%.1f), %.1f MB\n",
                                 qPrintable(window), records, small.ms, small.firstText, small.privateMb, large.ms,
                                 large.firstText, large.privateMb);
                }
                if (open) {
                    const double cost = Median(costs);
                    const QString name = window == u"總和" ? QStringLiteral("總和: the year, 12 months of")
                                                           : window + QStringLiteral(": the month's list");
                    report.add({name + QStringLiteral(", the data's cost"), size, Ms(cost), Times(cost / l, "L"),
                                Target(window, records, l), Met(window, records, l, cost)});
                    report.add({window + QStringLiteral(": private memory above the small window"), size,
                                QStringLiteral("%1 MB").arg(Median(memory), 0, 'f', 1), QString(), QString(),
                                std::nullopt});
                }
                if (edits.contains(QStringLiteral("delete"))) {
                    // The first delete of the day writes the month twice with a sync each, its day's copy and
                    // itself; the next one writes it once.
                    const double write =
                        DurableWriteMs(bigMonth.path(), bigDecember) - DurableWriteMs(oneMonth.path(), oneDecember);
                    report.note(QStringLiteral("%1: a durable write of the month, processor time: %2 (large − small)")
                                    .arg(size, Ms(write)));
                    ReportEdit(report, window + QStringLiteral(": delete of the newest line, the day's first"), size, l,
                               20, Edits(smalls, &RunResult::removed), Edits(larges, &RunResult::removed),
                               DiskWrites{2 * write, QStringLiteral("the day's copy and the month")});
                    ReportEdit(report, window + QStringLiteral(": delete of the newest line, the next one"), size, l,
                               20, Edits(smalls, &RunResult::removedAgain), Edits(larges, &RunResult::removedAgain),
                               DiskWrites{write, QStringLiteral("the month")});
                }
                if (edits.contains(QStringLiteral("add")))
                    ReportEdit(report, window + QStringLiteral(": add of a line"), size, l, std::nullopt,
                               Edits(smalls, &RunResult::added), Edits(larges, &RunResult::added));
            }
        }
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return status;
}
