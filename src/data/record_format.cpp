#include "record_format.h"

#include "numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------------------------
// The month texts

namespace {

// A whole number of at most `maxDigits` decimal digits without a leading zero, or -1.
int PlainNumber(QStringView digits, int maxDigits) {
    if (digits.isEmpty() || digits.size() > maxDigits || digits.front() == u'0')
        return -1;
    int value = 0;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

} // namespace

QString YearText(int year) {
    return QString::number(year) + u'年';
}

QString MonthText(int month) {
    return QString::number(month) + u'月';
}

bool IsMonth(const QString& yearText, const QString& monthText) {
    if (!yearText.endsWith(u'年') || !monthText.endsWith(u'月'))
        return false;
    const int year = PlainNumber(QStringView(yearText).chopped(1), 4);
    const int month = PlainNumber(QStringView(monthText).chopped(1), 2);
    return year >= 1900 && month >= 1 && month <= 12;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

QStringList ReadFields(QStringView text) {
    QStringList fields;
    FieldReader reader(text);
    QStringView field;
    while (reader.next(&field))
        fields.append(field.toString());
    return fields;
}

namespace {

// The trailing fields repeat the same few texts on every line: share one string instead of a copy per record.
QString TrailingField(QStringView field) {
    static const QString twelve = QStringLiteral("12");
    static const QString vx = QStringLiteral("vx");
    static const QString zero = QStringLiteral("0");
    if (field == twelve)
        return twelve;
    if (field == vx)
        return vx;
    if (field == zero)
        return zero;
    return field.toString();
}

} // namespace

QList<ExpenseRecord> ParseRecords(QStringView text) {
    QList<ExpenseRecord> records;
    // A written line is about 40 to 60 characters; a close guess saves the list from growing many times.
    records.reserve(text.size() / 48 + 1);
    FieldReader reader(text);
    WalkRecords<8>(reader, std::identity(), [&records](std::array<QStringView, 8>&& f) {
        records.append({f[0].toString(), f[1].toString(), f[2].toString(), f[3].toString(), f[4].toString(),
                        TrailingField(f[5]), TrailingField(f[6]), TrailingField(f[7])});
    });
    return records;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

const QString& FixedTrailingFields() {
    static const QString fields = QStringLiteral("\"12\",\"12\",\"vx\"\r\n");
    return fields;
}

void AppendQuoted(QString& line, const QString& field) {
    line += u'"';
    line += field;
    line += u'"';
}

} // namespace

// A field must hold no double quote and no line break, which the reading rule cannot carry, and only characters
// of the code page, since the converter would write '?' for the others and silently change the record.
FileError CheckStorable(const QString& text, const QString& path) {
    for (QChar ch : text) {
        if (ch == u'"' || ch == u'\r' || ch == u'\n')
            return FileError::make(FileError::Kind::NotRepresentable, path, QString(ch));
    }
    const QString bad = FirstNonCp950Character(text);
    if (!bad.isEmpty())
        return FileError::make(FileError::Kind::NotRepresentable, path, bad);
    return {};
}

FileError CheckRecord(const ExpenseRecord& record, const QString& path) {
    for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
        if (FileError error = CheckStorable(*field, path))
            return error;
    }
    return {};
}

FileError EncodeChecked(const QString& text, const QString& path, QByteArray* bytes) {
    if (!EncodeCp950(text, bytes))
        return FileError::make(FileError::Kind::NotRepresentable, path, FirstNonCp950Character(text));
    return {};
}

namespace {

// Fields 6 to 8 carry nothing when they hold what the writers write: empty, "vx" or a small whole number. Anything
// else came from a line with a field too few or too many in a file edited elsewhere, where the reading rule shifts
// the next line's first field into them; a rewrite would drop it.
bool CarriesNothing(const QString& field) {
    if (field.isEmpty() || field == u"vx")
        return true;
    const qsizetype digitsFrom = field.startsWith(u'-') ? 1 : 0;
    if (field.size() == digitsFrom || field.size() - digitsFrom > 5)
        return false;
    for (qsizetype i = digitsFrom; i < field.size(); ++i) {
        if (field[i] < u'0' || field[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

FileError CheckTrailingFields(const ExpenseRecord& record, const QString& path) {
    for (const QString* field : {&record.reserved1, &record.reserved2, &record.tag}) {
        if (!CarriesNothing(*field))
            return FileError::make(FileError::Kind::UnknownContent, path, *field);
    }
    return {};
}

QString RecordLine(const ExpenseRecord& record) {
    QString line;
    line.reserve(record.day.size() + record.category.size() + record.content.size() + record.amount.size() +
                 record.remark.size() + 30);
    AppendQuoted(line, record.day);
    line += u',';
    AppendQuoted(line, record.category);
    line += u',';
    AppendQuoted(line, record.content);
    line += u',';
    AppendQuoted(line, record.amount);
    line += u',';
    AppendQuoted(line, record.remark);
    line += u',';
    line += FixedTrailingFields();
    return line;
}

QString CategoryLine(const QString& name) {
    return u'"' + name + QStringLiteral("\"\r\n");
}

namespace {

// The trailing fields as a delete writes them back: the small whole number each reads as ("vx" reads as 0).
int SmallWholeNumber(const QString& field) {
    const double value = RoundHalfEven(NumberFromText(field));
    return int(std::clamp(value, -32768.0, 32767.0));
}

// The line of a record as a delete writes it: fields 1 to 5 as read, quoted; 6 to 8 as numbers, unquoted.
QString DeletedFormLine(const ExpenseRecord& record) {
    QString line;
    for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
        AppendQuoted(line, *field);
        line += u',';
    }
    line += QString::number(SmallWholeNumber(record.reserved1));
    line += u',';
    line += QString::number(SmallWholeNumber(record.reserved2));
    line += u',';
    line += QString::number(SmallWholeNumber(record.tag));
    line += QStringLiteral("\r\n");
    return line;
}

// The number a delete writes back for one of fields 6 to 8, from its bytes; false for a field that carries text
// (see CarriesNothing): empty and "vx" read as 0, a whole number of at most five digits as itself.
bool TrailingNumber(QByteArrayView field, int* value) {
    const qsizetype size = field.size();
    if (size == 0 || (size == 2 && field[0] == 'v' && field[1] == 'x')) {
        *value = 0;
        return true;
    }
    const bool negative = field[0] == '-';
    const qsizetype digits = size - (negative ? 1 : 0);
    if (digits == 0 || digits > 5)
        return false;
    int number = 0;
    for (qsizetype i = size - digits; i < size; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        number = number * 10 + (field[i] - '0');
    }
    *value = std::clamp(negative ? -number : number, -32768, 32767);
    return true;
}

qsizetype CountLineEnds(QByteArrayView bytes);

// Appends to a byte array through a pointer: a delete of a large month writes some forty pieces per record, and
// QByteArray::append costs several times the copy itself. With a sink, the array is a block that is handed to the
// sink whenever it is full, so that a month of megabytes needs no block of its size. Given the bytes it is made from
// (`source`) and `mayCut`, it copies nothing while what it is given are the runs of them around one cut: a month
// whose other lines all stand as a delete writes them loses one line, and is written from the bytes read.
class ByteWriter {
public:
    ByteWriter(QByteArray& out, qsizetype capacity, QByteArrayView source = {}, bool mayCut = false,
               const std::function<bool(QByteArrayView)>* sink = nullptr)
        : m_out(out), m_capacity(sink ? SinkBlock : capacity), m_source(source), m_waiting(mayCut), m_sink(sink) {
        if (!m_waiting)
            start();
    }
    void put(const char* data, qsizetype size) {
        if (size == 0)
            return; // an empty field may have no bytes behind it at all
        if (m_waiting) {
            const char* const begin = m_source.data();
            if (m_runCount < 2 && data >= begin && data + size <= begin + m_source.size()) {
                m_runs[m_runCount++] = QByteArrayView(data, size);
                return;
            }
            start();
        }
        if (m_size + size > m_out.size()) {
            if (m_sink) {
                flush();
                if (size > m_out.size()) {
                    send(QByteArrayView(data, size)); // a run of the source, as it stands
                    return;
                }
            } else {
                m_out.resize(std::max(2 * m_out.size(), m_size + size));
                m_begin = m_out.data();
            }
        }
        std::memcpy(m_begin + m_size, data, size_t(size));
        m_size += size;
    }
    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }
    void put(int number) {
        char digits[8];
        put(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    }
    void finish() {
        if (m_waiting && !takeCut())
            start();
        if (m_cut)
            m_out.clear();
        if (m_waiting)
            return;
        if (m_sink) {
            flush();
            m_out = QByteArray();
        } else {
            m_out.truncate(m_size);
        }
    }
    // After finish: the bytes put are the source's first `head` and last `tail` bytes, and nothing was written.
    const std::optional<std::pair<qsizetype, qsizetype>>& cut() const { return m_cut; }
    // After finish, unless it was a cut: the line ends written.
    qsizetype lineEnds() const { return m_sink ? m_lineEnds : CountLineEnds(m_out); }

private:
    static constexpr qsizetype SinkBlock = 128 * 1024;

    void start() {
        m_waiting = false;
        m_out.resize(m_capacity);
        m_begin = m_out.data();
        for (int i = 0; i < m_runCount; ++i)
            put(m_runs[i]);
    }
    void flush() {
        if (m_size > 0)
            send(QByteArrayView(m_begin, m_size));
        m_size = 0;
    }
    void send(QByteArrayView bytes) {
        m_lineEnds += CountLineEnds(bytes);
        // After a piece that could not be written, the rest is only made: the write has failed anyway.
        m_sinkFailed = m_sinkFailed || !(*m_sink)(bytes);
    }
    bool takeCut() {
        const char* const begin = m_source.data();
        const char* const end = begin + m_source.size();
        const auto endOf = [](QByteArrayView run) { return run.data() + run.size(); };
        if (m_runCount == 0)
            m_cut = {0, 0};
        else if (m_runCount == 1 && m_runs[0].data() == begin)
            m_cut = {m_runs[0].size(), 0};
        else if (m_runCount == 1 && endOf(m_runs[0]) == end)
            m_cut = {0, m_runs[0].size()};
        else if (m_runCount == 2 && m_runs[0].data() == begin && endOf(m_runs[1]) == end &&
                 endOf(m_runs[0]) <= m_runs[1].data())
            m_cut = {m_runs[0].size(), m_runs[1].size()};
        return m_cut.has_value();
    }

    QByteArray& m_out;
    qsizetype m_capacity;
    char* m_begin = nullptr;
    qsizetype m_size = 0;
    QByteArrayView m_source;
    bool m_waiting;
    const std::function<bool(QByteArrayView)>* m_sink;
    bool m_sinkFailed = false;
    qsizetype m_lineEnds = 0;
    QByteArrayView m_runs[2];
    int m_runCount = 0;
    std::optional<std::pair<qsizetype, qsizetype>> m_cut;
};

// The length of the bytes from the opening quote of field 1 to the comma after field 5 when they read exactly
// "f1","f2","f3","f4","f5", (as the program writes them), so that they can be copied as they stand; 0 otherwise.
qsizetype WrittenSpan(QByteArrayView bytes, const std::array<QByteArrayView, 8>& fields) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* first = fields[0].data();
    if (first == nullptr || first <= begin || first[-1] != '"')
        return 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const char* at = fields[i].data();
        if (at == nullptr)
            return 0;
        const char* after = at + fields[i].size(); // the closing quote, then the comma
        if (end - after < 2 || after[0] != '"' || after[1] != ',')
            return 0;
        if (i < 4 && (fields[i + 1].data() != after + 3 || after[2] != '"'))
            return 0;
        if (i == 4)
            return after + 2 - (first - 1);
    }
    return 0;
}

// Fields 6 to 8 as a delete writes them: numbers, and the line's end.
void PutTrailingNumbers(ByteWriter& writer, const int (&numbers)[3]) {
    if (numbers[0] == 12 && numbers[1] == 12 && numbers[2] == 0) {
        writer.put("12,12,0\r\n", 9);
        return;
    }
    writer.put(numbers[0]);
    writer.put(",", 1);
    writer.put(numbers[1]);
    writer.put(",", 1);
    writer.put(numbers[2]);
    writer.put("\r\n", 2);
}

// The field-by-field walk of a delete over the records from `from` on, where a record begins with the reader in
// its first state (the start of the file, or just after a CR LF that ended a record), `count` records already
// passed; then the end of the delete: the refusal, or the check of the position.
FileError DeleteByFields(QByteArrayView bytes, qsizetype from, qsizetype count, int position, const QString& path,
                         ByteWriter& writer, QByteArray* out) {
    // The same reading as every reader's, on the bytes themselves: the separators all lie below 40, where no byte
    // of a double-byte character does, so a record is cut where the windows cut it, whatever bytes it holds.
    ByteFieldReader reader(bytes.sliced(from));
    QByteArrayView carried; // what a field that must carry nothing carried, or a field with a double quote
    bool quote = false;
    bool ok = true;
    const auto take = [&](const std::array<QByteArrayView, 8>& fields) -> bool {
        int numbers[3];
        for (std::size_t i = 0; i < 3; ++i) {
            if (!TrailingNumber(fields[5 + i], &numbers[i])) {
                carried = fields[5 + i];
                return false;
            }
        }
        if (count++ == position)
            return true;
        if (const qsizetype span = WrittenSpan(bytes, fields); span > 0) {
            writer.put(fields[0].data() - 1, span); // the usual case: fields 1 to 5 stand as they are written
        } else {
            for (std::size_t i = 0; i < 5; ++i) {
                // Only an unquoted field can hold a double quote, and no quoted one can carry it back.
                if (fields[i].contains('"')) {
                    quote = true;
                    return false;
                }
                writer.put("\"", 1);
                writer.put(fields[i]);
                writer.put("\",", 2);
            }
        }
        PutTrailingNumbers(writer, numbers);
        return true;
    };
    // After a refusal the rest is only read through: nothing more is written.
    WalkRecords<8>(reader, std::identity(), [&](std::array<QByteArrayView, 8>&& fields) { ok = ok && take(fields); });
    writer.finish();
    if (!ok) {
        out->clear();
        return FileError::make(FileError::Kind::UnknownContent, path,
                               quote ? QStringLiteral("\"") : DecodeCp950(carried));
    }
    if (position < 0 || position >= count) {
        out->clear();
        return FileError::make(FileError::Kind::InvalidPosition, path);
    }
    return {};
}

qsizetype CountLineEnds(QByteArrayView bytes) {
    qsizetype count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
#if defined(__SSE2__)
    const __m128i lineEnd = _mm_set1_epi8('\n');
    for (; end - at >= 16; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        count += std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineEnd))));
    }
#endif
    for (; at != end; ++at)
        count += *at == '\n';
    return count;
}

