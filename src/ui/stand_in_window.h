#pragma once

#include <QString>

class QWidget;
struct AppContext;

// Fills a function window that is not built yet: its one button shows the main menu again and closes the window.
void BuildStandIn(QWidget* window, AppContext& ctx, const QString& name);
