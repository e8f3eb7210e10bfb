/*
 * BuildStandIn fills the whole widget, under the name A_2.
 */
#include "a_2.h"

#include "stand_in_window.h"

A_2::A_2(AppContext& ctx, QWidget* parent) : QWidget(parent) { BuildStandIn(this, ctx, QStringLiteral("A_2")); }
