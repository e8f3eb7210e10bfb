// Invoices of a phone-barcode carrier imported into the entry window, through its button, its preview and a drop.
#include "entry_window.h"
#include "entry_window_fixture.h"
#include "fonts.h"
#include "invoice_preview.h"
#include "invoice_samples.h"
#include "seller_memory.h"
#include "test_context.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDevice>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>

using namespace invoice_samples;

namespace {

// The categories the tests write to the categories file, in this order. Each value that
// CategoryFor returns must be among them, because the category boxes are searched by that text.
const QStringList CategoryNames = {u"伙食"_qs, u"日用品"_qs, u"交通"_qs, u"汽車"_qs, u"娛樂"_qs, u"郵電"_qs};

// What the user picks for each shop the first time.
QString CategoryFor(const QString& shortName) {
    // The keys are short shop names as the preview's seller column shows them. A shop missing here
    // yields an empty string, so a new shop among the samples needs an entry before its rows can
    // be given a category or its expected line built.
    static const QHash<QString, QString> chosen = {
        {u"全聯"_qs, u"伙食"_qs},     {u"統一超商"_qs, u"伙食"_qs}, {u"全家"_qs, u"伙食"_qs},
        {u"中油"_qs, u"汽車"_qs},     {u"家福"_qs, u"日用品"_qs},   {u"路易莎職人咖啡"_qs, u"伙食"_qs},
        {u"中華郵政"_qs, u"郵電"_qs}, {u"Netflix"_qs, u"娛樂"_qs},  {u"台北大眾捷運"_qs, u"交通"_qs},
        {u"麥當勞"_qs, u"伙食"_qs},   {u"吉野家"_qs, u"伙食"_qs}};
    return chosen.value(shortName);
}

QString MonthFile(int month) {
    return u"2026年%1月份支出記錄.txt"_qs.arg(month);
}

// The lines an import of the samples appends, in date order, built from the samples alone.
QByteArray ExpectedLines(QList<Sample> samples) {
    // The sort is stable, so invoices of one day keep their order in the list. The result is
    // compared byte for byte with the month's file, and an order that varied within a day would
    // break that. The list is taken by value, which leaves the caller's order alone.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.date < b.date; });
    QString text;
    // A voided invoice gives no line. For the others the day carries no leading zero, as in 1日,
    // and the invoice number goes into the last field, the remark.
    for (const Sample& s : samples)
        if (!s.voided)
            text += Line(u"%1日"_qs.arg(s.date.day()), CategoryFor(s.shortName), s.description,
                         QString::number(s.total), s.number);
    return Cp950(text);
}

// Compares the month number alone, so it fits lists whose samples lie within a single year.
QList<Sample> OfMonth(const QList<Sample>& samples, int month) {
    QList<Sample> of;
    for (const Sample& s : samples)
        if (s.date.month() == month)
            of.append(s);
    return of;
}

// Lets `sound` writes through, then fails the next one half-way, as a disk that fills up does.
class FullDiskAfter final : public FileFaults {
public:
    // `sound` is the number of writes that succeed before the failure. With 1, the first call
    // compares 0 with 1 and passes, the second compares 1 with 1 and fails, and later calls pass
    // again because the counter has moved on.
    explicit FullDiskAfter(int sound) : m_sound(sound) {}
    qint64 write(QFileDevice& file, QByteArrayView bytes) const override {
        if (m_written++ != m_sound)
            return FileFaults::write(file, bytes);
        // Half of the bytes really reach the file, and the short count tells the caller that the
        // write failed. Of 101 bytes, 50 are written and 50 is returned, so the caller has a torn
        // tail to remove.
        const qint64 half = bytes.size() / 2;
        file.write(bytes.first(half).toByteArray());
        return half;
    }

private:
    int m_sound;
    // Mutable because write() is const, yet has to count its calls.
    mutable int m_written = 0;
};

// A handle on an open preview. `window` turns null by itself once the widget is destroyed, even in
// a const Preview, and the tests wait for that. `table` is a plain pointer to a child of the
// window, so it may be used only while `window` is not null.
struct Preview {
    QPointer<QWidget> window;
    QTableWidget* table = nullptr;

