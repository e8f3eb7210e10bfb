#pragma once

#include "file_error.h"
#include "month_table.h"
#include "number_chars.h"
#include "numbers.h"
#include "record_store.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <utility>

// The month as the lists show it, kept small: the five cells of every record stand one after another in one
// string, each record keeps where its cells end and its running total as a number, and a list line is made only
// when it is asked for. The lines are those of AlignColumns over the same month, character for character, and the
// rows as the month table holds them: row recordCount() is the title row. Copies share their storage.
class MonthLines {
public:
    using Widths = std::array<int, MonthTable::ColumnCount>;

    // How a list shows the month: the shown columns and their widths, fixed when the list is laid out.
    struct Layout {
        ShownColumns shown = AllColumns;
        Widths widths{};
        bool trimmed = false; // the cells without their trailing spaces
        bool operator==(const Layout&) const = default;
    };

    int recordCount() const { return int(m_records.size()); }
    // Some bytes of the month file could not be decoded: they stand as U+FFFD in the cells. The file is as it was.
    bool undecodable() const { return m_undecodable; }
    // The month's total: the sum of the amounts, each rounded to the currency, added up while reading.
    Currency total() const { return m_total; }

    // A cell as the month table holds it: before the first layout as read, afterwards without its trailing spaces.
    QString cell(int row, int column) const;
    MonthTable::Row row(int row) const;
    ExpenseRecord record(int row) const { return RecordOfRow(this->row(row)); }
    QList<ExpenseRecord> records() const;
    // The month as a table of strings, as ReadMonthTable makes it (and as far laid out).
    MonthTable toTable() const;

    // Lays the month out for a list, as AlignColumns does: the widths over every column, shown or not, from the
    // cells as they stand now; afterwards the cells have lost their trailing spaces.
    Layout layOut(const ShownColumns& shown = AllColumns);
    // What layOut would give now, without laying the month out.
    Layout nextLayout(const ShownColumns& shown = AllColumns) const { return {shown, widths(m_trimmed), m_trimmed}; }
    // The same records and cells as `other`, because the two share their storage: their lines are the same.
    bool sharesLinesWith(const MonthLines& other) const {
        return m_text.isSharedWith(other.m_text) && m_records.isSharedWith(other.m_records) &&
               m_totalTexts.isSharedWith(other.m_totalTexts);
    }
    // The number of lines of a list laid out from the month: the title line and one line per record.
    int lineCount() const { return recordCount() + 1; }
    // The line at list position `position` (0 is the title line, the first record the last line).
    QString line(const Layout& layout, int position) const;

    // Exchanges two records with their running totals, as two list lines trade places.
    void swapRecords(int first, int second);

    // After a write of the window's own, the month as reading the file again would give it, made from the month
    // as it stands: without a record (the file lost that record and nothing else), or with the records of the
    // bytes that were appended to the file (`before` its bytes as this month was read from them, `after` as the
    // append left them). False, with the month unchanged, whenever that cannot be told for sure: the file must then
    // be read.
    bool removeRecord(int row);
    bool appendWritten(QByteArrayView before, QByteArrayView after);
    // Whether they would change the month, asked before: a holder lets go of its copies only for a change that comes.
    bool canRemoveRecord(int row) const;
    bool canAppendWritten(QByteArrayView before, QByteArrayView after) const;
    // The records for which `keep(row)` holds, their cells as they stand now, with running totals of their own: a
    // query's result.
    template <typename Keep> MonthLines subset(Keep&& keep) const {
        MonthLines result;
        Builder builder(result);
        for (int r = 0; r < recordCount(); ++r) {
            if (keep(r))
                builder.add(row(r));
        }
        builder.finish();
        return result;
    }

    // Adds records at the end, with the running totals and widths of a reading.
    class Builder {
    public:
        explicit Builder(MonthLines& lines);
        // Goes on after the last record of `lines`, as if the reading had not ended there.
        struct Continue {};
        Builder(MonthLines& lines, Continue);
        template <typename Cells> void add(const Cells& cells) {
            std::array<QStringView, 5> views;
            for (size_t k = 0; k < 5; ++k)
                views[k] = cells[k];
            addViews(views);
        }
        void addViews(const std::array<QStringView, 5>& cells);
        // A record whose cells the reader has already put at the end of the text, from `start` on.
        void addAppended(qsizetype start, const std::array<qsizetype, 5>& ends);
        // The records of code page 950 bytes, each kept field decoded straight onto the end of the text.
        void addCp950(QByteArrayView bytes);
        void finish();

    private:
        MonthLines& m_lines;
        double m_runningTotal = 0;
    };

private:
    friend int ReadMonthLines(const RecordStore&, const QString&, const QString&, MonthLines&, FileError*, FileStamp*);
    friend void FillMonthLines(const QList<ExpenseRecord>&, MonthLines&);

    struct Record {
        qsizetype start;     // where the first cell begins in m_text
        qsizetype ends[5];   // where each cell ends; the next begins there
        double runningTotal; // as its text reads back
        quint8 totalLength;  // the length of its text
    };
    QStringView cellView(int row, int column, bool trimmed) const;
    // The widths of the record's five cells, with and without their trailing spaces.
    std::pair<Widths, Widths> cellWidths(const Record& record) const;
    void widenFor(const Record& record);
    // Finds the widths of the columns again over every record.
    void recountWidths(const std::array<bool, 5>& columns);
    int totalText(int row, char* buffer) const;
    const Widths& widths(bool trimmed) const { return trimmed ? m_trimmedWidths : m_widths; }

    QString m_text;
    QList<Record> m_records;
    // The few running totals whose text is not that of the number it reads back as (a total past the largest
    // number reads back as 0): their texts, by row.
    QHash<int, QString> m_totalTexts;
    Widths m_widths = TitleWidths();        // the widest cell per column as read, the title row included
    Widths m_trimmedWidths = TitleWidths(); // the same without trailing spaces
    // How many records are as wide as the widest in each of the five cell columns, and how many running totals
    // have a text of each length: a record deleted changes a width only when it was the last of the widest.
    std::array<int, 5> m_widest{}, m_widestTrimmed{};
    std::array<int, NumberTextCapacity + 1> m_totalLengths{};
    Currency m_total;
    bool m_undecodable = false;
    bool m_trimmed = false;
    // What a change in place must know of the reading to come out as a new reading would.
    bool m_readCp950 = false;     // read straight from code page 950 bytes
    bool m_endsMidRecord = false; // the last record was cut short by the end of the file
    bool m_largeTotals = false;   // some running total lies where a sum of whole numbers is no longer exact
    bool m_swapped = false;       // records traded places since the reading, with their running totals

    static Widths TitleWidths();
};

// Reads the month file, as ReadMonthTable does, and returns the record count. The month held before is let go
// first, so that only one month is in memory after the reading.
int ReadMonthLines(const RecordStore& store, const QString& yearText, const QString& monthText, MonthLines& lines,
                   FileError* error = nullptr, FileStamp* stamp = nullptr);
// The month of the given records, as FillMonthTable makes it.
void FillMonthLines(const QList<ExpenseRecord>& records, MonthLines& lines);
