#pragma once

#include "month_lines.h"
#include "month_table.h"
#include "numbers.h"
#include "record_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

// The rules of the entry window that need no screen: what may be typed, when a line may be saved, the texts the
// window shows and asks, and how list positions map onto table rows.
namespace EntryRules {

// An optional leading sign, then digits with at most one decimal point, at least one digit: "12", "-3", ".5".
bool IsAmountNumber(QStringView text);

// Whether a typed character may enter the amount box: the digits, the decimal point and a sign (a refund is an
// amount below zero).
bool AmountCharacterPasses(QChar ch);
// The full-width digits, signs and point that an input method types in its full-width mode, as their half-width
// forms; every other character as it stands.
QString HalfWidthAmount(QStringView text);
// What typed text may put into the amount box: its half-width forms, only the characters that pass.
QString TypedAmount(QStringView text);
// What an amount box takes, however the text comes: half-width forms, and what any entry box takes.
QString SafeAmountText(QStringView text);
// Why an amount text is not a number, in a few words for the line beside the save button; empty when it is one,
// and for an empty box, which has nothing to explain.
QString AmountProblem(QStringView text);

// Text as it may stand in an entry box: without double quotes and control characters (line breaks, tabs), and
// without characters that code page 950 cannot hold, so that nothing reaches a file that would change on the way.
QString SafeEntryText(QStringView text);

struct SaveInputs {
    QString amount;
    QString categoryBox;
    QString content;
    bool categorySelected = false;
    bool recordLineSelected = false; // a list position above the title line
};
struct SaveButtons {
    bool save = false;
    bool modify = false;
};
SaveButtons SaveButtonsFor(const SaveInputs& in);

// "2026年" … "2006年", the current year first. A year before 2006 still offers itself.
QStringList YearItems(int currentYear);
QString DayText(int day);

QString SavedMessage(const QString& content);
QString DeleteLineQuestion(const QString& content);
// The question before a category is deleted. `inShownMonth` records of the month the list shows still carry it:
// the question says how many, and that they keep it.
QString DeleteCategoryQuestion(const QString& name, int inShownMonth = 0);
// The records of a month whose category is `name`, compared exactly as the list shows the cells.
int RecordsOfCategory(const MonthLines& month, const QString& name);
// Day, category, description, amount, remark: each old value, "   ＜改成＞   ", the new value, after an empty line.
QString ModifyConfirmation(const std::array<QString, 5>& oldValues, const std::array<QString, 5>& newValues);
// The characters of a line's fields (day, category, description, amount, remark) that code page 950 cannot hold,
// one line per field that has any: "開支內容：「简」「说」". Empty when every field can be stored.
QString UnstorableCharacters(const std::array<QString, 5>& fields);
// The refusal of a save or modify whose fields hold such characters; `what` says what was not stored.
QString UnstorableMessage(const QString& what, const QString& characters);
QString NoneFoundLine(const QString& yearText, const QString& monthText);
QString TotalCaption(Currency total);
QString ListFrameCaption(const QString& yearText, const QString& monthText);

// The sum of the amounts of rows 0..recordCount-1, each rounded to four decimals first.
Currency MonthTotal(const MonthTable& table);

// Where the record at `row` of `before` stands in `after`, the month as another program left it: the record with the
// same five fields nearest its old row; else, when the two months differ in that record alone, the record in its
// place, `changed` set. Row -1 when it is gone.
struct FoundAgain {
    int row = -1;
    bool changed = false;
};
FoundAgain FindRecordAgain(const MonthLines& before, int row, const MonthLines& after);
// What the quiet line says after a month changed elsewhere was read again: whether a line was picked, where it was
// found, and whether the boxes held typing of the user's.
QString ReadAgainMessage(bool picked, FoundAgain found, bool typed);

bool CanMoveUp(int position);
bool CanMoveDown(int position, int lineCount);

// The records of rows 0..recordCount-1, in file order, without trailing spaces in any field.
QList<ExpenseRecord> RecordsOf(const MonthTable& table);
QList<ExpenseRecord> RecordsOf(const MonthLines& table);

} // namespace EntryRules
