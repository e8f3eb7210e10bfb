#include "entry_undo.h"

#include "files.h"
#include "record_store.h"
#include "settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QTemporaryFile>
#include <QWidget>
#include <algorithm>
#include <cstring>

// Removed with the last copy of the bytes. Not held open: a file that vanished is noticed as such on every system.
struct KeptBytes::TemporaryFile {
    explicit TemporaryFile(QString path) : path(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { QFile::remove(path); }
    const QString path;
};

QString UndoFolderPath(const QString& programFolder) {
    return SettingsFolderPath(programFolder) + QStringLiteral("/復原暫存");
}

void RemoveUndoLeftovers(const QString& programFolder) {
    const QString folder = UndoFolderPath(programFolder);
    if (!IsFolderItself(folder))
        return;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("xelorvan-undo-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        RemoveFile(folder + u'/' + name);
}

KeptBytes::KeptBytes(QByteArrayView bytes, const KeepThrough& through) : m_size(bytes.size()) {
    if (bytes.size() <= InFileAbove || !writeFile(bytes, through))
        m_bytes = bytes.toByteArray();
}

void KeptBytes::moveToFileIfLarge(const KeepThrough& through) {
    if (m_file || m_bytes.size() <= InFileAbove || !writeFile(m_bytes, through))
        return;
    m_bytes = QByteArray();
}

bool KeptBytes::writeFile(QByteArrayView bytes, const KeepThrough& through) {
    if (!MakePrivateFolder(through.folder))
        return false;
    QString name;
    {
        // Closed before anything else is done with it: Windows removes no file that is open.
        QTemporaryFile file(through.folder + QStringLiteral("/xelorvan-undo-XXXXXX"));
        if (!file.open() || through.faults.write(file, bytes) != bytes.size() || !file.flush())
            return false; // the file removes itself
        file.setAutoRemove(false);
        name = file.fileName();
    }
    m_file = std::make_shared<const TemporaryFile>(std::move(name));
    return true;
}

bool KeptBytes::read(QByteArray* bytes, QString* why) const {
    if (!m_file) {
        *bytes = m_bytes;
        return true;
    }
    QFile file(m_file->path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = m_file->path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = m_file->path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (read.size() != m_size) {
        *why = m_file->path + QStringLiteral(": holds other bytes than were written");
        return false;
    }
    *bytes = std::move(read);
    return true;
}

QString KeptBytes::fileName() const {
    return m_file ? m_file->path : QString();
}

FileChange::FileChange(QString path, const std::optional<QByteArray>& bytesBefore,
                       const std::optional<QByteArray>& bytesAfter, QString yearText, QString monthText,
                       const FileStamp& stampBefore, const FileStamp& stampAfter, const KeepThrough* keepThrough)
    : path(std::move(path)), yearText(std::move(yearText)), monthText(std::move(monthText)) {
    const QByteArrayView from = bytesBefore ? QByteArrayView(*bytesBefore) : QByteArrayView();
    const QByteArrayView to = bytesAfter ? QByteArrayView(*bytesAfter) : QByteArrayView();
    // A write has stamped what it read and wrote: a month of 100,000 records is not hashed twice more for it.
    before = stampBefore.taken ? stampBefore : FileStamp::ofBytes(bytesBefore.has_value(), from);
    after = stampAfter.taken ? stampAfter : FileStamp::ofBytes(bytesAfter.has_value(), to);
    const FileEdit::Ends ends = SharedEnds(from, to);
    head = ends.head;
    tail = ends.tail;
    const QByteArrayView middle = from.sliced(head, from.size() - head - tail);
    kept = keepThrough ? KeptBytes(middle, *keepThrough) : KeptBytes(middle.toByteArray());
}

FileChange::FileChange(QString path, const QByteArray& bytesBefore, FileEdit::Ends ends, QString yearText,
                       QString monthText, const FileStamp& stampBefore, const FileStamp& stampAfter,
                       const KeepThrough* keepThrough)
    : path(std::move(path)), yearText(std::move(yearText)), monthText(std::move(monthText)), before(stampBefore),
      after(stampAfter), head(ends.head), tail(ends.tail) {
    const QByteArrayView middle = QByteArrayView(bytesBefore).sliced(head, bytesBefore.size() - head - tail);
    kept = keepThrough ? KeptBytes(middle, *keepThrough) : KeptBytes(middle.toByteArray());
}

bool FileChange::changesNothing() const {
    // The shared start and end cover both sides only when they are the same bytes.
    return before.exists == after.exists && before.size == after.size && head + tail == before.size;
}

bool FileChange::rebuild(bool back, const std::optional<QByteArray>& now, QByteArrayView toMiddle,
                         std::optional<QByteArray>* bytes, QByteArray* fromMiddle, bool* badMiddle) const {
    const FileStamp& from = back ? after : before;
    const FileStamp& to = back ? before : after;
    const QByteArrayView stands = now ? QByteArrayView(*now) : QByteArrayView();
    if (now.has_value() != from.exists || to.size != head + toMiddle.size() + tail ||
        !FileStamp::ofBytes(from.exists, stands).sameContent(from))
        return false;
    *fromMiddle = stands.sliced(head, stands.size() - head - tail).toByteArray();
    if (!to.exists) {
        bytes->reset();
        return true;
    }
    QByteArray rebuilt;
    rebuilt.reserve(head + toMiddle.size() + tail);
    rebuilt.append(stands.first(head)).append(toMiddle).append(stands.last(tail));
    // A second look at the same bytes: a change elsewhere that the stamp of one side missed would not give the
    // stamp of the other. The file held exactly the side it goes from, so here it is the middle that is wrong.
    if (!FileStamp::ofBytes(true, rebuilt).sameContent(to)) {
        if (badMiddle)
            *badMiddle = true;
        return false;
    }
    *bytes = std::move(rebuilt);
    return true;
}

qsizetype FileChange::keptBytes() const {
    const auto text = [](const QString& s) { return s.size() * qsizetype(sizeof(QChar)); };
    return qsizetype(sizeof(FileChange)) + text(path) + text(yearText) + text(monthText) + before.hash.size() +
           after.hash.size() + kept.inMemory();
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
    for (FileChange& change : changes) {
        if (change.changesNothing())
            continue;
        change.kept.moveToFileIfLarge(keepThrough());
        changed.append(std::move(change));
    }
    if (!changed.isEmpty())
        m_stack.push(new FileStep(name, std::move(changed)));
}

void EntryUndo::pushEdit(const QString& name, const QString& path, const FileEdit& edit, const QString& yearText,
                         const QString& monthText) {
    // A middle of megabytes (a first delete in a month) goes from the edit's bytes into its temporary file with no
    // copy in memory on the way.
    // A delete says what it shares with the month before: a line cut out is kept as that line, with no look through
    // the month for it, and a month rewritten keeps no copy of its bytes to compare.
    const std::optional<FileEdit::Ends> ends = edit.cut ? edit.cut : edit.shared;
    const KeepThrough through = keepThrough();
    FileChange change = ends && edit.before ? FileChange(path, *edit.before, *ends, yearText, monthText,
                                                         edit.beforeStamp, edit.afterStamp, &through)
                                            : FileChange(path, edit.before, edit.afterBytes(), yearText, monthText,
                                                         edit.beforeStamp, edit.afterStamp, &through);
    if (!change.changesNothing())
        m_stack.push(new FileStep(name, {std::move(change)}));
}

KeepThrough EntryUndo::keepThrough() const {
    return {m_store.faults(), UndoFolderPath(m_store.programFolder())};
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

FileError EntryUndo::apply(FileStep& step, bool back) {
    QList<FileChange>& changes = step.changes();
    // What the step kept of every file is read before any file is written: one that cannot be read back refuses
    // the whole step with nothing changed. A copy of the right size but other bytes shows only in its rebuilt
    // file, and the files written before it are put back.
    QList<QByteArray> toMiddles(changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        QString why;
        if (!changes[i].kept.read(&toMiddles[i], &why))
            return FileError::make(FileError::Kind::UndoCopyLost, changes[i].path, why);
    }
    // The middle each file held, taken from it as it was checked just before it was written.
    QList<QByteArray> fromMiddles(changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        const FileChange& change = changes[i];
        bool badMiddle = false;
        const auto rebuild = [&](const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes) {
            return change.rebuild(back, now, toMiddles[i], bytes, &fromMiddles[i], &badMiddle);
        };
        if (FileError error = m_store.RebuildFile(change.path, rebuild)) {
            // The file was as the step left it, but the temporary copy of the middle no longer holds what it did.
            if (badMiddle)
                error =
                    FileError::make(FileError::Kind::UndoCopyLost, change.path,
                                    change.kept.fileName() + QStringLiteral(": holds other bytes than were written"));
            // A step is taken back whole or not at all.
            for (int k = i - 1; k >= 0; --k) {
                const auto putBack = [&](const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes) {
                    QByteArray unused;
                    return changes[k].rebuild(!back, now, fromMiddles[k], bytes, &unused);
                };
                m_store.RebuildFile(changes[k].path, putBack);
            }
            return error;
        }
    }
    for (int i = 0; i < changes.size(); ++i) {
        changes[i].kept = KeptBytes(std::move(fromMiddles[i]));
        changes[i].kept.moveToFileIfLarge(keepThrough());
    }
    return {};
}

FileStep* EntryUndo::nextStep(bool back) {
    // The stack hands its steps out const; they are the ones push() made.
    return static_cast<FileStep*>(
        const_cast<QUndoCommand*>(m_stack.command(back ? m_stack.index() - 1 : m_stack.index())));
}

void EntryUndo::undo() {
    if (!m_stack.canUndo() || (m_busy && m_busy())) {
        if (notApplied)
            notApplied(true, m_stack.canUndo());
        return;
    }
    FileStep* step = nextStep(true);
    const FileError error = apply(*step, true);
    if (!error)
        m_stack.undo();
    m_applied(*step, error, true);
}

void EntryUndo::redo() {
    if (!m_stack.canRedo() || (m_busy && m_busy())) {
        if (notApplied)
            notApplied(false, m_stack.canRedo());
        return;
    }
    FileStep* step = nextStep(false);
    const FileError error = apply(*step, false);
    if (!error)
        m_stack.redo();
    m_applied(*step, error, false);
}
