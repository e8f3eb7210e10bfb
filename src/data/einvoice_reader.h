#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

// The invoices of a phone-barcode carrier, as the e-invoice platform of the Ministry of Finance lets a user download
// them: the carrier file ("表頭=M|…" and "明細=D|…", one M line per invoice followed by its D lines, '|' or ','
// between the fields) or the detail download (a title line of column names, one line per item, commas). Either may
// come as UTF-8 (with or without the mark) or as code page 950, with CR LF or LF.

struct EInvoiceItem {
    QString name;
    QString amount; // as in the file: "35", "-10" for a discount, "0" for a stamp

    bool operator==(const EInvoiceItem&) const = default;
};

struct EInvoice {
    QDate date;
    QString carrierName;   // "手機條碼"
    QString carrierNumber; // "/ABC+123", an e-mail address, a card number
    QString sellerNumber;  // the seller's 8-digit number, possibly empty
    QString sellerName;    // "全聯實業股份有限公司民生社區分公司"
    QString number;        // two capital letters and eight digits: "AB12345678"
    QString total;         // a whole number of NT$ as in the file, possibly 0 or negative
    bool voided = false;   // 作廢
    QList<EInvoiceItem> items;
    int line = 0; // where the invoice starts in the file (1 = first line)

    bool operator==(const EInvoice&) const = default;
};

struct EInvoiceFile {
    QList<EInvoice> invoices; // in file order, voided ones included
    // Empty when the file was read; otherwise a sentence in Traditional Chinese that says which line could not be
    // read and what was expected, and `invoices` is empty.
    QString error;
    int errorLine = 0;
    // A file that ends in the middle of a line (a download cut short): the line that could not be read whole. The
    // invoices before it are there; the one on that line is not.
    int cutLine = 0;

    bool ok() const { return error.isEmpty(); }
};

// Reads either layout from any bytes, never crashing; invoices of one number that recur are one invoice.
EInvoiceFile ReadEInvoiceFile(QByteArrayView bytes);

// The text of the file in the encoding it was saved in: a mark decides, then valid UTF-8; otherwise UTF-8 or code
// page 950, whichever leaves fewer bytes undecoded.
QString DecodeEInvoiceText(QByteArrayView bytes);

// A date as the platform writes it: "20261006", "2026/10/06", "2026-10-06", or a ROC date "1151006", "115/10/06".
QDate EInvoiceDate(QStringView text);

// What people call the seller: its name before the legal form ("股份有限公司", "有限公司", "公司"; a branch after it
// goes too), without a trailing generic word (實業, 企業, 國際, 便利商店, …) or a leading 台灣/臺灣, never shorter
// than two characters; Latin names lose their legal form ("Pte. Ltd.", "Inc.", …).
// 「全聯實業股份有限公司民生社區分公司」 reads 「全聯」.
QString SellerShortName(const QString& sellerName);

// The name a family knows a well-known chain by, where it differs from its company's name (「家福股份有限公司內湖分
// 公司」 is 「家樂福」, 「統一超商股份有限公司…分公司」 is 「7-ELEVEN」); empty for any other seller. Chains are told
// by their registered name, branches included, not by their numbers.
QString KnownChainName(const QString& sellerName);
