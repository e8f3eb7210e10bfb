/*
 * Gives a bare window its name, a label and a button whose click calls ctx.showMainWindow, when
 * that is set, and then closes the window.
 */
#include "stand_in_window.h"

#include "app_context.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

void BuildStandIn(QWidget* window, AppContext& ctx, const QString& name) {
    window->setObjectName(name);
    window->setWindowTitle(name);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(name + QStringLiteral("（建置中）"), window));
    auto* back = new QPushButton(QStringLiteral("返回主選單"), window);
    back->setObjectName(QStringLiteral("返回主選單"));
    layout->addWidget(back);
    // ctx is captured by reference, so it has to outlive the window.
    QObject::connect(back, &QPushButton::clicked, window, [window, &ctx] {
        if (ctx.showMainWindow)
            ctx.showMainWindow();
        window->close();
    });
}