    // The category is a combo box set into the cell rather than an item's text, so text() is of no
    // use for this column.
    QComboBox* category(int row) const {
        return qobject_cast<QComboBox*>(table->cellWidget(row, InvoicePreview::Category));
    }
    QString text(int row, int column) const { return table->item(row, column)->text(); }
    bool ticked(int row) const { return table->item(row, InvoicePreview::Tick)->checkState() == Qt::Checked; }
    // Tells whether the user could tick the row at all. A row that merely is not ticked may still
    // be tickable, so tests for blocked rows check both.
    bool tickable(int row) const {
        return table->item(row, InvoicePreview::Tick)->flags().testFlag(Qt::ItemIsUserCheckable);
    }
    QAbstractButton* button(const QString& name) const { return window->findChild<QAbstractButton*>(name); }
    QString total() const { return window->findChild<QLabel*>(u"匯入合計"_qs)->text(); }
    // Picks the category that the user picks for each row's shop.
    void chooseCategories() const {
        // The shop is read from the row itself, so this works for whatever rows the table lists.
        // Picking for one row can also fill the shop's other rows; the loop then sets those to the
        // same category again, with the same result.
        for (int r = 0; r < table->rowCount(); ++r) {
            QComboBox* box = category(r);
            box->setCurrentIndex(box->findText(CategoryFor(text(r, InvoicePreview::Seller))));
        }
    }
};

// Opens the preview through the import button, with the file dialog replaced by a function that
// returns `path`. A null `window` in the result means that no preview came up, which is how a
// refused file shows.
Preview OpenPreview(const Window& w, TestContext& tc, const QString& path) {
    // The path is captured by value because the function stays installed after this call has
    // returned.
    tc->chooseInvoiceFile = [path](QWidget*) { return path; };
    w.button(u"匯入發票"_qs)->click();
    Preview p;
    p.window = w.window->findChild<QWidget*>(u"發票匯入"_qs);
    if (p.window) {
        p.table = p.window->findChild<QTableWidget*>(u"發票清單"_qs);
        // A preview that is closed but not yet deleted can still be found by name, so one that is
        // hidden counts as none.
        if (!p.window->isVisible())
            p.window = nullptr;
    }
    return p;
}

// Writes the samples as a UTF-8 carrier file and returns its full path, ready for OpenPreview.
QString WriteInvoices(TestContext& tc, const QString& name, const QList<Sample>& samples) {
    tc.writeBytes(name, CarrierFile(samples).toUtf8());
    return tc.path(name);
}

} // namespace

class EntryWindowImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    // Runs after each test, when the test's own Window is already gone. Deleting widgets may need
    // a turn of the event loop, hence the wait; a window left open fails here instead of
    // disturbing the next test.
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void importsAMonthIntoAnEmptyYear();
    void appendsToMonthsWithRecordsAndRemembersCategories();
    void textOutsideTheCodePageAndNonPositiveAmountsWaitForEdits();
    void cancelWritesNothing();
    // Qt Test pairs this with the slot of the same name without `_data`, and runs that slot once
    // for each row.
    void wrongFilesAreRefused_data();
    void wrongFilesAreRefused();
    void aFullDiskLeavesEachMonthWholeOrUntouched();
    void aDroppedFileOpensThePreview();
    void aFileCutInACharacterOffersTheInvoicesBeforeIt();
    void aPickGoesToTheShopsOtherRowsAndATypedNameComesBack();
    void anImportIsOneUndoStep();
};