qsizetype DeleteCapacity(QByteArrayView bytes) {
    // Each record loses its blanks and gains quotes and numbers: a little more room than the bytes themselves.
    return bytes.size() + bytes.size() / 8 + 64;
}

// Fields are short: a look at the next 16 bytes costs a fraction of a call to memchr.
const char* FindQuote(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - from >= 16; from += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote))); found != 0)
            return from + std::countr_zero(found);
    }
#endif
    return static_cast<const char*>(std::memchr(from, '"', size_t(end - from)));
}

// One of fields 6 to 8 of a line as the program writes it, from `at` up to the separator `separator`: quoted, or
// a whole number without blanks. Sets `at` past the separator and `asWritten` false unless the field stands as a
// delete writes it; false for anything else, and for a field that carries text.
bool WrittenTrailingField(const char*& at, const char* end, char separator, int* value, bool& asWritten) {
    const char* from = at;
    if (at < end && *at == '"') {
        const char* close = FindQuote(at + 1, end);
        if (close == nullptr || !TrailingNumber(QByteArrayView(at + 1, close), value))
            return false;
        asWritten = false;
        at = close + 1;
    } else {
        while (at < end && at - from <= 6 && ((*at >= '0' && *at <= '9') || *at == '-'))
            ++at;
        if (at == from || !TrailingNumber(QByteArrayView(from, at), value))
            return false;
        char digits[8];
        const char* last = std::to_chars(digits, digits + sizeof digits, *value).ptr;
        if (last - digits != at - from || std::memcmp(digits, from, size_t(at - from)) != 0)
            asWritten = false;
    }
    if (at == end || *at != separator)
        return false;
    ++at;
    return true;
}

