// The browser's side of a month file that another program changes while the window shows it: read again when
// nothing else is under way, with the same line picked.
#include "browser_window.h"
#include "month_list_model.h"
#include "print_panel.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QListWidget>
#include <utility>

namespace {

constexpr int CheckDelay = 200;     // ms: the events of one write (written, then renamed) are taken as one
constexpr int BusyRetryDelay = 500; // ms, while a step, a query or a print panel is under way

} // namespace

void A_2::buildFileWatch() {
    m_watcher = new QFileSystemWatcher(this);
    const auto queue = [this] {
        if (m_checkQueued)
            return;
        m_checkQueued = true;
        QTimer::singleShot(CheckDelay, this, [this] {
            m_checkQueued = false;
            checkShownMonth();
        });
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, queue);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, queue);
}

void A_2::watchShownMonth() {
    // Watched afresh each time: a file replaced by a rename is another file than the one watched.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_shownPath.isEmpty() && IsFile(m_shownPath))
        m_watcher->addPath(m_shownPath);
    if (m_watcher->directories().isEmpty())
        m_watcher->addPath(m_store.programFolder());
}

void A_2::checkShownMonth() {
    watchShownMonth();
    if (m_shownPath.isEmpty() || !IsFile(m_shownPath))
        return;
    if (FileStamp::of(m_shownPath, ReadWholeFile(m_shownPath)).sameContent(m_shownStamp))
        return;
    const int row = 檔案清單->currentRow();
    const bool stillChosen = row >= 0 && row < m_entries.size() &&
                             m_store.MonthFilePath(m_entries[row].yearText, m_entries[row].monthText) == m_shownPath;
    if (!stillChosen)
        return;
    // A query, the print panel or a step of the window's own: read again once it is over.
    if (!查詢視窗->isHidden() || 列印視窗->isVisible() || 讀取檔案.isActive() || 自動排列.isActive() ||
        陣列自動排列.isActive() || QApplication::activeModalWidget()) {
        m_checkQueued = true;
        QTimer::singleShot(BusyRetryDelay, this, [this] {
            m_checkQueued = false;
            checkShownMonth();
        });
        return;
    }
    m_keepRow = 紀錄清單->currentIndex().row();
    讀取檔案.start();
}

void A_2::keepListedRow() {
    const int row = std::exchange(m_keepRow, -1);
    if (row >= 0 && row < m_lines->rowCount())
        紀錄清單->setCurrentIndex(m_lines->index(row));
}