// The whole path for a new month: no remembered shops and no month file, then a category for each
// row, the import, its message, the recorded outcome and the month on display.
void EntryWindowImportTest::importsAMonthIntoAnEmptyYear() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    const QList<Sample> october = Month(2026, 10, 60);
    const QString path = WriteInvoices(tc, u"invoices-2026-10.txt"_qs, october);
    Window w(tc);
    QTRY_VERIFY(w.idle());

    const Preview p = OpenPreview(w, tc, path);
    QVERIFY(p.window);
    // Of the 60 samples 6 are voided, so 54 rows are listed and the file's label accounts for the
    // rest.
    QCOMPARE(p.table->rowCount(), ValidCount(october));
    QVERIFY(p.window->findChild<QLabel*>(u"檔案說明"_qs)->text().contains(u"作廢 6 張不列出"_qs));
    // Nothing is remembered yet: every row waits for its category, and nothing can be imported.
    for (int r = 0; r < p.table->rowCount(); ++r) {
        QVERIFY(!p.ticked(r));
        QCOMPARE(p.text(r, InvoicePreview::Note), u"請選擇開支種類"_qs);
        // The remark holds the invoice number, two letters and eight digits as in AB00000001.
        QCOMPARE(p.text(r, InvoicePreview::Remark).size(), 10);
    }
    QVERIFY(!p.button(u"匯入"_qs)->isEnabled());
    // Comparing row 0 with sample 0 relies on the first sample not being voided; otherwise the
    // rows would be shifted against the samples.
    QCOMPARE(p.text(0, InvoicePreview::Seller), october[0].shortName);
    QCOMPARE(p.text(0, InvoicePreview::Description), october[0].description);

    p.chooseCategories();
    for (int r = 0; r < p.table->rowCount(); ++r)
        QVERIFY2(p.ticked(r), qPrintable(p.text(r, InvoicePreview::Seller)));
    // The English locale puts commas between thousands, so 12345 is expected as 12,345.
    QCOMPARE(p.total(), u"將匯入 %1 筆，合計 %2 元"_qs.arg(ValidCount(october))
                            .arg(QLocale(QLocale::English).toString(ValidTotal(october))));
    // Choosing and ticking leave the disk alone; the month's file appears only once the import
    // button is pressed.
    QVERIFY(!tc.exists(MonthFile(10)));

    // Emptied before the click, so that the count of one below covers the import's messages alone.
    tc.messages().clear();
    p.button(u"匯入"_qs)->click();
    QTRY_VERIFY(!p.window);
    QCOMPARE(tc.readBytes(MonthFile(10)), ExpectedLines(october));
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].title, u"完成提示"_qs);
    // Both places marked %1 are filled by the single arg() call, as the file has one month and its
    // count equals the total.
    QCOMPARE(tc.messages().asked[0].text, u"完成 %1 筆發票的資料紀錄（2026年10月 %1 筆）"_qs.arg(ValidCount(october)));

    // What was appended, for an undo of the whole import.
    const InvoiceImport::Outcome& outcome = w.window->lastInvoiceImport();
    QCOMPARE(outcome.written.size(), 1);
    QCOMPARE(outcome.written[0].monthText, u"10月"_qs);
    QVERIFY(outcome.written[0].created);
    // The sizes are in bytes. For a file that the import created, the earlier size is 0 and the
    // later one is the whole file.
    QCOMPARE(outcome.written[0].sizeBefore, 0);
    QCOMPARE(outcome.written[0].sizeAfter, QFileInfo(tc.path(MonthFile(10))).size());
    QCOMPARE(outcome.written[0].records.size(), ValidCount(october));

    // The window shows the month imported.
    QCOMPARE(w.get<QComboBox>(u"月"_qs)->currentText(), u"10月"_qs);
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.lines().size(), ValidCount(october) + 1);
    QVERIFY(w.lines().join(u'\n').contains(october[0].number));
}

