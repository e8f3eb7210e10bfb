#include "einvoice_reader.h"

#include "codec.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace {

// Closes each error message built here, so the user sees both accepted layouts next to the reason.
const QString Expected =
    QStringLiteral("匯入發票需要財政部電子發票整合服務平台下載的載具發票檔（「M|」發票行與「D|」明細行）"
                   "或消費明細檔（第一行為「載具自訂名稱,發票日期,發票號碼,…」等欄位名稱）。");

struct Line {
    QString text;
    // Counted from 1 over all lines, blank ones too, so that messages match what a text editor
    // shows.
    int number = 0;
    bool ended = true; // a line end follows it
};

// CR LF, a lone CR and a lone LF each end one line. Only the last line can come out with `ended`
// false, and a text that closes with a line end yields no empty line after it; the readers rely on
// both to recognize a cut download.
QList<Line> SplitLines(const QString& text) {
    QList<Line> lines;
    qsizetype start = 0;
    int number = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append({text.mid(start, i - start), number++, true});
        // The LF of a CR LF is stepped over here; otherwise it would count as a blank line, which
        // would shift the numbers and end an item's name too early.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append({text.mid(start), number, false});
    return lines;
}

// A piece of the line for a message: short, and without control characters that a message box would show oddly.
QString Shown(QStringView text) {
    QString shown;
    for (const QChar c : text.left(24))
        shown += c.isPrint() ? c : u' ';
    if (text.size() > 24)
        shown += u'…';
    return shown.trimmed();
}

QString LineError(int line, const QString& reason) {
    return QStringLiteral("第 %1 行無法讀取：%2。\n").arg(line).arg(reason) + Expected;
}

// Full-width digits and letters (３３０) as their plain forms, blanks around dropped.
QString Plain(QStringView text) {
    return text.toString().normalized(QString::NormalizationForm_KC).trimmed();
}

// Gives the number in one spelling, so that it can serve as the key under which items find their
// invoice: "ab-12345678" becomes "AB12345678". An empty string means the text is no invoice
// number.
QString InvoiceNumber(QStringView text) {
    QString number = Plain(text).toUpper();
    number.remove(u'-');
    number.remove(u' ');
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{2}[0-9]{8}$"));
    return pattern.match(number).hasMatch() ? number : QString();
}

