// The month reader on any bytes: decoding, the records, the month table and its layout, and what a rewrite or a
// delete makes of what was read.
#include "codec.h"
#include "fuzz_support.h"
#include "month_lines.h"
#include "month_table.h"
#include "record_store.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Year = QStringLiteral("2006年");
const QString Month = QStringLiteral("3月");

bool Storable(const QString& field) {
    return !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n') && IsCp950Text(field);
}

bool StorableRecord(const ExpenseRecord& r) {
    return Storable(r.day) && Storable(r.category) && Storable(r.content) && Storable(r.amount) && Storable(r.remark);
}

QString Describe(const ExpenseRecord& r) {
    return QStringList{r.day, r.category, r.content, r.amount, r.remark, r.reserved1, r.reserved2, r.tag}.join(
        QStringLiteral(" | "));
}

bool SameMainFields(const ExpenseRecord& a, const ExpenseRecord& b) {
    return a.day == b.day && a.category == b.category && a.content == b.content && a.amount == b.amount &&
           a.remark == b.remark;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The plain decode and the file decode, as the windows use them.
    const QList<ExpenseRecord> plain = ParseRecords(DecodeCp950(bytes));
    const QString text = DecodeDataFile(bytes);
    const QList<ExpenseRecord> records = ParseRecords(text);
    FUZZ_CHECK(plain.size() <= qsizetype(size), QString());

    // The same bytes through a real file give the same records.
    RecordStore store(FuzzFolder());
    const QString path = store.MonthFilePath(Year, Month);
    WriteFuzzFile(QFileInfo(path).fileName(), data, size);
    FileError error;
    const QList<ExpenseRecord> fromFile = store.ReadMonth(Year, Month, &error);
    FUZZ_CHECK(error.ok(), error.detail);
    FUZZ_CHECK(fromFile == records, QString());

    // The table and its layout, as the entry window and the browser build them.
    MonthTable table;
    FillMonthTable(records, table);
    FUZZ_CHECK(table.recordCount == records.size() && table.rows.size() == records.size() + 1, QString());
    // The table read straight from the bytes holds what the record reader gives.
    MonthTable direct;
    FUZZ_CHECK(ReadMonthTable(store, Year, Month, direct) == table.recordCount, QString());
    FUZZ_CHECK(direct.rows == table.rows, QString());
    // The reading tells of bytes that could not be decoded exactly when a cell shows U+FFFD for them: in the
    // program's own files no character decodes to U+FFFD, in the others a file may hold the character itself.
    bool replaced = false;
    for (int r = 0; r < direct.recordCount; ++r)
        for (const QString& cell : direct.rows[r])
            replaced = replaced || cell.contains(QChar::ReplacementCharacter);
    const bool ownFile = DetectDataFileEncoding(bytes) == DataFileEncoding::Cp950;
    FUZZ_CHECK(ownFile ? direct.undecodable == replaced : !direct.undecodable || replaced, QString());
    bool recordsUndecodable = false;
    store.ReadMonth(Year, Month, &error, &recordsUndecodable);
    FUZZ_CHECK(recordsUndecodable || !direct.undecodable, QString());
    // The compact month of the lists holds the same cells and lays out the same lines, before the first layout
    // and after it.
    MonthLines compact;
    FUZZ_CHECK(ReadMonthLines(store, Year, Month, compact) == direct.recordCount, QString());
    FUZZ_CHECK(compact.toTable().rows == direct.rows && compact.undecodable() == direct.undecodable, QString());
    for (const ShownColumns& shown : {AllColumns, ShownColumns{true, false, true, false, false, true}}) {
        const MonthLines::Layout layout = compact.layOut(shown);
        const AlignedLines reference = AlignColumns(direct, direct.recordCount, shown);
        for (int p = 0; p < compact.lineCount(); ++p)
            FUZZ_CHECK(compact.line(layout, p) == reference.lines.at(p), QString::number(p));
    }
    const AlignedLines aligned = AlignColumns(table, table.recordCount);
    FUZZ_CHECK(aligned.lines.size() == records.size() + 1, QString());

    // What a rewrite writes is read back as it was, whenever the store agrees to write it.
    QString written;
    QList<ExpenseRecord> storable;
    for (const ExpenseRecord& record : records) {
        if (!StorableRecord(record))
            continue;
        storable.append(record);
        written += RecordLine(record);
    }
    QByteArray encoded;
    FUZZ_CHECK(EncodeCp950(written, &encoded), written);
    const QList<ExpenseRecord> reread = ParseRecords(DecodeCp950(encoded));
    FUZZ_CHECK(reread.size() == storable.size(), written);
    for (qsizetype i = 0; i < reread.size(); ++i) {
        FUZZ_CHECK(SameMainFields(reread[i], storable[i]), Describe(storable[i]) + u'\n' + Describe(reread[i]));
        FUZZ_CHECK(reread[i].reserved1 == u"12" && reread[i].tag == u"vx", Describe(reread[i]));
    }

    // A rewrite of what was read either refuses and leaves the file as it was, or gives the same records back.
    const QByteArrayView original(reinterpret_cast<const char*>(data), qsizetype(size));
    const FileError rewritten = store.RewriteMonth(Year, Month, records);
    if (rewritten.ok()) {
        const QList<ExpenseRecord> after = store.ReadMonth(Year, Month, &error);
        FUZZ_CHECK(after.size() == records.size(), QString());
        for (qsizetype i = 0; i < after.size(); ++i)
            FUZZ_CHECK(SameMainFields(after[i], records[i]), Describe(records[i]) + u'\n' + Describe(after[i]));
    } else {
        FUZZ_CHECK(ReadWholeFile(path) == original, rewritten.message);
    }
    WriteFuzzFile(QFileInfo(path).fileName(), data, size);

    // The delete's faster way through lines in the program's own forms gives exactly what the walk through every
    // field gives, at the start, in the middle, at the end and past it.
    const int recordCount = int(plain.size());
    for (const int position : {0, recordCount / 2, recordCount - 1, recordCount, -1}) {
        QByteArray fast;
        QByteArray walked;
        const FileError quick = DeleteRecordFromBytes(bytes, position, path, &fast);
        const FileError walk = DeleteRecordFromBytesGeneric(bytes, position, path, &walked);
        FUZZ_CHECK(quick.kind == walk.kind && quick.detail == walk.detail && fast == walked,
                   QStringLiteral("record %1: %2 / %3").arg(position).arg(quick.message, walk.message));
    }

    // A delete keeps every other record's fields 1 to 5: in the program's own files byte for byte, so that the new
    // file decoded as code page 950 gives exactly the fields read before (read by its own detection it could even
    // pass for UTF-8 now), in files of other editors as text stored again in code page 950.
    if (!records.isEmpty()) {
        const FileError deleted = store.DeleteRecordAt(Year, Month, 0);
        if (deleted.ok()) {
            const QByteArray now = ReadWholeFile(path);
            const QList<ExpenseRecord> after = ownFile ? ParseRecords(DecodeCp950(now)) : store.ReadMonth(Year, Month);
            FUZZ_CHECK(after.size() == records.size() - 1,
                       QStringLiteral("%1 records before, %2 after").arg(records.size()).arg(after.size()));
            for (qsizetype i = 0; i < after.size(); ++i) {
                FUZZ_CHECK(SameMainFields(after[i], records[i + 1]),
                           Describe(records[i + 1]) + u'\n' + Describe(after[i]));
                for (const QString* f : {&after[i].reserved1, &after[i].reserved2, &after[i].tag}) {
                    bool number = false;
                    f->toInt(&number);
                    FUZZ_CHECK(number, Describe(after[i]));
                }
            }
        } else {
            FUZZ_CHECK(ReadWholeFile(path) == original, deleted.message);
            FUZZ_CHECK(deleted.kind == FileError::Kind::UnknownContent ||
                           (!ownFile && deleted.kind == FileError::Kind::NotRepresentable),
                       deleted.message);
        }
        FUZZ_CHECK(!QFile::exists(store.temporaryMonthFilePath(Year, Month)), QString());
    }
    return 0;
}