// Three imports in a row: October teaches the shops' categories, a two-month file uses them and
// appends to existing months, and the same file again adds nothing.
void EntryWindowImportTest::appendsToMonthsWithRecordsAndRemembersCategories() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    // Months that already hold lines typed by hand; November's last line lacks its line end.
    const QByteArray november = Cp950(Line(u"1日"_qs, u"伙食"_qs, u"早餐"_qs, u"45"_qs) +
                                      Line(u"3日"_qs, u"交通"_qs, u"計程車"_qs, u"230"_qs, u"到機場"_qs) +
                                      u"\"5日\",\"娛樂\",\"電影\",\"320\",\"\",\"12\",\"12\",\"vx\""_qs);
    const QByteArray december = Cp950(Line(u"2日"_qs, u"日用品"_qs, u"牙膏"_qs, u"89"_qs));
    tc.writeBytes(MonthFile(11), november);
    tc.writeBytes(MonthFile(12), december);

    Window w(tc);
    QTRY_VERIFY(w.idle());
    const QList<Sample> october = Month(2026, 10, 60);
    {
        const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"october.txt"_qs, october));
        QVERIFY(p.window);
        p.chooseCategories();
        p.button(u"匯入"_qs)->click();
        QTRY_VERIFY(!p.window);
    }
    // Read back from the folder rather than from the window, which shows that the choices were
    // saved to disk.
    QCOMPARE(SellerMemory::load(tc.folder()).categoryOf(u"中油"_qs), u"汽車"_qs);

    // The next file spans the rest of the year: every shop comes preset with what was chosen in October.
    const QList<Sample> later = Month(2026, 11, 40, u"CD"_qs) + Month(2026, 12, 12, u"EF"_qs);
    const QString laterPath = WriteInvoices(tc, u"november-december.txt"_qs, later);
    {
        const Preview p = OpenPreview(w, tc, laterPath);
        QVERIFY(p.window);
        QCOMPARE(p.table->rowCount(), ValidCount(later));
        for (int r = 0; r < p.table->rowCount(); ++r) {
            QCOMPARE(p.category(r)->currentText(), CategoryFor(p.text(r, InvoicePreview::Seller)));
            QVERIFY(p.ticked(r));
        }
        tc.messages().clear();
        p.button(u"匯入"_qs)->click();
        QTRY_VERIFY(!p.window);
    }
    // Every earlier byte stays; the new lines follow, after the line end that November's last line lacked.
    QCOMPARE(tc.readBytes(MonthFile(11)), november + "\r\n" + ExpectedLines(OfMonth(later, 11)));
    QCOMPARE(tc.readBytes(MonthFile(12)), december + ExpectedLines(OfMonth(later, 12)));
    QCOMPARE(tc.readBytes(MonthFile(10)), ExpectedLines(october));
    const InvoiceImport::Outcome& outcome = w.window->lastInvoiceImport();
    QCOMPARE(outcome.written.size(), 2);
    // The outcome lists the months in order, November at 0 and December at 1. The earlier size is
    // that of the file before the missing line end was added.
    QCOMPARE(outcome.written[0].sizeBefore, november.size());
    QVERIFY(!outcome.written[0].created);
    QCOMPARE(outcome.written[1].monthText, u"12月"_qs);
    // After an import into several months the window shows the last of them.
    QCOMPARE(w.get<QComboBox>(u"月"_qs)->currentText(), u"12月"_qs);
    // value(0) gives an empty message when none was shown, so the check then fails instead of
    // reading past the end of the list.
    QVERIFY(tc.messages().asked.value(0).text.contains(
        u"2026年11月 %1 筆、2026年12月 %2 筆"_qs.arg(ValidCount(OfMonth(later, 11)))
            .arg(ValidCount(OfMonth(later, 12)))));
    QTRY_VERIFY(w.idle());

    // The same file again: every invoice is recorded already, nothing is ticked, nothing can be added.
    const QByteArray novemberAfter = tc.readBytes(MonthFile(11));
    const QByteArray decemberAfter = tc.readBytes(MonthFile(12));
    const Preview again = OpenPreview(w, tc, laterPath);
    QVERIFY(again.window);
    for (int r = 0; r < again.table->rowCount(); ++r) {
        QVERIFY(!again.ticked(r));
        // Not tickable is the stronger claim: the user cannot add a recorded invoice a second time
        // by hand either.
        QVERIFY(!again.tickable(r));
        QCOMPARE(again.text(r, InvoicePreview::Note), u"已記錄過"_qs);
    }
    QVERIFY(!again.button(u"匯入"_qs)->isEnabled());
    QCOMPARE(again.total(), u"將匯入 0 筆，合計 0 元"_qs);
    again.button(u"取消"_qs)->click();
    QTRY_VERIFY(!again.window);
    QCOMPARE(tc.readBytes(MonthFile(11)), novemberAfter);
    QCOMPARE(tc.readBytes(MonthFile(12)), decemberAfter);
}

