/*
 * Turns the invoices of a carrier file into rows the user can edit, and appends the ticked rows to
 * the month files as expense records. Prepare makes the rows, Edit and PickCategory change them,
 * Apply writes them and OutcomeMessage words the result. ProblemOf is the single test of whether a
 * row can be recorded, and both the ticks and the writing depend on it. Nothing is kept here
 * between calls: the rows, the seller memory and the store are the caller's.
 */
#include "invoice_import.h"

#include "codec.h"
#include "entry_rules.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace InvoiceImport {

namespace {

// Counted in UTF-16 units, as QString::size() does. The message for Problem::Description spells
// out the 50, so the two must change together.
constexpr int DescriptionLimit = 50;

QString MonthName(const QString& yearText, const QString& monthText) {
    return yearText + monthText;
}

} // namespace

// The limit of ten digits keeps toLongLong from overflowing. "007" passes as 7, while "0" matches
// the pattern and fails the second test; a sign or a decimal point fails the pattern.
bool IsWholePositive(const QString& amount) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,10}$"));
    return pattern.match(amount).hasMatch() && amount.toLongLong() > 0;
}

// The first problem found is the one reported, so the order matters: a row already recorded says
// so whatever else is wrong with it, since no edit of its text cures that.
Problem ProblemOf(const Row& row, QDate today) {
    if (row.recorded)
        return Problem::Recorded;
    const int year = row.invoice.date.year();
    // Only the year is compared, so a date later in the current year passes.
    if (year < FirstYear || year > today.year())
        return Problem::OutOfRange;
    if (!IsCp950Text(row.description))
        return Problem::Unstorable;
    // A text that SafeEntryText would alter is refused, so that what is stored is exactly what the
    // row shows.
    if (row.description.trimmed().isEmpty() || row.description.size() > DescriptionLimit ||
        EntryRules::SafeEntryText(row.description) != row.description)
        return Problem::Description;
    if (!IsWholePositive(row.amount))
        return Problem::Amount;
    if (row.category.isEmpty())
        return Problem::NoCategory;
    return Problem::None;
}

QString ProblemText(const Row& row, QDate today) {
    switch (ProblemOf(row, today)) {
    case Problem::None:
        return {};
    case Problem::Recorded:
        return QStringLiteral("已記錄過");
    case Problem::OutOfRange:
        return QStringLiteral("日期不在可記錄的年份");
    case Problem::Unstorable: {
        QStringList characters;
        QStringView rest = row.description;
        // Each pass continues behind the character just found, so the loop ends, and a character
        // met twice is named once. The step is bad.size() because a character outside the basic
        // plane takes two units.
        for (QString bad = FirstNonCp950Character(rest); !bad.isEmpty(); bad = FirstNonCp950Character(rest)) {
            if (!characters.contains(bad))
                characters.append(bad);
            rest = rest.sliced(rest.indexOf(bad) + bad.size());
        }
        return QStringLiteral("「%1」無法存入，請修改").arg(characters.join(QStringLiteral("」「")));
    }
    case Problem::Description:
        return row.description.trimmed().isEmpty() ? QStringLiteral("請輸入開支內容")
                                                   : QStringLiteral("開支內容最多 50 字，不可有引號");
    case Problem::Amount:
        return QStringLiteral("金額須為正整數");
    case Problem::NoCategory:
        return QStringLiteral("請選擇開支種類");
    }
    return {};
}

Plan Prepare(const RecordStore& store, const EInvoiceFile& file, const SellerMemory& memory,
             const QStringList& categories, QDate today) {
    Plan plan;
    plan.cutLine = file.cutLine;
    // The remarks of each month that an invoice falls in, read once.
    QHash<QString, QStringList> remarks;
    for (const EInvoice& invoice : file.invoices) {
        if (invoice.voided) {
            ++plan.voided;
            continue;
        }
        Row row;
        row.invoice = invoice;
        row.seller = SellerShortName(invoice.sellerName);
        if (row.seller.isEmpty())
            row.seller = invoice.sellerName.trimmed();
        // The description comes from the first source that has one: what was remembered for the
        // seller, the known chain name, then the seller's short name.
        QString offered = memory.descriptionOf(row.seller);
        if (offered.isEmpty())
            offered = KnownChainName(invoice.sellerName);
        if (offered.isEmpty())
            offered = row.seller;
        // Kept beside the editable description so that Remember can tell whether the user changed
        // it.
        row.offered = offered.left(DescriptionLimit);
        row.description = row.offered;
        row.amount = invoice.total;
        row.remark = invoice.number;
        // A remembered category that is not among the present ones is dropped; the row then has
        // the problem NoCategory and starts unticked.
        const QString remembered = memory.categoryOf(row.seller);
        if (categories.contains(remembered))
            row.category = remembered;
        const QString yearText = YearText(invoice.date.year());
        const QString monthText = MonthText(invoice.date.month());
        const QString key = MonthName(yearText, monthText);
        if (!remarks.contains(key)) {
            QStringList monthRemarks;
            if (IsMonth(yearText, monthText))
                for (const ExpenseRecord& record : store.ReadMonth(yearText, monthText))
                    if (!record.remark.isEmpty())
                        monthRemarks.append(record.remark);
            // An empty list is stored too, so a month without remarks is not read again for the
            // next invoice.
            remarks.insert(key, monthRemarks);
        }
        // The number may stand anywhere in the remark, so a remark the user has added words to
        // still marks the invoice as recorded.
        for (const QString& remark : remarks.value(key))
            if (remark.contains(invoice.number, Qt::CaseInsensitive)) {
                row.recorded = true;
                break;
            }
        // Must follow the filling of the row, because ProblemOf reads its recorded mark,
        // description, amount and category.
        row.ticked = ProblemOf(row, today) == Problem::None;
        plan.rows.append(std::move(row));
    }
    // Stable, so invoices of the same day keep the order of the file.
    std::stable_sort(plan.rows.begin(), plan.rows.end(),
                     [](const Row& a, const Row& b) { return a.invoice.date < b.invoice.date; });
    return plan;
}

