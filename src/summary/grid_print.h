#pragma once

#include "print_list.h"
#include "year_grid.h"

#include <QList>
#include <QSizeF>

class QPrinter;

// One printed page of the grid: a band of its category rows (the total row counts as one) and a band of its
// amount columns; every page repeats the name column and the month header.
struct GridPage {
    int firstRow = 0, endRow = 0;       // rows [firstRow, endRow) of YearGrid::rows
    int firstColumn = 0, endColumn = 0; // amount columns [firstColumn, endColumn)
};

// Cuts the table into pages that fit `area` (the room below the page title): as many rows as fit under the header
// and as many columns as fit beside the name column, at least one of each; down the rows first, then across.
QList<GridPage> PlanGridPages(double nameWidth, const QList<double>& columnWidths, int rowCount, double rowHeight,
                              QSizeF area);

// Prints the grid as one document: on every page the title (when set), the header and the name column, the rows
// and columns of the page, and the page's number at the foot. Returns false with a message when the printer
// refuses the document.
bool PrintYearGrid(QPrinter& printer, const YearGrid& grid, const PrintSettings& settings, QString* error);