// Two rows that a category alone cannot complete, one for its name and one for its amount. Each
// becomes ticked as soon as its own cell is put right.
void EntryWindowImportTest::textOutsideTheCodePageAndNonPositiveAmountsWaitForEdits() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    QList<Sample> samples = Month(2026, 12, 2);
    // This character lies outside the basic plane and takes two QChars, so the note has to quote
    // the pair as one character.
    samples[0].sellerName = u"𠮷野家股份有限公司"_qs; // 𠮷 is no character of code page 950
    samples[0].items = {{u"牛丼 中碗"_qs, 119}};
    samples[0].total = 119;
    samples[1].sellerName = u"台灣麥當勞餐廳股份有限公司"_qs;
    // The discount cancels the meal, 153 - 153 = 0, and the total is set to match the items.
    samples[1].items = {{u"大麥克套餐"_qs, 153}, {u"兌換券"_qs, -153}};
    samples[1].total = 0;
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"december.txt"_qs, samples));
    QVERIFY(p.window);
    QCOMPARE(p.text(0, InvoicePreview::Description), u"𠮷野家"_qs);
    QCOMPARE(p.text(0, InvoicePreview::Note), u"「𠮷」無法存入，請修改"_qs);
    QCOMPARE(p.table->item(0, InvoicePreview::Description)->background().color(), QColor(255, 192, 192));
    QCOMPARE(p.text(1, InvoicePreview::Amount), u"0"_qs);
    QCOMPARE(p.text(1, InvoicePreview::Note), u"金額須為正整數"_qs);

    // A category alone takes neither.
    p.category(0)->setCurrentIndex(p.category(0)->findText(u"伙食"_qs));
    p.category(1)->setCurrentIndex(p.category(1)->findText(u"伙食"_qs));
    QVERIFY(!p.ticked(0) && !p.tickable(0));
    QVERIFY(!p.ticked(1) && !p.tickable(1));
    QVERIFY(!p.button(u"匯入"_qs)->isEnabled());

    // The user edits the name in its cell; the row can then be taken, and is ticked.
    QTableWidgetItem* name = p.table->item(0, InvoicePreview::Description);
    p.table->editItem(name);
    // editItem() creates the editor at once as a child of the viewport, so it can be looked up
    // without waiting.
    auto* editor = p.table->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"𠮷野家"_qs);
    // The editor opens with the old name in it; without clearing, the typed text would be mixed
    // with that name.
    editor->clear();
    typeText(editor, u"吉野家"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(name->text(), u"吉野家"_qs); // the view takes the edit after the key
    // The category was picked before, so mending the name completes the row and it ticks itself.
    QVERIFY(p.ticked(0));
    QCOMPARE(p.text(0, InvoicePreview::Note), QString());
    QCOMPARE(p.total(), u"將匯入 1 筆，合計 119 元"_qs);

    // The fully discounted meal stays out until it is given an amount.
    p.table->item(1, InvoicePreview::Amount)->setText(u"-5"_qs);
    QVERIFY(!p.ticked(1));
    p.table->item(1, InvoicePreview::Amount)->setText(u"153"_qs);
    QVERIFY(p.ticked(1));

    p.button(u"匯入"_qs)->click();
    QTRY_VERIFY(!p.window);
    // The lines are spelled out here because ExpectedLines would use the samples' own names and
    // totals, not the values edited in the table.
    QCOMPARE(tc.readBytes(MonthFile(12)),
             Cp950(Line(u"1日"_qs, u"伙食"_qs, u"吉野家"_qs, u"119"_qs, samples[0].number) +
                   Line(u"16日"_qs, u"伙食"_qs, u"麥當勞"_qs, u"153"_qs, samples[1].number)));
    QTRY_VERIFY(w.idle());
}

// Goes through each way of leaving the preview without importing: the cancel button, the close
// button and the Escape key. None may touch the month's file or the shop memory, or show a
// message.
void EntryWindowImportTest::cancelWritesNothing() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    const QByteArray memory = u"全聯\t伙食\n中油\t汽車\n"_qs.toUtf8();
    tc.writeBytes(u"設定/發票商店分類.txt"_qs, memory);
    const QList<Sample> samples = Month(2026, 11, 20);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    for (const QString& way : {u"取消"_qs, u"關閉功能"_qs, u"Escape"_qs}) {
        const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"november.txt"_qs, samples));
        QVERIFY(p.window);
        // The remembered shops must leave some rows ticked. With nothing ticked there would be
        // nothing to import, and the checks below would hold whatever cancelling did.
        QVERIFY(InvoiceImport::TickedCount(static_cast<InvoicePreview*>(p.window.data())->rows()) > 0);
        tc.messages().clear();
        if (way == u"Escape")
            QTest::keyClick(p.window, Qt::Key_Escape);
        else
            p.button(way)->click();
        QTRY_VERIFY2(!p.window, qPrintable(way));
        QVERIFY(!tc.exists(MonthFile(11)));
        QCOMPARE(tc.readBytes(u"設定/發票商店分類.txt"_qs), memory);
        QVERIFY(tc.messages().asked.isEmpty());
    }
    // No round imported anything, so the window has no outcome to report either.
    QVERIFY(w.window->lastInvoiceImport().written.isEmpty());
}

