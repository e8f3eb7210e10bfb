/*
 * Packs a month into one string of cells and cuts list lines, rows and cells back out of it on
 * request. A month file and a list of records both go through Builder, where addAppended gives
 * each new record its offsets, its running total and its part in the column widths. The reading
 * methods slice m_text through cellView and format the total from its number. removeRecord and
 * appendWritten change the month in place and have to leave offsets, totals, width counts and
 * flags as a new reading would, so each first asks its canRemoveRecord or canAppendWritten. layOut
 * sets m_trimmed, and a change in place clears it again.
 */
#include "month_lines.h"

#include "codec.h"
#include "number_chars.h"
#include "record_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Below this no running total has a text with an exponent, and the month's total in currency units cannot have
// overflowed on the way: taking one amount off it is exact.
constexpr double ExactTotals = 1e13;

} // namespace

// The floor of every column: widths and recounts start from here, so a column is never narrower
// than its title, even in a month without records.
MonthLines::Widths MonthLines::TitleWidths() {
    Widths widths{};
    const MonthTable::Row title = MonthTable::titleRow();
    for (size_t k = 0; k < widths.size(); ++k)
        widths[k] = DisplayWidth(title[k]);
    return widths;
}

// Takes only columns 0 to 4 of a real record, not the title row. With start 10 and ends 12, 16,
// ..., column 1 is the four characters from 12 on. The view points into m_text and must not be
// kept across a change of it.
QStringView MonthLines::cellView(int row, int column, bool trimmed) const {
    const Record& record = m_records.at(row);
    const qsizetype start = column == 0 ? record.start : record.ends[column - 1];
    const QStringView cell = QStringView(m_text).sliced(start, record.ends[column] - start);
    return trimmed ? WithoutTrailingSpaces(cell) : cell;
}

// Returns the length of the text written to `buffer`, which needs room for NumberTextCapacity
// characters. A text kept in m_totalTexts goes before the number, since formatting the number
// again would give a different one.
int MonthLines::totalText(int row, char* buffer) const {
    if (!m_totalTexts.isEmpty()) {
        if (const auto found = m_totalTexts.constFind(row); found != m_totalTexts.constEnd()) {
            const int n = int(std::min<qsizetype>(found->size(), NumberTextCapacity));
            for (int i = 0; i < n; ++i)
                buffer[i] = char(found->at(i).unicode());
            return n;
        }
    }
    return NumberToChars(m_records.at(row).runningTotal, buffer);
}

QString MonthLines::cell(int row, int column) const {
    if (row == recordCount())
        return MonthTable::titleRow()[size_t(column)];
    if (column == 5) {
        char buffer[NumberTextCapacity];
        return QString::fromLatin1(buffer, totalText(row, buffer));
    }
    return cellView(row, column, m_trimmed).toString();
}

MonthTable::Row MonthLines::row(int row) const {
    if (row == recordCount())
        return MonthTable::titleRow();
    MonthTable::Row cells;
    for (int k = 0; k < MonthTable::ColumnCount; ++k)
        cells[size_t(k)] = cell(row, k);
    return cells;
}

QList<ExpenseRecord> MonthLines::records() const {
    QList<ExpenseRecord> result;
    result.reserve(recordCount());
    for (int r = 0; r < recordCount(); ++r)
        result.append(record(r));
    return result;
}

// Runs up to and including recordCount(), so that the title row ends up last in the table.
MonthTable MonthLines::toTable() const {
    MonthTable table;
    table.rows.reserve(lineCount());
    for (int r = 0; r <= recordCount(); ++r)
        table.rows.append(row(r));
    table.recordCount = recordCount();
    table.undecodable = m_undecodable;
    return table;
}

// The widths are taken before m_trimmed is set: the first layout after a reading still counts
// trailing spaces, the next one does not. Swapping the two statements would make the first layout
// too narrow for its untrimmed cells.
MonthLines::Layout MonthLines::layOut(const ShownColumns& shown) {
    Layout layout{shown, widths(m_trimmed), m_trimmed};
    m_trimmed = true;
    return layout;
}