// A whole or decimal amount with an optional sign; thousands separators only where they cannot be field separators.
std::optional<QString> Amount(QStringView text, bool commasAllowed) {
    // The amount stays text and is never converted to a number, so decimals and size survive as
    // written. With commas allowed "1,120" gives "1120"; "+35" gives "35", "-10" stays, and an
    // empty text gives nullopt.
    QString amount = Plain(text);
    if (commasAllowed)
        amount.remove(u',');
    amount.remove(u' ');
    static const QRegularExpression pattern(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    if (!pattern.match(amount).hasMatch())
        return std::nullopt;
    if (amount.startsWith(u'+'))
        amount.remove(0, 1);
    return amount;
}

const QStringView Statuses[] = {u"開立", u"作廢", u"註銷"};

// A status that a cut shortened: the start of one of the platform's words, not the word.
bool CutStatus(QStringView status) {
    const QString s = Plain(status);
    if (s.isEmpty())
        return false;
    for (const QStringView word : Statuses)
        if (word.startsWith(s) && word != s)
            return true;
    return false;
}

bool IsVoided(QStringView status) {
    const QString s = Plain(status);
    return s.contains(u"作廢") || s.contains(u"註銷");
}

// Joins a name that a line break cut in two; Latin words keep a blank between them.
void Continue(QString& name, const QString& more) {
    // Also guards more.front() below, which needs at least one character.
    if (more.isEmpty())
        return;
    // Only ASCII letters and digits count: "Green" and "Tea" join as "Green Tea", while two
    // Chinese pieces join with nothing between them.
    const auto latin = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    if (!name.isEmpty() && latin(name.back()) && latin(more.front()))
        name += u' ';
    name += more;
}

// Whether a text line can be the rest of an item's name: bytes that are no text (control characters, bytes that
// could not be decoded) make a line that cannot be read instead.
bool CanContinue(QStringView text) {
    for (const QChar c : text)
        if ((c.category() == QChar::Other_Control && c != u'\t') || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

// Splits a line of the carrier file; one separator at the end of the line closes it and opens no field.
QStringList SplitCarrierLine(const QString& text, QChar separator) {
    // "D|AB12345678|35|茶|" splits into five pieces and keeps four. At most one blank piece goes,
    // so an empty field before it still counts.
    QStringList fields = text.split(separator);
    if (fields.size() > 1 && fields.back().trimmed().isEmpty())
        fields.removeLast();
    return fields;
}

// Puts back together a value that splitting tore apart; `to` is exclusive, and an empty range
// gives an empty string.
QString Joined(const QStringList& fields, qsizetype from, qsizetype to, QChar separator) {
    QStringList part;
    for (qsizetype i = from; i < to; ++i)
        part.append(fields[i]);
    return part.join(separator);
}

// What the start of a line alone tells about it; whether its fields are right is checked later by
// the reader.
enum class Kind { Blank, Header, Invoice, Item, Text };

Kind KindOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Kind::Blank;
    if (t.startsWith(u"表頭=") || t.startsWith(u"明細="))
        return Kind::Header;
    // The second character must be a separator, so a name continued on a line such as "Milk" is
    // text and no invoice. The readers also take the separator of the line from this position.
    if (t.size() >= 2 && (t[1] == u'|' || t[1] == u',')) {
        if (t[0] == u'M')
            return Kind::Invoice;
        if (t[0] == u'D')
            return Kind::Item;
    }
    return Kind::Text;
}

// What both layouts share: invoices by number, and the text lines that lie between records.
class Collector {
public:
    // The pointer leads into the invoice list and holds only until the next add(), which may move
    // the list's elements.
    EInvoice* find(const QString& number) {
        const auto it = m_byNumber.constFind(number);
        return it == m_byNumber.cend() ? nullptr : &m_file.invoices[*it];
    }
    EInvoice* add(EInvoice invoice) {
        // A number seen before keeps its first invoice and the new one is dropped; the caller gets
        // the first, so items of both gather there.
        if (EInvoice* known = find(invoice.number))
            return known;
        // The size before the append is the index the invoice is about to get. Indexes are stored
        // rather than pointers because they stay right when the list grows, and the key is read
        // before the move empties the invoice.
        m_byNumber.insert(invoice.number, m_file.invoices.size());
        m_file.invoices.append(std::move(invoice));
        return &m_file.invoices.back();
    }
    // A line that is neither a record nor part of one: text at the end of the file is explanation and is
    // skipped; anything between records is a line that could not be read.
    void text(int line) {
        // Only the first such line is kept, so an error points to where the trouble starts.
        if (m_looseLine == 0)
            m_looseLine = line;
    }
    // A record follows: text before it was no trailing explanation.
    bool record() { return m_looseLine == 0; }
    int looseLine() const { return m_looseLine; }

    // Builds a fresh result, so the invoices gathered so far are not handed out along with an
    // error.
    EInvoiceFile fail(int line, const QString& reason) {
        EInvoiceFile failed;
        failed.error = LineError(line, reason);
        failed.errorLine = line;
        return failed;
    }
    EInvoiceFile finish(int cutLine) {
        // No invoices is an error only for a file that was read to its end. If the very first
        // record was cut off, the result is an empty list with cutLine set.
        if (m_file.invoices.isEmpty() && cutLine == 0) {
            EInvoiceFile failed;
            failed.error = QStringLiteral("檔中沒有任何發票。\n") + Expected;
            return failed;
        }
        m_file.cutLine = cutLine;
        // Moves the invoices out, so this must be the last call on the collector.
        return std::move(m_file);
    }

private:
    EInvoiceFile m_file;
    QHash<QString, qsizetype> m_byNumber;
    int m_looseLine = 0;
};

EInvoiceFile ReadCarrierFile(const QList<Line>& lines) {
    Collector collector;
    EInvoiceItem* lastItem = nullptr; // the item that a following text line continues
    int cutLine = 0;
    int closedLines = 0, openLines = 0; // record lines with and without a separator at their end
    for (const Line& line : lines) {
        const Kind kind = KindOf(line.text);
        if (kind == Kind::Blank) {
            lastItem = nullptr;
            continue;
        }
        if (kind == Kind::Header) {
            lastItem = nullptr;
            continue;
        }
        if (kind == Kind::Text) {
            if (lastItem && CanContinue(line.text)) {
                QString more = line.text.trimmed();
                while (more.endsWith(u'|'))
                    more.chop(1);
                Continue(lastItem->name, more.trimmed());
            } else {
                collector.text(line.number);
            }
            continue;
        }
        if (!collector.record())
            return collector.fail(collector.looseLine(), QStringLiteral("這一行不是發票或明細"));
        lastItem = nullptr;
        const QString trimmed = line.text.trimmed();
        const QChar separator = trimmed[1];
        const QStringList f = SplitCarrierLine(trimmed, separator);
        const qsizetype n = f.size();
        // A last line without its line end may still read as a record when the cut fell inside its last field:
        // the half of a character that became a replacement character, a status word cut short, or the separator
        // missing where every line before closed with one.
        const bool open = !trimmed.endsWith(separator);
        if (!line.ended &&
            (line.text.contains(QChar::ReplacementCharacter) ||
             (kind == Kind::Invoice && n >= 9 && CutStatus(f[n - 1])) || (open && closedLines > 0 && openLines == 0))) {
            cutLine = line.number;
            break;
        }
        (open ? openLines : closedLines) += 1;
        // A download cut short ends in the middle of its last line: what is before it stays.
        const auto bad = [&](const QString& reason) -> std::optional<EInvoiceFile> {
            if (!line.ended) {
                cutLine = line.number;
                return std::nullopt;
            }
            return collector.fail(line.number, reason);
        };
        if (kind == Kind::Invoice) {
            if (n < 9) {
                if (auto failed = bad(QStringLiteral("發票行的欄位不足（應有載具名稱、載具號碼、發票日期、商店統編、"
                                                     "商店店名、發票號碼、總金額、發票狀態）")))
                    return *failed;
                break;
            }
            EInvoice invoice;
            invoice.line = line.number;
            invoice.carrierName = f[1].trimmed();
            invoice.carrierNumber = f[2].trimmed();
            invoice.date = EInvoiceDate(f[3]);
            invoice.sellerNumber = Plain(f[4]);
            // A seller's name may hold the separator (「Netflix, Inc.」 in a file of commas): it lies between the
            // fixed fields at both ends.
            invoice.sellerName = Joined(f, 5, n - 3, separator).trimmed();
            invoice.number = InvoiceNumber(f[n - 3]);
            const std::optional<QString> total = Amount(f[n - 2], separator != u',');
            invoice.voided = IsVoided(f[n - 1]);
            std::optional<EInvoiceFile> failed;
            if (!invoice.date.isValid())
                failed = bad(QStringLiteral("發票日期「%1」不是日期").arg(Shown(f[3])));
            else if (invoice.number.isEmpty())
                failed = bad(QStringLiteral("發票號碼「%1」應為兩個英文字母加八位數字").arg(Shown(f[n - 3])));
            else if (!total)
                failed = bad(QStringLiteral("總金額「%1」不是數字").arg(Shown(f[n - 2])));
            else {
                invoice.total = *total;
                collector.add(std::move(invoice));
                continue;
            }
            if (failed)
                return *failed;
            break;
        }
        // An item: D, the invoice number, the amount, the name (which may hold the separator).
        std::optional<EInvoiceFile> failed;
        const QString number = n > 1 ? InvoiceNumber(f[1]) : QString();
        const std::optional<QString> amount = n > 2 ? Amount(f[2], separator != u',') : std::nullopt;
        EInvoice* invoice = number.isEmpty() ? nullptr : collector.find(number);
        if (n < 4)
            failed = bad(QStringLiteral("明細行的欄位不足（應有發票號碼、小計、品項名稱）"));
        else if (number.isEmpty())
            failed = bad(QStringLiteral("明細的發票號碼「%1」應為兩個英文字母加八位數字").arg(Shown(f[1])));
        else if (!invoice)
            failed = bad(QStringLiteral("明細的發票號碼「%1」不屬於前面任何一張發票").arg(number));
        else if (!amount)
            failed = bad(QStringLiteral("小計「%1」不是數字").arg(Shown(f[2])));
        else {
            invoice->items.append({Joined(f, 3, n, separator).trimmed(), *amount});
            lastItem = &invoice->items.back();
            continue;
        }
        if (failed)
            return *failed;
        break;
    }
    return collector.finish(cutLine);
}

// A line of comma-separated fields; a field in double quotes may hold commas ("" is one quote).
QStringList SplitCsvLine(const QString& text) {
    QStringList fields;
    QString field;
    bool quoted = false;
    // True only before the first character of a field, so a quote further in, as in 5"x, is kept
    // as ordinary text.
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one; the index skips the second so
                // that it does not close the field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            fieldStart = true;
            continue;
        } else if (c == u'"' && fieldStart && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else {
            field += c;
        }
        fieldStart = false;
    }
    fields.append(field);
    return fields;
}

// Positions of the known columns in the title line; -1 means the file has no such column.
struct Columns {
    qsizetype date = -1, number = -1, total = -1, status = -1, sellerNumber = -1, sellerName = -1, itemAmount = -1,
              itemName = -1, carrierName = -1, carrierNumber = -1;
    qsizetype count = 0;
};

// A title must match whole, and names are tried in the order given: an earlier name wins even if a
// later one stands further left in the file.
qsizetype ColumnOf(const QStringList& titles, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        const qsizetype at = titles.indexOf(QString::fromUtf16(name));
        if (at >= 0)
            return at;
    }
    return -1;
}

