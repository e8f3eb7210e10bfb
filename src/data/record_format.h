#pragma once

#include "codec.h"
#include "field_reader.h"
#include "file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

// What the data files hold, as text and bytes, with no file in sight: the record and its line forms, the reading
// rule, and the texts that name a month.

// One expense line. On disk: "day","category","content","amount","remark","12","12","vx" CR LF, in code page 950.
struct ExpenseRecord {
    QString day;      // "1日" to "31日"
    QString category; // at most 20 characters
    QString content;  // the description, at most 50 characters
    QString amount;   // exactly as typed: "12.50" stays "12.50"
    QString remark;   // possibly empty
    // Fields 6 to 8 carry no information. Appends and rewrites write "12","12","vx"; a delete writes back the
    // numbers it read (12,12,0). Readers accept both forms; these hold the texts as read.
    QString reserved1 = QStringLiteral("12");
    QString reserved2 = QStringLiteral("12");
    QString tag = QStringLiteral("vx");

    bool operator==(const ExpenseRecord&) const = default;
};

// ---------------------------------------------------------------------------------------------------------------
// The month texts

// The first year the program offers: the year lists run from it to the current year.
constexpr int FirstYear = 2006;

// "2026年" and "3月": the texts that name a month in the boxes and in the file names.
QString YearText(int year);
QString MonthText(int month);

// Whether a year text and a month text name a month: "<year>年" with a year of four digits from 1900 on, and
// "<month>月" with a month from 1 to 12 without a leading zero ("2026年", "3月"). The store touches no file for
// texts that do not: a month file under any other name would be one that no window ever reads.
bool IsMonth(const QString& yearText, const QString& monthText);

// ---------------------------------------------------------------------------------------------------------------
// Reading

// The reading rule of every data file: fields separated by commas and line ends; a field that begins with a
// double quote runs to the next double quote (commas inside belong to it, the quotes are dropped); an unquoted
// field runs to the next comma or line end and loses its surrounding blanks. Any content is read without a crash;
// an unbalanced quote runs to the end of the text.
QStringList ReadFields(QStringView text);

// Eight fields make a record. Walks the fields of `reader` and hands each record's first `Kept` fields, made by
// `make(field)`, to `onRecord(std::array<T, Kept>&&)`; the fields past `Kept` are skipped unmade. A record cut short
// by the end of the text keeps what it has; its missing fields are default (empty).
template <std::size_t Kept, typename Reader, typename Make, typename OnRecord>
void WalkRecords(Reader& reader, Make&& make, OnRecord&& onRecord) {
    static_assert(Kept >= 1 && Kept <= 8);
    using Field = std::decay_t<decltype(make(std::declval<typename Reader::ViewType>()))>;
    typename Reader::ViewType field;
    std::array<Field, Kept> fields;
    std::size_t k = 0;
    while (reader.next(&field)) {
        if (k < Kept)
            fields[k] = make(field);
        if (++k == 8) {
            onRecord(std::move(fields));
            fields = {};
            k = 0;
        }
    }
    if (k > 0)
        onRecord(std::move(fields));
}

// The records of a month file, handed to `onRecord(std::array<QString, Kept>&&)` with their first `Kept` fields; a
// record cut short by the end of the file keeps what it has, its missing fields empty. The program's own files
// (code page 950) are read straight from the bytes, with no decoded copy of the whole file, and a field that
// repeats is decoded once and shared; a file saved in another encoding by another editor is decoded whole first.
// `undecodable` (when given) tells whether some bytes of the kept fields could not be decoded and stand as U+FFFD.
template <std::size_t Kept, typename OnRecord>
void ForEachRecord(QByteArrayView bytes, OnRecord&& onRecord, bool* undecodable = nullptr) {
    bool lost = false;
    if (DetectDataFileEncoding(bytes) == DataFileEncoding::Cp950) {
        FieldTextCache cache;
        ByteFieldReader reader(bytes);
        WalkRecords<Kept>(
            reader, [&cache](QByteArrayView f) { return cache.get(f); }, onRecord);
        lost = cache.undecodable();
    } else {
        bool anywhere = false;
        const QString text = DecodeDataFile(bytes, &anywhere);
        FieldReader reader(text);
        // Bytes that could not be decoded may lie outside every field, where nobody sees them.
        WalkRecords<Kept>(
            reader,
            [&](QStringView f) {
                if (anywhere && !lost && f.contains(QChar::ReplacementCharacter))
                    lost = true;
                return f.toString();
            },
            onRecord);
    }
    if (undecodable)
        *undecodable = lost;
}