// Positions run against the rows: with 3 records, position 0 is row 3 (the title) and position 3
// is row 0. The layout must be at least as wide as the cells it shows, because the padding is the
// difference between the two.
QString MonthLines::line(const Layout& layout, int position) const {
    const int row = RowOfPosition(lineCount(), position);
    if (row < 0 || row > recordCount())
        return {};
    constexpr int Columns = MonthTable::ColumnCount;
    const MonthTable::Row* title = nullptr;
    static const MonthTable::Row titleRow = MonthTable::titleRow();
    if (row == recordCount())
        title = &titleRow;
    char totalChars[NumberTextCapacity];
    int totalLength = 0;
    if (!title)
        totalLength = totalText(row, totalChars);

    std::array<QStringView, Columns> cells;
    std::array<int, Columns> cellWidths{};
    // Declared outside the loop because cells[5] only views it; it has to live until the copying
    // below is done.
    QString totalText;
    qsizetype length = 0;
    for (int k = 0; k < Columns; ++k) {
        if (!layout.shown[size_t(k)])
            continue;
        if (title) {
            cells[size_t(k)] = (*title)[size_t(k)];
        } else if (k == 5) {
            totalText = QString::fromLatin1(totalChars, totalLength);
            cells[size_t(k)] = totalText;
        } else {
            cells[size_t(k)] = cellView(row, k, layout.trimmed);
        }
        cellWidths[size_t(k)] = DisplayWidth(cells[size_t(k)]);
        // The padding is counted in display width, the length in characters: a cell of 2
        // characters that is 4 wide, in a column of width 8, takes 2 characters and 6 spaces.
        length += cells[size_t(k)].size() + layout.widths[size_t(k)] + 2 - cellWidths[size_t(k)];
    }
    // The text starts uninitialized, so the loop below must skip the same columns and write
    // exactly the characters counted above.
    QString text(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int k = 0; k < Columns; ++k) {
        if (!layout.shown[size_t(k)])
            continue;
        const QStringView cell = cells[size_t(k)];
        out = std::copy_n(cell.utf16(), cell.size(), out);
        out = std::fill_n(out, layout.widths[size_t(k)] + 2 - cellWidths[size_t(k)], u' ');
    }
    return text;
}

// Only the entries of m_records trade places; the cells stay where they are in m_text. From then
// on the text no longer follows the order of the records, which m_swapped records for removeRecord
// and appendWritten. The title row cannot be swapped.
void MonthLines::swapRecords(int first, int second) {
    if (first < 0 || second < 0 || first >= recordCount() || second >= recordCount())
        return;
    m_records.swapItemsAt(first, second);
    m_swapped = true;
    if (!m_totalTexts.isEmpty()) {
        // Both texts are taken out before either is put back, so neither overwrites the other, and
        // a row swapped with itself keeps its text.
        const std::optional<QString> a =
            m_totalTexts.contains(first) ? std::optional(m_totalTexts.take(first)) : std::nullopt;
        const std::optional<QString> b =
            m_totalTexts.contains(second) ? std::optional(m_totalTexts.take(second)) : std::nullopt;
        if (a)
            m_totalTexts.insert(second, *a);
        if (b)
            m_totalTexts.insert(first, *b);
    }
}

// Fills the five cell columns only; the entry for the running total stays 0 in both results.
std::pair<MonthLines::Widths, MonthLines::Widths> MonthLines::cellWidths(const Record& record) const {
    Widths widths{}, trimmed{};
    for (size_t k = 0; k < 5; ++k) {
        const qsizetype from = k == 0 ? record.start : record.ends[k - 1];
        const QStringView cell = QStringView(m_text).sliced(from, record.ends[k] - from);
        // A space is one byte wide: the width without the trailing spaces follows from the width with them.
        widths[k] = DisplayWidth(cell);
        // For example, "ab" with two trailing spaces is 4 wide and loses 2 characters, which
        // leaves 2.
        trimmed[k] = widths[k] - int(cell.size() - WithoutTrailingSpaces(cell).size());
    }
    return {widths, trimmed};
}

