#include "main_window.h"

#include "a_1.h"
#include "a_2.h"
#include "app_context.h"
#include "setup_window.h"
#include "summary_window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

主視窗::主視窗(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("主視窗"));
    setWindowTitle(ctx.programTitle);
    auto* layout = new QHBoxLayout(this);
    const auto add = [&](const QString& name, auto make) {
        auto* button = new QPushButton(name, this);
        button->setObjectName(name);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, make] { OpenFunctionWindow(make()); });
    };
    add(QStringLiteral("支出按鈕"), [this] { return new A_1(m_ctx); });
    add(QStringLiteral("分析按鈕"), [this] { return new A_2(m_ctx); });
    add(QStringLiteral("統計按鈕"), [this] { return new 總和(m_ctx); });
    add(QStringLiteral("設定功能"), [this] { return new SETUP(m_ctx); });
    m_ctx.showMainWindow = [this] { show(); };
}

void 主視窗::StartUp() {
    if (m_ctx.anotherCopyRunning && m_ctx.anotherCopyRunning()) {
        m_ctx.endProgram();
        return;
    }
    QDir().mkpath(SettingsFolderPath(m_ctx.programFolder));
    show();
}

void 主視窗::OpenFunctionWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    hide();
    window->show();
}
