#include "setup_window.h"

#include "stand_in_window.h"

SETUP::SETUP(AppContext& ctx, QWidget* parent) : QWidget(parent) { BuildStandIn(this, ctx, QStringLiteral("SETUP")); }