namespace {

// Keeps a maximum and how many records reach it. Starting at a title width of 4 with count 0, the
// widths 4, 6, 6 give 4 once, then 6 once, then 6 twice. The title itself is not counted.
void Widen(int width, int& widest, int& count) {
    if (width > widest) {
        widest = width;
        count = 1;
    } else if (width == widest) {
        ++count;
    }
}

} // namespace

void MonthLines::widenFor(const Record& record) {
    const auto [widths, trimmed] = cellWidths(record);
    for (size_t k = 0; k < 5; ++k) {
        Widen(widths[k], m_widths[k], m_widest[k]);
        Widen(trimmed[k], m_trimmedWidths[k], m_widestTrimmed[k]);
    }
}

// Measures every record again but stores only the marked columns. The records must already be in
// their final state, with offsets that fit m_text. A count of 0 afterwards means that the title
// alone sets the width.
void MonthLines::recountWidths(const std::array<bool, 5>& columns) {
    const Widths title = TitleWidths();
    Widths widths = title, trimmed = title;
    std::array<int, 5> widest{}, widestTrimmed{};
    for (const Record& record : std::as_const(m_records)) {
        const auto [own, ownTrimmed] = cellWidths(record);
        for (size_t k = 0; k < 5; ++k) {
            Widen(own[k], widths[k], widest[k]);
            Widen(ownTrimmed[k], trimmed[k], widestTrimmed[k]);
        }
    }
    for (size_t k = 0; k < 5; ++k) {
        if (columns[k]) {
            m_widths[k] = widths[k];
            m_trimmedWidths[k] = trimmed[k];
            m_widest[k] = widest[k];
            m_widestTrimmed[k] = widestTrimmed[k];
        }
    }
}

// removeRecord cuts one stretch out of m_text and shifts all later records, which holds only while
// the text follows the record order. It also does not renumber the rows in m_totalTexts, and
// cannot tell whether the undecodable bytes went with the record.
bool MonthLines::canRemoveRecord(int row) const {
    // What the reading would make differently from the month as it stands is left to the reading.
    return row >= 0 && row < recordCount() && m_readCp950 && !m_undecodable && !m_endsMidRecord && !m_largeTotals &&
           !m_swapped && m_totalTexts.isEmpty();
}

bool MonthLines::removeRecord(int row) {
    if (!canRemoveRecord(row))
        return false;
    const Record removed = m_records.at(row);
    // Amount and widths are read now, while the record's offsets still fit the text.
    const double amount = NumberFromText(cellView(row, 3, false));
    // A column loses its width only with the last of its widest cells.
    const auto [own, ownTrimmed] = cellWidths(removed);
    std::array<bool, 5> recount{};
    for (size_t k = 0; k < 5; ++k) {
        if (own[k] == m_widths[k] && --m_widest[k] == 0)
            recount[k] = true;
        if (ownTrimmed[k] == m_trimmedWidths[k] && --m_widestTrimmed[k] == 0)
            recount[k] = true;
    }
    --m_totalLengths[removed.totalLength];

    // The five cells stand side by side, so one cut removes them, and every later offset drops by
    // the same length.
    const qsizetype length = removed.ends[4] - removed.start;
    m_text.remove(removed.start, length);
    m_records.remove(row);
    // The running totals from the record on, as the reading adds them up.
    double total = row > 0 ? m_records.at(row - 1).runningTotal : 0;
    for (int r = row; r < recordCount(); ++r) {
        Record& record = m_records[r];
        // The offsets are shifted before cellView reads the amount below; otherwise it would slice
        // the wrong characters. With amounts 0.1, 0.2, 0.3, removing the first gives the totals
        // 0.2 and 0.5.
        record.start -= length;
        for (qsizetype& end : record.ends)
            end -= length;
        char buffer[NumberTextCapacity];
        const int textLength = NumberToChars(total + NumberFromText(cellView(r, 3, false)), buffer, &total);
        record.runningTotal = total;
        --m_totalLengths[record.totalLength];
        record.totalLength = quint8(textLength);
        ++m_totalLengths[record.totalLength];
        m_largeTotals = m_largeTotals || !(std::abs(total) < ExactTotals);
    }
    // Searches from the longest possible text down to just above the title's width; when no total
    // is longer than the title, the title's width stands.
    int longest = TitleWidths()[5];
    for (int n = NumberTextCapacity; n > longest; --n) {
        if (m_totalLengths[size_t(n)] > 0) {
            longest = n;
            break;
        }
    }
    m_widths[5] = m_trimmedWidths[5] = longest;
    // Has to wait until the record is gone from m_text and m_records, or it would be measured
    // again. Most of the cost is saved when no column lost its last widest cell.
    if (std::find(recount.begin(), recount.end(), true) != recount.end())
        recountWidths(recount);
    m_total -= Currency::fromDouble(amount);
    // A new reading starts with untrimmed cells, and m_text still holds their trailing spaces.
    m_trimmed = false;
    return true;
}

