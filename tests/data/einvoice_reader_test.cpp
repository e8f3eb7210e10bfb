/*
 * Feeds invoice files built in memory to ReadEInvoiceFile and compares what comes back, then
 * checks the helpers for dates and seller names, the seller memory on disk and the appending of
 * expense records. The reading tests start from one shared sample, TwoInvoices, which the rows
 * re-encode, cut short or damage, and Described turns the result into text so that one comparison
 * covers it all. A file that breaks off at its end keeps its whole invoices and reports the cut
 * line, while a damaged one is refused entirely. The sample's line positions matter, since rows
 * change lines by index and expect line numbers that follow from them.
 */
#include "codec.h"
#include "einvoice_reader.h"
#include "record_store.h"
#include "seller_memory.h"
#include "test_folder.h"

#include <QFileDevice>
#include <QTest>

namespace {

// Each line gets an end, the last one too, so whatever a row appends starts a new line. Rows that
// need an unfinished last line chop the end off again or add raw bytes behind it.
QByteArray Utf8Lines(const QStringList& lines, const char* end = "\r\n") {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + end;
    return bytes;
}

// The headers, like the M and D lines of the sample, close with a separator. That closing bar is
// what shows a line to be whole, and it lets HeadM and HeadD be joined on one line without running
// two titles together.
const QString HeadM = u"表頭=M|載具名稱|載具號碼|發票日期|商店統編|商店店名|發票號碼|總金額|發票狀態|"_qs;
const QString HeadD = u"明細=D|發票號碼|小計|品項名稱|"_qs;
// Fourteen columns with the item name last, so surplus commas in a line can only be counted to the
// name. There is no line end here; the rows add it.
const QString DetailTitles =
    u"載具自訂名稱,發票日期,發票號碼,發票金額,發票狀態,折讓,賣方統一編號,賣方名稱,賣方地址,買方統編,"
    "消費明細_數量,消費明細_單價,消費明細_金額,消費明細_品名"_qs;

// A carrier file of two invoices: the supermarket with a discount and the convenience store.
QStringList TwoInvoices() {
    return {HeadM,
            HeadD,
            u"M|手機條碼|/ABC+123|20261006|97162640|全聯實業股份有限公司民生社區分公司|AB12345678|140|開立|"_qs,
            u"D|AB12345678|105|林鳳營全脂鮮乳１８６０ｍｌ|"_qs,
            u"D|AB12345678|45|高麗菜|"_qs,
            u"D|AB12345678|-10|全聯會員折價|"_qs,
            u"M|手機條碼|/ABC+123|20261007|22555003|統一超商股份有限公司台北市第三九四分公司|CD00000001|85|開立|"_qs,
            u"D|CD00000001|50|City Cafe 大杯熱美式|"_qs,
            u"D|CD00000001|35|御飯糰 鮪魚|"_qs};
}

const QString TwoInvoicesRead =
    u"2026-10-06 AB12345678 140 全聯實業股份有限公司民生社區分公司 | 林鳳營全脂鮮乳１８６０ｍｌ=105; 高麗菜=45; "
    "全聯會員折價=-10\n"
    "2026-10-07 CD00000001 85 統一超商股份有限公司台北市第三九四分公司 | City Cafe 大杯熱美式=50; 御飯糰 鮪魚=35"_qs;

// What a file yields, one line per invoice, so that a table row states all of it.
QString Described(const EInvoiceFile& file) {
    // A refused file shows only its line, so a row of readsFiles that is refused by mistake fails
    // with that line number in the comparison.
    if (!file.ok())
        return QStringLiteral("error at %1").arg(file.errorLine);
    QStringList lines;
    // Total and amounts go in as the text the reader gives, so a full-width digit or a thousands
    // comma left in them would show. An invoice without items ends in " | " with nothing behind
    // it.
    for (const EInvoice& invoice : file.invoices) {
        QStringList items;
        for (const EInvoiceItem& item : invoice.items)
            items.append(item.name + u'=' + item.amount);
        lines.append(invoice.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + invoice.number + u' ' +
                     invoice.total + (invoice.voided ? QStringLiteral(" 作廢") : QString()) + u' ' +
                     invoice.sellerName + QStringLiteral(" | ") + items.join(QStringLiteral("; ")));
    }
    // A cut is no error: the invoices read before it are listed as well, and the cut line comes
    // last.
    if (file.cutLine > 0)
        lines.append(QStringLiteral("cut at %1").arg(file.cutLine));
    return lines.join(u'\n');
}

// Fails the write half-way, as a full disk does: half the bytes reach the file.
class HalfWrite final : public FileFaults {
public:
    // Returns less than it was asked to write, after really putting that half into the file. A
    // store that ignored the returned count, or left the half behind, would be caught by the
    // comparison of the file's bytes.
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        const qint64 half = bytes.size() / 2;
        file.write(bytes.first(half).toByteArray());
        return half;
    }
};

} // namespace

