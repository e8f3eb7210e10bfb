/*
 * Turns texts and month tables handed in as arguments into verdicts, messages and record lists,
 * keeping no state between calls. The number test accepts ASCII digits only, so full-width amounts
 * have to be converted before it; its verdict then feeds both the save-button rule and the
 * explanation of a bad amount. Text is held to code page 950 in two ways: one function drops what
 * does not fit, another names it. When a month was read again, the search for the picked record
 * yields a result that selects the wording of the message.
 */
#include "entry_rules.h"

#include "codec.h"

#include <algorithm>
#include <cstdlib>

namespace EntryRules {

bool IsAmountNumber(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch >= u'0' && ch <= u'9')
            ++digits;
        else if (ch == u'.' && points == 0)
            ++points;
        else
            return false;
    }
    // The digit count rejects an empty text, a lone sign and a lone point, while "5." and ".5"
    // both pass.
    return digits > 0;
}

bool AmountCharacterPasses(QChar ch) {
    return (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-' || ch == u'+';
}

QString HalfWidthAmount(QStringView text) {
    QString half = text.toString();
    for (QChar& ch : half) {
        const char16_t c = ch.unicode();
        if ((c >= u'０' && c <= u'９') || c == u'＋' || c == u'－' || c == u'．')
            ch = QChar(char16_t(c - 0xFEE0)); // the full-width forms stand 0xFEE0 above ASCII
    }
    return half;
}

QString TypedAmount(QStringView text) {
    QString kept = HalfWidthAmount(text);
    // Filtering comes after the conversion, or full-width digits would be dropped as foreign:
    // "１２元" becomes "12元", then "12".
    kept.removeIf([](QChar ch) { return !AmountCharacterPasses(ch); });
    return kept;
}

QString SafeAmountText(QStringView text) {
    // Letters stay in, unlike in TypedAmount, so AmountProblem still has something to report about
    // them.
    return SafeEntryText(HalfWidthAmount(text));
}

QString AmountProblem(QStringView text) {
    if (text.isEmpty() || IsAmountNumber(text))
        return {};
    // The order of the tests decides the message. A misplaced sign would also fail the digit test
    // below, so it is looked for first: "1-2" is told about its sign, "1a2" about its digits.
    const auto isSign = [](QChar ch) { return ch == u'+' || ch == u'-'; };
    const QStringView rest = isSign(text[0]) ? text.sliced(1) : text;
    if (std::any_of(rest.begin(), rest.end(), isSign))
        return QStringLiteral("正負號只能在最前面");
    if (std::any_of(rest.begin(), rest.end(), [](QChar ch) { return (ch < u'0' || ch > u'9') && ch != u'.'; }))
        return QStringLiteral("金額只能有數字");
    if (rest.count(u'.') > 1)
        return QStringLiteral("小數點只能有一個");
    // What gets here has no stray character and at most one point, yet is no number, so it lacks
    // digits: "-", "." or "+.".
    return QStringLiteral("還沒有數字");
}

QString SafeEntryText(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'"' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            continue;
        // A character beyond the basic plane is two code units; it is judged (and dropped) whole.
        const qsizetype length = (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView one = text.mid(i, length);
        if (IsCp950Text(one))
            kept.append(one);
        // The loop's own step adds the last unit, so a surrogate pair advances by two in all.
        i += length - 1;
    }
    return kept;
}

SaveButtons SaveButtonsFor(const SaveInputs& in) {
    SaveButtons out;
    if (!in.amount.isEmpty() && !in.categoryBox.isEmpty() && !in.content.isEmpty() && in.categorySelected &&
        IsAmountNumber(in.amount)) {
        out.save = true;
        // Modify needs everything that save needs and a picked record line besides, so it is never
        // enabled alone.
        out.modify = in.recordLineSelected;
    }
    return out;
}

QStringList YearItems(int currentYear) {
    QStringList items;
    for (int year = FirstYear; year <= currentYear; ++year)
        items.prepend(YearText(year));
    return items;
}

QString DayText(int day) {
    return QString::number(day) + u'日';
}

QString SavedMessage(const QString& content) {
    return QStringLiteral("完成 [ ") + content + QStringLiteral(" ] 資料紀錄");
}

QString DeleteLineQuestion(const QString& content) {
    return QStringLiteral("是否刪除 [ ") + content + QStringLiteral(" ] 的開支出記錄嗎?");
}

QString DeleteCategoryQuestion(const QString& name, int inShownMonth) {
    QString text = QStringLiteral("確定刪除  [ ") + name + QStringLiteral(" ]  的種類項目嗎?");
    if (inShownMonth > 0)
        text += QStringLiteral("\n\n本月還有 %1 筆使用這個種類").arg(inShownMonth) +
                QStringLiteral("；這些記錄保留原來的種類，年度總和仍會把它們列在灰色的列中計入。");
    return text;
}

int RecordsOfCategory(const MonthLines& month, const QString& name) {
    constexpr int CategoryColumn = 1;
    int count = 0;
    for (int row = 0; row < month.recordCount(); ++row)
        if (month.cell(row, CategoryColumn) == name)
            ++count;
    return count;
}

QString ModifyConfirmation(const std::array<QString, 5>& oldValues, const std::array<QString, 5>& newValues) {
    QString text = QStringLiteral("請確定是否修改以下資料");
    for (size_t i = 0; i < oldValues.size(); ++i)
        text += QStringLiteral("\r\n\r\n") + oldValues[i] + QStringLiteral("   ＜改成＞   ") + newValues[i];
    return text;
}

QString UnstorableCharacters(const std::array<QString, 5>& fields) {
    // Same order as the fields, since both are read with the index k.
    static const char16_t* const names[] = {u"日期", u"類別", u"開支內容", u"金額", u"備註"};
    QStringList lines;
    for (size_t k = 0; k < fields.size(); ++k) {
        QStringList named;
        QStringView rest = fields[k];
        for (QString bad = FirstNonCp950Character(rest); !bad.isEmpty(); bad = FirstNonCp950Character(rest)) {
            if (!named.contains(bad))
                named.append(bad);
            // The search goes on behind the character just found, by its full length, which may be
            // two code units. In "简a简" the second pass sees "a简"; the repeat is found but not
            // named again.
            rest = rest.sliced(rest.indexOf(bad) + bad.size());
        }
        if (!named.isEmpty())
            lines.append(QString::fromUtf16(names[k]) + QStringLiteral("：「") + named.join(QStringLiteral("」「")) +
                         u'」');
    }
    return lines.join(u'\n');
}

QString UnstorableMessage(const QString& what, const QString& characters) {
    return what +
           QStringLiteral("：下列字元不在 Big5 字碼（字碼頁 950）中，無法存入支出記錄檔，檔案保持不變。"
                          "請先改掉這些字元。\n\n") +
           characters;
}

QString NoneFoundLine(const QString& yearText, const QString& monthText) {
    return QStringLiteral("查無 ") + yearText + monthText + QStringLiteral("份 支出記錄");
}

QString TotalCaption(Currency total) {
    return QStringLiteral("支出共計 ") + total.toText() + QStringLiteral(" 元");
}

QString ListFrameCaption(const QString& yearText, const QString& monthText) {
    return yearText + monthText + QStringLiteral("份 支出清單");
}

Currency MonthTotal(const MonthTable& table) {
    Currency total;
    // Both limits count: recordCount may be smaller or larger than the number of rows held. Column
    // 3 is the amount.
    for (int row = 0; row < table.recordCount && row < table.rows.size(); ++row)
        total += Currency::fromDouble(NumberFromText(table.rows[row][3]));
    return total;
}

FoundAgain FindRecordAgain(const MonthLines& before, int row, const MonthLines& after) {
    if (row < 0 || row >= before.recordCount())
        return {};
    const auto same = [](const MonthLines& a, int ra, const MonthLines& b, int rb) {
        for (int k = 0; k < 5; ++k)
            if (a.cell(ra, k) != b.cell(rb, k))
                return false;
        return true;
    };
    int best = -1;
    // Among equal records the nearest wins, and the strict comparison leaves a tie to the earlier
    // one: for old row 5 with matches at 3 and 7, row 3 is kept.
    for (int r = 0; r < after.recordCount(); ++r)
        if (same(before, row, after, r) && (best < 0 || std::abs(r - row) < std::abs(best - row)))
            best = r;
    if (best >= 0)
        return {best, false};
    // Changed in place: the same number of records, and every other one as it was.
    if (after.recordCount() != before.recordCount())
        return {};
    // The picked row is left out because it is already known to match nothing. If a second record
    // differs too, the row number no longer proves which record this is, and it counts as gone.
    for (int r = 0; r < before.recordCount(); ++r)
        if (r != row && !same(before, r, after, r))
            return {};
    return {row, true};
}

QString ReadAgainMessage(bool picked, FoundAgain found, bool typed) {
    QString said = QStringLiteral("這個月的檔案已被其他程式變更，已重新讀取");
    // Without a picked line `found` is ignored, so callers may pass an empty one.
    if (picked && found.row < 0)
        said += typed ? QStringLiteral("\n選取的那一筆已不在，輸入的內容仍留在框內")
                      : QStringLiteral("\n選取的那一筆已不在");
    else if (picked && found.changed)
        said += QStringLiteral("\n選取的這一筆也被改過，請核對後再修改");
    return said;
}

bool CanMoveUp(int position) {
    // Position 0 is the title line and records begin at 1, so the first that can move up is 2. No
    // selection, -1, fails here as well.
    return position > 1;
}
bool CanMoveDown(int position, int lineCount) {
    // With four lines the records stand at 1 to 3; 1 and 2 can move down, 3 is the last.
    return position > 0 && position < lineCount - 1;
}

QList<ExpenseRecord> RecordsOf(const MonthTable& table) {
    QList<ExpenseRecord> records;
    records.reserve(table.recordCount);
    for (int row = 0; row < table.recordCount && row < table.rows.size(); ++row) {
        ExpenseRecord record = RecordOfRow(table.rows[row]);
        for (QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark})
            field->truncate(WithoutTrailingSpaces(*field).size());
        records.append(record);
    }
    return records;
}

QList<ExpenseRecord> RecordsOf(const MonthLines& table) {
    QList<ExpenseRecord> records = table.records();
    for (ExpenseRecord& record : records) {
        for (QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark})
            field->truncate(WithoutTrailingSpaces(*field).size());
    }
    return records;
}

} // namespace EntryRules
