#include "yearly_totals.h"

#include "codec.h"
#include "numbers.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace {

QString MonthText(int month) { return QString::number(month) + u'月'; }

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// Walks the fields of decoded file text by the reading rule of the data files, handing out views instead of
// copies: a year of month files is a hundred thousand records, and only two fields of each are needed.
class FieldScanner {
public:
    explicit FieldScanner(QStringView text) : m_text(text) {}

    bool atEnd() {
        skipSeparators();
        return m_pos >= m_text.size();
    }

    QStringView next() {
        const qsizetype n = m_text.size();
        while (m_pos < n && IsBlank(m_text[m_pos]))
            ++m_pos;
        QStringView field;
        if (m_pos < n && m_text[m_pos] == u'"') {
            const qsizetype start = m_pos + 1;
            qsizetype close = m_text.indexOf(u'"', start);
            if (close < 0)
                close = n;
            field = m_text.mid(start, close - start);
            m_pos = std::min(close + 1, n);
            // What stands between the closing quote and the next separator belongs to no field.
            while (m_pos < n && m_text[m_pos] != u',' && !IsLineEnd(m_text[m_pos]))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < n && m_text[m_pos] != u',' && !IsLineEnd(m_text[m_pos]))
                ++m_pos;
            field = m_text.mid(start, m_pos - start).trimmed();
        }
        if (m_pos < n && m_text[m_pos] == u',') {
            ++m_pos;
            m_afterComma = true;
        } else {
            m_afterComma = false;
        }
        return field;
    }

private:
    // Line ends separate fields like commas; an empty line holds no field. A comma right before a line end or the
    // end of the text still opens an (empty) field.
    void skipSeparators() {
        if (m_afterComma)
            return;
        while (m_pos < m_text.size() && (IsLineEnd(m_text[m_pos]) || IsBlank(m_text[m_pos])))
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
};

// Groups the row names by text, so that each record needs one look-up instead of one comparison per row; rows
// that share a name share one running sum.
class NameIndex {
public:
    explicit NameIndex(const QStringList& names) {
        m_rowToName.reserve(names.size());
        for (const QString& name : names) {
            int found = find(name);
            if (found < 0) {
                found = int(m_names.size());
                m_names.append(name);
                m_byHash.emplace(qHash(QStringView(name)), found);
            }
            m_rowToName.push_back(found);
        }
    }

    int find(QStringView name) const {
        const auto [first, last] = m_byHash.equal_range(qHash(name));
        for (auto it = first; it != last; ++it)
            if (QStringView(m_names[it->second]) == name)
                return it->second;
        return -1;
    }

    int distinctCount() const { return int(m_names.size()); }
    int nameOfRow(qsizetype row) const { return m_rowToName[size_t(row)]; }

private:
    QStringList m_names;
    std::unordered_multimap<size_t, int> m_byHash;
    std::vector<int> m_rowToName;
};

} // namespace

QList<int> FindYearMonths(const RecordStore& store, const QString& yearText) {
    QList<int> months;
    for (int month = 1; month <= 12; ++month)
        if (store.MonthFileExists(yearText, MonthText(month)))
            months.append(month);
    return months;
}

CategoryRead ReadSummaryCategories(const RecordStore& store, QStringList* names, FileError* error) {
    const QString path = store.CategoryFilePath();
    if (!QFileInfo(path).isFile())
        return CategoryRead::Missing;
    FileError readError;
    const QByteArray bytes = ReadWholeFile(path, &readError);
    if (readError) {
        if (error)
            *error = readError;
        return CategoryRead::Failed;
    }
    *names = ReadFields(DecodeCp950(bytes));
    return CategoryRead::Read;
}

bool NameRows(const RecordStore& store, SummaryState& state, FileError* error) {
    QStringList names;
    switch (ReadSummaryCategories(store, &names, error)) {
    case CategoryRead::Failed:
        return false;
    case CategoryRead::Missing:
        // The rows of the last read stay in force.
        return true;
    case CategoryRead::Read:
        state.categoryNames = names;
        state.totalRow = int(names.size()) + 1;
        return true;
    }
    return true;
}

