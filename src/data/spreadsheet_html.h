#pragma once

#include <QList>
#include <QString>
#include <optional>

// One cell of a table handed to a spreadsheet: a text that stays exactly as written, or a number with its value.
struct SheetCell {
    QString text;
    std::optional<double> number; // set: a number cell showing `text`

    static SheetCell Text(const QString& text) { return {text, std::nullopt}; }
    // A number cell when `text` is a plain decimal number (sign, digits, point, exponent), a text cell otherwise.
    static SheetCell Amount(const QString& text);
};
using SheetRow = QList<SheetCell>;

// The rows as an HTML table for the clipboard, beside the plain text. Spreadsheets read a bare cell as a date,
// time, per cent or formula when it looks like one ("3/4", "00123", "=1+2"): every text cell says it is text in
// the attributes of both Calc (sdnum with the text format) and Excel (mso-number-format), every number cell gives
// its value (sdval), and runs of spaces are written so that the HTML reader keeps them.
QString SheetHtml(const QList<SheetRow>& rows);
