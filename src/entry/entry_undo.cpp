#include "entry_undo.h"

#include "record_store.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace {

// A block at a time: memcmp goes through a month several times as fast as a loop over its bytes.
constexpr qsizetype CompareBlock = 4096;

qsizetype SharedStart(QByteArrayView a, QByteArrayView b) {
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n + CompareBlock <= shorter && std::memcmp(a.data() + n, b.data() + n, CompareBlock) == 0)
        n += CompareBlock;
    while (n < shorter && a[n] == b[n])
        ++n;
    return n;
}

// At most `limit` bytes.
qsizetype SharedEnd(QByteArrayView a, QByteArrayView b, qsizetype limit) {
    const char* endA = a.data() + a.size();
    const char* endB = b.data() + b.size();
    qsizetype n = 0;
    while (n + CompareBlock <= limit &&
           std::memcmp(endA - n - CompareBlock, endB - n - CompareBlock, CompareBlock) == 0)
        n += CompareBlock;
    while (n < limit && endA[-n - 1] == endB[-n - 1])
        ++n;
    return n;
}

} // namespace

FileChange::FileChange(QString path, const std::optional<QByteArray>& bytesBefore,
                       const std::optional<QByteArray>& bytesAfter, QString yearText, QString monthText)
    : path(std::move(path)), yearText(std::move(yearText)), monthText(std::move(monthText)) {
    const QByteArrayView from = bytesBefore ? QByteArrayView(*bytesBefore) : QByteArrayView();
    const QByteArrayView to = bytesAfter ? QByteArrayView(*bytesAfter) : QByteArrayView();
    before = FileStamp::ofBytes(bytesBefore.has_value(), from);
    after = FileStamp::ofBytes(bytesAfter.has_value(), to);
    head = SharedStart(from, to);
    // The end shared is sought only in what the start left: a line added beside one just like it is one line.
    tail = SharedEnd(from, to, std::min(from.size(), to.size()) - head);
    middleBefore = from.sliced(head, from.size() - head - tail).toByteArray();
    middleAfter = to.sliced(head, to.size() - head - tail).toByteArray();
}

bool FileChange::changesNothing() const {
    return before.exists == after.exists && middleBefore == middleAfter;
}

bool FileChange::rebuild(bool back, const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes) const {
    const FileStamp& from = back ? after : before;
    const FileStamp& to = back ? before : after;
    const QByteArray& fromMiddle = back ? middleAfter : middleBefore;
    const QByteArray& toMiddle = back ? middleBefore : middleAfter;
    const QByteArrayView stands = now ? QByteArrayView(*now) : QByteArrayView();
    if (now.has_value() != from.exists || stands.size() != head + fromMiddle.size() + tail ||
        stands.sliced(head, fromMiddle.size()) != fromMiddle ||
        !FileStamp::ofBytes(from.exists, stands).sameContent(from))
        return false;
    if (!to.exists) {
        bytes->reset();
        return true;
    }
    QByteArray rebuilt;
    rebuilt.reserve(head + toMiddle.size() + tail);
    rebuilt.append(stands.first(head)).append(toMiddle).append(stands.last(tail));
    // A second look at the same bytes: a change elsewhere that the stamp of one side missed would not give the
    // stamp of the other.
    if (!FileStamp::ofBytes(true, rebuilt).sameContent(to))
        return false;
    *bytes = std::move(rebuilt);
    return true;
}

qsizetype FileChange::keptBytes() const {
    const auto text = [](const QString& s) { return s.size() * qsizetype(sizeof(QChar)); };
    return qsizetype(sizeof(FileChange)) + text(path) + text(yearText) + text(monthText) + before.hash.size() +
           after.hash.size() + middleBefore.size() + middleAfter.size();
}

FileStep::FileStep(const QString& name, QList<FileChange> changes) : m_changes(std::move(changes)) {
    setText(name);
}

qsizetype FileStep::keptBytes() const {
    qsizetype bytes = qsizetype(sizeof(FileStep)) + text().size() * qsizetype(sizeof(QChar));
    for (const FileChange& change : m_changes)
        bytes += change.keptBytes();
    return bytes;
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
        if (!change.changesNothing())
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
    const auto rebuild = [](const FileChange& change, bool backward) {
        return [&change, backward](const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes) {
            return change.rebuild(backward, now, bytes);
        };
    };
    for (int i = 0; i < changes.size(); ++i) {
        if (FileError error = m_store.RebuildFile(changes[i].path, rebuild(changes[i], back))) {
            // A step is taken back whole or not at all.
            for (int k = i - 1; k >= 0; --k)
                m_store.RebuildFile(changes[k].path, rebuild(changes[k], !back));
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
