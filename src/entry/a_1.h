#pragma once

#include <QWidget>

struct AppContext;

// Stand-in until the window is built.
class A_1 final : public QWidget {
public:
    explicit A_1(AppContext& ctx, QWidget* parent = nullptr);
};
