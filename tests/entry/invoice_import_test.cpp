/*
 * Checks the path an invoice takes from a parsed file into the record store: rows are prepared,
 * judged, given a category and description, and written, and what went in is remembered per
 * seller. Rows are plain values that pass from step to step, so a test can build them by hand or
 * take them from a plan. The seller memory is keyed by the short seller name, and both preparing
 * and remembering depend on that key. Tests that touch files use their own temporary folder, and a
 * fixed date stands in for the clock.
 */
#include "invoice_import.h"
#include "test_folder.h"

#include <QTest>

namespace {

// Every date rule is measured against this fixed day, so the results don't change with the day the
// tests run.
const QDate Today(2026, 12, 22);

// The defaults make a row that has no problem, so a test passes only what it wants to vary.
// Seller, offered description and the flags keep their own defaults until a test sets them.
InvoiceImport::Row Row(const QString& description, const QString& amount, const QString& category = u"伙食"_qs,
                       QDate date = QDate(2026, 12, 1)) {
    InvoiceImport::Row row;
    row.invoice.date = date;
    row.invoice.number = u"AB12345678"_qs;
    row.description = description;
    row.amount = amount;
    row.category = category;
    row.remark = row.invoice.number;
    return row;
}

// Builds one stored line for December with the category fixed. The four values go through a single
// arg call, which replaces all markers in one pass, so a percent sign inside a value is not taken
// for a marker.
QString Line(const QString& day, const QString& content, const QString& amount, const QString& remark) {
    return u"\"%1\",\"伙食\",\"%2\",\"%3\",\"%4\",\"12\",\"12\",\"vx\"\r\n"_qs.arg(day, content, amount, remark);
}

} // namespace

class InvoiceImportTest : public QObject {
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void preparesRows();
    void offersDescriptions_data();
    void offersDescriptions();
    void aPickGoesToTheSameSeller();
    void remembersWhatGoesIn();
};

// Each case after the first spoils one thing about an acceptable row, apart from the ten digits,
// which mark the longest amount shown to pass next to eleven that fail. The enum travels as int,
// which needs no metatype declaration.
void InvoiceImportTest::problems_data() {
    using P = InvoiceImport::Problem;
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("problem");
    const QDate d(2026, 12, 1);
    QTest::newRow("ready") << u"全聯"_qs << u"140"_qs << u"伙食"_qs << d << int(P::None);
    QTest::newRow("no category") << u"全聯"_qs << u"140"_qs << QString() << d << int(P::NoCategory);
    QTest::newRow("fully discounted") << u"麥當勞"_qs << u"0"_qs << u"伙食"_qs << d << int(P::Amount);
    QTest::newRow("negative") << u"麥當勞"_qs << u"-5"_qs << u"伙食"_qs << d << int(P::Amount);
    QTest::newRow("decimal") << u"Netflix"_qs << u"12.5"_qs << u"伙食"_qs << d << int(P::Amount);
    QTest::newRow("eleven digits") << u"中油"_qs << u"12345678901"_qs << u"伙食"_qs << d << int(P::Amount);
    QTest::newRow("ten digits") << u"中油"_qs << u"1234567890"_qs << u"伙食"_qs << d << int(P::None);
    // The first character lies outside the Basic Multilingual Plane and has no code in code page
    // 950, the encoding of the month files here.
    QTest::newRow("outside the code page") << u"𠮷野家"_qs << u"119"_qs << u"伙食"_qs << d << int(P::Unstorable);
    QTest::newRow("a double quote") << u"\"好市多\""_qs << u"99"_qs << u"伙食"_qs << d << int(P::Description);
    QTest::newRow("empty description") << u" "_qs << u"99"_qs << u"伙食"_qs << d << int(P::Description);
    QTest::newRow("51 characters") << QString(51, u'餐') << u"99"_qs << u"伙食"_qs << d << int(P::Description);
    QTest::newRow("before the first year")
        << u"全聯"_qs << u"140"_qs << u"伙食"_qs << QDate(2005, 12, 31) << int(P::OutOfRange);
    // Only ten days after Today, yet refused: the limit is the end of the current year, not a
    // distance in days.
    QTest::newRow("next year") << u"全聯"_qs << u"140"_qs << u"伙食"_qs << QDate(2027, 1, 1) << int(P::OutOfRange);
}

void InvoiceImportTest::problems() {
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(QString, category);
    QFETCH(QDate, date);
    QFETCH(int, problem);
    const InvoiceImport::Row row = Row(description, amount, category, date);
    QCOMPARE(int(InvoiceImport::ProblemOf(row, Today)), problem);
    // Ties the two functions together: a text exists exactly when there is a problem, so a new
    // problem without a text fails here.
    QCOMPARE(InvoiceImport::ProblemText(row, Today).isEmpty(), problem == int(InvoiceImport::Problem::None));
}