void Edit(Row& row, const std::function<void(Row&)>& change, QDate today) {
    const bool before = ProblemOf(row, today) == Problem::None;
    change(row);
    const bool after = ProblemOf(row, today) == Problem::None;
    // The tick moves only when the row becomes recordable or stops being so. A good row unticked
    // by hand stays unticked when its amount goes from 120 to 130, but a row that lacked only its
    // category is ticked once it gets one.
    if (before != after)
        row.ticked = after;
}

// Returns the indexes of the other rows that took the category too, without `index` itself, which
// must be a valid row.
QList<int> PickCategory(QList<Row>& rows, int index, const QString& category, QDate today) {
    const auto choose = [&category](Row& row) { row.category = category; };
    Edit(rows[index], choose, today);
    QList<int> others;
    if (category.isEmpty())
        return others;
    const QString seller = rows[index].seller;
    for (int r = 0; r < int(rows.size()); ++r) {
        Row& row = rows[r];
        // Rows that already have a category are left alone, so a pick never overwrites an earlier
        // choice.
        if (r == index || row.seller != seller || row.recorded || !row.category.isEmpty())
            continue;
        Edit(row, choose, today);
        others.append(r);
    }
    return others;
}

void Remember(const QList<Row>& rows, SellerMemory& memory) {
    for (const Row& row : rows) {
        if (!row.ticked)
            continue;
        memory.remember(row.seller, row.category);
        if (row.description != row.offered)
            memory.rememberDescription(row.seller, row.description);
    }
}

// Carries the day alone; year and month are given by the month file that Apply appends to.
ExpenseRecord RecordOf(const Row& row) {
    ExpenseRecord record;
    record.day = EntryRules::DayText(row.invoice.date.day());
    record.category = row.category;
    record.content = row.description;
    record.amount = row.amount;
    record.remark = row.remark;
    return record;
}

qint64 TickedTotal(const QList<Row>& rows) {
    qint64 total = 0;
    for (const Row& row : rows)
        if (row.ticked && IsWholePositive(row.amount))
            total += row.amount.toLongLong();
    return total;
}

int TickedCount(const QList<Row>& rows) {
    return int(std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.ticked; }));
}

int Outcome::recordCount() const {
    int count = 0;
    for (const AppendedMonth& month : written)
        count += int(month.records.size());
    return count;
}

Outcome Apply(RecordStore& store, const QList<Row>& rows, QDate today) {
    // Oldest month first; within a month the rows keep their order (by date, then as in the file).
    std::map<std::pair<int, int>, QList<ExpenseRecord>> months;
    // The problem is tested again here, so a tick alone does not get a row written.
    for (const Row& row : rows)
        if (row.ticked && ProblemOf(row, today) == Problem::None)
            months[{row.invoice.date.year(), row.invoice.date.month()}].append(RecordOf(row));
    Outcome outcome;
    for (const auto& [month, records] : months) {
        AppendedMonth appended;
        appended.yearText = YearText(month.first);
        appended.monthText = MonthText(month.second);
        // After the first failure the later months are not tried, only listed; the months already
        // written stay written.
        if (outcome.error) {
            outcome.notWritten.append(MonthName(appended.yearText, appended.monthText));
            continue;
        }
        const QFileInfo before(store.MonthFilePath(appended.yearText, appended.monthText));
        appended.created = !before.exists();
        appended.sizeBefore = appended.created ? 0 : before.size();
        if (FileError error = store.AppendRecords(appended.yearText, appended.monthText, records, &appended.edit)) {
            outcome.error = error;
            outcome.notWritten.append(MonthName(appended.yearText, appended.monthText));
            continue;
        }
        // A new QFileInfo is needed, since `before` may hold the size it cached ahead of the
        // append.
        appended.sizeAfter = QFileInfo(store.MonthFilePath(appended.yearText, appended.monthText)).size();
        appended.records = records;
        outcome.written.append(std::move(appended));
    }
    return outcome;
}

QString OutcomeMessage(const Outcome& outcome) {
    QStringList parts;
    for (const AppendedMonth& month : outcome.written)
        parts.append(QStringLiteral("%1%2 %3 筆").arg(month.yearText, month.monthText).arg(month.records.size()));
    if (!outcome.error)
        return QStringLiteral("完成 %1 筆發票的資料紀錄（%2）").arg(outcome.recordCount()).arg(parts.join(u'、'));
    // The first entry of notWritten is the month whose write failed, because Apply adds it before
    // the months it then skips.
    QString text = QStringLiteral("匯入沒有完成：%1 的支出記錄檔無法寫入，該月沒有加入任何一筆。")
                       .arg(outcome.notWritten.value(0));
    if (!parts.isEmpty())
        text += QStringLiteral("\n已寫入：") + parts.join(u'、') + u'。';
    if (outcome.notWritten.size() > 1)
        text += QStringLiteral("\n沒有寫入：") + outcome.notWritten.join(u'、') + u'。';
    if (!outcome.error.message.isEmpty())
        text += u'\n' + outcome.error.message;
    return text;
}

} // namespace InvoiceImport
