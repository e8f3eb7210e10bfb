#pragma once

#include "history_logic.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

struct AppContext;
class KeptDrawing;
class QListWidget;
class QListWidgetItem;

// 歷史清單框: the descriptions used before with the chosen category, newest first, in one or two lists.
class HistoryBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int ReadInterval = 100;  // 讀取歷史檔案: reads the month files for the history
    static constexpr int BuildInterval = 100; // 排列歷史清單: builds the history lists from what was read

    // yearText: the text of the year box (年); categoryText: the text of 分類內容; setContent: puts a picked
    // description into 支出內容 (its change handling runs).
    HistoryBox(AppContext& ctx, std::function<QString()> yearText, std::function<QString()> categoryText,
               std::function<void(const QString&)> setContent, QWidget* parent);

    // Click of 支出內容.
    void contentClicked();
    // After every saved line: the next click reads the month files again.
    void markStale();

    // "0" until the table has been read and holds an entry, then "1".
    const QString& historyMark() const { return m_historyMark; }
    const QList<HistoryEntry>& table() const { return m_table; }
    QListWidget* list(int index) const { return 歷史清單.at(size_t(index)); }
    QTimer& readTimer() { return 讀取歷史檔案; }
    QTimer& buildTimer() { return 排列歷史清單; }

private:
    void buildControls();
    void 讀取歷史檔案_Timer();
    void 排列歷史清單_Timer();
    void 歷史清單_DblClick(QListWidgetItem* item);
    int widestItemTwips(const QStringList& items) const;

    AppContext& m_ctx;
    std::function<QString()> m_yearText;
    std::function<QString()> m_categoryText;
    std::function<void(const QString&)> m_setContent;

    std::array<QListWidget*, 2> 歷史清單{};
    KeptDrawing* m_drawing = nullptr;
    // Children of the box, so that they are found, and stopped, with the window's other steps.
    QTimer 讀取歷史檔案{this};
    QTimer 排列歷史清單{this};
    QString m_historyMark = QStringLiteral("0");
    // The category the lists were last built for; none while the last build found no description (so that no
    // category name, not even "999", can be mistaken for that state).
    std::optional<QString> m_builtFor;
    QList<HistoryEntry> m_table;
};
