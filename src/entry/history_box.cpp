#include "history_box.h"

#include "twips.h"

// Placeholder until the history lists are built.
HistoryBox::HistoryBox(AppContext& ctx, std::function<QString()> yearText, std::function<QString()> categoryText,
                       std::function<void(const QString&)> setContent, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_yearText(std::move(yearText)), m_categoryText(std::move(categoryText)),
      m_setContent(std::move(setContent)) {
    setObjectName(QStringLiteral("歷史清單框"));
    setGeometry(TwipsRect(3480, 4440, 3495, 1080));
    hide();
}

void HistoryBox::ContentClicked() {}
void HistoryBox::MarkStale() {}
