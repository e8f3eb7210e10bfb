#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 950 (Big5 with the euro), the encoding of every data file. All conversion goes through here, so
// that a platform without ICU can swap the implementation in this one place.

// Encodes text into code page 950. Returns false, and leaves `out` unspecified, when a character of the text is
// not in the code page: writing it as '?' would silently change the user's record.
bool EncodeCp950(QStringView text, QByteArray* out);

// Encodes with '?' standing in for every character that the code page lacks (one '?' per such character).
QByteArray EncodeCp950Lossy(QStringView text);

// Decodes bytes of code page 950. Invalid bytes never fail: they become U+FFFD, and `undecodable` (when given) is
// set to true; it is never set back to false, so that one flag can gather a whole file.
QString DecodeCp950(QByteArrayView bytes, bool* undecodable = nullptr);
// DecodeCp950 appended to `text`, with no string of its own on the way.
void AppendCp950(QByteArrayView bytes, QString& text, bool* undecodable = nullptr);

// The encoding in which a data file was saved. The program writes code page 950 without a byte-order mark; a file
// saved by another editor may be UTF-8 (with the mark or without it) or UTF-16 with its mark.
enum class DataFileEncoding { Cp950, Utf8, Utf8WithMark, Utf16LE, Utf16BE };

// A byte-order mark decides. Without one, bytes that are valid UTF-8, hold some character beyond ASCII and are no
// valid code page 950 are UTF-8; everything else is code page 950, so that a file of the program's own is never
// taken for UTF-8 because its bytes happen to fit both.
DataFileEncoding DetectDataFileEncoding(QByteArrayView bytes);

// Decodes a whole data file in the encoding it was saved in (without the mark), since reading UTF-8 or UTF-16 as
// code page 950 would only give nonsense. A later rewrite stores it in code page 950 again. `undecodable` as for
// DecodeCp950.
QString DecodeDataFile(QByteArrayView bytes, bool* undecodable = nullptr);

// Encodes text to be added to a file saved in `encoding`, so that an append never mixes two encodings in one file
// (no mark: the file has its own). Fails, as EncodeCp950 does, only for code page 950.
bool EncodeForDataFile(QStringView text, DataFileEncoding encoding, QByteArray* out);

// Whether every character of the text exists in code page 950.
bool IsCp950Text(QStringView text);

// Width of a text in code-page-950 bytes: 1 for a single-byte character, 2 for a double-byte one, 1 for a
// character that the code page cannot hold.
// A character beyond the BMP counts as one character.
int DisplayWidth(QStringView text);

// The first character of the text that code page 950 lacks (a surrogate pair as one), or empty when there is none.
QString FirstNonCp950Character(QStringView text);
