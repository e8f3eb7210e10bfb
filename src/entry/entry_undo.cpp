#include "entry_undo.h"

#include "record_store.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

FileStep::FileStep(const QString& name, QList<FileChange> changes) : m_changes(std::move(changes)) {
    setText(name);
}

EntryUndo::EntryUndo(RecordStore& store, Applied applied, Busy busy, QWidget* window)
    : QObject(window), m_store(store), m_applied(std::move(applied)), m_busy(std::move(busy)) {
    // The boxes keep their own Ctrl+Z for the text typed in them: these keys reach the window from anywhere else.
    m_undoAction = new QAction(this);
    m_undoAction->setObjectName(QStringLiteral("復原"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_undoAction, &QAction::triggered, this, [this] { undo(); });
    m_redoAction = new QAction(this);
    m_redoAction->setObjectName(QStringLiteral("重做"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_redoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_redoAction, &QAction::triggered, this, [this] { redo(); });
    window->addAction(m_undoAction);
    window->addAction(m_redoAction);
    const auto update = [this] {
        m_undoAction->setText(undoCaption());
        m_redoAction->setText(redoCaption());
    };
    connect(&m_stack, &QUndoStack::indexChanged, this, update);
    update();
}

void EntryUndo::push(const QString& name, QList<FileChange> changes) {
    QList<FileChange> changed;
    for (FileChange& change : changes)
        if (change.before != change.after)
            changed.append(std::move(change));
    if (!changed.isEmpty())
        m_stack.push(new FileStep(name, std::move(changed)));
}

void EntryUndo::pushEdit(const QString& name, const QString& path, const FileEdit& edit, const QString& yearText,
                         const QString& monthText) {
    push(name, {{path, edit.before, edit.after, yearText, monthText}});
}

QString EntryUndo::undoCaption() const {
    return m_stack.canUndo() ? QStringLiteral("復原 ") + m_stack.undoText() : QStringLiteral("復原");
}

QString EntryUndo::redoCaption() const {
    return m_stack.canRedo() ? QStringLiteral("重做 ") + m_stack.redoText() : QStringLiteral("重做");
}

void EntryUndo::addToMenu(QMenu* menu) {
    QAction* undo = menu->addAction(undoCaption(), this, [this] { this->undo(); });
    undo->setEnabled(m_stack.canUndo());
    QAction* redo = menu->addAction(redoCaption(), this, [this] { this->redo(); });
    redo->setEnabled(m_stack.canRedo());
}

FileError EntryUndo::apply(const FileStep& step, bool back) {
    const QList<FileChange>& changes = step.changes();
    const auto from = [back](const FileChange& c) -> const std::optional<QByteArray>& {
        return back ? c.after : c.before;
    };
    const auto to = [back](const FileChange& c) -> const std::optional<QByteArray>& {
        return back ? c.before : c.after;
    };
    for (int i = 0; i < changes.size(); ++i) {
        if (FileError error = m_store.RestoreFile(changes[i].path, from(changes[i]), to(changes[i]))) {
            // A step is taken back whole or not at all.
            for (int k = i - 1; k >= 0; --k)
                m_store.RestoreFile(changes[k].path, to(changes[k]), from(changes[k]));
            return error;
        }
    }
    return {};
}

void EntryUndo::undo() {
    if (!m_stack.canUndo() || (m_busy && m_busy()))
        return;
    const auto* step = static_cast<const FileStep*>(m_stack.command(m_stack.index() - 1));
    const FileError error = apply(*step, true);
    if (!error)
        m_stack.undo();
    m_applied(*step, error, true);
}

void EntryUndo::redo() {
    if (!m_stack.canRedo() || (m_busy && m_busy()))
        return;
    const auto* step = static_cast<const FileStep*>(m_stack.command(m_stack.index()));
    const FileError error = apply(*step, false);
    if (!error)
        m_stack.redo();
    m_applied(*step, error, false);
}
