#pragma once

#include <QWidget>

struct AppContext;

// Stand-in until the window is built.
class A_2 final : public QWidget {
public:
    explicit A_2(AppContext& ctx, QWidget* parent = nullptr);
};
