/*
 * The constructor hands itself, the context and its name to BuildStandIn.
 */
#include "a_1.h"

#include "stand_in_window.h"

A_1::A_1(AppContext& ctx, QWidget* parent) : QWidget(parent) { BuildStandIn(this, ctx, QStringLiteral("A_1")); }
