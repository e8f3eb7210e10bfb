#include "app_context.h"
#include "fonts.h"
#include "main_window.h"
#include "qt_texts.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char* argv[]) {
#ifdef __GLIBC__
    // A month's text and records are blocks of megabytes, let go each time the list shows the month anew. With a
    // fixed threshold such blocks are mapped and given back whole; glibc's own rule raises the threshold once the
    // first of them is freed, and those after it then stay with the process after they are freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("XeLorvan"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/xelorvan.svg")));
    RegisterFontSubstitutions();
    InstallQtTexts();

    auto ctx = MakeRealContext();
    主視窗 window(*ctx);
    // The start-up may end the program before the event loop runs (a second copy): let exec() see that exit.
    QTimer::singleShot(0, &window, [&window] { window.startUp(); });
    return QApplication::exec();
}