// The end of fields 1 to 5 of a line that starts with them exactly as the program writes them, "f1","f2","f3",
// "f4","f5", each found by a look for its closing quote: the place after the comma that follows field 5, or null for
// a line in any other form. `fields` (when given) receives the first four, as a field reader reads them.
const char* WrittenFieldsEnd(const char* line, const char* end, std::array<QByteArrayView, 4>* fields) {
    if (line == end || *line != '"')
        return nullptr;
    const char* at = line + 1;
    for (std::size_t i = 0; i < 5; ++i) {
        const char* close = FindQuote(at, end);
        if (close == nullptr || end - close < 3 || close[1] != ',' || (i < 4 && close[2] != '"'))
            return nullptr;
        if (fields && i < 4)
            (*fields)[i] = QByteArrayView(at, close);
        at = close + (i == 4 ? 2 : 3);
    }
    return at;
}

// The end of such a line from `at`, just after field 5: fields 6 to 8 as the program writes them ("12","12","vx" or
// small numbers) and CR LF; null for any other form. `numbers` and `asWritten` as WrittenTrailingField sets them.
const char* WrittenLineEnd(const char* at, const char* end, int (&numbers)[3], bool& asWritten) {
    if (end - at >= 9 && std::memcmp(at, "12,12,0\r\n", 9) == 0)
        return at + 9;
    if (end - at >= 16 && std::memcmp(at, "\"12\",\"12\",\"vx\"\r\n", 16) == 0) {
        asWritten = false;
        return at + 16;
    }
    if (!WrittenTrailingField(at, end, ',', &numbers[0], asWritten) ||
        !WrittenTrailingField(at, end, ',', &numbers[1], asWritten) ||
        !WrittenTrailingField(at, end, '\r', &numbers[2], asWritten) || at == end || *at != '\n')
        return nullptr;
    return at + 1;
}

