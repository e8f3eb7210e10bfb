/*
 * Compares the month just read with the one last told of and shows the notice when they differ.
 */
#include "undecodable_notice.h"

#include "messages.h"
#include "month_table.h"

void UndecodableNotice::afterReading(Messages& messages, const QString& yearText, const QString& monthText,
                                     bool undecodable) {
    const QString month = yearText + monthText;
    if (undecodable && month != m_told)
        messages.tell(QString(), UndecodableMonthNotice(yearText, monthText), MessageIcon::Exclamation);
    // A decodable month empties the memory, so an undecodable one read after it is told of again.
    m_told = undecodable ? month : QString();
}