// Qt Test finds the tests as private slots. A slot ending in _data runs first and fills a table,
// and the slot of the same name without the ending then runs once for each row; the last three
// have no table and run once.
class EInvoiceReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsFiles_data();
    void readsFiles();
    void refusesFiles_data();
    void refusesFiles();
    void dates_data();
    void dates();
    void shortNames_data();
    void shortNames();
    void knownChains_data();
    void knownChains();
    void sellerMemoryRoundTrip();
    void sellerMemoryKeepsDescriptions();
    void appendRecordsAllOrNothing();
};

// The column names and types must match the QFETCH lines of readsFiles, as they are looked up by
// name at run time.
void EInvoiceReaderTest::readsFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("carrier file, UTF-8, CR LF") << Utf8Lines(TwoInvoices()) << TwoInvoicesRead;
    // The three bytes of the mark must not stick to the first field, or the header would no longer
    // begin with its own title.
    QTest::newRow("carrier file, UTF-8 with mark, LF")
        << QByteArray("\xEF\xBB\xBF") + Utf8Lines(TwoInvoices(), "\n") << TwoInvoicesRead;
    QTest::newRow("carrier file, Big5") << Cp950(TwoInvoices().join(u"\r\n"_qs)) << TwoInvoicesRead;
    // chopped(2) takes off the last CR LF. The closing bar remains, so the line counts as whole
    // and no cut is expected.
    QTest::newRow("no line end after the last line") << Utf8Lines(TwoInvoices()).chopped(2) << TwoInvoicesRead;

    QStringList oneHeader = TwoInvoices();
    oneHeader[0] += oneHeader[1];
    oneHeader.removeAt(1);
    QTest::newRow("both headers on one line") << Utf8Lines(oneHeader) << TwoInvoicesRead;

    // The first item lacks its closing bar, and the next line brings the rest of the name and the
    // bar. The two parts are joined without a blank between them, and reading goes on normally
    // with the following invoice.
    QTest::newRow("an item name continued on the next line")
        << Utf8Lines(
               {HeadM, HeadD,
                u"M|手機條碼|/ABC+123|20261006|97162640|全聯實業股份有限公司民生社區分公司|AB12345678|32|開立|"_qs,
                u"D|AB12345678|32|統一陽光無加糖"_qs, u"豆漿 450ml|"_qs,
                u"M|手機條碼|/ABC+123|20261008|03707901|台灣中油股份有限公司|AB12345679|1120|開立|"_qs,
                u"D|AB12345679|1120|95無鉛汽油|"_qs})
        << u"2026-10-06 AB12345678 32 全聯實業股份有限公司民生社區分公司 | 統一陽光無加糖豆漿 450ml=32\n"
           "2026-10-08 AB12345679 1120 台灣中油股份有限公司 | 95無鉛汽油=1120"_qs;

    // Zero and negative amounts are kept as items: 43 + 0 = 43 and 153 - 153 = 0. A voided invoice
    // is not dropped but returned with its flag, its total unchanged.
    QTest::newRow("voided invoice, a stamp of 0, a fully discounted meal")
        << Utf8Lines({HeadM, HeadD,
                      u"M|手機條碼|/ABC+123|20261010|03741302|中華郵政股份有限公司|EF00000010|43|開立|"_qs,
                      u"D|EF00000010|43|國內掛號|"_qs, u"D|EF00000010|0|郵票|"_qs,
                      u"M|手機條碼|/ABC+123|20261011|22185204|台灣麥當勞餐廳股份有限公司|EF00000011|0|開立|"_qs,
                      u"D|EF00000011|153|大麥克套餐|"_qs, u"D|EF00000011|-153|兌換券|"_qs,
                      u"M|手機條碼|/ABC+123|20261012|23060248|全家便利商店股份有限公司|EF00000012|59|作廢|"_qs,
                      u"D|EF00000012|59|雙倍起司牛肉堡|"_qs})
        << u"2026-10-10 EF00000010 43 中華郵政股份有限公司 | 國內掛號=43; 郵票=0\n"
           "2026-10-11 EF00000011 0 台灣麥當勞餐廳股份有限公司 | 大麥克套餐=153; 兌換券=-153\n"
           "2026-10-12 EF00000012 59 作廢 全家便利商店股份有限公司 | 雙倍起司牛肉堡=59"_qs;

    // ROC years count from 1911: 1151006 is 115 + 1911 = 2026, October 6. The full-width total
    // comes back in plain digits.
    QTest::newRow("ROC date, full-width total, every carrier")
        << Utf8Lines(
               {HeadM, HeadD,
                u"M|跨境電商電子郵件載具|family.chen@example.com|1151006|42523557|Netflix Pte. Ltd.|GH00000001|３９０|開立|"_qs,
                u"D|GH00000001|390|Netflix Standard Plan|"_qs,
                u"M|悠遊卡|1234567890123456|115/10/07|96979933|台北大眾捷運股份有限公司|GH00000002|35|開立|"_qs,
                u"D|GH00000002|35|捷運車資|"_qs})
        << u"2026-10-06 GH00000001 390 Netflix Pte. Ltd. | Netflix Standard Plan=390\n"
           "2026-10-07 GH00000002 35 台北大眾捷運股份有限公司 | 捷運車資=35"_qs;

    // The header has nine titles but the invoice line splits into ten pieces, because the seller's
    // name holds a comma; the surplus piece goes back into the name. The item line has five pieces
    // for four titles in the same way. The items come to 239 and the total is 390, which the
    // reader accepts.
    QTest::newRow("commas between the fields, and in a name")
        << Utf8Lines({u"表頭=M,載具名稱,載具號碼,發票日期,商店統編,商店店名,發票號碼,總金額,發票狀態"_qs,
                      u"M,手機條碼,/ABC+123,20261006,42523557,Netflix, Inc.,AB12345678,390,開立"_qs,
                      u"D,AB12345678,239,蘋果, 富士 6入"_qs})
        << u"2026-10-06 AB12345678 390 Netflix, Inc. | 蘋果, 富士 6入=239"_qs;

    // The second listing adds no invoice; the item after it joins those of the first, 105 + 35 =
    // 140.
    QTest::newRow("an invoice listed twice is one invoice")
        << Utf8Lines({HeadM, u"M|手機條碼|/ABC+123|20261006|97162640|全聯|AB12345678|140|開立|"_qs,
                      u"D|AB12345678|105|鮮乳|"_qs,
                      u"M|手機條碼|/ABC+123|20261006|97162640|全聯|AB12345678|140|開立|"_qs,
                      u"D|AB12345678|35|豆漿|"_qs})
        << u"2026-10-06 AB12345678 140 全聯 | 鮮乳=105; 豆漿=35"_qs;

    // Text after a blank line at the end is neither a continued item name, nor a cut, nor an
    // error.
    QTest::newRow("explanation at the end")
        << Utf8Lines(TwoInvoices() + QStringList{QString(),
                                                 u"※ 本檔案資料僅供參考，實際以財政部電子發票整合服務平台為準。"_qs,
                                                 u"共 2 張發票"_qs})
        << TwoInvoicesRead;

    QTest::newRow("cut in the middle of an invoice line")
        << Utf8Lines(TwoInvoices()) + u"M|手機條碼|/ABC+123|20261008|03707901|台灣中油股份"_qs.toUtf8()
        << TwoInvoicesRead + u"\ncut at 10"_qs;
    // The amount could be the start of a longer number, so the item is left out, while its invoice
    // keeps the two items it already has.
    QTest::newRow("cut in the middle of an item line")
        << Utf8Lines(TwoInvoices()) + "D|CD00000001|2" << TwoInvoicesRead + u"\ncut at 10"_qs;

    // A download cut short in the status field: every other field of the last line reads, yet it is not whole.
    const QString cutInvoice = u"M|手機條碼|/ABC+123|20261008|03707901|台灣中油股份有限公司|BX20676366|95|"_qs;
    const QByteArray big5Before = Cp950(TwoInvoices().join(u"\r\n"_qs) + u"\r\n"_qs + cutInvoice);
    QTest::newRow("cut after the first byte of a Big5 character")
        << big5Before + Cp950(u"開"_qs).left(1) << TwoInvoicesRead + u"\ncut at 10"_qs;
    // The character has three bytes in UTF-8 and two are left. The broken end must not make the
    // whole file pass for Big5, which would garble the names before it.
    QTest::newRow("cut after the first bytes of a UTF-8 character")
        << Utf8Lines(TwoInvoices()) + cutInvoice.toUtf8() + u"開"_qs.toUtf8().left(2)
        << TwoInvoicesRead + u"\ncut at 10"_qs;
    QTest::newRow("cut in the middle of the status")
        << big5Before + Cp950(u"開"_qs) << TwoInvoicesRead + u"\ncut at 10"_qs;
    // Even with the full status the line is dropped, since its closing bar is missing.
    QTest::newRow("cut before the last separator")
        << big5Before + Cp950(u"開立"_qs) << TwoInvoicesRead + u"\ncut at 10"_qs;
    // Nothing in the name itself looks broken; only the missing bar tells that it was cut.
    QTest::newRow("cut in an item name at a character's end")
        << Utf8Lines(TwoInvoices()) + u"D|CD00000001|25|茶裏王 無"_qs.toUtf8() << TwoInvoicesRead + u"\ncut at 10"_qs;
    // Lines with commas have no closing separator, so here a missing line end is no sign of a cut
    // and the last line is taken. The file also has no header line.
    QTest::newRow("commas between the fields, whole last line without its line end")
        << Utf8Lines({u"M,手機條碼,/ABC+123,20261006,42523557,Netflix, Inc.,AB12345678,390,開立"_qs}) +
               u"D,AB12345678,390,Netflix"_qs.toUtf8()
        << u"2026-10-06 AB12345678 390 Netflix, Inc. | Netflix=390"_qs;
    QTest::newRow("cut in a Big5 character of the item line")
        << big5Before + Cp950(u"開立|\r\nD|BX20676366|95|95無鉛"_qs) + Cp950(u"汽"_qs).left(1)
        << TwoInvoicesRead + u"\n2026-10-08 BX20676366 95 台灣中油股份有限公司 | \ncut at 11"_qs;

    // Big5 with a byte pair that no character has: the name keeps a replacement character, which the preview marks.
    QByteArray broken = Cp950(HeadM + u"\r\nM|手機條碼|/ABC+123|20261006|97162640|全聯"_qs);
    // Added as raw bytes, because encoding a text could not produce this pair. The name expected
    // below ends in the replacement character, with no blank kept behind it.
    broken += "\x81\x20";
    broken += Cp950(u"|AB12345678|140|開立|\r\nD|AB12345678|140|鮮乳|\r\n"_qs);
    QTest::newRow("undecodable bytes in a Big5 name")
        << broken << u"2026-10-06 AB12345678 140 全聯\uFFFD | 鮮乳=140"_qs;

    // The lines of one invoice repeat its total and are gathered by invoice number: 329 + 239 =
    // 568. The second line splits into sixteen pieces for fourteen titles, so the last three form
    // the item name.
    QTest::newRow("detail download, commas in item names, explanation at the end")
        << Utf8Lines(
               {DetailTitles,
                u"手機條碼,20261006,AB12345678,568,開立,0,22662550,家福股份有限公司內湖分公司,臺北市內湖區舊宗路一段188號,,1,329,329,衛生紙 100抽x24包"_qs,
                u"手機條碼,20261006,AB12345678,568,開立,0,22662550,家福股份有限公司內湖分公司,臺北市內湖區舊宗路一段188號,,1,239,239,蘋果, 富士, 6入"_qs,
                u"手機條碼,1151007,CD00000001,85,作廢,0,22555003,統一超商股份有限公司,臺北市松山區,,1,85,85,City Cafe"_qs,
                QString(), u"說明：本資料僅供參考"_qs})
        << u"2026-10-06 AB12345678 568 家福股份有限公司內湖分公司 | 衛生紙 100抽x24包=329; 蘋果, 富士, 6入=239\n"
           "2026-10-07 CD00000001 85 作廢 統一超商股份有限公司 | City Cafe=85"_qs;

    // Inside quotes a comma belongs to the field: "1,120" is a total of 1120, not two fields.
    QTest::newRow("detail download in Big5 with quoted fields")
        << Cp950(DetailTitles +
                 u"\r\n\"手機條碼\",\"2026/10/06\",\"AB12345678\",\"1,120\",\"開立\",\"0\",\"03707901\","
                 "\"台灣中油股份有限公司\",\"\",\"\",\"1\",\"1120\",\"1120\",\"95無鉛汽油, 自助\"\r\n"_qs)
        << u"2026-10-06 AB12345678 1120 台灣中油股份有限公司 | 95無鉛汽油, 自助=1120"_qs;

    QTest::newRow("detail download cut in the middle of a line")
        << Utf8Lines(
               {DetailTitles,
                u"手機條碼,20261006,AB12345678,85,開立,0,22555003,統一超商股份有限公司,臺北市,,1,85,85,City Cafe"_qs}) +
               u"手機條碼,20261007,CD000"_qs.toUtf8()
        << u"2026-10-06 AB12345678 85 統一超商股份有限公司 | City Cafe=85\ncut at 3"_qs;

    const QString detailFirst =
        DetailTitles +
        u"\r\n手機條碼,20261006,AB12345678,85,開立,0,22555003,統一超商股份有限公司,臺北市,,1,85,85,City Cafe\r\n"_qs;
    // Date, number, total, status and seller can all be read, yet the item columns are missing, so
    // the invoice is left out altogether.
    QTest::newRow("detail download cut after the seller")
        << Cp950(detailFirst + u"手機條碼,20261007,CD00000001,35,開立,0,23060248,全家便利商店股份有限公司,臺北"_qs)
        << u"2026-10-06 AB12345678 85 統一超商股份有限公司 | City Cafe=85\ncut at 3"_qs;
    // All fourteen columns are there; only the lone first byte of the last character shows that
    // the item name is not whole.
    QTest::newRow("detail download cut in a Big5 character")
        << Cp950(detailFirst +
                 u"手機條碼,20261007,CD00000001,35,開立,0,23060248,全家便利商店股份有限公司,臺北市,,1,35,35,御飯"_qs) +
               Cp950(u"糰"_qs).left(1)
        << u"2026-10-06 AB12345678 85 統一超商股份有限公司 | City Cafe=85\ncut at 3"_qs;
}