FileError DeleteThrough(QByteArrayView bytes, int position, const QString& path, ByteWriter& writer, QByteArray* out,
                        DeleteShape* shape) {
    // Lines in the forms the program writes, "f1","f2","f3","f4","f5", then "12","12","vx" or small numbers and
    // CR LF, are taken with a search for each closing quote instead of the walk through every byte, and those
    // that already stand as a delete writes them (numbers, as a delete wrote the month before) are copied in runs.
    // At the first line in any other form the field-by-field walk takes over: each such line ends with its CR LF
    // and holds eight fields, so that walk starts there in the state it would be in had it read every line.
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* line = begin;
    const char* copied = begin; // where the run of lines not yet written begins
    qsizetype count = 0;
    while (const char* const fieldsEnd = WrittenFieldsEnd(line, end, nullptr)) {
        int numbers[3] = {12, 12, 0};
        bool asWritten = true;
        const char* const at = WrittenLineEnd(fieldsEnd, end, numbers, asWritten);
        if (at == nullptr)
            break;
        const bool deleted = count++ == position;
        if (deleted || !asWritten) {
            writer.put(copied, line - copied);
            copied = at;
        }
        if (!deleted && !asWritten) {
            writer.put(line, fieldsEnd - line);
            PutTrailingNumbers(writer, numbers);
        }
        line = at;
    }
    writer.put(copied, line - copied);
    const bool allLines = line == end;
    if (FileError error = DeleteByFields(bytes, line - begin, count, position, path, writer, out))
        return error;
    if (shape) {
        *shape = DeleteShape();
        if (const auto& cut = writer.cut()) {
            shape->cut = true;
            shape->head = cut->first;
            shape->tail = cut->second;
        }
        // Every line was taken by the search above, so each record left stands on its own line as a delete writes
        // it, unless a field holds a line end of its own.
        const qsizetype lineEnds =
            shape->cut ? CountLineEnds(bytes.first(shape->head)) + CountLineEnds(bytes.last(shape->tail))
                       : writer.lineEnds();
        if (allLines && lineEnds == count - 1)
            shape->plainRecords = int(count - 1);
    }
    return {};
}

} // namespace

