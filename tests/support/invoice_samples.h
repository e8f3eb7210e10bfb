// Realistic months of a family's e-invoices, as the platform's carrier file lists them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace invoice_samples {

struct Sample {
    QDate date;
    QString carrierName;
    QString carrierNumber;
    QString sellerNumber;
    QString sellerName;
    QString shortName;   // the seller's short name, by which the import shows and remembers the shop
    QString description; // what the import offers as the description: a chain's known name, or the short name
    QString number;
    int total = 0;
    bool voided = false;
    QList<QPair<QString, int>> items;
};

// `count` invoices of one month, dates spread over it, of supermarkets, convenience stores, petrol, a café, the
// post office (stamps of 0), a cross-border service with a Latin name and the MRT on an EasyCard. Every tenth is
// voided. Invoice numbers are unique per month and prefix.
QList<Sample> Month(int year, int month, int count, const QString& prefix = QStringLiteral("AB"));

// The carrier file of the samples: the two header lines, then each invoice's M line and D lines, CR LF.
QString CarrierFile(const QList<Sample>& samples);

int ValidCount(const QList<Sample>& samples);
qint64 ValidTotal(const QList<Sample>& samples);

} // namespace invoice_samples
