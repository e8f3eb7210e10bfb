/*
 * Turns the summed texts of one year into a table for print and clipboard, and into the numbers
 * behind the charts. MakeYearGrid builds the table that YearGridText and YearGridCells then write
 * out, while MakeYearChart reads the same totals directly. Both count on the order of totals.rows,
 * listed names first and unlisted ones after them, and both take a row's year figure from YearSum,
 * so table and charts agree. Everything here works on its arguments alone and reads no file.
 */
#include "year_grid.h"

#include "numbers.h"
#include "record_format.h"

#include <algorithm>

namespace {

const QString TotalRowName = QStringLiteral("共計");
const QString NameHeading = QStringLiteral("支出名稱");
const QString YearHeading = QStringLiteral("全年共計");

// The sum of the shown months of a row, added as the grid adds: every partial sum is the value of its text.
double YearSum(const std::array<QString, 12>& months, int lastMonth, std::array<double, 12>* values = nullptr) {
    double sum = 0;
    for (int m = 0; m < 12; ++m) {
        const double value = NumberFromText(months[size_t(m)]);
        if (values)
            (*values)[size_t(m)] = m < lastMonth ? value : 0;
        // With months "0.1", "0.2", "5" and lastMonth 2 the sum is 0.3, not 0.30000000000000004,
        // and the 5 stays out.
        if (m < lastMonth)
            sum = RoundToShownDigits(sum + value);
    }
    return sum;
}

void AppendLine(QString& text, const QStringList& cells) {
    text += cells.join(u'\t');
    text += QStringLiteral("\r\n");
}

} // namespace

YearGrid MakeYearGrid(const QString& year, const QStringList& names, const YearTotals& totals, int lastMonth) {
    YearGrid grid;
    grid.year = year;
    lastMonth = std::clamp(lastMonth, 0, 12);
    // The year stays set, but without rows isEmpty() holds, and the text and cell writers return
    // nothing.
    if ((names.isEmpty() && totals.unlisted.isEmpty()) || lastMonth == 0)
        return grid;
    grid.header.append(NameHeading);
    for (int m = 1; m <= lastMonth; ++m)
        grid.header.append(QString::number(m) + QStringLiteral("月份"));
    grid.header.append(YearHeading);
    const auto row = [lastMonth](const QString& name, const std::array<QString, 12>& months, bool total) {
        YearGrid::Row r{name, {}, total};
        for (int m = 0; m < lastMonth; ++m)
            r.amounts.append(months[size_t(m)]);
        r.amounts.append(NumberToText(YearSum(months, lastMonth)));
        return r;
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        static const std::array<QString, 12> zeros = [] {
            std::array<QString, 12> z;
            z.fill(QStringLiteral("0"));
            return z;
        }();
        // Totals may hold fewer rows than there are names; such a name still gets its row, filled
        // with "0".
        const bool summed = size_t(i) < totals.rows.size();
        grid.rows.append(row(names[i], summed ? totals.rows[size_t(i)] : zeros, false));
    }
    for (qsizetype u = 0; u < totals.unlisted.size(); ++u) {
        // With 3 listed names the second unlisted one (u = 1) has its sums at rows[4].
        const size_t r = size_t(names.size() + u);
        if (r < totals.rows.size()) {
            grid.rows.append(row(totals.unlisted[u], totals.rows[r], false));
            grid.rows.last().unlisted = true;
        }
    }
    std::array<QString, 12> total = totals.total;
    if (!totals.totalFilled)
        total.fill(QStringLiteral("0"));
    // The last cell of this row adds up the month totals, not the year column above it.
    grid.rows.append(row(TotalRowName, total, true));
    return grid;
}

QString YearGridText(const YearGrid& grid) {
    QString text;
    if (grid.isEmpty())
        return text;
    AppendLine(text, grid.header);
    for (const YearGrid::Row& row : grid.rows)
        AppendLine(text, QStringList{row.name} + row.amounts);
    return text;
}