void EntryWindowImportTest::wrongFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("saying");
    QTest::newRow("a picture") << QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000001000000010")
                               << u"第 1 行無法讀取"_qs;
    QTest::newRow("an empty file") << QByteArray() << u"檔案是空的"_qs;
    // A line dated 31 November stands between three good invoices and one more. section() drops
    // the first two lines of the second file, so only what follows them is joined on. The good
    // lines around it show that one bad line refuses the whole file.
    QTest::newRow("a line that cannot be read")
        << (CarrierFile(Month(2026, 11, 3)) +
            u"M|手機條碼|/ABC+123|2026-11-31|97162640|全聯|AB00000001|10|開立|\r\n"_qs +
            CarrierFile(Month(2026, 11, 1, u"ZZ"_qs)).section(u"\r\n"_qs, 2))
               .toUtf8()
        << u"發票日期「2026-11-31」不是日期"_qs;
}

// A refused file opens no preview, and exactly one critical message names the file and gives the
// reason from the data row.
void EntryWindowImportTest::wrongFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, saying);
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    tc.writeBytes(u"wrong.txt"_qs, bytes);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    tc.messages().clear();
    const Preview p = OpenPreview(w, tc, tc.path(u"wrong.txt"_qs));
    QVERIFY(!p.window);
    QCOMPARE(tc.messages().asked.size(), 1);
    QCOMPARE(tc.messages().asked[0].icon, MessageIcon::Critical);
    QVERIFY2(tc.messages().asked[0].text.contains(saying), qPrintable(tc.messages().asked[0].text));
    QVERIFY(tc.messages().asked[0].text.contains(u"「wrong.txt」無法匯入"_qs));
    QVERIFY(!tc.exists(MonthFile(11)));
}

// Each month is written whole or not at all: an earlier month stays written when a later one
// fails, and the message names both.
void EntryWindowImportTest::aFullDiskLeavesEachMonthWholeOrUntouched() {
    TestContext tc;
    // The count of 1 holds only while November's lines go out as the first write passing through
    // these faults. The files set up below, and anything the window writes before the import, must
    // not be counted.
    tc->fileFaults = std::make_unique<FullDiskAfter>(1); // November goes in, December finds the disk full
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    // The remembered shops fill in the categories, so no picks are needed. They have to agree with
    // CategoryFor, from which ExpectedLines builds November.
    tc.writeBytes(u"設定/發票商店分類.txt"_qs,
                  u"全聯\t伙食\n統一超商\t伙食\n全家\t伙食\n中油\t汽車\n家福\t日用品\n"
                  "路易莎職人咖啡\t伙食\n中華郵政\t郵電\nNetflix\t娛樂\n台北大眾捷運\t交通\n"
                  "麥當勞\t伙食\n"_qs.toUtf8());
    const QByteArray december = Cp950(Line(u"2日"_qs, u"日用品"_qs, u"牙膏"_qs, u"89"_qs));
    tc.writeBytes(MonthFile(12), december);
    const QList<Sample> samples = Month(2026, 11, 20, u"CD"_qs) + Month(2026, 12, 20, u"EF"_qs);
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"invoices.txt"_qs, samples));
    QVERIFY(p.window);
    tc.messages().clear();
    p.button(u"匯入"_qs)->click();
    QTRY_VERIFY(!p.window);
    QCOMPARE(tc.readBytes(MonthFile(11)), ExpectedLines(OfMonth(samples, 11)));
    // Half of December's new bytes did reach the file, so equality with the old content shows that
    // they were taken out again.
    QCOMPARE(tc.readBytes(MonthFile(12)), december);
    QCOMPARE(tc.messages().asked.size(), 1);
    const auto& told = tc.messages().asked[0];
    QCOMPARE(told.icon, MessageIcon::Critical);
    QVERIFY2(told.text.startsWith(u"匯入沒有完成：2026年12月 的支出記錄檔無法寫入，該月沒有加入任何一筆。"_qs),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(u"已寫入：2026年11月 %1 筆。"_qs.arg(ValidCount(OfMonth(samples, 11)))),
             qPrintable(told.text));
    QCOMPARE(w.window->lastInvoiceImport().written.size(), 1);
    QCOMPARE(w.window->lastInvoiceImport().notWritten, QStringList{u"2026年12月"_qs});
    QTRY_VERIFY(w.idle());
}

