#pragma once

#include <QWidget>

struct AppContext;

// Stand-in until the window is built.
class SETUP final : public QWidget {
public:
    explicit SETUP(AppContext& ctx, QWidget* parent = nullptr);
};