FileError DeleteRecordFromBytesGeneric(QByteArrayView bytes, int position, const QString& path, QByteArray* out) {
    ByteWriter writer(*out, DeleteCapacity(bytes));
    return DeleteByFields(bytes, 0, 0, position, path, writer, out);
}

FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path, QByteArray* out,
                                DeleteShape* shape) {
    ByteWriter writer(*out, DeleteCapacity(bytes), bytes, shape != nullptr);
    return DeleteThrough(bytes, position, path, writer, out, shape);
}

FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path,
                                const std::function<bool(QByteArrayView)>& sink, DeleteShape* shape) {
    QByteArray block;
    ByteWriter writer(block, 0, bytes, true, &sink);
    DeleteShape found;
    return DeleteThrough(bytes, position, path, writer, &block, shape ? shape : &found);
}

void ForEachRecordView(QByteArrayView bytes,
                       const std::function<void(const std::array<QByteArrayView, 4>&)>& onRecord) {
    // As the delete reads them: each line taken by the look ends with its CR LF and holds eight fields, so that the
    // walk starts after it in the state it would be in had it read every line.
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* line = begin;
    std::array<QByteArrayView, 4> fields;
    while (const char* const fieldsEnd = WrittenFieldsEnd(line, end, &fields)) {
        int numbers[3];
        bool asWritten = true;
        const char* const next = WrittenLineEnd(fieldsEnd, end, numbers, asWritten);
        if (next == nullptr)
            break;
        onRecord(fields);
        line = next;
    }
    ByteFieldReader reader(bytes.sliced(line - begin));
    WalkRecords<4>(reader, std::identity(), onRecord);
}

