#pragma once

#include <QWidget>

struct AppContext;

// Stand-in until the window is built.
class 總和 final : public QWidget {
public:
    explicit 總和(AppContext& ctx, QWidget* parent = nullptr);
};
