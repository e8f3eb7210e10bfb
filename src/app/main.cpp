#include "app_context.h"
#include "fonts.h"
#include "main_window.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("XeLorvan"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/xelorvan.svg")));
    RegisterFontSubstitutions();

    auto ctx = MakeRealContext();
    主視窗 window(*ctx);
    // The start-up may end the program before the event loop runs (a second copy): let exec() see that exit.
    QTimer::singleShot(0, &window, [&window] { window.startUp(); });
    return QApplication::exec();
}