std::optional<std::pair<qsizetype, qsizetype>> PlainRecordLine(QByteArrayView bytes, int records, int position) {
    if (position < 0 || position >= records || bytes.isEmpty() || bytes.back() != '\n')
        return std::nullopt;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const auto lineEndAfter = [end](const char* at) {
        const void* found = std::memchr(at, '\n', size_t(end - at));
        return found ? static_cast<const char*>(found) + 1 : nullptr;
    };
    // From the nearer end: the newest records, which a delete takes most often, are the last lines.
    const char* start = begin;
    const char* stop = end;
    if (position < records / 2) {
        for (int i = 0; i < position && start; ++i)
            start = lineEndAfter(start);
        stop = start ? lineEndAfter(start) : nullptr;
    } else {
        for (int i = records - 1; i > position && stop != begin; --i) {
            --stop;
            while (stop != begin && stop[-1] != '\n')
                --stop;
        }
        start = stop == begin ? nullptr : stop - 1;
        while (start && start != begin && start[-1] != '\n')
            --start;
    }
    if (!start || !stop || start == stop)
        return std::nullopt;
    return std::pair<qsizetype, qsizetype>(start - begin, stop - begin);
}

FileError DeleteFromDecodedText(QByteArrayView old, int position, const QString& path, QByteArray* out) {
    const QList<ExpenseRecord> records = ParseRecords(DecodeDataFile(old));
    if (position < 0 || position >= records.size())
        return FileError::make(FileError::Kind::InvalidPosition, path);
    QString text;
    for (int i = 0; i < records.size(); ++i) {
        const ExpenseRecord& record = records[i];
        if (FileError error = CheckTrailingFields(record, path))
            return error;
        if (i == position)
            continue;
        for (const QString* field : {&record.day, &record.category, &record.content, &record.amount, &record.remark}) {
            if (field->contains(u'"'))
                return FileError::make(FileError::Kind::UnknownContent, path, QStringLiteral("\""));
        }
        text += DeletedFormLine(record);
    }
    const QString lost = FirstNonCp950Character(text);
    if (!lost.isEmpty())
        return FileError::make(FileError::Kind::NotRepresentable, path, lost);
    return EncodeChecked(text, path, out);
}
