#pragma once

#include "einvoice_reader.h"
#include "file_stamp.h"
#include "record_store.h"
#include "seller_memory.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The import of a carrier's e-invoices into the month files, without a screen: which invoices are offered, what
// each row needs before it can be taken, and the appends.
namespace InvoiceImport {

// Why a row cannot be taken as it stands; the first that applies.
enum class Problem {
    None,
    Recorded,    // its invoice number already stands in a remark of its month
    OutOfRange,  // a year that the entry window does not offer
    Unstorable,  // the description holds a character that code page 950 lacks
    Description, // no description, a double quote, or more than 50 characters
    Amount,      // not a whole positive number of at most 10 digits (a fully discounted invoice)
    NoCategory,  // no category chosen yet
};

struct Row {
    EInvoice invoice;
    QString seller;      // the seller's short name, by which the memory knows it
    QString category;    // empty until chosen
    QString description; // the offered one at first
    QString offered;     // the description offered: the one remembered, a chain's known name, or the short name
    QString amount;      // the invoice's total at first
    QString remark;      // the invoice number
    bool ticked = false;
    bool recorded = false;
};

struct Plan {
    QList<Row> rows; // by date, then in file order; voided invoices are not among them
    int voided = 0;
    int cutLine = 0;
};

// The rows of a file read without error. Categories come from the memory when the category list still holds
// them; a row is ticked when it can be taken as it stands.
Plan Prepare(const RecordStore& store, const EInvoiceFile& file, const SellerMemory& memory,
             const QStringList& categories, QDate today);

// Takes an edit of a row: a row that could not be taken before and can now is ticked, and one that no longer can is
// not.
void Edit(Row& row, const std::function<void(Row&)>& change, QDate today);

// A category picked on one row goes to the other rows of the same seller that have none yet; returns those rows. A
// row that has one keeps it, so that a pick made for one purchase changes no other.
QList<int> PickCategory(QList<Row>& rows, int index, const QString& category, QDate today);

// Keeps the choices of the rows that go in: each seller's category, and the description typed instead of the one
// offered.
void Remember(const QList<Row>& rows, SellerMemory& memory);

Problem ProblemOf(const Row& row, QDate today);
// A short note for the row's last column; empty for a row that can be taken.
QString ProblemText(const Row& row, QDate today);
bool IsWholePositive(const QString& amount);

// The record appended for a row: the day of the invoice, its category, description, amount and invoice number.
ExpenseRecord RecordOf(const Row& row);

// The sum of the ticked rows' amounts.
qint64 TickedTotal(const QList<Row>& rows);
int TickedCount(const QList<Row>& rows);

// What one month file received: its size before (0 when `created`) and after, and the records in file order. The
// bytes from `sizeBefore` to `sizeAfter` are the import's (a line end put after an unfinished last line included).
struct AppendedMonth {
    QString yearText;
    QString monthText;
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    bool created = false;
    QList<ExpenseRecord> records;
    FileEdit edit; // the file's bytes before and after, for taking the import back
};

struct Outcome {
    QList<AppendedMonth> written; // in the order written: month by month, oldest first
    QStringList notWritten;       // "2026年10月" for each month that received nothing
    FileError error;              // the failure that stopped the import; none when all went in

    int recordCount() const;
};

// Appends the ticked rows that can be taken, each month's records in one write (all of them or none), oldest month
// first; the first failure stops it, and the months after it are not touched.
Outcome Apply(RecordStore& store, const QList<Row>& rows, QDate today);

// The message after an import: what was added to which month, or which months were written before a failure.
QString OutcomeMessage(const Outcome& outcome);

} // namespace InvoiceImport
