// The e-invoice reader on any bytes: either invoices that hold what an import needs, or a refusal that names a
// line, never both and never a crash.
#include "einvoice_reader.h"
#include "fuzz_support.h"

#include <QRegularExpression>
#include <QSet>

// Each input goes through ReadEInvoiceFile, and the result has to keep one set of rules when it is
// a refusal and another when it holds invoices.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const EInvoiceFile file = ReadEInvoiceFile(bytes);
    const QString text = DecodeEInvoiceText(bytes);
    // Each \n and each \r counts, so "a\r\nb" gives 3 although it has two lines: an upper bound
    // for the line numbers below, not the exact count.
    const int lines = int(text.count(u'\n') + text.count(u'\r')) + 1;

    if (!file.ok()) {
        FUZZ_CHECK(file.invoices.isEmpty(), file.error);
        FUZZ_CHECK(file.errorLine >= 0 && file.errorLine <= lines, file.error);
        FUZZ_CHECK(file.error.contains(u"財政部電子發票整合服務平台"), file.error);
        return 0;
    }
    // An empty list without a refusal is accepted only together with a cutLine above 0.
    FUZZ_CHECK(!file.invoices.isEmpty() || file.cutLine > 0, QString());
    FUZZ_CHECK(file.cutLine >= 0 && file.cutLine <= lines, QString());
    // Static, so both patterns are built once per process and not for each input.
    static const QRegularExpression number(QStringLiteral("^[A-Z]{2}[0-9]{8}$"));
    // "-12.50" and "300" pass; "1,200" and ".5" do not.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QSet<QString> numbers;
    for (const EInvoice& invoice : file.invoices) {
        FUZZ_CHECK(invoice.date.isValid(), invoice.number);
        FUZZ_CHECK(number.match(invoice.number).hasMatch(), invoice.number);
        FUZZ_CHECK(!numbers.contains(invoice.number), invoice.number);
        numbers.insert(invoice.number);
        FUZZ_CHECK(amount.match(invoice.total).hasMatch(), invoice.total);
        FUZZ_CHECK(invoice.line >= 1 && invoice.line <= lines, invoice.number);
        for (const EInvoiceItem& item : invoice.items)
            FUZZ_CHECK(item.amount.isEmpty() || amount.match(item.amount).hasMatch(), item.amount);
        const QString shortName = SellerShortName(invoice.sellerName);
        FUZZ_CHECK(shortName.size() <= invoice.sellerName.size(), invoice.sellerName);
        FUZZ_CHECK(!shortName.isEmpty() || invoice.sellerName.simplified().isEmpty(), invoice.sellerName);
    }
    // The same bytes read the same.
    const EInvoiceFile again = ReadEInvoiceFile(bytes);
    FUZZ_CHECK(again.invoices == file.invoices && again.cutLine == file.cutLine, QString());
    return 0;
}
