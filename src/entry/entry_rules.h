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

// Whether a typed character may enter the amount box: the digits and the decimal point.
bool AmountCharacterPasses(QChar ch);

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

bool CanMoveUp(int position);
bool CanMoveDown(int position, int lineCount);

// The records of rows 0..recordCount-1, in file order, without trailing spaces in any field.
QList<ExpenseRecord> RecordsOf(const MonthTable& table);
QList<ExpenseRecord> RecordsOf(const MonthLines& table);

} // namespace EntryRules