// The old bytes must be empty or end with a line end, so that the new ones begin a record of their
// own. A month not read from code page 950 bytes, such as one from FillMonthLines, is refused.
bool MonthLines::canAppendWritten(QByteArrayView before, QByteArrayView after) const {
    if (!m_readCp950 || m_endsMidRecord || m_swapped || after.size() <= before.size() || !after.startsWith(before) ||
        (!before.isEmpty() && !before.endsWith('\n')))
        return false;
    // Bytes that are no code page 950 could make the whole file read as another encoding.
    bool undecodable = false;
    // Decoded only to see whether it works; the text is thrown away and appendWritten decodes the
    // bytes again.
    QString probe;
    AppendCp950(after.sliced(before.size()), probe, &undecodable);
    return !undecodable;
}

bool MonthLines::appendWritten(QByteArrayView before, QByteArrayView after) {
    if (!canAppendWritten(before, after))
        return false;
    Builder builder(*this, Builder::Continue{});
    builder.addCp950(after.sliced(before.size()));
    m_trimmed = false;
    return true;
}

// Empties the month, flags included, so whatever is set or reserved on it must come after the
// builder is made.
MonthLines::Builder::Builder(MonthLines& lines) : m_lines(lines) {
    m_lines = MonthLines();
}

// Keeps the month and takes up the last running total, or 0 when there are no records.
MonthLines::Builder::Builder(MonthLines& lines, Continue) : m_lines(lines) {
    if (!lines.m_records.isEmpty())
        m_runningTotal = lines.m_records.constLast().runningTotal;
}

// The cells must not be views into this month's own text, which may move as it grows.
void MonthLines::Builder::addViews(const std::array<QStringView, 5>& cells) {
    const qsizetype start = m_lines.m_text.size();
    std::array<qsizetype, 5> ends{};
    for (size_t k = 0; k < 5; ++k) {
        m_lines.m_text.append(cells[k]);
        ends[k] = m_lines.m_text.size();
    }
    addAppended(start, ends);
}

// Expects the cells to be in m_text already, with `ends` ascending; the amount lies between
// ends[2] and ends[3]. The record is appended last, because until then the size of m_records is
// its row number, used as the key in m_totalTexts.
void MonthLines::Builder::addAppended(qsizetype start, const std::array<qsizetype, 5>& ends) {
    Record record;
    record.start = start;
    for (size_t k = 0; k < 5; ++k)
        record.ends[k] = ends[k];
    m_lines.widenFor(record);
    // Each step adds to the previous total as rounded to its text, so the running totals show 0.1, 0.3, 0.6 and
    // never 0.30000000000000004.
    const double amount = NumberFromText(QStringView(m_lines.m_text).sliced(ends[2], ends[3] - ends[2]));
    char buffer[NumberTextCapacity];
    const int n = NumberToChars(m_runningTotal + amount, buffer, &m_runningTotal);
    record.runningTotal = m_runningTotal;
    record.totalLength = quint8(n);
    ++m_lines.m_totalLengths[size_t(n)];
    // Only a text with an exponent may stand for a number that does not read back as itself.
    if (std::memchr(buffer, 'E', size_t(n))) {
        char again[NumberTextCapacity];
        const int m = NumberToChars(m_runningTotal, again);
        if (m != n || std::memcmp(again, buffer, size_t(n)) != 0)
            m_lines.m_totalTexts.insert(int(m_lines.m_records.size()), QString::fromLatin1(buffer, n));
    }
    // Written as a negation so that a total that is not a number counts as large too.
    if (!(std::abs(m_runningTotal) < ExactTotals))
        m_lines.m_largeTotals = true;
    // The length of the total's text serves as its width, and as it has no trailing spaces, both
    // widths are the same.
    m_lines.m_widths[5] = std::max(m_lines.m_widths[5], n);
    m_lines.m_trimmedWidths[5] = m_lines.m_widths[5];
    m_lines.m_total += Currency::fromDouble(amount);
    m_lines.m_records.append(record);
}

