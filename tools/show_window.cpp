// Developer tool: shows one window of the program on a given program folder, for screenshots.
//   xl_show_window <主視窗|A_1|A_2|總和|SETUP> <program folder> [file of e-invoices, imported into A_1 at once]
#include "app_context.h"
#include "browser_window.h"
#include "entry_window.h"
#include "fonts.h"
#include "main_window.h"
#include "setup_window.h"
#include "summary_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

// Prepares the program's context for the folder in the second argument, then opens the window
// named by the first. The main window runs its start-up from inside the event loop; for the other
// names the settings are loaded before any window is built. Too few arguments or an unknown name
// give exit code 2, otherwise the event loop's result is returned.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: xl_show_window <window> <program folder>\n");
        return 2;
    }
    auto ctx = MakeRealContext();
    ctx->programFolder = QDir(args.at(2)).absolutePath();
    KeepBackups(*ctx);
    ctx->anotherCopyRunning = [] { return false; };
    const QString name = args.at(1);
    if (name != QStringLiteral("主視窗")) // the main window loads the settings itself at start-up
        LoadSettings(ctx->programFolder, ctx->settings);
    主視窗 main(*ctx);
    if (name == QStringLiteral("主視窗")) {
        // The zero timer fires only once exec is running, so startUp works with a live event loop.
        QTimer::singleShot(0, &main, [&main] { main.startUp(); });
        return QApplication::exec();
    }
    SummaryState summaryState;
    const std::function<void()> nothing = [] {};
    QWidget* window = nullptr;
    if (name == QStringLiteral("A_1"))
        window = new A_1(*ctx, nothing);
    else if (name == QStringLiteral("A_2"))
        window = new A_2(*ctx, nothing);
    else if (name == QStringLiteral("總和"))
        window = new 總和(*ctx, summaryState, nothing);
    else if (name == QStringLiteral("SETUP"))
        window = new SETUP(*ctx, nothing, nothing);
    if (!window) {
        std::fprintf(stderr, "unknown window\n");
        return 2;
    }
    // The window comes from new without an owner here, so closing it is what deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (name == QStringLiteral("A_1") && args.size() > 3) {
        const QString invoices = args.at(3);
        // Replaces the file choice before the click below. The path is captured by copy because
        // the local variable is gone when the timer fires.
        ctx->chooseInvoiceFile = [invoices](QWidget*) { return invoices; };
        // Passing window as the context object drops the call if the window is closed and deleted
        // within the 300 ms.
        QTimer::singleShot(300, window, [window] {
            if (auto* button = window->findChild<QAbstractButton*>(QStringLiteral("匯入發票")))
                button->click();
        });
    }
    return QApplication::exec();
}
