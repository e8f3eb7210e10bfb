/*
 * Asks the store about each month by name instead of listing the folder, so the loop order gives
 * the sorting; a current year before 2000 gives an empty list.
 */
#include "month_files.h"

QList<MonthEntry> ListMonthFiles(const RecordStore& store, int currentYear) {
    QList<MonthEntry> entries;
    for (int year = 2000; year <= currentYear; ++year) {
        const QString yearText = YearText(year);
        for (int month = 1; month <= 12; ++month) {
            const QString monthText = MonthText(month);
            if (store.MonthFileExists(yearText, monthText))
                entries.append({yearText, monthText, yearText + monthText + QStringLiteral("份支出記錄")});
        }
    }
    return entries;
}
