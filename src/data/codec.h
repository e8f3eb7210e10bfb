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

// Decodes bytes of code page 950. Invalid bytes never fail: they become U+FFFD.
QString DecodeCp950(QByteArrayView bytes);

// Decodes a whole data file. The files are code page 950 without a byte-order mark; a file that starts with the
// UTF-8 mark was saved by another editor in UTF-8 and is read as UTF-8 (without the mark), since reading those
// bytes as code page 950 would only give nonsense. A later rewrite stores it in code page 950 again.
QString DecodeDataFile(QByteArrayView bytes);

// Whether every character of the text exists in code page 950.
bool IsCp950Text(QStringView text);

// Width of a text in code-page-950 bytes: 1 for a single-byte character, 2 for a double-byte one, 1 for a
// character that the code page cannot hold.
// A character beyond the BMP counts as one character.
int DisplayWidth(QStringView text);

// The first character of the text that code page 950 lacks (a surrogate pair as one), or empty when there is none.
QString FirstNonCp950Character(QStringView text);
