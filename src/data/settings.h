#pragma once

#include "file_error.h"
#include "files.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

// The twelve text fields kept in "<folder>/設定/設定記錄.bat", one instance for the run (共用記存).
struct SettingsRecord {
    std::array<QString, 12> fields;

    // Field 0: "0" looks for a newer version at every start, "1" does not; judged by NumberFromText.
    QString& UpdateMode() { return fields[0]; }
    const QString& UpdateMode() const { return fields[0]; }
    // Whether the start-up looks for a newer version: field 0 is 0 by NumberFromText, an empty record (no file
    // yet) included.
    bool LooksAtStart() const;
    // Field 1: empty for no password; otherwise a password hash, or the older Encode form.
    QString& ScrambledPassword() { return fields[1]; }
    const QString& ScrambledPassword() const { return fields[1]; }
};

QString SettingsFolderPath(const QString& programFolder);  // "<folder>/設定"
QString SettingsFilePath(const QString& programFolder);    // "<folder>/設定/設定記錄.bat"

// Fills the record from the settings file in groups of 12 fields; the last group wins and a group cut short fills
// what it has. A missing file leaves the record as it is and is no error.
FileError LoadSettings(const QString& programFolder, SettingsRecord& record);
// Parses file text by the same rule (for tests and the loader).
void ParseSettings(QStringView text, SettingsRecord& record);
// Writes the one line of twelve quoted fields atomically.
FileError SaveSettings(const QString& programFolder, const SettingsRecord& record,
                       const FileFaults& faults = NoFileFaults());
QString SettingsLine(const SettingsRecord& record); // the line as written, CR LF included

// The older password scrambler. Encode draws its shift from 65 to 90 at random; the overload takes it.
QString Encode(const QString& text);
QString Encode(const QString& text, int shift);
QString Decode(const QString& scrambled);

// The stored form of a start-up password: an Argon2id hash in libsodium's string form (interactive limits), with
// its own salt. Empty only when the hash could not be made (out of memory): then store nothing, and say so.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// Checks a typed password against field 1, whether it holds a hash or the older Encode form.
// An empty field means no password and never matches.
bool VerifyPassword(const QString& stored, const QString& typed);
// Whether field 1 asks for a password at start: a hash, or an older Encode form that decodes to some text.
bool HasPassword(const QString& stored);

// The fixed text that stands for a stored password in the settings window's box; it is not the password.
inline const QString PasswordMask = QStringLiteral("********");
// What field 1 holds after a save; nothing when the new password's hash could not be made, and then nothing may
// change. `maskUntouched`: the box still shows the mask that stands for the stored password. The mask keeps that
// password (an older scrambled one becomes a hash when one can be made); an empty box removes it; any other text
// becomes the new password's hash.
std::optional<QString> PasswordToStore(const QString& stored, const QString& boxText, bool maskUntouched,
                                       const std::function<QString(const QString&)>& hash);