void MonthLines::Builder::addCp950(QByteArrayView bytes) {
    // The walk of ForEachRecord.
    QString& text = m_lines.m_text;
    ByteFieldReader reader(bytes);
    QByteArrayView field;
    qsizetype start = text.size();
    std::array<qsizetype, 5> ends{};
    std::size_t k = 0;
    while (reader.next(&field)) {
        // A record has eight fields: the first five are decoded and kept, the other three are read
        // only to reach the next record.
        if (k < ends.size()) {
            AppendCp950(field, text, &m_lines.m_undecodable);
            ends[k] = text.size();
        }
        if (++k == 8) {
            addAppended(start, ends);
            start = text.size();
            k = 0;
        }
    }
    // The bytes ended inside a record. After two fields, ends[2] to ends[4] all get the end of the
    // text, which makes those cells empty; the record still counts.
    if (k > 0) {
        for (std::size_t j = std::min(k, ends.size()); j < ends.size(); ++j)
            ends[j] = text.size();
        addAppended(start, ends);
        m_lines.m_endsMidRecord = true;
    }
}

// Gives back the room that was reserved on a guess.
void MonthLines::Builder::finish() {
    m_lines.m_text.squeeze();
    m_lines.m_records.squeeze();
}

// A reading error does not end the function: the month is built from whatever bytes came back, so
// the caller has to look at `error`.
int ReadMonthLines(const RecordStore& store, const QString& yearText, const QString& monthText, MonthLines& lines,
                   FileError* error, FileStamp* stamp) {
    lines = MonthLines();
    FileError readError;
    const QByteArray bytes = store.readMonthFile(yearText, monthText, &readError, stamp);
    if (error)
        *error = readError;
    MonthLines::Builder builder(lines);
    // A written line is some 45 to 80 bytes, its five cells some 15 to 30 characters.
    lines.m_records.reserve(bytes.size() / 40 + 1);
    // Both guesses lie on the high side: 8000 bytes reserve 201 records and 4016 characters, and
    // finish returns the surplus.
    lines.m_text.reserve(bytes.size() / 2 + 16);
    if (DetectDataFileEncoding(bytes) == DataFileEncoding::Cp950) {
        lines.m_readCp950 = true;
        builder.addCp950(bytes);
    } else {
        // This path leaves m_readCp950 false, so the month refuses changes in place and needs no
        // note of a record cut short. The views handed on live only as long as `fields`; addViews
        // copies them at once.
        ForEachRecord<5>(
            bytes,
            [&](std::array<QString, 5>&& fields) {
                builder.addViews({fields[0], fields[1], fields[2], fields[3], fields[4]});
            },
            &lines.m_undecodable);
    }
    builder.finish();
    return lines.recordCount();
}

// The builder clears `lines` first, so an empty list leaves a month with the title row alone.
void FillMonthLines(const QList<ExpenseRecord>& records, MonthLines& lines) {
    MonthLines::Builder builder(lines);
    for (const ExpenseRecord& record : records)
        builder.addViews({record.day, record.category, record.content, record.amount, record.remark});
    builder.finish();
}