void EInvoiceReaderTest::readsFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const EInvoiceFile file = ReadEInvoiceFile(bytes);
    QCOMPARE(Described(file), expected);
}

void EInvoiceReaderTest::refusesFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("saying");

    QTest::newRow("empty file") << QByteArray() << 0 << u"檔案是空的"_qs;
    QTest::newRow("blank lines only") << QByteArray("\r\n \r\n") << 0 << u"檔案是空的"_qs;
    QTest::newRow("a picture") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000100000001008060000") << 1
                               << u"第 1 行無法讀取：這不是電子發票"_qs;
    // Quoted fields with commas resemble a detail download, so the reader must tell the program's
    // own format from it at the first line.
    QTest::newRow("a month file of the program")
        << Cp950(u"\"1日\",\"伙食\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs) << 1 << u"第 1 行無法讀取"_qs;
    QTest::newRow("headers only") << Utf8Lines({HeadM, HeadD}) << 0 << u"檔中沒有任何發票"_qs;

    QStringList garbage = TwoInvoices();
    // Index 3 is right behind an invoice line, where no item name is open that this text could
    // continue.
    garbage.insert(3, u"PK\u0003\u0004 garbage"_qs);
    QTest::newRow("garbage after an invoice line") << Utf8Lines(garbage) << 4 << u"第 4 行無法讀取"_qs;
    // After an item a line could be the rest of its name; bytes that are no text cannot.
    QByteArray binary = Utf8Lines(TwoInvoices().mid(0, 5));
    binary += QByteArray("\x01\x7f\xff\xfe\x00 garbage\x02\r\n", 17);
    binary += Utf8Lines(TwoInvoices().mid(5));
    QTest::newRow("garbage bytes after an item line") << binary << 6 << u"第 6 行無法讀取"_qs;

    QStringList badDate = TwoInvoices();
    badDate[2].replace(u"20261006"_qs, u"20261306"_qs);
    QTest::newRow("a date that is none") << Utf8Lines(badDate) << 3 << u"發票日期「20261306」不是日期"_qs;

    QStringList badNumber = TwoInvoices();
    badNumber[6].replace(u"CD00000001|85"_qs, u"CD0001|85"_qs);
    QTest::newRow("an invoice number too short") << Utf8Lines(badNumber) << 7 << u"「CD0001」"_qs;

    QStringList badTotal = TwoInvoices();
    badTotal[2].replace(u"|140|"_qs, u"|一百四|"_qs);
    QTest::newRow("a total that is no number") << Utf8Lines(badTotal) << 3 << u"總金額「一百四」不是數字"_qs;

    QStringList stray = TwoInvoices();
    // Placed among the items of the first invoice: an item is matched by its number, not simply
    // given to the invoice above it.
    stray.insert(4, u"D|ZZ99999999|10|不屬於任何發票|"_qs);
    QTest::newRow("an item of no invoice") << Utf8Lines(stray) << 5 << u"ZZ99999999"_qs;

    QStringList fewFields = TwoInvoices();
    fewFields[6] = u"M|手機條碼|/ABC+123|20261007|CD00000001|85|"_qs;
    QTest::newRow("an invoice line with fields missing") << Utf8Lines(fewFields) << 7 << u"欄位不足"_qs;

    QTest::newRow("detail titles without the total")
        << Utf8Lines({u"載具自訂名稱,發票日期,發票號碼,賣方名稱"_qs, u"手機條碼,20261006,AB12345678,全聯"_qs}) << 1
        << u"「發票金額」"_qs;
}