void InvoiceImportTest::preparesRows() {
    TestFolder folder;
    // The month holds one of the invoices already, in a remark the user typed around it.
    folder.writeBytes(u"2026年12月份支出記錄.txt"_qs,
                      Cp950(Line(u"1日"_qs, u"全聯"_qs, u"140"_qs, u"發票 AB00000002"_qs)));
    RecordStore store(folder.folder());
    EInvoiceFile file;
    const auto invoice = [](const QString& number, QDate date, const QString& seller, bool voided = false) {
        EInvoice i;
        i.number = number;
        i.date = date;
        i.sellerName = seller;
        i.total = u"100"_qs;
        i.voided = voided;
        return i;
    };
    // Deliberately out of date order, with one voided invoice, one already recorded and one from
    // the month before. Four go in, the voided one is only counted, and three rows come out.
    file.invoices = {invoice(u"AB00000001"_qs, QDate(2026, 12, 9), u"台灣中油股份有限公司"_qs),
                     invoice(u"AB00000002"_qs, QDate(2026, 12, 1), u"全聯實業股份有限公司民生社區分公司"_qs),
                     invoice(u"AB00000003"_qs, QDate(2026, 12, 3), u"家福股份有限公司內湖分公司"_qs, true),
                     invoice(u"AB00000004"_qs, QDate(2026, 11, 30), u"家福股份有限公司內湖分公司"_qs)};
    SellerMemory memory;
    // Remembered under the short name, while the invoice carries the full company name, so the
    // match works only if Prepare shortens the name first.
    memory.remember(u"中油"_qs, u"汽車"_qs);
    memory.remember(u"家福"_qs, u"已刪除的種類"_qs); // no longer among the categories
    const InvoiceImport::Plan plan = InvoiceImport::Prepare(store, file, memory, {u"伙食"_qs, u"汽車"_qs}, Today);
    QCOMPARE(plan.voided, 1);
    QCOMPARE(plan.rows.size(), 3);
    // By date: November's first.
    QCOMPARE(plan.rows[0].remark, u"AB00000004"_qs);
    // The remembered category is not in the list handed to Prepare, so the row is left without one
    // and therefore unticked.
    QCOMPARE(plan.rows[0].category, QString());
    QVERIFY(!plan.rows[0].ticked);
    QCOMPARE(plan.rows[1].seller, u"全聯"_qs);
    // The stored remark has text before the number, so the number is found inside the remark
    // rather than by comparing the whole remark.
    QVERIFY(plan.rows[1].recorded);
    QVERIFY(!plan.rows[1].ticked);
    QCOMPARE(plan.rows[2].category, u"汽車"_qs);
    QVERIFY(plan.rows[2].ticked);
    QCOMPARE(InvoiceImport::TickedTotal(plan.rows), 100);

    // Only the ticked row goes in; the recorded one is not written again even when ticked by mistake.
    QList<InvoiceImport::Row> rows = plan.rows;
    rows[1].ticked = true;
    const InvoiceImport::Outcome outcome = InvoiceImport::Apply(store, rows, Today);
    QVERIFY(outcome.error.ok());
    QCOMPARE(outcome.recordCount(), 1);
    // Compares raw bytes: the existing line must survive unchanged and the new one must follow it,
    // in the same encoding and with the same line ending.
    QCOMPARE(folder.readBytes(u"2026年12月份支出記錄.txt"_qs),
             Cp950(Line(u"1日"_qs, u"全聯"_qs, u"140"_qs, u"發票 AB00000002"_qs) +
                   u"\"9日\",\"汽車\",\"中油\",\"100\",\"AB00000001\",\"12\",\"12\",\"vx\"\r\n"_qs));
    // The November row was not ticked, so not even an empty month file may appear.
    QVERIFY(!folder.exists(u"2026年11月份支出記錄.txt"_qs));
}

void InvoiceImportTest::offersDescriptions_data() {
    QTest::addColumn<QString>("sellerName");
    QTest::addColumn<QString>("remembered"); // the description kept for the seller's short name
    QTest::addColumn<QString>("offered");
    QTest::newRow("a chain by its known name") << u"家福股份有限公司內湖分公司"_qs << QString() << u"家樂福"_qs;
    QTest::newRow("a chain in Latin") << u"睿能數位服務股份有限公司"_qs << QString() << u"GoShare"_qs;
    QTest::newRow("any other shop by its short name") << u"台灣中油股份有限公司"_qs << QString() << u"中油"_qs;
    QTest::newRow("what the user gave wins")
        << u"家福股份有限公司內湖分公司"_qs << u"家樂福 內湖"_qs << u"家樂福 內湖"_qs;
    QTest::newRow("for a shop of no chain too") << u"台灣中油股份有限公司"_qs << u"加油"_qs << u"加油"_qs;
}