void EntryWindowImportTest::aDroppedFileOpensThePreview() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    const QString path = WriteInvoices(tc, u"dropped.txt"_qs, Month(2026, 12, 5));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    QMimeData mime;
    // The events only point to `mime`, so it has to outlive both of them.
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = w.window->rect().center();
    // Qt offers a drop only to a widget that accepted the drag when it entered, so that acceptance
    // is checked before the drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    // sendEvent() returns once the event is handled, so the preview must be open by the next line,
    // with no wait.
    QCoreApplication::sendEvent(w.window, &drop);
    QPointer<QWidget> preview = w.window->findChild<QWidget*>(u"發票匯入"_qs);
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->findChild<QTableWidget*>(u"發票清單"_qs)->rowCount(), 5);
    preview->close();
    QTRY_VERIFY(!preview);
    QVERIFY(!tc.exists(MonthFile(12)));
}

// Unlike a bad line in the middle, a file that breaks off at its end is still offered: the whole
// invoices are listed and a note names the line where it stops.
void EntryWindowImportTest::aFileCutInACharacterOffersTheInvoicesBeforeIt() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    tc.writeBytes(u"設定/發票商店分類.txt"_qs,
                  u"全聯\t伙食\n統一超商\t伙食\n全家\t伙食\n中油\t汽車\n家福\t日用品\n"_qs.toUtf8());
    // A download in code page 950 that stops after the first byte of 開 in the last invoice's status.
    const QList<Sample> samples = Month(2026, 12, 5);
    const QString text = CarrierFile(samples);
    // The search matches the line end before the last invoice; adding 2 skips that line end, so
    // `last` is the position of its M.
    const qsizetype last = text.lastIndexOf(u"\r\nM|"_qs) + 2;
    const int cutLine = int(text.left(last).count(u"\r\n"_qs)) + 1;
    // The character takes two bytes in code page 950, and left(1) keeps the first, so the file
    // ends inside a character as well as inside a field.
    tc.writeBytes(u"cut.txt"_qs, Cp950(text.left(text.indexOf(u"開立|"_qs, last))) + Cp950(u"開"_qs).left(1));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const Preview p = OpenPreview(w, tc, tc.path(u"cut.txt"_qs));
    QVERIFY(p.window);
    QCOMPARE(p.table->rowCount(), 4);
    // Five samples give four rows, and the one missing must be the last, samples[4], which was
    // cut.
    for (int r = 0; r < p.table->rowCount(); ++r)
        QVERIFY(p.text(r, InvoicePreview::Remark) != samples[4].number);
    const QString note = p.window->findChild<QLabel*>(u"匯入說明"_qs)->text();
    QVERIFY2(note.contains(u"檔案在第 %1 行中斷"_qs.arg(cutLine)), qPrintable(note));
    p.button(u"取消"_qs)->click();
    QTRY_VERIFY(!p.window);
}

