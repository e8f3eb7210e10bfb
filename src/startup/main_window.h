#pragma once

#include <QWidget>

struct AppContext;

// The main menu and the start-up sequence. (Being built: stand-in buttons for the four windows.)
class 主視窗 final : public QWidget {
public:
    explicit 主視窗(AppContext& ctx, QWidget* parent = nullptr);
    // Runs the start-up sequence once; shows the main menu unless a step keeps it hidden.
    void StartUp();

private:
    void OpenFunctionWindow(QWidget* window);

    AppContext& m_ctx;
};
