// The entry window's side of undo and of files that another program changes while the window shows them.
#include "app_context.h"
#include "category_frame.h"
#include "entry_rules.h"
#include "entry_undo.h"
#include "entry_widgets.h"
#include "entry_window.h"
#include "event_hook.h"
#include "fonts.h"
#include "keypad.h"
#include "month_list.h"
#include "month_list_model.h"
#include "picture_button.h"
#include "print_panel.h"
#include "window_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Another program's write comes in several events (a sync client writes, then renames); they are taken as one.
constexpr int CheckDelay = 200;     // ms after the first event
constexpr int BusyRetryDelay = 500; // ms, while an edit or a write of the window is under way

FileStamp StampNow(const QString& path) {
    return FileStamp::of(path, ReadWholeFile(path));
}

} // namespace

void A_1::buildFileGuards() {
    m_undo = new EntryUndo(
        m_store,
        [this](const FileStep& step, const FileError& error, bool undone) { stepApplied(step, error, undone); },
        [this] { return writePending(); }, this);
    m_undo->notApplied = [this](bool undone, bool busy) {
        if (busy)
            tellQuietly(undone ? QStringLiteral("正在存檔或讀取，請稍候再復原")
                               : QStringLiteral("正在存檔或讀取，請稍候再重做"));
        else
            tellQuietly(undone ? QStringLiteral("沒有可以復原的動作") : QStringLiteral("沒有可以重做的動作"));
    };
    // A box keeps Ctrl+Z and Ctrl+Y for its own typing only while it has some to take back or do again; otherwise
    // they reach the window's undo, wherever the focus was left.
    for (QLineEdit* box : {開支選項->分類內容, 支出內容, 支出金額, 備註內容})
        new EventHook(box, [box](QEvent* event) {
            if (event->type() != QEvent::ShortcutOverride)
                return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            const QKeyCombination pressed = key->keyCombination();
            if (key->matches(QKeySequence::Undo) || pressed == (Qt::CTRL | Qt::Key_Z))
                return !box->isUndoAvailable();
            if (key->matches(QKeySequence::Redo) || pressed == (Qt::CTRL | Qt::Key_Y) ||
                pressed == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z))
                return !box->isRedoAvailable();
            return false;
        });
    // Quiet: dark on the window's blue, no frame, two lines at most, gone after a few seconds.
    提示行 = new QLabel(this);
    提示行->setObjectName(QStringLiteral("提示行"));
    提示行->setFont(FaceFont(PMingLiU, 9));
    提示行->setWordWrap(true);
    提示行->setTextFormat(Qt::PlainText);
    提示行->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetColour(提示行, QPalette::WindowText, QColor(0, 19, 140));
    提示行->hide();
    開支選項->written = [this](const QString& name, const FileEdit& edit) {
        m_undo->pushEdit(name, m_store.categoryFilePath(), edit);
    };
    QWidget* list = 支出顯示->支出清單;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        m_undo->addToMenu(&menu);
        menu.exec(支出顯示->支出清單->viewport()->mapToGlobal(at));
    });

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { queueFileCheck(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { queueFileCheck(); });
}

void A_1::monthWritten(const QString& name, const FileEdit& edit) {
    const QString& year = 支出顯示->shownYear;
    const QString& month = 支出顯示->shownMonth;
    const QString path = m_store.MonthFilePath(year, month);
    // A move is not read again: what the window knows of the file is what it wrote.
    支出顯示->stamp = edit.left;
    if (m_readPath == path)
        m_readStamp = edit.left;
    m_undo->pushEdit(name, path, edit, year, month);
}

void A_1::keepWritten(const QString& path, const FileStamp& left, MonthLines month) {
    m_written = WrittenMonth{path, left, std::move(month)};
    // What the window knows of the file is what it wrote: the watcher's event for the write is no change.
    if (m_readPath == path)
        m_readStamp = left;
}

void A_1::afterRefusedWrite(const FileError& error) {
    if (error.kind == FileError::Kind::ChangedElsewhere)
        讀取檔案.start();
}

void A_1::stepApplied(const FileStep& step, const FileError& error, bool undone) {
    if (!error)
        tellQuietly((undone ? QStringLiteral("已復原：") : QStringLiteral("已重做：")) + step.text());
    else
        m_ctx.box().tell(
            QString(),
            (undone ? QStringLiteral("無法復原「%1」。\n") : QStringLiteral("無法重做「%1」。\n")).arg(step.text()) +
                error.message,
            MessageIcon::Critical);
    // The month of the step is shown as the step left it, also when the list shows another month by now; a
    // refused step shows the file as it stands.
    bool monthShown = false;
    for (const FileChange& change : step.changes()) {
        if (!change.isMonth()) {
            開支選項->reload();
        } else if (!monthShown) {
            monthShown = true;
            SetDateText(年, change.yearText);
            SetDateText(月, change.monthText);
            讀取檔案.start();
        }
    }
}

bool A_1::writePending() const {
    return 讀取檔案.isActive() || 自動排列.isActive() || 儲存支出.isActive() || 開支選項->儲存種類.isActive() ||
           QApplication::activeModalWidget() != nullptr;
}

