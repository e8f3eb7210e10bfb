/*
 * Searches month files for records that match a text, a category, an amount range and a span of
 * months, then lays the hits out as list lines, tab-separated text, an HTML table or a summary.
 * The constructor folds the needle and keeps the months inside the span; step() reads one month
 * and hands its bytes to searchBytes(), and finish() repeats that to the end. Hits, distinct
 * categories and the names of problem months gather in m_result. The running total carries over
 * from one month to the next, so the order of the months decides every figure. The layout
 * functions read only the finished result.
 */
#include "month_search.h"

#include "codec.h"
#include "field_reader.h"
#include "month_table.h"
#include "numbers.h"
#include "record_format.h"
#include "spreadsheet_html.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

// Folds one UTF-16 unit to one unit, never more, so folded text keeps its length and its
// positions. Needle and searched text must both pass through here, or equal words would not
// compare equal.
char16_t FoldChar(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Full-width forms lie 0xFEE0 above their ASCII twins: U+FF21 becomes 0x41, "A", and then "a".
    // The case step is repeated here because this branch returns before the general folding below.
    if (c >= 0xFF01 && c <= 0xFF5E) {
        c = char16_t(c - 0xFEE0);
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    switch (c) {
    case 0x3000:
        return u' ';
    // Two forms of one word to every reader here; both become the everyday form.
    case u'臺':
        return u'台';
    case u'裏':
        return u'裡';
    default:
        break;
    }
    // Half of a surrogate pair has no case of its own, so it stays as it is and characters outside
    // the basic plane match only exactly.
    if (QChar::isSurrogate(c))
        return c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Whether the folded needle occurs in the text, folding the text as it goes: no copy per field. The text is
// UTF-16, or bytes below 80 (ASCII, the same in code page 950).
template <typename Unit> bool ContainsFolded(const Unit* hay, qsizetype size, QStringView needle) {
    // The needle must already be folded, since only the text is folded here. An empty needle is
    // found everywhere; a text shorter than the needle never enters the loop, whose bound also
    // keeps hay[i + k] inside the text.
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    const auto* want = reinterpret_cast<const char16_t*>(needle.data());
    for (qsizetype i = 0; i + n <= size; ++i) {
        if (FoldChar(hay[i]) != want[0])
            continue;
        qsizetype k = 1;
        while (k < n && FoldChar(hay[i + k]) == want[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool ContainsFolded(QStringView text, QStringView needle) {
    return ContainsFolded(reinterpret_cast<const char16_t*>(text.data()), text.size(), needle);
}

bool IsAscii(QByteArrayView bytes) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass as below 0x80. An empty field counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return std::uint8_t(b) < 0x80; });
}

// Most amounts are whole numbers of a few digits: read those straight from the field, exactly as NumberFromText
// reads them, and leave everything else to it.
template <typename View> std::optional<double> PlainWholeNumber(View field) {
    // Fifteen digits reach at most 999999999999999, which is below 2^53, so the integer turns into
    // a double without rounding. An empty field, a sign, a decimal point or a space gives no
    // value, and the caller falls back to NumberFromText.
    if (field.isEmpty() || field.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        char16_t c;
        if constexpr (std::is_same_v<View, QStringView>)
            c = field[i].unicode();
        else
            c = char16_t(std::uint8_t(field[i]));
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return double(value);
}

int MonthNumber(const QString& yearText, const QString& monthText, bool* ok) {
    // Cuts off the one-character unit and counts months on a single scale, so that neighbouring
    // months differ by one across a year's end: 「2012年」「12月」 gives 24155 and 「2013年」「1月」 gives
    // 24156. The caller must look at ok before using the number.
    const int year = QStringView(yearText).chopped(1).toInt(ok);
    if (!*ok)
        return 0;
    const int month = QStringView(monthText).chopped(1).toInt(ok);
    return year * 12 + month - 1;
}

// Sets the column order for the list and both exports: column 0 is the month and column k holds a
// hit's cells[k - 1]. Code below picks columns by number (3 and 5 to give way, 4 and 6 as
// amounts), so a change of order must be made there too.
const std::array<QString, 7> TitleCells = {QStringLiteral("月份"),     QStringLiteral("日期"), QStringLiteral("類別"),
                                           QStringLiteral("開支內容"), QStringLiteral("金額"), QStringLiteral("備註"),
                                           QStringLiteral("累積花費")};

std::array<QString, 7> LineCells(const SearchHit& hit) {
    std::array<QString, 7> cells;
    cells[0] = SearchMonthCell(hit);
    for (int k = 0; k < 6; ++k)
        cells[k + 1] = hit.cells[k];
    return cells;
}

} // namespace

QString FoldForSearch(QStringView text) {
    // The buffer starts uninitialized and is filled completely, which works because FoldChar gives
    // exactly one unit for each one it takes.
    QString folded(text.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = FoldChar(text[i].unicode());
    return folded;
}

std::optional<int> MonthKey(const QString& yearText, const QString& monthText) {
    // The pair is checked before it is parsed, so text that is not a month yields no key instead
    // of a misleading number.
    if (!IsMonth(yearText, monthText))
        return std::nullopt;
    bool ok = false;
    const int key = MonthNumber(yearText, monthText, &ok);
    return ok ? std::optional<int>(key) : std::nullopt;
}

bool SearchCriteria::matchesAll() const {
    // The span of months and the choice of field do not count here: a search limited only by
    // months still matches every record in them.
    return text.isEmpty() && category.isEmpty() && !lowest && !highest;
}

MonthSearch::MonthSearch(const RecordStore& store, const QList<MonthEntry>& months, SearchCriteria criteria)
    : m_store(store), m_criteria(std::move(criteria)), m_needle(FoldForSearch(m_criteria.text)) {
    // Records lose their trailing spaces before their category is compared, so the wanted category
    // must lose them too. The needle above is folded from m_criteria, not from the moved
    // parameter, so m_criteria has to be declared before m_needle.
    m_criteria.category.truncate(WithoutTrailingSpaces(m_criteria.category).size());
    for (const MonthEntry& entry : months) {
        const std::optional<int> key = MonthKey(entry.yearText, entry.monthText);
        // Both ends of the span belong to it, and an end that is not set leaves that side open.
        if (!key || (m_criteria.fromMonth && *key < *m_criteria.fromMonth) ||
            (m_criteria.toMonth && *key > *m_criteria.toMonth))
            continue;
        m_months.append(entry);
    }
}

void MonthSearch::step() {
    if (done())
        return;
    // The index moves on before the file is read, so a month that fails is named in the result
    // once and the next call goes on with the following month.
    const MonthEntry& entry = m_months.at(m_next++);
    FileError error;
    const QByteArray bytes = m_store.readMonthFile(entry.yearText, entry.monthText, &error);
    if (error) {
        m_result.unreadable.append(entry.entry);
        return;
    }
    searchBytes(entry, bytes);
}

void MonthSearch::finish() {
    while (!done())
        step();
}

void MonthSearch::searchBytes(const MonthEntry& entry, QByteArrayView bytes) {
    using Field = SearchCriteria::TextField;
    const Field field = m_criteria.field;
    const bool byText = !m_needle.isEmpty();
    const bool byAmount = m_criteria.lowest || m_criteria.highest;
    int position = 0;

    // Only the fields that a criterion asks for are decoded; a hit decodes the rest.
    const auto walk = [&](auto& reader, auto&& textOf) {
        WalkRecords<5>(
            reader, [](auto view) { return view; },
            [&](auto&& f) {
                // Counted before any criterion can return, so a hit carries its record's position
                // among all records of the file, not among the hits. If the third record is the
                // first to match, its number is 2.
                const int record = position++;
                QString amount;
                if (byAmount) {
                    // When the quick reading succeeds, amount stays null; the later steps take
                    // that as the sign that the field has not been decoded yet.
                    std::optional<double> plain = PlainWholeNumber(f[3]);
                    if (!plain) {
                        amount = textOf(f[3]);
                        plain = NumberFromText(amount);
                    }
                    const double value = *plain;
                    // Both limits are inclusive. The negated comparisons also turn away a value
                    // that is not a number, which compares false with everything.
                    if ((m_criteria.lowest && !(value >= *m_criteria.lowest)) ||
                        (m_criteria.highest && !(value <= *m_criteria.highest)))
                        return;
                }
                QString category = textOf(f[1]);
                category.truncate(WithoutTrailingSpaces(category).size());
                // A run that only gathers categories ends here for each record, so it produces no
                // hits and no total. Categories are listed once each, in the order they first
                // appear; the amount limits above still apply to them, the category and text
                // criteria below do not.
                if (m_categoriesOnly) {
                    if (!m_seenCategories.contains(category)) {
                        m_seenCategories.insert(category);
                        m_result.categories.append(category);
                    }
                    return;
                }
                if (!m_criteria.category.isEmpty() && category != m_criteria.category)
                    return;
                QString content, remark;
                if (byText) {
                    // A field of ASCII alone (most amounts) is searched in its bytes, with nothing decoded; any
                    // other is decoded once, for the hit too.
                    const auto holdsNeedle = [&](auto view, QString& text) {
                        // Only the byte reader can take this shortcut, so it is compiled for that
                        // kind of view alone. A match made in bytes leaves text null, and the hit
                        // decodes it later.
                        if constexpr (std::is_same_v<decltype(view), QByteArrayView>) {
                            if (IsAscii(view))
                                return ContainsFolded(reinterpret_cast<const std::uint8_t*>(view.data()), view.size(),
                                                      m_needle);
                        }
                        text = textOf(view);
                        return ContainsFolded(text, m_needle);
                    };
                    const auto amountHoldsNeedle = [&] {
                        // Reuses the amount if the range check already decoded it.
                        return amount.isNull() ? holdsNeedle(f[3], amount) : ContainsFolded(amount, m_needle);
                    };
                    const bool any = field == Field::Any;
                    // Every field of the record but the day, which the span of months stands for.
                    const bool found = ((any || field == Field::Category) && ContainsFolded(category, m_needle)) ||
                                       ((any || field == Field::Content) && holdsNeedle(f[2], content)) ||
                                       (any && amountHoldsNeedle()) ||
                                       ((any || field == Field::Remark) && holdsNeedle(f[4], remark));
                    if (!found)
                        return;
                }
                SearchHit hit;
                hit.yearText = entry.yearText;
                hit.monthText = entry.monthText;
                hit.record = record;
                hit.cells[0] = textOf(f[0]);
                hit.cells[1] = std::move(category);
                hit.cells[2] = content.isNull() ? textOf(f[2]) : std::move(content);
                hit.cells[3] = amount.isNull() ? textOf(f[3]) : std::move(amount);
                hit.cells[4] = remark.isNull() ? textOf(f[4]) : std::move(remark);
                // Trailing spaces are cut only after the search, so a needle can still match
                // spaces at the end of a content or remark.
                for (int k = 0; k < 5; ++k)
                    hit.cells[k].truncate(WithoutTrailingSpaces(hit.cells[k]).size());
                // The running total steps through its text, as the month's own does.
                hit.cells[5] = NumberToText(m_total + NumberFromText(hit.cells[3]));
                // The next sum starts from the written figure, so the last hit's cell and the
                // result's total always agree. Amounts of 120 and then 80 give totals of 120 and
                // then 200, even when the two hits come from different months.
                m_total = NumberFromText(hit.cells[5]);
                m_result.total = hit.cells[5];
                m_result.hits.append(std::move(hit));
            });
    };

    // Whether text that the search read, to compare it or to show it, could not be decoded: such a month is named
    // under the result, since its boxes may stand for what was searched. A file in another encoding is decoded whole.
    bool undecodable = false;
    // Files in code page 950 are walked as bytes, so fields that no criterion needs are not
    // decoded for records that miss. The cache is asked about undecodable text only after the
    // walk, when it has seen every field that was decoded.
    if (DetectDataFileEncoding(bytes) == DataFileEncoding::Cp950) {
        FieldTextCache cache;
        ByteFieldReader reader(bytes);
        walk(reader, [&cache](QByteArrayView f) { return cache.get(f); });
        undecodable = cache.undecodable();
    } else {
        const QString text = DecodeDataFile(bytes, &undecodable);
        FieldReader reader(text);
        walk(reader, [](QStringView f) { return f.toString(); });
    }
    if (undecodable && !m_categoriesOnly)
        m_result.undecodable.append(entry.entry);
}

QString SearchMonthCell(const SearchHit& hit) {
    return hit.yearText + hit.monthText;
}

QStringList SearchLines(const SearchResult& result, LineColumns* columns) {
    constexpr int Columns = 7;
    // The month cell is shared by the hits of a month; every display width is measured once.
    QList<QString> monthCells;
    monthCells.reserve(result.hits.size());
    QList<std::array<int, Columns>> cellWidths(result.hits.size());
    // Starts from the title widths, so a result without hits still gets a proper title line and no
    // column is narrower than its title.
    std::array<int, Columns> widths{};
    for (int k = 0; k < Columns; ++k)
        widths[k] = DisplayWidth(TitleCells[k]);
    for (qsizetype i = 0; i < result.hits.size(); ++i) {
        const SearchHit& hit = result.hits[i];
        if (i > 0 && hit.monthText == result.hits[i - 1].monthText && hit.yearText == result.hits[i - 1].yearText)
            monthCells.append(monthCells.last());
        else
            monthCells.append(SearchMonthCell(hit));
        // Equal data pointers mean that the cell shares the string of the hit before it, so its
        // width can be taken over without comparing or measuring the text.
        cellWidths[i][0] = i > 0 && monthCells[i].constData() == monthCells[i - 1].constData()
                               ? cellWidths[i - 1][0]
                               : DisplayWidth(monthCells[i]);
        for (int k = 1; k < Columns; ++k)
            cellWidths[i][k] = DisplayWidth(hit.cells[k - 1]);
        for (int k = 0; k < Columns; ++k)
            widths[k] = std::max(widths[k], cellWidths[i][k]);
    }
    if (columns) {
        // In a list narrower than its lines the content gives way first, then the remark, each down to its title
        // word: the month, the day, the category and the two numbers stay whole.
        columns->clear();
        for (int k = 0; k < Columns; ++k) {
            const int width = widths[k] + 2;
            const bool givesWay = k == 3 || k == 5;
            columns->append({width, givesWay ? std::min(width, DisplayWidth(TitleCells[k]) + 2) : width});
        }
    }
    // Each line made at its exact length and written in place.
    const auto line = [&widths](const auto& cellAt, const std::array<int, Columns>& cellWidth) {
        // Characters are counted with size() but padding with display width, since the two can
        // differ. In a column 10 wide, a cell 4 wide gets 10 + 2 - 4 = 8 spaces. The widest cell
        // still gets two, so the padding is never negative.
        qsizetype length = 0;
        for (int k = 0; k < Columns; ++k)
            length += cellAt(k).size() + widths[k] + 2 - cellWidth[k];
        // The text is uninitialized, so the loop must write exactly the length summed above; both
        // loops have to use the same padding formula.
        QString text(length, Qt::Uninitialized);
        auto* out = reinterpret_cast<char16_t*>(text.data());
        for (int k = 0; k < Columns; ++k) {
            const QString& cell = cellAt(k);
            out = std::copy_n(reinterpret_cast<const char16_t*>(cell.constData()), cell.size(), out);
            out = std::fill_n(out, widths[k] + 2 - cellWidth[k], u' ');
        }
        return text;
    };
    QStringList lines;
    lines.reserve(result.hits.size() + 1);
    std::array<int, Columns> titleWidths{};
    for (int k = 0; k < Columns; ++k)
        titleWidths[k] = DisplayWidth(TitleCells[k]);
    // The title takes the first line, so the hit with index i stands on line i + 1.
    lines.append(line([](int k) -> const QString& { return TitleCells[k]; }, titleWidths));
    for (qsizetype i = 0; i < result.hits.size(); ++i) {
        const SearchHit& hit = result.hits[i];
        const QString& month = monthCells[i];
        lines.append(line([&](int k) -> const QString& { return k == 0 ? month : hit.cells[k - 1]; }, cellWidths[i]));
    }
    return lines;
}

QString SearchExportText(const SearchResult& result) {
    const auto line = [](const std::array<QString, 7>& cells) {
        // Joining puts a tab between cells and none after the running total. Cells go in unquoted.
        QStringList parts(cells.begin(), cells.end());
        return parts.join(u'\t') + QStringLiteral("\r\n");
    };
    QString text = line(TitleCells);
    for (const SearchHit& hit : result.hits)
        text += line(LineCells(hit));
    return text;
}

QString SearchExportHtml(const SearchResult& result) {
    QList<SheetRow> rows;
    SheetRow title;
    for (const QString& cell : TitleCells)
        title.append(SheetCell::Text(cell));
    rows.append(title);
    for (const SearchHit& hit : result.hits) {
        const std::array<QString, 7> cells = LineCells(hit);
        SheetRow row;
        for (int k = 0; k < int(cells.size()); ++k) {
            // The amount and the running total; every other cell a text, the month included.
            const bool amount = k == 4 || k == 6;
            row.append(amount ? SheetCell::Amount(cells[size_t(k)]) : SheetCell::Text(cells[size_t(k)]));
        }
        rows.append(row);
    }
    return SheetHtml(rows);
}

QString SearchSummary(const SearchResult& result) {
    // Three hits that add up to 450 read 「共 3 筆，合計 450」. Months that could not be read, or only in
    // part, are named after it, since the count and total may lack their records.
    QString text = QStringLiteral("共 %1 筆，合計 %2").arg(result.hits.size()).arg(result.total);
    if (!result.unreadable.isEmpty())
        text += QStringLiteral("；無法讀取：%1").arg(result.unreadable.join(QStringLiteral("、")));
    if (!result.undecodable.isEmpty())
        text += QStringLiteral("；有些文字無法讀取，顯示為「%1」：%2")
                    .arg(QChar(QChar::ReplacementCharacter), result.undecodable.join(QStringLiteral("、")));
    return text;
}
