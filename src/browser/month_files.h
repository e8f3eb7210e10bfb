#pragma once

#include "record_store.h"

#include <QList>
#include <QString>

// One month file of the program folder as the browser lists it.
struct MonthEntry {
    QString yearText;  // "2013年"
    QString monthText; // "1月"
    QString entry;     // "2013年1月份支出記錄": the file name without ".txt"
};

// Every month file from January 2000 to December of `currentYear`, oldest first. Ordinary files only: a folder
// that carries a month file's name is not listed.
QList<MonthEntry> ListMonthFiles(const RecordStore& store, int currentYear);