// Covers how a pick spreads within one preview, and then how the category and a typed name return
// with the next file.
void EntryWindowImportTest::aPickGoesToTheShopsOtherRowsAndATypedNameComesBack() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    Window w(tc);
    QTRY_VERIFY(w.idle());
    const QList<Sample> october = Month(2026, 10, 60);
    const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"october.txt"_qs, october));
    QVERIFY(p.window);
    const QString shop = p.text(0, InvoicePreview::Seller);
    QList<int> same, others;
    for (int r = 0; r < p.table->rowCount(); ++r)
        (p.text(r, InvoicePreview::Seller) == shop ? same : others).append(r);
    // Row 0, same[1] and same.back() are used below as three different rows, so the shop needs at
    // least three.
    QVERIFY(same.size() > 2);

    // One pick serves every row of the shop at once; the other shops still wait.
    p.category(0)->setCurrentIndex(p.category(0)->findText(u"伙食"_qs));
    for (const int r : same) {
        QCOMPARE(p.category(r)->currentText(), u"伙食"_qs);
        QVERIFY(p.ticked(r));
    }
    for (const int r : others) {
        QCOMPARE(p.category(r)->currentText(), QString());
        QVERIFY(!p.ticked(r));
    }
    qint64 sum = 0;
    for (const int r : same)
        sum += p.text(r, InvoicePreview::Amount).toLongLong();
    QCOMPARE(p.total(), u"將匯入 %1 筆，合計 %2 元"_qs.arg(same.size()).arg(QLocale(QLocale::English).toString(sum)));
    // A pick for one purchase stays on its row.
    p.category(same[1])->setCurrentIndex(p.category(same[1])->findText(u"日用品"_qs));
    QCOMPARE(p.category(0)->currentText(), u"伙食"_qs);
    QCOMPARE(p.category(same.back())->currentText(), u"伙食"_qs);
    QVERIFY(p.ticked(same[1]));

    // The user gives the first row a name of the family's own.
    QTableWidgetItem* name = p.table->item(0, InvoicePreview::Description);
    p.table->editItem(name);
    auto* editor = p.table->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->clear();
    typeText(editor, u"市場買菜"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(name->text(), u"市場買菜"_qs);
    // The other shops still lack a category and stay unticked. The import goes ahead with this
    // shop's rows alone.
    p.button(u"匯入"_qs)->click();
    QTRY_VERIFY(!p.window);
    const SellerMemory memory = SellerMemory::load(tc.folder());
    // Only row 0 was renamed. The name is remembered even though the shop's later rows were
    // imported with the name they came with.
    QCOMPARE(memory.descriptionOf(shop), u"市場買菜"_qs);
    QCOMPARE(memory.categoryOf(shop), u"伙食"_qs); // the shop's last row decides
    QTRY_VERIFY(w.idle());

    // Next month the shop's rows come with that name and the last category.
    const Preview next = OpenPreview(w, tc, WriteInvoices(tc, u"november.txt"_qs, Month(2026, 11, 30, u"CD"_qs)));
    QVERIFY(next.window);
    // Counts the rows checked, since the loop would also pass if the new file held no invoice of
    // this shop.
    int shown = 0;
    for (int r = 0; r < next.table->rowCount(); ++r) {
        if (next.text(r, InvoicePreview::Seller) != shop)
            continue;
        ++shown;
        QCOMPARE(next.text(r, InvoicePreview::Description), u"市場買菜"_qs);
        QCOMPARE(next.category(r)->currentText(), memory.categoryOf(shop));
        QVERIFY(next.ticked(r));
    }
    QVERIFY(shown > 0);
    next.button(u"取消"_qs)->click();
    QTRY_VERIFY(!next.window);
}

// An import across two months is undone and redone as a single step, with both files compared byte
// for byte at each stage.
void EntryWindowImportTest::anImportIsOneUndoStep() {
    TestContext tc;
    tc.writeBytes(Categories, Cp950(CategoryLines(CategoryNames)));
    const QByteArray november = Cp950(Line(u"1日"_qs, u"伙食"_qs, u"早餐"_qs, u"45"_qs));
    tc.writeBytes(MonthFile(11), november);
    Window w(tc);
    QTRY_VERIFY(w.idle());

    // November has records, December is made by the import: one step takes both back, and brings both again.
    const QList<Sample> samples = Month(2026, 11, 8, u"CD"_qs) + Month(2026, 12, 5, u"EF"_qs);
    {
        const Preview p = OpenPreview(w, tc, WriteInvoices(tc, u"invoices.txt"_qs, samples));
        QVERIFY(p.window);
        p.chooseCategories();
        p.button(u"匯入"_qs)->click();
        QTRY_VERIFY(!p.window);
    }
    QTRY_VERIFY(w.idle());
    const QByteArray novemberAfter = tc.readBytes(MonthFile(11));
    const QByteArray decemberAfter = tc.readBytes(MonthFile(12));
    QCOMPARE(novemberAfter, november + ExpectedLines(OfMonth(samples, 11)));
    QAction* undo = w.get<QAction>(u"復原"_qs);
    // The action's text counts the invoices of both months together, a sign that they form one
    // step.
    QCOMPARE(undo->text(), u"復原 匯入發票 %1 筆"_qs.arg(ValidCount(samples)));

    undo->trigger();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(MonthFile(11)), november);
    // The import created December's file, so undoing removes it instead of leaving an empty one,
    // while November returns to its earlier bytes.
    QVERIFY(!QFileInfo::exists(tc.path(MonthFile(12))));

    w.get<QAction>(u"重做"_qs)->trigger();
    QTRY_VERIFY(w.idle());
    QCOMPARE(tc.readBytes(MonthFile(11)), novemberAfter);
    QCOMPARE(tc.readBytes(MonthFile(12)), decemberAfter);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(EntryWindowImportTest)
#include "entry_window_import_test.moc"