double RoundToShownDigits(double value) {
    if (!std::isfinite(value))
        return value;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    // A sum that reaches zero from below shows as 0, not -0.
    return rounded + 0.0;
}

bool SumYear(const RecordStore& store, const QString& yearText, const QList<int>& yearMonths, int lastMonth,
             const QStringList& names, YearTotals* totals, FileError* error) {
    const NameIndex index(names);
    // sums[name][month - 1]; a name that nothing was added to stays 0 and shows "0".
    std::vector<std::array<double, 12>> sums(size_t(index.distinctCount()), std::array<double, 12>{});
    qsizetype recordsRead = 0;
    for (const int month : yearMonths) {
        if (month < 1 || month > 12)
            continue;
        const QString monthText = MonthText(month);
        // A month file that went away since the search is skipped.
        if (!store.MonthFileExists(yearText, monthText))
            continue;
        FileError readError;
        const QByteArray bytes = ReadWholeFile(store.MonthFilePath(yearText, monthText), &readError);
        if (readError) {
            if (error)
                *error = readError;
            return false;
        }
        const QString text = DecodeCp950(bytes);
        FieldScanner fields(text);
        // Eight fields make a record; a record cut short by the end of the file keeps what it has.
        while (!fields.atEnd()) {
            fields.next(); // day
            const QStringView category = fields.atEnd() ? QStringView() : fields.next();
            if (!fields.atEnd())
                fields.next(); // content
            const QStringView amount = fields.atEnd() ? QStringView() : fields.next();
            for (int rest = 4; rest < 8 && !fields.atEnd(); ++rest)
                fields.next();
            ++recordsRead;
            const int name = index.find(category);
            if (name < 0)
                continue;
            double& cell = sums[size_t(name)][size_t(month - 1)];
            cell = RoundToShownDigits(cell + NumberFromText(amount));
        }
    }

    YearTotals result;
    result.recordsRead = recordsRead;
    result.rows.resize(size_t(names.size()));
    std::array<double, 12> total{};
    for (qsizetype row = 0; row < names.size(); ++row) {
        const auto& rowSums = sums[size_t(index.nameOfRow(row))];
        for (int m = 0; m < 12; ++m) {
            result.rows[size_t(row)][size_t(m)] = NumberToText(rowSums[size_t(m)]);
            if (m < lastMonth)
                total[size_t(m)] = RoundToShownDigits(total[size_t(m)] + rowSums[size_t(m)]);
        }
    }
    result.totalFilled = recordsRead > 0 && !names.isEmpty();
    for (int m = 0; m < 12; ++m)
        result.total[size_t(m)] = NumberToText(total[size_t(m)]);
    *totals = std::move(result);
    return true;
}

int WholeTwips(double width) { return int(std::nearbyint(width)); }

int NameBoxWidth(const std::vector<double>& labelWidths) {
    int widest = NarrowestNameText;
    for (const double width : labelWidths)
        if (width > widest)
            widest = WholeTwips(width);
    return ColumnPadding + widest;
}

void WidenMonthColumns(std::array<int, 12>& monthColumnWidth, const std::array<double, 12>& labelWidths) {
    for (size_t m = 0; m < 12; ++m)
        if (labelWidths[m] > monthColumnWidth[m])
            monthColumnWidth[m] = WholeTwips(labelWidths[m]);
}

std::array<MonthBox, 12> MonthBoxes(int nameBoxWidth, const std::array<int, 12>& monthColumnWidth) {
    std::array<MonthBox, 12> boxes;
    int left = nameBoxWidth - ColumnOverlap;
    for (size_t m = 0; m < 12; ++m) {
        boxes[m] = {left, ColumnPadding + monthColumnWidth[m]};
        left += boxes[m].width - ColumnOverlap;
    }
    return boxes;
}
