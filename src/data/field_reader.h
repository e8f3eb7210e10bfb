#pragma once

#include <QStringView>

// The reading rule of every data file, one field at a time, as views into the text (no copies).
//
// Fields are separated by commas and line ends (CR LF, a lone CR or a lone LF: files edited elsewhere may have
// any). A field that begins with a double quote runs to the next double quote, across commas and line ends, and
// whatever stands between its closing quote and the next separator is dropped; an unbalanced quote runs to the
// end of the text. An unquoted field runs to the next separator and loses the blanks (spaces, tabs) around it.
// A comma always ends a field, so "a," at the end of a line gives "a" and an empty field; a line end directly
// after another (a blank line) separates nothing and is skipped.
class FieldReader {
public:
    explicit FieldReader(QStringView text) : m_text(text) {}

    // The next field, or false at the end of the text.
    bool next(QStringView* field);

private:
    QStringView m_text;
    qsizetype m_at = 0;
    bool m_fieldPending = false; // a comma was read: a field follows even if the line or the text ends
};