void EInvoiceReaderTest::refusesFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, saying);
    const EInvoiceFile file = ReadEInvoiceFile(bytes);
    QVERIFY(!file.ok());
    QVERIFY(file.invoices.isEmpty());
    QCOMPARE(file.errorLine, line);
    QVERIFY2(file.error.contains(saying), qPrintable(file.error));
    // Every refusal says what the import expects.
    QVERIFY2(file.error.contains(u"財政部電子發票整合服務平台"_qs), qPrintable(file.error));
}

// Without separators the count of digits tells the form: eight are a western date, seven or six an
// ROC one, as 991231 gives 99 + 1911 = 2010. With separators, month and day may have one digit.
// Text that is no date gives a null QDate.
void EInvoiceReaderTest::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("western") << u"20261006"_qs << QDate(2026, 10, 6);
    QTest::newRow("ROC") << u"1151006"_qs << QDate(2026, 10, 6);
    QTest::newRow("ROC of two digits") << u"991231"_qs << QDate(2010, 12, 31);
    QTest::newRow("slashes") << u"2026/1/5"_qs << QDate(2026, 1, 5);
    QTest::newRow("ROC with slashes") << u"115/02/28"_qs << QDate(2026, 2, 28);
    QTest::newRow("dashes") << u"2026-10-06"_qs << QDate(2026, 10, 6);
    QTest::newRow("full-width") << u"２０２６１００６"_qs << QDate(2026, 10, 6);
    QTest::newRow("no such day") << u"20260230"_qs << QDate();
    QTest::newRow("text") << u"十月六日"_qs << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void EInvoiceReaderTest::dates() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(EInvoiceDate(text), date);
}

