#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// What a window read of a file: whether it stood there, its size, its modification time and a hash of the bytes
// read. A rewrite made from what the window shows goes through only while the file still holds those bytes, so that
// a line another program added in between (a sync client, an editor) is never written over.
struct FileStamp {
    bool taken = false; // false: nothing was read, and nothing is checked
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash;

    // The file at `path` as it stands, `bytes` being what was just read of it (none for a missing file).
    static FileStamp of(const QString& path, QByteArrayView bytes);
    // The same for a file written as two runs of bytes, `first` then `second`.
    static FileStamp of(const QString& path, QByteArrayView first, QByteArrayView second);
    // The same from the bytes alone, with no look at the file (no time): for bytes that are not read from it.
    static FileStamp ofBytes(bool exists, QByteArrayView bytes, QByteArrayView more = {});
    // The same content: a file touched without a change of its bytes has lost nothing.
    bool sameContent(const FileStamp& other) const {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
    // The file at `path` still has the size and the time of its last write that it had when stamped, so that it
    // can be taken for unchanged without reading it. A change in the same instant that keeps the size is left to
    // the content checks that come before every rewrite.
    bool stillStands(const QString& path) const;
};

// One write as the store carries it out for a caller that wants to check it and to take it back later. Before a
// rewrite the file must still match `expected` (when taken); a write that went through fills in the rest.
struct FileEdit {
    FileStamp expected;
    std::optional<QByteArray> before; // none: no file stood there
    QByteArray after;
    FileStamp left;          // the file as the write left it
    bool asExpected = false; // the file held `expected` when the write began (always, when nothing was expected)
    // The stamps of `before` and `after`, where the write made them (not taken: it did not).
    FileStamp beforeStamp{}, afterStamp{};
    struct Ends {
        qsizetype head = 0;
        qsizetype tail = 0;
    };
    // A write that only took a run of bytes out of `before` (a delete of one line) leaves `after` empty and says
    // here how many bytes of the start and of the end of `before` the file holds now.
    std::optional<Ends> cut{};
    // A write that kept no copy of the bytes it made (a delete that rewrote lines) leaves `after` empty too, and says
    // here how many bytes at its start and at its end the file shares with `before`.
    std::optional<Ends> shared{};

    // The bytes after the write, made from `before` for a cut; none for a write that kept none.
    QByteArray afterBytes() const;
};

// How many bytes two runs share at their start; at their end, at most `limit`.
qsizetype SharedStart(QByteArrayView a, QByteArrayView b);
qsizetype SharedEnd(QByteArrayView a, QByteArrayView b, qsizetype limit);
// Both for a file's bytes before and after a write. The end is sought only in what the start left: a line added
// beside one just like it is one line.
FileEdit::Ends SharedEnds(QByteArrayView before, QByteArrayView after);
