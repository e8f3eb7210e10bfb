#include "summary_window.h"

#include "stand_in_window.h"

總和::總和(AppContext& ctx, QWidget* parent) : QWidget(parent) { BuildStandIn(this, ctx, QStringLiteral("總和")); }