// Records from decoded file text: eight fields each, regardless of line ends. A final record cut short by the end
// of the text keeps what it has; its missing fields are empty.
QList<ExpenseRecord> ParseRecords(QStringView text);

// ---------------------------------------------------------------------------------------------------------------
// Writing

// The line of one record as appended or rewritten ("12","12","vx"), CR LF included.
QString RecordLine(const ExpenseRecord& record);
// The line of one category as appended or rewritten, CR LF included.
QString CategoryLine(const QString& name);

// A field must hold no double quote and no line break, which the reading rule cannot carry, and only characters
// of the code page, since the converter would write '?' for the others and silently change the record
// (NotRepresentable, naming `path`).
FileError CheckStorable(const QString& text, const QString& path);
// CheckStorable for fields 1 to 5 of a record.
FileError CheckRecord(const ExpenseRecord& record, const QString& path);
// Refuses (UnknownContent) a record whose fields 6 to 8 carry text: a line with a field too few or too many in a
// file edited elsewhere shifts the next line's first field into them, and a rewrite would drop it.
FileError CheckTrailingFields(const ExpenseRecord& record, const QString& path);
// Encodes text into code page 950, or refuses (NotRepresentable) text that the page cannot hold.
FileError EncodeChecked(const QString& text, const QString& path, QByteArray* bytes);

// The bytes of a month in code page 950 without the record at `position`, as a delete writes them: every other
// record's fields 1 to 5 copied byte for byte between quotes, fields 6 to 8 as the small whole numbers they read
// as. Refuses (UnknownContent) a record whose fields 6 to 8 carry text, or whose fields 1 to 5 hold a double quote,
// which a quoted field cannot carry; InvalidPosition when the month has no such record.
//
// `shape` (when given) receives what the delete found out about the month it made. For a cut, `out` is left empty.
struct DeleteShape {
    // The month made is `bytes` without one run of them: their first `head` and last `tail` bytes.
    bool cut = false;
    qsizetype head = 0;
    qsizetype tail = 0;
    // The number of records of the month made when each stands on a line of its own in the form a delete writes,
    // so that the next delete can find a record by its line (PlainRecordLine); -1 otherwise.
    int plainRecords = -1;
};
FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path, QByteArray* out,
                                DeleteShape* shape = nullptr);
// The same, handing the month made to `sink` a block at a time as it is made, so that a month of megabytes needs no
// second block of its size. A cut hands it nothing: its bytes are the runs that `shape` names. What `sink` refused
// is not handed again; the result is still that of the whole delete.
FileError DeleteRecordFromBytes(QByteArrayView bytes, int position, const QString& path,
                                const std::function<bool(QByteArrayView)>& sink, DeleteShape* shape);
// The records of a month in code page 950 with their first four fields, as views into `bytes`, exactly as WalkRecords
// over a ByteFieldReader gives them; lines in the forms the program writes are taken by a look for each closing
// quote instead of a walk through every byte, and the walk takes over at the first line in any other form.
void ForEachRecordView(QByteArrayView bytes, const std::function<void(const std::array<QByteArrayView, 4>&)>& onRecord);
// Where the record at `position` stands in a month made by a delete whose shape had `records` plain records: from
// its line's start to after its line end; none for a position outside. A delete of that record from these bytes
// cuts exactly these out.
std::optional<std::pair<qsizetype, qsizetype>> PlainRecordLine(QByteArrayView bytes, int records, int position);
// The same result, always by the field-by-field walk through every byte. DeleteRecordFromBytes takes lines in the
// program's own forms by a faster search and must give exactly what this gives, refusals included.
FileError DeleteRecordFromBytesGeneric(QByteArrayView bytes, int position, const QString& path, QByteArray* out);
// The same for a month saved in another encoding by another editor: decoded whole and stored again in code page
// 950, as a rewrite does. Nothing that could not come back is written: no character that the page lacks, no bytes
// that could not be decoded in the first place (U+FFFD), no double quote.
FileError DeleteFromDecodedText(QByteArrayView bytes, int position, const QString& path, QByteArray* out);