bool LooksLikeDetailTitles(const QString& text) {
    return text.contains(u',') && text.contains(u"發票號碼") && text.contains(u"發票日期");
}

EInvoiceFile ReadDetailFile(const QList<Line>& lines, qsizetype titleAt) {
    Collector collector;
    QStringList titles;
    for (const QString& title : SplitCsvLine(lines[titleAt].text))
        titles.append(Plain(title).remove(QChar(0xFEFF)));
    Columns c;
    c.count = titles.size();
    c.date = ColumnOf(titles, {u"發票日期"});
    c.number = ColumnOf(titles, {u"發票號碼"});
    c.total = ColumnOf(titles, {u"發票金額", u"總金額"});
    c.status = ColumnOf(titles, {u"發票狀態"});
    c.sellerNumber = ColumnOf(titles, {u"賣方統一編號", u"賣方統編", u"商店統編"});
    c.sellerName = ColumnOf(titles, {u"賣方名稱", u"商店店名", u"商店名稱"});
    c.itemAmount = ColumnOf(titles, {u"消費明細_金額", u"小計"});
    c.itemName = ColumnOf(titles, {u"消費明細_品名", u"品項名稱", u"品名"});
    c.carrierName = ColumnOf(titles, {u"載具自訂名稱", u"載具名稱"});
    c.carrierNumber = ColumnOf(titles, {u"載具號碼"});
    const int titleLine = lines[titleAt].number;
    for (const auto& [column, name] : {std::pair{c.date, u"發票日期"}, std::pair{c.number, u"發票號碼"},
                                       std::pair{c.total, u"發票金額"}, std::pair{c.sellerName, u"賣方名稱"}})
        if (column < 0)
            return collector.fail(titleLine, QStringLiteral("欄位名稱中沒有「%1」").arg(QString::fromUtf16(name)));

    const qsizetype needed = std::max({c.date, c.number, c.total, c.sellerName}) + 1;
    int cutLine = 0;
    for (qsizetype at = titleAt + 1; at < lines.size(); ++at) {
        const Line& line = lines[at];
        if (line.text.trimmed().isEmpty())
            continue;
        QStringList f = SplitCsvLine(line.text);
        // Item names carry commas unquoted: the fields beyond the titles belong to the name.
        if (f.size() > c.count && c.itemName >= 0) {
            const qsizetype extra = f.size() - c.count;
            f[c.itemName] = Joined(f, c.itemName, c.itemName + extra + 1, u',');
            f.remove(c.itemName + 1, extra);
        }
        const QString number = f.size() > c.number ? InvoiceNumber(f[c.number]) : QString();
        // A last line without its line end that lacks fields, or holds half a character, is a download cut short.
        if (!line.ended && at + 1 == lines.size() && collector.record() &&
            (f.size() < c.count || line.text.contains(QChar::ReplacementCharacter))) {
            cutLine = line.number;
            break;
        }
        if (f.size() < needed || number.isEmpty()) {
            // A last line of several fields without its line end is a data line that a download cut short.
            if (!line.ended && at + 1 == lines.size() && f.size() > 1 && collector.record()) {
                cutLine = line.number;
                break;
            }
            collector.text(line.number);
            continue;
        }
        if (!collector.record())
            return collector.fail(collector.looseLine(), QStringLiteral("這一行不是發票明細"));
        const auto field = [&f](qsizetype column) { return column >= 0 && column < f.size() ? f[column] : QString(); };
        const auto bad = [&](const QString& reason) -> std::optional<EInvoiceFile> {
            if (!line.ended && at + 1 == lines.size()) {
                cutLine = line.number;
                return std::nullopt;
            }
            return collector.fail(line.number, reason);
        };
        EInvoice* invoice = collector.find(number);
        if (!invoice) {
            EInvoice fresh;
            fresh.line = line.number;
            fresh.number = number;
            fresh.date = EInvoiceDate(field(c.date));
            fresh.carrierName = field(c.carrierName).trimmed();
            fresh.carrierNumber = field(c.carrierNumber).trimmed();
            fresh.sellerNumber = Plain(field(c.sellerNumber));
            fresh.sellerName = field(c.sellerName).trimmed();
            fresh.voided = IsVoided(field(c.status));
            // Fields are split already: a comma left in an amount is a thousands separator ("1,120" in quotes).
            const std::optional<QString> total = Amount(field(c.total), true);
            std::optional<EInvoiceFile> failed;
            if (!fresh.date.isValid())
                failed = bad(QStringLiteral("發票日期「%1」不是日期").arg(Shown(field(c.date))));
            else if (!total)
                failed = bad(QStringLiteral("發票金額「%1」不是數字").arg(Shown(field(c.total))));
            if (failed)
                return *failed;
            if (!fresh.date.isValid() || !total)
                break;
            fresh.total = *total;
            invoice = collector.add(std::move(fresh));
        }
        const QString itemName = field(c.itemName).trimmed();
        const QString itemAmountText = field(c.itemAmount);
        if (itemName.isEmpty() && itemAmountText.trimmed().isEmpty())
            continue;
        const std::optional<QString> itemAmount =
            itemAmountText.trimmed().isEmpty() ? std::optional<QString>(QString()) : Amount(itemAmountText, true);
        if (!itemAmount) {
            if (auto failed = bad(QStringLiteral("消費明細金額「%1」不是數字").arg(Shown(itemAmountText))))
                return *failed;
            break;
        }
        invoice->items.append({itemName, *itemAmount});
    }
    return collector.finish(cutLine);
}

} // namespace