void A_1::queueFileCheck() {
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QTimer::singleShot(CheckDelay, this, [this] {
        m_checkQueued = false;
        checkShownFiles();
    });
}

void A_1::checkShownFiles() {
    // The paths are watched afresh each time: a file replaced by a rename is another file than the one watched.
    watchShownFiles();
    // The window's own writes leave the file as stamped: it is not read again for them.
    const bool monthChanged =
        !m_readPath.isEmpty() && !m_readStamp.stillStands(m_readPath) && !StampNow(m_readPath).sameContent(m_readStamp);
    const bool categoriesChanged =
        開支選項->stamp.taken && !StampNow(m_store.categoryFilePath()).sameContent(開支選項->stamp);
    if (!monthChanged && !categoriesChanged)
        return;
    // A list on its way to the printer is not changed under it.
    if (writePending() || (monthChanged && 列印視窗->isVisible())) {
        m_checkQueued = true;
        QTimer::singleShot(BusyRetryDelay, this, [this] {
            m_checkQueued = false;
            checkShownFiles();
        });
        return;
    }
    if (categoriesChanged)
        開支選項->reload();
    if (monthChanged) {
        keepEdit();
        讀取檔案.start();
    }
}

void A_1::watchShownFiles() {
    if (!m_watcher)
        return;
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    QStringList paths;
    for (const QString& path : {m_readPath, m_store.categoryFilePath()})
        if (!path.isEmpty() && IsFile(path))
            paths.append(path);
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
    // The folder tells of a month file or a category file that comes into being.
    if (m_watcher->directories().isEmpty())
        m_watcher->addPath(m_store.programFolder());
}

std::array<QString, 5> A_1::boxTexts() const {
    return {日->currentText(), 開支選項->分類內容->text(), 支出內容->text(), 支出金額->text(), 備註內容->text()};
}

void A_1::setBox(size_t field, const QString& text) {
    switch (field) {
    case 0:
        SetDateText(日, text);
        break;
    case 1:
        SetWholeText(開支選項->分類內容, text);
        break;
    case 2:
        SetWholeText(支出內容, text);
        break;
    case 3:
        SetWholeText(支出金額, text);
        break;
    default:
        SetWholeText(備註內容, text);
        break;
    }
}

void A_1::keepEdit() {
    KeptEdit kept;
    kept.boxes = boxTexts();
    kept.focus = QApplication::focusWidget();
    const int row = 支出顯示->selectedRecord;
    if (支出顯示->recordLineSelected() && row >= 0 && row < 支出顯示->table.recordCount()) {
        kept.row = row;
        kept.month = 支出顯示->table; // shares its storage: no copy
        const MonthTable::Row cells = kept.month.row(row);
        for (size_t k = 0; k < kept.boxes.size(); ++k)
            kept.typed = kept.typed || kept.boxes[k] != cells[k];
    } else {
        // The day of a new line is a date box that the reading leaves as it is.
        kept.typed =
            std::any_of(kept.boxes.begin() + 1, kept.boxes.end(), [](const QString& t) { return !t.isEmpty(); });
    }
    m_kept = std::move(kept);
}

void A_1::putBackTypedText() {
    if (!m_kept)
        return;
    // The description before the category: a category picked moves the focus into an empty description.
    if (m_kept->typed)
        for (size_t field : {size_t(0), size_t(2), size_t(1), size_t(3), size_t(4)})
            setBox(field, m_kept->boxes[field]);
    // A month whose file went is shown as none found, with no layout after which to pick the line again.
    if (!m_store.MonthFileExists(年->currentText(), 月->currentText())) {
        tellQuietly(EntryRules::ReadAgainMessage(m_kept->row >= 0, {}, m_kept->typed));
        m_kept.reset();
    }
}

void A_1::reselectAfterReading() {
    std::optional<KeptEdit> kept = std::exchange(m_kept, std::nullopt);
    if (!kept)
        return;
    EntryRules::FoundAgain found;
    if (kept->row >= 0) {
        found = EntryRules::FindRecordAgain(kept->month, kept->row, 支出顯示->table);
        if (found.row >= 0) {
            // Picking the line fills the boxes with it as it now is; what the user typed goes back over that.
            支出顯示->支出清單->setCurrentIndex(支出顯示->lineModel->index(支出顯示->lineCount() - found.row - 1));
            const MonthTable::Row cells = kept->month.row(kept->row);
            for (size_t k = 0; k < kept->boxes.size(); ++k)
                if (kept->boxes[k] != cells[k])
                    setBox(k, kept->boxes[k]);
            UpdateSaveButtons();
        }
    }
    if (kept->focus && kept->focus->isEnabled() && kept->focus->isVisible())
        kept->focus->setFocus();
    tellQuietly(EntryRules::ReadAgainMessage(kept->row >= 0, found, kept->typed));
}

void A_1::tellQuietly(const QString& text) {
    提示行->setText(text);
    提示行->setToolTip(text);
    提示行->show();
    收起提示.start();
}

void A_1::收起提示_Timer() {
    收起提示.stop();
    提示行->hide();
    提示行->clear();
}