QList<SheetRow> YearGridCells(const YearGrid& grid) {
    QList<SheetRow> rows;
    if (grid.isEmpty())
        return rows;
    SheetRow header;
    for (const QString& heading : grid.header)
        header.append(SheetCell::Text(heading));
    rows.append(header);
    for (const YearGrid::Row& row : grid.rows) {
        SheetRow cells{SheetCell::Text(row.name)};
        for (const QString& amount : row.amounts)
            cells.append({amount, NumberFromText(amount)});
        rows.append(cells);
    }
    return rows;
}

bool YearChart::hasPreviousYear() const {
    return std::any_of(previousYear.begin(), previousYear.end(), [](const auto& v) { return v.has_value(); });
}

YearChart MakeYearChart(const QString& year, const QStringList& names, const YearTotals& totals, int lastMonth,
                        const YearTotals* previous, const QList<int>& previousMonths) {
    YearChart chart;
    chart.year = year;
    chart.lastMonth = std::clamp(lastMonth, 0, 12);
    const qsizetype rowCount = names.size() + totals.unlisted.size();
    // Unlike in the grid, a name without a row of sums is left out here instead of shown as zeros.
    for (qsizetype i = 0; i < rowCount && size_t(i) < totals.rows.size(); ++i) {
        const bool unlisted = i >= names.size();
        YearChart::Category category{unlisted ? totals.unlisted[i - names.size()] : names[i], int(i) + 1, {}, 0, {},
                                     unlisted};
        category.year = YearSum(totals.rows[size_t(i)], chart.lastMonth, &category.months);
        category.yearText = NumberToText(category.year);
        chart.categories.append(category);
    }
    for (int m = 0; m < 12; ++m) {
        const bool shown = m < chart.lastMonth && totals.totalFilled;
        chart.monthTotals[size_t(m)] = shown ? NumberFromText(totals.total[size_t(m)]) : 0;
        chart.monthTotalTexts[size_t(m)] = shown ? totals.total[size_t(m)] : QStringLiteral("0");
    }
    // A month without a file keeps an empty optional, which tells it apart from a month whose
    // total is 0.
    if (previous && previous->totalFilled)
        for (const int month : previousMonths)
            if (month >= 1 && month <= 12)
                chart.previousYear[size_t(month - 1)] = NumberFromText(previous->total[size_t(month - 1)]);

    double positive = 0;
    for (qsizetype i = 0; i < chart.categories.size(); ++i) {
        const double amount = chart.categories[i].year;
        // Only positive years take a share, and their sum is the base: years of 300, 100 and -50
        // give 75% and 25% of 400, not parts of 350. The index keeps pointing at the right
        // category after the sort, which moves only the shares.
        if (amount > 0) {
            positive = RoundToShownDigits(positive + amount);
            chart.shares.append({int(i), amount, chart.categories[i].yearText, 0});
        }
    }
    std::stable_sort(chart.shares.begin(), chart.shares.end(),
                     [](const YearChart::Share& a, const YearChart::Share& b) { return a.amount > b.amount; });
    for (YearChart::Share& share : chart.shares)
        share.percent = positive > 0 ? share.amount / positive * 100 : 0;
    return chart;
}

QString UnlistedMark() {
    return QStringLiteral("（不在清單）");
}

QString UnlistedNote() {
    return QStringLiteral("灰色的列：已不在開支種類清單中的種類，它的記錄照樣計入共計");
}

QString YearChart::Category::label() const {
    return unlisted ? name + UnlistedMark() : name;
}

QString PreviousYearText(const QString& year) {
    bool ok = false;
    const int number = QStringView(year).left(4).toInt(&ok);
    // Writing the number back must give the whole text again, so "2026年" passes while a text with
    // anything further behind it yields an empty result.
    if (!ok || year != YearText(number))
        return {};
    return YearText(number - 1);
}

QString PercentText(double percent) {
    // Each value is rounded by itself, so three equal shares read 33.3% and add up to 99.9%.
    return QString::number(percent, 'f', 1) + u'%';
}
