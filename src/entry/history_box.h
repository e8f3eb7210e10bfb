#pragma once

#include <QString>
#include <QWidget>
#include <functional>

struct AppContext;

// 歷史清單框: the descriptions used before with the chosen category, newest first, in one or two lists.
class HistoryBox : public QWidget {
    Q_OBJECT
public:
    // yearText: the text of the year box (年); categoryText: the text of 分類內容; setContent: puts a picked
    // description into 支出內容 (its change handling runs).
    HistoryBox(AppContext& ctx, std::function<QString()> yearText, std::function<QString()> categoryText,
               std::function<void(const QString&)> setContent, QWidget* parent);

    // Click of 支出內容.
    void ContentClicked();
    // After every saved line: the next click reads the month files again.
    void MarkStale();

private:
    AppContext& m_ctx;
    std::function<QString()> m_yearText;
    std::function<QString()> m_categoryText;
    std::function<void(const QString&)> m_setContent;
};