void EInvoiceReaderTest::shortNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("branch of a supermarket") << u"全聯實業股份有限公司民生社區分公司"_qs << u"全聯"_qs;
    QTest::newRow("convenience store") << u"全家便利商店股份有限公司"_qs << u"全家"_qs;
    QTest::newRow("numbered branch") << u"統一超商股份有限公司台北市第三九四分公司"_qs << u"統一超商"_qs;
    QTest::newRow("leading Taiwan") << u"台灣中油股份有限公司"_qs << u"中油"_qs;
    QTest::newRow("restaurant") << u"台灣麥當勞餐廳股份有限公司"_qs << u"麥當勞"_qs;
    QTest::newRow("limited company") << u"路易莎職人咖啡有限公司"_qs << u"路易莎職人咖啡"_qs;
    // The branch is cut off only together with a legal form before it; here there is none, and the
    // name stays as it is.
    QTest::newRow("a branch without a legal form") << u"好市多內湖分公司"_qs << u"好市多內湖分公司"_qs;
    // Without 公司 only 台灣 is left, and dropping that as a leading word too would leave an empty
    // name.
    QTest::newRow("never shorter than two") << u"台灣公司"_qs << u"台灣"_qs;
    QTest::newRow("plain name") << u"小北百貨"_qs << u"小北"_qs;
    QTest::newRow("Latin") << u"Netflix Pte. Ltd."_qs << u"Netflix"_qs;
    QTest::newRow("Latin with comma") << u"Apple Distribution International, Ltd."_qs
                                      << u"Apple Distribution International"_qs;
    QTest::newRow("Latin without legal form") << u"7-ELEVEN"_qs << u"7-ELEVEN"_qs;
    QTest::newRow("blanks") << u"  全聯實業股份有限公司　"_qs << u"全聯"_qs;
}

