#pragma once

#include "entry_widgets.h"
#include "file_stamp.h"
#include "frame_box.h"

#include <QStringList>
#include <QTimer>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Messages;
class RecordStore;
struct FileEdit;
struct FileError;

// 開支選項: the user's categories with a box for a name and buttons to add, delete and move them. The list is the
// authority; the category file follows every change.
class CategoryFrame final : public FrameBox {
public:
    struct Hooks {
        std::function<void()> updateSaveButtons; // the entry window's save rule
        std::function<void()> hideHistory;
        std::function<void()> hideKeypad;
        std::function<void()> focusContent;        // Enter in the name box
        std::function<void()> focusContentIfEmpty; // after a pick the description is typed next
        std::function<int(const QString& name)> recordsOfShownMonth; // that use a category, for its delete
    };

    CategoryFrame(RecordStore& store, Messages& messages, Hooks hooks, QWidget* parent);

    // Fills the list from the names read: empty names and repeats are skipped.
    void load(const QStringList& names);
    bool hasSelection() const;
    QString selectedName() const;
    QStringList names() const;
    // Reads the category file again into the list, keeping the selected name where it is still there.
    void reload();

    // What was read of the category file; every rewrite is made from it.
    FileStamp stamp;
    // Told of every write that went through, for taking it back.
    std::function<void(const QString& name, const FileEdit& edit)> written;

    QLineEdit* 分類內容 = nullptr;
    QListWidget* 分類清單 = nullptr;
    QPushButton* 新增類 = nullptr;
    QPushButton* 刪除類 = nullptr;
    QPushButton* 上 = nullptr;
    QPushButton* 下 = nullptr;
    QTimer 儲存種類{this};
    static constexpr int 儲存種類Interval = 80;

private:
    void buildControls();
    void 分類內容_Change();
    void 分類內容_Click();
    void 分類清單_Click();
    void 新增類_Click();
    void 刪除類_Click();
    // How many records of the month the entry window shows carry the category `name`.
    void 上_Click();
    void 下_Click();
    // Swaps the selected name with its neighbour `step` rows away, when there is one.
    void moveSelected(int step);
    void 儲存種類_Timer();
    void enableMoves();
    // The category file was changed elsewhere: read again. Other errors leave the list as it stands.
    void afterRefusedWrite(const FileError& error);

    RecordStore& m_store;
    Messages& m_messages;
    Hooks m_hooks;
    QString m_stepName; // the step that the pending rewrite makes
};