void InvoiceImportTest::offersDescriptions() {
    QFETCH(QString, sellerName);
    QFETCH(QString, remembered);
    QFETCH(QString, offered);
    TestFolder folder;
    RecordStore store(folder.folder());
    EInvoiceFile file;
    EInvoice invoice;
    invoice.number = u"AB00000001"_qs;
    invoice.date = QDate(2026, 12, 9);
    invoice.sellerName = sellerName;
    invoice.total = u"100"_qs;
    file.invoices = {invoice};
    SellerMemory memory;
    // In the cases without a memory this stores an empty description, which must count as none and
    // let the chain name or short name through.
    memory.rememberDescription(SellerShortName(sellerName), remembered);
    memory.rememberDescription(u"全聯"_qs, u"買菜"_qs); // another seller's
    const InvoiceImport::Plan plan = InvoiceImport::Prepare(store, file, memory, {u"伙食"_qs}, Today);
    QCOMPARE(plan.rows.size(), 1);
    QCOMPARE(plan.rows[0].seller, SellerShortName(sellerName));
    QCOMPARE(plan.rows[0].description, offered);
    // The offered text is kept beside the editable description so that Remember can later tell a
    // typed description from an untouched one.
    QCOMPARE(plan.rows[0].offered, offered);
}

void InvoiceImportTest::aPickGoesToTheSameSeller() {
    const auto of = [](const QString& seller, const QString& category, const QString& amount = u"100"_qs) {
        InvoiceImport::Row row = Row(seller, amount, category);
        row.seller = seller;
        return row;
    };
    QList<InvoiceImport::Row> rows = {of(u"全聯"_qs, {}),           of(u"中油"_qs, {}),          of(u"全聯"_qs, {}),
                                      of(u"全聯"_qs, u"日用品"_qs), of(u"全聯"_qs, {}, u"0"_qs), of(u"全聯"_qs, {})};
    rows[5].recorded = true;
    // The result lists the other rows that were filled, not the picked row 0. Of the five others,
    // row 1 has another seller, row 3 its own category and row 5 is recorded, which leaves 2 and
    // 4.
    QCOMPARE(InvoiceImport::PickCategory(rows, 0, u"伙食"_qs, Today), (QList<int>{2, 4}));
    for (const int r : {0, 2, 4})
        QCOMPARE(rows[r].category, u"伙食"_qs);
    QCOMPARE(rows[1].category, QString());    // another seller
    QCOMPARE(rows[3].category, u"日用品"_qs); // one of its own
    QCOMPARE(rows[5].category, QString());    // recorded already
    QVERIFY(rows[0].ticked && rows[2].ticked);
    QVERIFY(!rows[4].ticked); // an amount of 0 cannot be taken

    // A pick for one purchase stays on its row; an empty pick goes nowhere, and the row is filled by the next.
    rows[2].ticked = false; // the user's untick stands
    // Row 4 takes the new category alone, because no unrecorded row of this seller is still blank.
    // The empty pick that follows clears row 0 and unticks it.
    QVERIFY(InvoiceImport::PickCategory(rows, 4, u"日用品"_qs, Today).isEmpty());
    QVERIFY(InvoiceImport::PickCategory(rows, 0, QString(), Today).isEmpty());
    QCOMPARE(rows[2].category, u"伙食"_qs);
    QVERIFY(!rows[0].ticked);
    // Row 0 is the only blank, unrecorded row of the seller at this point, so it alone is filled
    // and ticked again. Row 2 already has a category, so its tick is left alone.
    QCOMPARE(InvoiceImport::PickCategory(rows, 3, u"交通"_qs, Today), QList<int>{0});
    QCOMPARE(rows[0].category, u"交通"_qs);
    QVERIFY(rows[0].ticked);
    QVERIFY(!rows[2].ticked);
}

void InvoiceImportTest::remembersWhatGoesIn() {
    const auto of = [](const QString& seller, const QString& description, bool ticked) {
        InvoiceImport::Row row = Row(description, u"100"_qs);
        row.seller = seller;
        row.offered = seller;
        row.ticked = ticked;
        return row;
    };
    const QList<InvoiceImport::Row> rows = {of(u"全聯"_qs, u"買菜"_qs, true), of(u"全聯"_qs, u"全聯"_qs, true),
                                            of(u"中油"_qs, u"中油"_qs, true), of(u"麥當勞"_qs, u"早餐"_qs, false)};
    SellerMemory memory;
    memory.rememberDescription(u"中油"_qs, u"加油"_qs);
    // For the first seller the second row still holds the offered text, and must not overwrite
    // what the first row taught although it comes later.
    InvoiceImport::Remember(rows, memory);
    QCOMPARE(memory.categoryOf(u"全聯"_qs), u"伙食"_qs);
    QCOMPARE(memory.descriptionOf(u"全聯"_qs), u"買菜"_qs); // typed on one row, offered on the other
    QCOMPARE(memory.descriptionOf(u"中油"_qs), u"加油"_qs); // the offered one kept: nothing new
    QCOMPARE(memory.categoryOf(u"麥當勞"_qs), QString());   // not imported
    QCOMPARE(memory.descriptionOf(u"麥當勞"_qs), QString());
}

// Starts a core application without a GUI, which is enough because no widget is created here.
QTEST_GUILESS_MAIN(InvoiceImportTest)
#include "invoice_import_test.moc"