void EInvoiceReaderTest::shortNames() {
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QCOMPARE(SellerShortName(name), shortName);
}

void EInvoiceReaderTest::knownChains_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("known");
    QTest::newRow("hypermarket branch") << u"家福股份有限公司內湖分公司"_qs << u"家樂福"_qs;
    QTest::newRow("convenience store branch") << u"統一超商股份有限公司台北市第三九四分公司"_qs << u"7-ELEVEN"_qs;
    QTest::newRow("scooter sharing") << u"睿能數位服務股份有限公司"_qs << u"GoShare"_qs;
    QTest::newRow("blanks and 臺") << u"　台灣高速鐵路股份有限公司 "_qs << u"高鐵"_qs;
    QTest::newRow("臺 for 台") << u"臺灣電力股份有限公司"_qs << u"台電"_qs;
    // 大家福 contains 家福, so a plain search for the chain's name inside the text would wrongly give
    // 家樂福. No match gives an empty string.
    QTest::newRow("a company of which a chain's name is only a part") << u"大家福股份有限公司"_qs << QString();
    QTest::newRow("another shop") << u"路易莎職人咖啡股份有限公司"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void EInvoiceReaderTest::knownChains() {
    QFETCH(QString, name);
    QFETCH(QString, known);
    QCOMPARE(KnownChainName(name), known);
}

