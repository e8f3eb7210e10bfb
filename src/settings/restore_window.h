#pragma once

#include "backups.h"

#include <QWidget>
#include <functional>

struct AppContext;
class KeptDrawing;
class PictureButton;
class QLabel;
class QListWidget;

// 還原: puts a kept copy of a month (or of the category file) back in place. The user chooses a month, then one of
// its copies by date, sees the copy's lines beside the number the file holds now, and restores it; the file as it
// is now is kept as a copy first. Borderless, without a task-bar button, over SETUP; destroyed when it closes.
class RestoreWindow final : public QWidget {
    Q_OBJECT
public:
    // `closed` is called when the window is left, after any restore.
    RestoreWindow(AppContext& ctx, const Backups& backups, std::function<void()> closed, QWidget* parent = nullptr);

    // The copies of the chosen file, newest first, as the date list shows them.
    const QList<BackupCopy>& shownCopies() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillFiles();
    void 月份_Click();
    void 日期_Click();
    void 還原_Click();
    void 離開_Click();

    AppContext& m_ctx;
    const Backups& m_backups;
    std::function<void()> m_closed;
    QListWidget* 月份 = nullptr;
    QListWidget* 日期 = nullptr;
    QListWidget* 內容 = nullptr;
    QLabel* 比較 = nullptr;
    PictureButton* 還原 = nullptr;
    PictureButton* 離開 = nullptr;
    KeptDrawing* m_drawing = nullptr;

    QList<BackupCopy> m_copies; // every copy but those of the settings
    QList<BackupCopy> m_shown;
    // What the chosen copy held when it was chosen: only the one copy is read, never every copy of a month.
    qsizetype m_chosenCount = 0;
    bool m_chosenCut = false;
    bool m_centred = false;
};

// "2026年12月份支出記錄.txt" → "2026年12月"; the category file by its own name.
QString RestoreFileCaption(const QString& fileName);

// The lines of a copy (or of the file) as the content list shows them: one per record (or category).
struct RestoreLines {
    QStringList lines;
    bool lastLineCut = false; // the bytes end inside a line, without its line end
    bool tooLarge = false;    // past LargestShown: not read
};
// What the window reads of one file, of at most LargestShown bytes.
RestoreLines ReadRestoreLines(const QString& fileName, const QString& path);
// As the import of e-invoices: a month file past it is none that the program made.
inline constexpr qint64 LargestShown = 20 * 1024 * 1024;
