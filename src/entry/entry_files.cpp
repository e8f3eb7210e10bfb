// The entry window's side of undo and of files that another program changes while the window shows them.
#include "app_context.h"
#include "category_frame.h"
#include "entry_undo.h"
#include "entry_widgets.h"
#include "entry_window.h"
#include "keypad.h"
#include "month_list.h"
#include "month_list_model.h"
#include "picture_button.h"
#include "print_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemWatcher>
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
    if (error)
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

bool A_1::editPending() const {
    if (列印視窗->isVisible())
        return true;
    const std::array<QString, 5> boxes = {日->currentText(), 開支選項->分類內容->text(), 支出內容->text(),
                                          支出金額->text(), 備註內容->text()};
    const int row = 支出顯示->selectedRecord;
    if (支出顯示->recordLineSelected() && row >= 0 && row < 支出顯示->table.recordCount()) {
        // A line picked and left as it is can be picked again after the reading.
        const MonthTable::Row cells = 支出顯示->table.row(row);
        for (size_t k = 0; k < boxes.size(); ++k)
            if (boxes[k] != cells[k])
                return true;
        return false;
    }
    return std::any_of(boxes.begin() + 1, boxes.end(), [](const QString& text) { return !text.isEmpty(); });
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
    if (writePending() || (monthChanged && editPending())) {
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
        m_keepRow = -1;
        const int row = 支出顯示->selectedRecord;
        if (支出顯示->recordLineSelected() && row >= 0 && row < 支出顯示->table.recordCount()) {
            m_keepRow = row;
            for (size_t k = 0; k < m_keepCells.size(); ++k)
                m_keepCells[k] = 支出顯示->table.cell(row, int(k));
        }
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

void A_1::reselectAfterReading() {
    const int keptRow = std::exchange(m_keepRow, -1);
    if (keptRow < 0)
        return;
    // The same record, the one nearest its old row when the month holds it more than once.
    const MonthLines& table = 支出顯示->table;
    int best = -1;
    for (int row = 0; row < table.recordCount(); ++row) {
        bool same = true;
        for (size_t k = 0; k < m_keepCells.size() && same; ++k)
            same = table.cell(row, int(k)) == m_keepCells[k];
        if (same && (best < 0 || std::abs(row - keptRow) < std::abs(best - keptRow)))
            best = row;
    }
    if (best >= 0)
        支出顯示->支出清單->setCurrentIndex(支出顯示->lineModel->index(支出顯示->lineCount() - best - 1));
}