void EInvoiceReaderTest::sellerMemoryRoundTrip() {
    TestFolder folder;
    // A folder without the file loads as an empty memory, which is the state at first use.
    QCOMPARE(SellerMemory::load(folder.folder()).size(), 0);
    SellerMemory memory;
    memory.remember(u"全聯"_qs, u"伙食"_qs);
    memory.remember(u"中油"_qs, u"汽車"_qs);
    memory.remember(u"全聯"_qs, u"日用品"_qs); // a later choice wins
    memory.remember(u"Bad\tName"_qs, u"娛樂"_qs);
    QVERIFY(memory.save(folder.folder()).ok());
    // The changed seller keeps its first place in the file. The tab inside a name becomes a blank,
    // since a tab separates the fields and would otherwise split the name.
    QCOMPARE(folder.readBytes(u"設定/發票商店分類.txt"_qs), u"全聯\t日用品\n中油\t汽車\nBad Name\t娛樂\n"_qs.toUtf8());
    const SellerMemory read = SellerMemory::load(folder.folder());
    QCOMPARE(read.categoryOf(u"全聯"_qs), u"日用品"_qs);
    QCOMPARE(read.categoryOf(u"中油"_qs), u"汽車"_qs);
    QCOMPARE(read.categoryOf(u"家福"_qs), QString());
    // Lines without a tab, and CR LF from an editor, are read as well as they can be.
    const SellerMemory edited =
        SellerMemory::parse("no tab here\r\n\xE5\x85\xA8\xE8\x81\xAF\t\xE4\xBC\x99\xE9\xA3\x9F\r\n");
    // The line without a tab is skipped, and the CR must not end up in the category.
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.categoryOf(u"全聯"_qs), u"伙食"_qs);
}

