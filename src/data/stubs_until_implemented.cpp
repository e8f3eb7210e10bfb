// Placeholder bodies so that every layer builds while the data layer is written. Replaced file by file.
#include "codec.h"
#include "month_table.h"
#include "numbers.h"
#include "record_store.h"
#include "settings.h"

// Gives the data layer's functions simple fixed or pass-through results, so that callers can link
// and run against them. The code page functions treat text as Latin-1, the functions that read
// files return empty results without touching the FileError they are handed, and the ones that
// write return a default FileError and leave the disk alone. What is really worked out here are
// the path texts, the title row and the arithmetic of Currency, which counts in ten-thousandths.
bool EncodeCp950(QStringView text, QByteArray* out) { *out = text.toLatin1(); return true; }
QByteArray EncodeCp950Lossy(QStringView text) { return text.toLatin1(); }
QString DecodeCp950(QByteArrayView bytes) { return QString::fromLatin1(bytes); }
bool IsCp950Text(QStringView) { return true; }
int DisplayWidth(QStringView text) { return int(text.size()); }
// Text that is no number, the empty text included, counts as 0.
double NumberFromText(QStringView text) { return text.toDouble(); }
// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3".
// From 1e15 upwards the text takes an exponent.
QString NumberToText(double value) { return QString::number(value, 'g', 15); }
double RoundHalfEven(double value) { return value; }
// The cast cuts towards zero: 12.5 becomes 125000 units, and 1.00019 becomes 10001. The product
// has to fit a qint64.
Currency Currency::FromDouble(double value) { return FromUnits(qint64(value * 10000)); }
double Currency::toDouble() const { return double(m_units) / 10000; }
QString Currency::toText() const { return NumberToText(toDouble()); }
// Units are whole numbers, so sums carry no rounding: 0.1 and 0.2 are 1000 and 2000 units and give
// exactly 3000.
Currency operator+(Currency a, Currency b) { return Currency::FromUnits(a.m_units + b.m_units); }
Currency operator-(Currency a, Currency b) { return Currency::FromUnits(a.m_units - b.m_units); }
FileError FileError::make(Kind kind, const QString& path, const QString& detail) { return {kind, path, detail}; }
QStringList ReadFields(QStringView) { return {}; }
QList<ExpenseRecord> ParseRecords(QStringView) { return {}; }
QString RecordLine(const ExpenseRecord&) { return {}; }
RecordStore::RecordStore(QString programFolder) : m_folder(std::move(programFolder)) {}
// Year and month go in as they stand, with their own suffixes: "2024年" and "5月" give
// "2024年5月份支出記錄.txt" in the folder.
QString RecordStore::MonthFilePath(const QString& y, const QString& m) const { return m_folder + QLatin1Char('/') + y + m + QStringLiteral("份支出記錄.txt"); }
QString RecordStore::TemporaryMonthFilePath(const QString& y, const QString& m) const { return m_folder + QLatin1Char('/') + y + m + QStringLiteral("份支出記錄._txt"); }
bool RecordStore::MonthFileExists(const QString&, const QString&) const { return false; }
FileError RecordStore::AppendRecord(const QString&, const QString&, const ExpenseRecord&) { return {}; }
QList<ExpenseRecord> RecordStore::ReadMonth(const QString&, const QString&, FileError*) const { return {}; }
FileError RecordStore::RewriteMonth(const QString&, const QString&, const QList<ExpenseRecord>&) { return {}; }
FileError RecordStore::DeleteRecordAt(const QString&, const QString&, int) { return {}; }
QString RecordStore::CategoryFilePath() const { return m_folder + QStringLiteral("/開支種類.txt"); }
QStringList RecordStore::ReadCategories(FileError*) const { return {}; }
FileError RecordStore::AppendCategory(const QString&) { return {}; }
FileError RecordStore::RewriteCategories(const QStringList&) { return {}; }
QByteArray ReadWholeFile(const QString&, FileError*) { return {}; }
FileError WriteWholeFile(const QString&, const QByteArray&) { return {}; }
QString SettingsFolderPath(const QString& f) { return f + QStringLiteral("/設定"); }
QString SettingsFilePath(const QString& f) { return f + QStringLiteral("/設定/設定記錄.bat"); }
// The record keeps whatever the caller put in it, so values set beforehand stay in force.
FileError LoadSettings(const QString&, SettingsRecord&) { return {}; }
void ParseSettings(QStringView, SettingsRecord&) {}
FileError SaveSettings(const QString&, const SettingsRecord&) { return {}; }
QString SettingsLine(const SettingsRecord&) { return {}; }
QString Encode(const QString& t) { return t; }
QString Encode(const QString& t, int) { return t; }
QString Decode(const QString& s) { return s; }
QString HashPassword(const QString& p) { return p; }
bool IsPasswordHash(const QString&) { return false; }
// An empty `s` matches nothing, not even an empty `t`.
bool VerifyPassword(const QString& s, const QString& t) { return !s.isEmpty() && s == t; }
// The order of the columns matters to readers that go by index: EntryRules::MonthTotal takes the
// amount from column 3.
MonthTable::Row MonthTable::TitleRow() { return {QStringLiteral("日期"), QStringLiteral("類別"), QStringLiteral("開支內容"), QStringLiteral("金額"), QStringLiteral("備註"), QStringLiteral("累積花費")}; }
// The title row sits at rows[0] while recordCount is 0, so loops bounded by recordCount do not
// take it for a record.
void FillMonthTable(const QList<ExpenseRecord>&, MonthTable& t) { t.rows = {MonthTable::TitleRow()}; t.recordCount = 0; }
int ReadMonthTable(const RecordStore&, const QString&, const QString&, MonthTable& t, FileError*) { FillMonthTable({}, t); return 0; }
AlignedLines AlignColumns(MonthTable&, int, const ShownColumns&) { return {}; }
