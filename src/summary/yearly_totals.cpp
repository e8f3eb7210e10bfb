#include "yearly_totals.h"

#include "codec.h"
#include "number_chars.h"
#include "numbers.h"
#include "record_format.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

// Significant digits of the shortest text that reads back as exactly this number.
int ShortestDigits(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return 17;
    int digits = 0;
    for (const char* c = buffer; c != end && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            ++digits;
    return digits;
}

// Groups the row names by text, so that each record needs one look-up instead of one comparison per row; rows
// that share a name share one running sum. A category that is no row name is added as it is first met, after the
// names of the rows.
class NameIndex {
public:
    explicit NameIndex(const QStringList& names) {
        m_rowToName.reserve(names.size());
        for (const QString& name : names)
            m_rowToName.push_back(findOrAdd(name));
        m_listed = int(m_names.size());
    }

    int findOrAdd(QStringView name) {
        const size_t hash = qHash(name);
        const auto [first, last] = m_byHash.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (QStringView(m_names[it->second]) == name)
                return it->second;
        const int added = int(m_names.size());
        m_names.append(name.toString());
        m_byHash.emplace(hash, added);
        return added;
    }

    int distinctCount() const { return int(m_names.size()); }
    int nameOfRow(qsizetype row) const { return m_rowToName[size_t(row)]; }
    int listedCount() const { return m_listed; }
    // The names met in the records that no row has, in the order they were met.
    QStringList unlisted() const { return m_names.mid(m_listed); }

private:
    QStringList m_names;
    std::unordered_multimap<size_t, int> m_byHash;
    std::vector<int> m_rowToName;
    int m_listed = 0;
};

// The row of a category field read straight from the bytes of a month in code page 950. Each distinct byte form
// is decoded and looked up once and then found by its bytes, so that a record costs one hash look-up and no
// string; the text decides, as for a decoded file, so that two byte forms of one character find the same row.
class ByteNameIndex {
public:
    explicit ByteNameIndex(NameIndex& names) : m_names(names) {}

    int findOrAdd(QByteArrayView bytes) {
        // A key over the bytes in place: no copy for a look-up.
        const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
        if (const auto found = m_known.constFind(key); found != m_known.constEnd())
            return *found;
        const int name = m_names.findOrAdd(DecodeCp950(bytes));
        m_known.insert(QByteArray(bytes.data(), bytes.size()), name);
        return name;
    }

private:
    NameIndex& m_names;
    QHash<QByteArray, int> m_known;
};

// The amount of a field in code page 950: read from its bytes when they are all single-byte (the usual digits),
// else from its decoded text.
double AmountFromBytes(QByteArrayView bytes) {
    constexpr qsizetype Short = 64;
    char16_t text[Short];
    if (bytes.size() <= Short) {
        bool plain = true;
        for (qsizetype i = 0; i < bytes.size() && plain; ++i) {
            const auto b = std::uint8_t(bytes[i]);
            plain = b < 0x80;
            text[i] = char16_t(b);
        }
        if (plain)
            return NumberFromText(QStringView(text, bytes.size()));
    }
    return NumberFromText(DecodeCp950(bytes));
}

} // namespace

QList<int> FindYearMonths(const RecordStore& store, const QString& yearText) {
    QList<int> months;
    for (int month = 1; month <= 12; ++month)
        if (store.MonthFileExists(yearText, MonthText(month)))
            months.append(month);
    return months;
}

