#pragma once

#include "file_error.h"
#include "file_stamp.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class RecordStore;

// One file as a step found it and left it, kept as what changed: a month of 100,000 records is some 5 MB, and a
// step that deleted or added a line keeps that line, not the month twice. The bytes both sides share at the start
// and at the end are kept as their lengths; the file is rebuilt around the middle of the side it goes to, and only
// while it holds exactly the other side, known by its stamp (size and hash of the whole file) and its middle.
struct FileChange {
    QString path;
    // For a month file, its year and month texts, so that taking the step back can show that month; empty else.
    QString yearText, monthText;
    FileStamp before, after; // exists false: no file stood there
    qsizetype head = 0, tail = 0;
    QByteArray middleBefore, middleAfter;

    FileChange() = default;
    // No bytes: no file stood there. The bytes given are not kept.
    FileChange(QString path, const std::optional<QByteArray>& bytesBefore, const std::optional<QByteArray>& bytesAfter,
               QString yearText = {}, QString monthText = {});

    bool isMonth() const { return !yearText.isEmpty(); }
    bool changesNothing() const;
    // The file's bytes on the other side of the step, taken back (`back`) or forward, from `now`, the bytes that
    // stand in the file (none: no file): none in `bytes` when no file stands there on that side. False when `now`
    // is not the side the step goes from.
    bool rebuild(bool back, const std::optional<QByteArray>& now, std::optional<QByteArray>* bytes) const;
    // The memory the change holds, the texts and middles with it.
    qsizetype keptBytes() const;
};

// A step of the entry window's undo stack: the files one change wrote, each from its bytes before to its bytes
// after. The stack's own undo and redo only move its index: EntryUndo writes the files first, and moves the index
// only when every file was written.
class FileStep final : public QUndoCommand {
public:
    FileStep(const QString& name, QList<FileChange> changes);
    void undo() override {}
    void redo() override {}
    const QList<FileChange>& changes() const { return m_changes; }
    qsizetype keptBytes() const;

private:
    QList<FileChange> m_changes;
};

// Undo and redo of the entry window's writes, for as long as the window is open. Each step written back goes
// through the store's atomic writes and only while every file of the step is still exactly as the step left it,
// so that nothing another program wrote in between is lost.
//
// A feature of the window that writes files pushes its step when the write went through: push() with a name and
// the files' bytes before and after (several files for one step, e.g. records added to several months), or
// pushEdit() for one file written through the store with a FileEdit. A file written several times in one step is
// one FileChange: its bytes before the first write (FileEdit::before) and after the last (FileEdit::after).
class EntryUndo final : public QObject {
    Q_OBJECT
public:
    // Called after a step was taken back (undone) or done again, or was refused (`error` set, no file changed).
    using Applied = std::function<void(const FileStep& step, const FileError& error, bool undone)>;
    // Whether the window is in the middle of a write of its own: no step is taken back then.
    using Busy = std::function<bool()>;

    EntryUndo(RecordStore& store, Applied applied, Busy busy, QWidget* window);

    void push(const QString& name, QList<FileChange> changes);
    // A write that changed no byte pushes nothing.
    void pushEdit(const QString& name, const QString& path, const FileEdit& edit, const QString& yearText = {},
                  const QString& monthText = {});

    void undo();
    void redo();

    // The step names as the menu shows them: 「復原 刪除 3日 早餐」, 「重做 刪除 3日 早餐」.
    QString undoCaption() const;
    QString redoCaption() const;
    // The undo and redo entries for a context menu, enabled as the stack allows.
    void addToMenu(QMenu* menu);

    QUndoStack& stack() { return m_stack; }

private:
    // Writes every file of the step back (undo) or forward; on a failure the files already written are put back.
    FileError apply(const FileStep& step, bool back);

    RecordStore& m_store;
    Applied m_applied;
    Busy m_busy;
    QUndoStack m_stack;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
};
