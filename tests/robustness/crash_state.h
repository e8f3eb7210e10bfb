#pragma once

#include "record_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The month that the crash helper changes, and the text form of its state shared by the helper and the test.
inline const QString CrashYear = QStringLiteral("2026年");
inline const QString CrashMonth = QStringLiteral("12月");

// The first five fields of every record: fields 6 to 8 carry nothing and a delete writes them in another form.
inline QByteArray StateText(const QList<ExpenseRecord>& records) {
    QStringList lines;
    for (const ExpenseRecord& r : records)
        lines.append(QStringList{r.day, r.category, r.content, r.amount, r.remark}.join(QChar(0x1F)));
    return lines.join(QChar(0x1E)).toUtf8().toBase64();
}
