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
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class FileFaults;
class RecordStore;

// The folder where the undo of a run keeps large bytes: "<program folder>/設定/復原暫存", the user's alone. A run
// that is killed leaves its files there, and the next start on that program folder removes them: only one running
// copy holds a program folder, so no live run's files are in it then, and runs on other program folders have
// folders of their own.
QString UndoFolderPath(const QString& programFolder);
// Removes what earlier runs left in the folder; for the start, once this copy holds the program folder.
void RemoveUndoLeftovers(const QString& programFolder);

// Where KeptBytes writes a temporary file: through `faults`, into `folder` (UndoFolderPath).
struct KeepThrough {
    const FileFaults& faults;
    QString folder;
};

// Bytes a step keeps of a side of a file that is not on disk. A middle of more than InFileAbove bytes (the first
// delete in a month rewrites every line) waits in a file of the undo folder, so that the memory a step holds stays
// what the shown month needs; the file goes with the last copy of these bytes. A file that cannot be written (the
// disk full) leaves the bytes in memory: the step is not lost for it.
//
// The temporary file is checked for its size only when read back: bytes changed in it give a rebuilt file whose
// stamp is not the one the step expects, and FileChange::rebuild tells that apart from a file changed elsewhere.
class KeptBytes {
public:
    // Far above the line or few that most steps change, far below the memory a shown month may add.
    static constexpr qsizetype InFileAbove = 256 * 1024;

    KeptBytes() = default;
    explicit KeptBytes(QByteArray bytes) : m_bytes(std::move(bytes)), m_size(m_bytes.size()) {}
    // Bytes above InFileAbove go straight from `bytes` into a temporary file; smaller ones, and those whose file
    // cannot be written, are copied into memory.
    KeptBytes(QByteArrayView bytes, const KeepThrough& through);

    // Moves bytes above InFileAbove into a temporary file.
    void moveToFileIfLarge(const KeepThrough& through);
    // The bytes, read back from the temporary file when they wait there; false, `why` set, when that file is gone
    // or holds another number of bytes.
    bool read(QByteArray* bytes, QString* why) const;
    qsizetype size() const { return m_size; }
    qsizetype inMemory() const { return m_bytes.size(); }
    // The temporary file the bytes wait in; empty when they are in memory.
    QString fileName() const;

private:
    struct TemporaryFile;
    // Writes the bytes into a new temporary file that they then wait in; false, with nothing left, when it cannot.
    bool writeFile(QByteArrayView bytes, const KeepThrough& through);

    QByteArray m_bytes;
    qsizetype m_size = 0;
    std::shared_ptr<const TemporaryFile> m_file;
};

// One file as a step found it and left it, kept as what changed: a month of 100,000 records is some 5 MB, and a
// step that deleted or added a line keeps that line, not the month twice. The bytes both sides share at the start
// and at the end are kept as their lengths, and of the differing middles only the one of the side the file does not
// hold now: the other stands in the file. The file is rebuilt around the middle of the side it goes to, and only
// while it holds exactly the other side, known by its stamp (size and hash of the whole file); the file rebuilt
// must then give the stamp of the side it goes to.
struct FileChange {
    QString path;
    // For a month file, its year and month texts, so that taking the step back can show that month; empty else.
    QString yearText, monthText;
    FileStamp before, after; // exists false: no file stood there
    qsizetype head = 0, tail = 0;
    // The middle before while the step stands done, the middle after while it stands taken back.
    KeptBytes kept;

    FileChange() = default;
    // No bytes: no file stood there. Of the bytes given only the middle before is kept: the file holds the bytes
    // after.
    // The stamps of the two sides, when the write made them (taken), are those of these bytes. `keepThrough` (when
    // given): the middle is kept as KeptBytes keeps a view, a large one written straight into its temporary file.
    FileChange(QString path, const std::optional<QByteArray>& bytesBefore, const std::optional<QByteArray>& bytesAfter,
               QString yearText = {}, QString monthText = {}, const FileStamp& stampBefore = {},
               const FileStamp& stampAfter = {}, const KeepThrough* keepThrough = nullptr);
    // A write that shares `ends` with `bytesBefore` (FileEdit::cut or FileEdit::shared), with the stamps it made of
    // both sides: the middle of `bytesBefore` between them is all that is kept.
    FileChange(QString path, const QByteArray& bytesBefore, FileEdit::Ends ends, QString yearText, QString monthText,
               const FileStamp& stampBefore, const FileStamp& stampAfter, const KeepThrough* keepThrough);

    bool isMonth() const { return !yearText.isEmpty(); }
    bool changesNothing() const;
    // The file's bytes on the other side of the step, taken back (`back`) or forward, from `now`, the bytes that
    // stand in the file (none: no file), and `toMiddle`, the middle of the side it goes to: none in `bytes` when no
    // file stands there on that side. `fromMiddle` receives the middle of `now`, for the way back. False when `now`
    // is not the side the step goes from, or when the file rebuilt from it is not the side it goes to: then
    // `toMiddle` is not what was kept, and `badMiddle` (when given) is set.
    bool rebuild(bool back, const std::optional<QByteArray>& now, QByteArrayView toMiddle,
                 std::optional<QByteArray>* bytes, QByteArray* fromMiddle, bool* badMiddle = nullptr) const;
    // The memory the change holds, the texts and the middle in memory with it; not a middle in a temporary file.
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
    QList<FileChange>& changes() { return m_changes; }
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

    // Called when an undo (`undone`) or redo finds no step to apply, or the window busy (`busy`): nothing changed.
    std::function<void(bool undone, bool busy)> notApplied;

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
    FileError apply(FileStep& step, bool back);
    // The step the stack would take back (`back`) or do again next.
    FileStep* nextStep(bool back);
    KeepThrough keepThrough() const;

    RecordStore& m_store;
    Applied m_applied;
    Busy m_busy;
    QUndoStack m_stack;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
};
