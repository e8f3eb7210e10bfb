#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

struct AppContext;

// 列印視窗: the print panel of a list window. One design with two variants (the entry window's and the browser's
// places and captions). `lines` gives the owning list's lines at the moment of the print click.
class PrintPanel : public QWidget {
    Q_OBJECT
public:
    enum class Variant { Entry, Browser };

    PrintPanel(AppContext& ctx, Variant variant, std::function<QStringList()> lines, QWidget* parent);

    // 列印 Click: shows the panel (the browser's also brings it to the front first).
    void Open();

private:
    AppContext& m_ctx;
    Variant m_variant;
    std::function<QStringList()> m_lines;
};