QString DecodeEInvoiceText(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The mark itself tells the byte order, and its two bytes are left out of the text.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.sliced(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Valid UTF-8 settles it, and plain ASCII passes here too. Code page 950 is tried only after
    // an error.
    if (!utf8.hasError())
        return text;
    // A few stray bytes in a UTF-8 file must not turn all of its text into nonsense: the reading that fails on
    // fewer characters wins.
    QString big5 = DecodeCp950(bytes);
    // On a tie the UTF-8 reading stays.
    return big5.count(QChar::ReplacementCharacter) < text.count(QChar::ReplacementCharacter) ? big5 : text;
}

// Returns an invalid date for anything it cannot read, so callers must check isValid().
QDate EInvoiceDate(QStringView text) {
    const QString t = Plain(text);
    static const QRegularExpression parts(QStringLiteral("^([0-9]{2,4})[/.-]([0-9]{1,2})[/.-]([0-9]{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,8}$"));
    int year = 0, month = 0, day = 0;
    if (const QRegularExpressionMatch m = parts.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (digits.match(t).hasMatch()) {
        // Eight digits are a western date; seven or six a ROC one (1151006 = 2026-10-06).
        year = t.left(t.size() - 4).toInt();
        month = t.mid(t.size() - 4, 2).toInt();
        day = t.right(2).toInt();
    } else {
        return {};
    }
    // A year below 1000 counts from the ROC era: 115 becomes 2026 and 99 becomes 2010.
    if (year < 1000)
        year += 1911;
    // Month and day are not checked before this: QDate turns values such as month 13 into an
    // invalid date.
    return QDate(year, month, day);
}

QString SellerShortName(const QString& sellerName) {
    QString name = sellerName;
    name.replace(QChar(0x3000), u' ');
    name = name.simplified();
    // One character from U+2E80 up is enough to treat the name as Chinese, so a mixed name does
    // not reach the Latin rules below.
    bool chinese = false;
    for (const QChar c : name)
        chinese = chinese || c.unicode() >= 0x2E80;
    const auto strip = [&name](QStringView word, bool atEnd) {
        // A word goes only if at least two characters remain: 「全聯實業」 loses 「實業」, but a name of
        // three characters keeps it.
        if (name.size() - word.size() < 2)
            return false;
        if (atEnd ? !name.endsWith(word) : !name.startsWith(word))
            return false;
        name = atEnd ? name.chopped(word.size()) : name.mid(word.size());
        name = name.trimmed();
        return true;
    };
    if (chinese) {
        // The name ends at its legal form; a branch after it (「民生社區分公司」) goes with it. A 分公司 without a
        // legal form before it is no legal form itself.
        qsizetype cut = -1;
        for (const QStringView form : {u"股份有限公司", u"有限公司", u"無限公司", u"公司"}) {
            // The search starts at 2 so that something is left before the legal form. In
            // 「全聯實業股份有限公司民生社區分公司」 the forms are found at 4, 6 and 8; the smallest, 4, leaves
            // 「全聯實業」.
            for (qsizetype at = name.indexOf(form, 2); at >= 0; at = name.indexOf(form, at + 1)) {
                // Goes on to the next 「公司」, as this one belongs to a branch.
                if (form == u"公司" && name[at - 1] == u'分')
                    continue;
                if (cut < 0 || at < cut)
                    cut = at;
                break;
            }
        }
        if (cut >= 2)
            name = name.left(cut).trimmed();
        static const QStringView generic[] = {u"便利商店", u"超級市場", u"量販店", u"實業", u"企業",
                                              u"國際",     u"事業",     u"商業",   u"工業", u"興業",
                                              u"控股",     u"餐廳",     u"餐飲",   u"百貨", u"商行"};
        // Repeats until a pass removes nothing, because taking one word off can uncover another
        // listed earlier: 「甲乙國際事業」 loses 「事業」 in the first pass and 「國際」 in the second.
        for (bool again = true; again;) {
            again = false;
            // strip() stands first in the condition so that it runs for each word even after one
            // has been removed.
            for (const QStringView word : generic)
                again = strip(word, true) || again;
        }
        // Done after the endings, and again only if two characters remain: 「台灣高鐵」 gives 「高鐵」,
        // while 「台灣」 alone stays.
        for (const QStringView word : {u"台灣", u"臺灣"})
            strip(word, false);
        return name;
    }
    // A legal form counts only at the end and after a blank or comma, so the last letters of a
    // word are not mistaken for one.
    static const QRegularExpression legal(
        QStringLiteral("[ ,]+(pte\\.? ?ltd\\.?|co\\.?,? ?ltd\\.?|ltd\\.?|limited|inc\\.?|llc|l\\.l\\.c\\.|corp\\.?|"
                       "corporation|co\\.|gmbh|b\\.v\\.|s\\.a\\.|s\\.à r\\.l\\.|ag|plc|k\\.k\\.)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Forms can stand one after the other: "Foo Inc. Limited" becomes "Foo Inc." and then "Foo".
    // The start must be at least 2, so the name cannot vanish.
    for (QRegularExpressionMatch m = legal.match(name); m.hasMatch() && m.capturedStart() >= 2; m = legal.match(name))
        name = name.left(m.capturedStart()).trimmed();
    return name;
}

QString KnownChainName(const QString& sellerName) {
    struct Chain {
        QStringView registered;
        QStringView known;
    };
    static const Chain chains[] = {
        {u"家福股份有限公司", u"家樂福"},
        {u"統一超商股份有限公司", u"7-ELEVEN"},
        {u"全家便利商店股份有限公司", u"全家"},
        {u"全聯實業股份有限公司", u"全聯"},
        {u"萊爾富國際股份有限公司", u"萊爾富"},
        {u"來來超商股份有限公司", u"OK超商"},
        {u"三商家購股份有限公司", u"美廉社"},
        {u"大潤發流通事業股份有限公司", u"大潤發"},
        {u"統一星巴克股份有限公司", u"星巴克"},
        {u"統一生活事業股份有限公司", u"康是美"},
        {u"台灣屈臣氏個人用品商店股份有限公司", u"屈臣氏"},
        {u"安心食品服務股份有限公司", u"摩斯漢堡"},
        {u"美食達人股份有限公司", u"85度C"},
        {u"睿能數位服務股份有限公司", u"GoShare"},
        {u"台灣高速鐵路股份有限公司", u"高鐵"},
        {u"台灣電力股份有限公司", u"台電"},
        {u"台灣大哥大股份有限公司", u"台灣大哥大"},
    };
    QString name = sellerName;
    name.replace(QChar(0x3000), u' ');
    name.remove(u' ');
    name.replace(u'臺', u'台');
    for (const Chain& chain : chains)
        if (name.startsWith(chain.registered))
            return chain.known.toString();
    return {};
}

EInvoiceFile ReadEInvoiceFile(QByteArrayView bytes) {
    QString text = DecodeEInvoiceText(bytes);
    // Trimming does not remove a byte order mark, and with one in front the first line would not
    // be recognized.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<Line> lines = SplitLines(text);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].text.trimmed().isEmpty())
        ++first;
    // There is no line to blame here, so errorLine stays 0.
    if (first == lines.size()) {
        EInvoiceFile failed;
        failed.error = QStringLiteral("檔案是空的，沒有任何發票。\n") + Expected;
        return failed;
    }
    const Line& opening = lines[first];
    QString start = opening.text.trimmed();
    start.remove(QChar(0xFEFF));
    const Kind kind = KindOf(start);
    // A file that opens with an item line is refused, since no invoice stands before it for the
    // item to belong to.
    if (kind == Kind::Header || kind == Kind::Invoice)
        return ReadCarrierFile(lines);
    // The position of the title line is passed on, so blank lines above it do no harm and data
    // starts right after it.
    if (LooksLikeDetailTitles(start))
        return ReadDetailFile(lines, first);
    EInvoiceFile failed;
    failed.errorLine = opening.number;
    failed.error =
        QStringLiteral("第 %1 行無法讀取：這不是電子發票的載具檔或消費明細檔。\n").arg(opening.number) + Expected;
    return failed;
}