CategoryRead ReadSummaryCategories(const RecordStore& store, QStringList* names, FileError* error) {
    const QString path = store.categoryFilePath();
    if (!QFileInfo(path).isFile())
        return CategoryRead::Missing;
    FileError readError;
    const QByteArray bytes = ReadWholeFile(path, &readError);
    if (readError) {
        if (error)
            *error = readError;
        return CategoryRead::Failed;
    }
    *names = ReadFields(DecodeDataFile(bytes));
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
    // A whole number below 1E+15 is its own text; most amounts are, and this spares the conversion.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return value + 0.0;
    // Amounts and their sums mostly end within four decimals: their rounding comes from their count of
    // ten-thousandths, without the decimal conversion below.
    if (double readBack = 0; ShortDecimalReadBack(value, &readBack))
        return readBack + 0.0;
    // A number whose shortest exact text has at most 15 significant digits is its own 15-digit rounding: that text
    // lies on the 15-digit grid and nearer to the number than half a step of it.
    if (std::isfinite(value) && ShortestDigits(value) <= 15)
        return value;
    char buffer[NumberTextCapacity];
    const int length = NumberToChars(value, buffer);
    double rounded = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, rounded);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return ec == std::errc() ? rounded + 0.0 : 0.0;
}

bool SumYear(const RecordStore& store, const QString& yearText, const QList<int>& yearMonths, int lastMonth,
             const QStringList& names, YearTotals* totals, FileError* error) {
    NameIndex index(names);
    ByteNameIndex byteNames(index);
    // sums[name][month - 1]; a name that nothing was added to stays 0 and shows "0". It grows with each unlisted
    // name met.
    std::vector<std::array<double, 12>> sums(size_t(index.distinctCount()), std::array<double, 12>{});
    qsizetype recordsRead = 0;
    // One buffer for every month: the months are of about one size.
    QByteArray bytes;
    for (const int month : yearMonths) {
        if (month < 1 || month > 12)
            continue;
        const QString monthText = MonthText(month);
        // A month file that went away since the search is skipped.
        if (!store.MonthFileExists(yearText, monthText))
            continue;
        FileError readError;
        ReadWholeFileInto(store.MonthFilePath(yearText, monthText), bytes, &readError);
        if (readError) {
            if (error)
                *error = readError;
            return false;
        }
        const auto add = [&](int name, double amount) {
            if (size_t(name) >= sums.size())
                sums.resize(size_t(name) + 1, std::array<double, 12>{});
            double& cell = sums[size_t(name)][size_t(month - 1)];
            cell = RoundToShownDigits(cell + amount);
        };
        // The category and the amount as views into the file: no string is made for a record. The program's own
        // files are walked in their bytes, in one pass; a file saved in another encoding is decoded whole first.
        if (DetectDataFileEncoding(bytes) == DataFileEncoding::Cp950) {
            ForEachRecordView(bytes, [&](const std::array<QByteArrayView, 4>& fields) {
                ++recordsRead;
                add(byteNames.findOrAdd(fields[1]), AmountFromBytes(fields[3]));
            });
        } else {
            const QString text = DecodeDataFile(bytes);
            FieldReader reader(text);
            WalkRecords<4>(reader, std::identity(), [&](std::array<QStringView, 4>&& fields) {
                ++recordsRead;
                add(index.findOrAdd(fields[1]), NumberFromText(fields[3]));
            });
        }
    }

    sums.resize(size_t(index.distinctCount()), std::array<double, 12>{});
    YearTotals result;
    result.recordsRead = recordsRead;
    result.unlisted = index.unlisted();
    const qsizetype rowCount = names.size() + result.unlisted.size();
    result.rows.resize(size_t(rowCount));
    std::array<double, 12> total{};
    for (qsizetype row = 0; row < rowCount; ++row) {
        // The unlisted names follow the listed ones in the index as in the rows.
        const int name = row < names.size() ? index.nameOfRow(row) : index.listedCount() + int(row - names.size());
        const auto& rowSums = sums[size_t(name)];
        for (int m = 0; m < 12; ++m) {
            result.rows[size_t(row)][size_t(m)] = NumberToText(rowSums[size_t(m)]);
            if (m < lastMonth)
                total[size_t(m)] = RoundToShownDigits(total[size_t(m)] + rowSums[size_t(m)]);
        }
    }
    result.totalFilled = recordsRead > 0 && rowCount > 0;
    for (int m = 0; m < 12; ++m)
        result.total[size_t(m)] = NumberToText(total[size_t(m)]);
    *totals = std::move(result);
    return true;
}

int WholeTwips(double width) {
    return int(std::nearbyint(width));
}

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
