#include "print_panel.h"

#include "twips.h"

// Placeholder until the panel is built: a hidden, empty panel of the right size.
PrintPanel::PrintPanel(AppContext& ctx, Variant variant, std::function<QStringList()> lines, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_variant(variant), m_lines(std::move(lines)) {
    setObjectName(QStringLiteral("列印視窗"));
    setGeometry(variant == Variant::Entry ? TwipsRect(3540, 720, 7695, 3495) : TwipsRect(3600, 2880, 7215, 3495));
    hide();
}

void PrintPanel::Open() {
    raise();
    show();
}
