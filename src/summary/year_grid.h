#pragma once

#include "spreadsheet_html.h"
#include "yearly_totals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The grid of a year as a table for paper and for a spreadsheet: the name column, the months that the grid shows
// (1 to the last month with a file) and a column of the year's totals; the category rows, then the total row.
struct YearGrid {
    struct Row {
        QString name;
        QStringList amounts;   // the months, then the year's total; the texts the grid shows
        bool total = false;    // the total row
        bool unlisted = false; // a category of the records that is no longer in the category list
    };
    QString year;       // "2026年"
    QStringList header; // "支出名稱", "1月份" …, "全年共計"
    QList<Row> rows;

    bool isEmpty() const { return rows.isEmpty(); }
};

// `names` are the listed category rows of the grid (rows 1 to K); the unlisted categories of `totals` follow them.
// Without any category row there is no table.
YearGrid MakeYearGrid(const QString& year, const QStringList& names, const YearTotals& totals, int lastMonth);

// Tab-separated text: a tab between cells, none after the last, every line ending in CR LF.
QString YearGridText(const YearGrid& grid);
// The same cells typed: the names and the header are texts, every amount a number.
QList<SheetRow> YearGridCells(const YearGrid& grid);

// The numbers behind the year's charts, all taken from the grid's own sums.
struct YearChart {
    struct Category {
        QString name;
        int row = 0;                   // the grid row (1 and on): its place, and its colour in every chart
        std::array<double, 12> months; // month M at [M - 1]
        double year = 0;
        QString yearText;
        bool unlisted = false; // no longer in the category list

        // The name as the charts show it: an unlisted category says so.
        QString label() const;
    };
    struct Share {
        int category = 0; // index into categories
        double amount = 0;
        QString amountText;
        double percent = 0;
    };
    QString year;
    int lastMonth = 0;
    QList<Category> categories; // in grid order
    std::array<double, 12> monthTotals{};
    std::array<QString, 12> monthTotalTexts;
    std::array<std::optional<double>, 12> previousYear; // the months of the year before that have a file
    QList<Share> shares; // the categories with a positive year, largest first (ties in grid order)

    bool hasPreviousYear() const;
};

// `previous` holds the sums of the year before over the same names, and `previousMonths` its months with a file.
YearChart MakeYearChart(const QString& year, const QStringList& names, const YearTotals& totals, int lastMonth,
                        const YearTotals* previous = nullptr, const QList<int>& previousMonths = {});

// What an unlisted category's row is called beside its name where no colour can tell it (the charts, the print).
QString UnlistedMark();
// What the grey rows of the grid and its printout are.
QString UnlistedNote();

// The year before a year text ("2026年" gives "2025年"); empty when the text holds no year.
QString PreviousYearText(const QString& year);

// A per cent with one decimal: "23.4%".
QString PercentText(double percent);
