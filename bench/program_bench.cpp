// The program measured from outside: the real program started under Xvfb on a folder of generated months, a click
// on its menu button as a user clicks, and the time until the pixels of the list stop changing. Each figure is the
// run on a large month minus the run on a month of one record in the same round, so that the windows' own step
// timers and the start cancel out; beside it L, a plain read and decode of the same month file, and the private
// memory of the process (/proc/PID/smaps_rollup) above that of the one-record run. Linux with X11 only.
//
//   xl_bench_program [--program PATH] [--sizes 10000,100000,1000000] [--windows A_1,A_2,總和] [--rounds N]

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

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int TwipsPerPixel = 15; // the 96 dots per inch of Xvfb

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

struct RunResult {
    double ms = 0;        // from the click that starts the work to the last change of the list's pixels
    double privateMb = 0; // the process's private memory with the list shown
    double firstText = 0; // from the click to the first text in the list
};

// Waits until the pixels of `area` (relative to the top window) have not changed for `quietMs`; the time of their
// last change, from `start`.
double LastChange(ScreenProbe& screen, const Rect& window, const Rect& area, const QElapsedTimer& clock, double start,
                  bool needText, double quietMs = 1500, double* firstText = nullptr) {
    const Rect r{window.x + area.x, window.y + area.y, area.w, area.h};
    quint64 last = 0;
    double changed = start;
    bool sawText = !needText;
    while (NowMs(clock) - changed < quietMs || !sawText) {
        const auto [hash, text] = screen.look(r);
        if (hash != last) {
            last = hash;
            changed = NowMs(clock);
        }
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

// `quietMs`: how long the pixels must stay as they are before the work counts as done; longer than any pause
// between two of the window's steps.
RunResult RunOnce(ScreenProbe& screen, const QByteArray& display, const QString& folder, const QString& window,
                  double quietMs) {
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/XeLorvan");
    QList<int> sizes{10000, 100000, 1000000};
    QStringList windows{QStringLiteral("A_1"), QStringLiteral("A_2"), QStringLiteral("總和")};
    int rounds = 5;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--program")
            program = args[i + 1];
        else if (args[i] == u"--sizes") {
            sizes.clear();
            for (const QString& s : args[i + 1].split(u','))
                sizes.append(s.toInt());
        } else if (args[i] == u"--windows")
            windows = args[i + 1].split(u',');
        else if (args[i] == u"--rounds")
            rounds = args[i + 1].toInt();
    }

    const QByteArray display = ":" + QByteArray::number(600 + QCoreApplication::applicationPid() % 300);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000))
        qFatal("Xvfb did not start");
    int status = 0;
    {
        ScreenProbe screen(display);
        BenchReport report(QStringLiteral("The program from outside (Xvfb, a click, the list's pixels)"));
        QTemporaryDir oneMonth, oneYear;
        WriteFolder(oneMonth.path(), program, 1, false);
        WriteFolder(oneYear.path(), program, 1, true);
        for (const int records : sizes) {
            QTemporaryDir bigMonth, bigYear;
            WriteFolder(bigMonth.path(), program, records, false);
            if (windows.contains(QStringLiteral("總和")))
                WriteFolder(bigYear.path(), program, records, true);
            const RecordStore store(bigMonth.path());
            const QString december = store.MonthFilePath(ThisYear(), MonthText(12));
            const double l = PlainReadAndDecode({december}, 5).ms();
            const QString size = QStringLiteral("%1 records").arg(records);
            report.note(QStringLiteral("%1: L %2 (one month)").arg(size, Ms(l)));
            for (const QString& window : windows) {
                std::vector<double> costs, memory;
                const int n = records >= 1000000 ? 1 : rounds;
                for (int r = 0; r < n; ++r) {
                    const bool year = window == u"總和";
                    // A step of the large run may take seconds without a change on the screen.
                    const double quiet = 1500 + records / (year ? 50 : 200);
                    const RunResult small = RunOnce(screen, display, (year ? oneYear : oneMonth).path(), window, quiet);
                    const RunResult large = RunOnce(screen, display, (year ? bigYear : bigMonth).path(), window, quiet);
                    costs.push_back(large.ms - small.ms);
                    memory.push_back(large.privateMb - small.privateMb);
                    std::fprintf(stderr,
                                 "%s %d: one record %.1f ms (first text %.1f), %.1f MB; large %.1f ms (first text "
                                 "%.1f), %.1f MB\n",
                                 qPrintable(window), records, small.ms, small.firstText, small.privateMb, large.ms,
                                 large.firstText, large.privateMb);
                }
                const double cost = Median(costs);
                const QString name = window == u"總和" ? QStringLiteral("總和: the year, 12 months of")
                                                       : window + QStringLiteral(": the month's list");
                report.add({name + QStringLiteral(", the data's cost"), size, Ms(cost), Times(cost / l, "L"),
                            Target(window, records, l), Met(window, records, l, cost)});
                report.add({window + QStringLiteral(": private memory above the one-record window"), size,
                            QStringLiteral("%1 MB").arg(Median(memory), 0, 'f', 1), QString(), QString(),
                            std::nullopt});
            }
        }
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return status;
}