void EInvoiceReaderTest::sellerMemoryKeepsDescriptions() {
    TestFolder folder;
    // A file of the version before: two fields a line.
    folder.writeBytes(u"設定/發票商店分類.txt"_qs, u"全聯\t伙食\n中油\t汽車\n"_qs.toUtf8());
    SellerMemory memory = SellerMemory::load(folder.folder());
    QCOMPARE(memory.categoryOf(u"全聯"_qs), u"伙食"_qs);
    QCOMPARE(memory.descriptionOf(u"全聯"_qs), QString());
    memory.rememberDescription(u"全聯"_qs, u"全聯買菜"_qs);
    memory.rememberDescription(u"睿能數位服務"_qs, u"GoShare\t機車"_qs); // a description without a category
    memory.rememberDescription(u"中油"_qs, u" "_qs);                     // nothing to keep
    QVERIFY(memory.save(folder.folder()).ok());
    // A seller without a description keeps a line of two fields. One without a category keeps the
    // empty field between two tabs, or its description would be read back as the category.
    QCOMPARE(folder.readBytes(u"設定/發票商店分類.txt"_qs),
             u"全聯\t伙食\t全聯買菜\n中油\t汽車\n睿能數位服務\t\tGoShare 機車\n"_qs.toUtf8());
    const SellerMemory read = SellerMemory::load(folder.folder());
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.descriptionOf(u"全聯"_qs), u"全聯買菜"_qs);
    QCOMPARE(read.categoryOf(u"全聯"_qs), u"伙食"_qs);
    QCOMPARE(read.descriptionOf(u"中油"_qs), QString());
    QCOMPARE(read.categoryOf(u"睿能數位服務"_qs), QString());
    QCOMPARE(read.descriptionOf(u"睿能數位服務"_qs), u"GoShare 機車"_qs);
    // A later line keeps what it does not give again.
    const SellerMemory later = SellerMemory::parse(u"全聯\t伙食\t買菜\n全聯\t日用品\n"_qs.toUtf8());
    // The second line replaces the category but has no third field, so the description of the
    // first stays.
    QCOMPARE(later.categoryOf(u"全聯"_qs), u"日用品"_qs);
    QCOMPARE(later.descriptionOf(u"全聯"_qs), u"買菜"_qs);
}

void EInvoiceReaderTest::appendRecordsAllOrNothing() {
    TestFolder folder;
    const QByteArray before = Cp950(u"\"1日\",\"伙食\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
    const QString name = u"2026年10月份支出記錄.txt"_qs;
    folder.writeBytes(name, before);
    QList<ExpenseRecord> records;
    for (const auto& [day, content, amount] :
         {std::tuple{u"6日"_qs, u"全聯"_qs, u"140"_qs}, std::tuple{u"7日"_qs, u"統一超商"_qs, u"85"_qs}}) {
        ExpenseRecord r;
        r.day = day;
        r.category = u"伙食"_qs;
        r.content = content;
        r.amount = amount;
        r.remark = u"AB12345678"_qs;
        records.append(r);
    }
    const HalfWrite half;
    RecordStore failing(folder.folder(), half);
    // The result counts as true when it holds an error, the reverse of ok() further down, so this
    // line demands that the write fails.
    QVERIFY(failing.AppendRecords(u"2026年"_qs, u"10月"_qs, records));
    // Half of the bytes were written, yet the month file must hold exactly what it held before.
    QCOMPARE(folder.readBytes(name), before);

    // A record the page cannot hold refuses the whole month, before anything is written.
    QList<ExpenseRecord> unstorable = records;
    // The first character is not in code page 950. It stands in the second record, so a store that
    // wrote record by record would already have added the first.
    unstorable[1].content = u"𠮷野家"_qs;
    RecordStore store(folder.folder());
    QCOMPARE(store.AppendRecords(u"2026年"_qs, u"10月"_qs, unstorable).kind, FileError::Kind::NotRepresentable);
    QCOMPARE(folder.readBytes(name), before);

    QVERIFY(store.AppendRecords(u"2026年"_qs, u"10月"_qs, records).ok());
    // The new lines follow the old bytes in the order given. The last three fields are not set by
    // this test, yet they belong to the stored line.
    QCOMPARE(folder.readBytes(name),
             before + Cp950(u"\"6日\",\"伙食\",\"全聯\",\"140\",\"AB12345678\",\"12\",\"12\",\"vx\"\r\n"
                            "\"7日\",\"伙食\",\"統一超商\",\"85\",\"AB12345678\",\"12\",\"12\",\"vx\"\r\n"_qs));
}

// Supplies a main with a QCoreApplication and no GUI, so the tests run without a display. The moc
// file is included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(EInvoiceReaderTest)
#include "einvoice_reader_test.moc"
