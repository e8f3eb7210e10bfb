#pragma once

#include <QString>

// What went wrong with a file, as a value: the data layer never shows a message itself. `message` is a complete
// sentence in Traditional Chinese that a window can show as it stands.
struct FileError {
    enum class Kind {
        None,
        CannotRead,       // the file exists but cannot be opened or read
        CannotWrite,      // opening, writing, flushing or committing failed; the old file is untouched
        CannotReplace,    // the finished new file could not take the old one's place
        NotRepresentable, // the text holds a character that cannot be stored (one that code page 950 lacks, or a
                          // double quote or line break, which the file format cannot carry); nothing was written
        InvalidPosition,  // a record position outside the month
        UnknownContent,   // the file holds text that a rewrite would drop (a record shifted by a line with a field
                          // too few or too many, in a file edited elsewhere); nothing was written
        NotRegularFile,   // a symbolic link, a folder or a device stands at the path: never written through
        InvalidMonth,     // the year or month text names no month; `detail` holds both texts; nothing was touched
        CannotBackUp,     // the copy of the file as it was could not be kept; the file was not changed
        BackupInTheWay,   // a link or other thing stands at 備份 or at the copy's name (detail); the file was not changed
        CannotSync,       // the file was written, but its folder could not be synced: a power cut may undo it
        ChangedElsewhere, // the file no longer holds what was read (another program wrote it); nothing was written
        UndoCopyLost,     // what a step of the undo kept in a temporary file cannot be read back; `detail` holds
                          // that file's name and why; nothing was written
    };

    Kind kind = Kind::None;
    QString path;
    QString message;
    QString detail; // the offending character, or the system's own words, for a log; not for the user

    bool ok() const { return kind == Kind::None; }
    explicit operator bool() const { return !ok(); } // true when there is an error

    // Builds the message from the kind and the file name. For NotRepresentable, `detail` is the character.
    static FileError make(Kind kind, const QString& path, const QString& detail = {});
};
