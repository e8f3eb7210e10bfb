// The HTML table that goes onto the clipboard beside the plain text: which cells are numbers, and the markup that
// keeps a text a text and its spaces in a spreadsheet.
#include "spreadsheet_html.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Kept exactly as the markup has them: the attributes with the space that follows td, the content
// with its entities still encoded.
struct Cell {
    QString attributes;
    QString content;
};

// The cells of the table, row by row, as written.
QList<QList<Cell>> Cells(const QString& html) {
    QList<QList<Cell>> rows;
    // The lazy .*? stops at the first closing tag; a greedy one would join all rows into one. The
    // dot does not match a line break, so a row written over several lines would not be found.
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"));
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QList<Cell> cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();) {
            const auto match = c.next();
            cells.append({match.captured(1), match.captured(2)});
        }
        // Appended even when it has no cells, so an empty row still counts.
        rows.append(cells);
    }
    return rows;
}

} // namespace

class SpreadsheetHtmlTest : public QObject {
    Q_OBJECT
private slots:
    void amountsThatAreNumbers_data();
    void amountsThatAreNumbers();
    void cellsAsWritten_data();
    void cellsAsWritten();
    void rowsAndDocument();
};

// The value is compared only where the text is a number; the 0.0 in the other rows is not looked
// at.
void SpreadsheetHtmlTest::amountsThatAreNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << u"15"_qs << true << 15.0;
    QTest::newRow("as typed, with a trailing zero") << u"12.50"_qs << true << 12.5;
    QTest::newRow("negative") << u"-2"_qs << true << -2.0;
    QTest::newRow("plus sign") << u"+7"_qs << true << 7.0;
    QTest::newRow("leading point") << u".5"_qs << true << 0.5;
    QTest::newRow("exponent, as a big sum is shown") << u"1E+15"_qs << true << 1e15;
    QTest::newRow("leading zeros are still an amount") << u"00123"_qs << true << 123.0;
    QTest::newRow("grouping is no plain number") << u"1,234"_qs << false << 0.0;
    QTest::newRow("a date") << u"3/4"_qs << false << 0.0;
    QTest::newRow("a formula") << u"=1+2"_qs << false << 0.0;
    QTest::newRow("empty") << u""_qs << false << 0.0;
    QTest::newRow("a word") << u"abc"_qs << false << 0.0;
    QTest::newRow("space before") << u" 5"_qs << false << 0.0;
    QTest::newRow("hexadecimal") << u"&H10"_qs << false << 0.0;
    // The form is that of a number, but it lies past the largest double, about 1.8E+308, and must
    // count as no number instead of infinity.
    QTest::newRow("beyond a double") << u"1E+400"_qs << false << 0.0;
    QTest::newRow("full-width digits") << u"１２"_qs << false << 0.0;
}

void SpreadsheetHtmlTest::amountsThatAreNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    const SheetCell cell = SheetCell::Amount(text);
    // The text stays as given even when it is a number, so 12.50 can be shown with its last zero
    // while the value is 12.5.
    QCOMPARE(cell.text, text);
    QCOMPARE(cell.number.has_value(), number);
    if (number)
        QCOMPARE(*cell.number, value);
}

void SpreadsheetHtmlTest::cellsAsWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("amount");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("content");
    // Begins with a space because Cells captures everything between td and the closing bracket.
    // The text rows all expect these same attributes, whatever the text looks like.
    const QString textCell = QStringLiteral(R"( class="t" sdnum="1028;0;@" style="mso-number-format:'\@'")");
    QTest::newRow("a date-like text") << u"3/4"_qs << false << textCell << u"3/4"_qs;
    QTest::newRow("a formula-like text") << u"=1+2"_qs << false << textCell << u"=1+2"_qs;
    QTest::newRow("a per cent") << u"50%"_qs << false << textCell << u"50%"_qs;
    QTest::newRow("Chinese") << u"餐費"_qs << false << textCell << u"餐費"_qs;
    QTest::newRow("markup characters") << u"<b>&\"x\""_qs << false << textCell << u"&lt;b&gt;&amp;&quot;x&quot;"_qs;
    // HTML folds plain spaces together, so the outer ones become no-break spaces, and the two
    // between a and b become one plain space followed by one no-break space.
    QTest::newRow("a run of spaces and spaces at the ends")
        << u" a  b "_qs << false << textCell << u"&nbsp;a &nbsp;b&nbsp;"_qs;
    QTest::newRow("single inner spaces stay spaces") << u"a b c"_qs << false << textCell << u"a b c"_qs;
    QTest::newRow("a tab inside a cell") << u"a\tb"_qs << false << textCell << u"a&#9;b"_qs;
    QTest::newRow("empty") << u""_qs << false << textCell << u""_qs;
    // Shown with the decimals as typed, in Calc's format attribute and Excel's.
    QTest::newRow("an amount") << u"12.50"_qs << true
                               << uR"( sdval="12.5" sdnum="1028;0;0.00" style="mso-number-format:'0\.00'")"_qs
                               << u"12.50"_qs;
    // No decimals were typed, so no number format is written; 12.50 above gets one with two
    // places.
    QTest::newRow("a negative amount") << u"-2"_qs << true << u" sdval=\"-2\""_qs << u"-2"_qs;
    // The value has fourteen digits; Qt's default precision of six would write 1.23457e+11 and
    // lose the rest.
    QTest::newRow("a big sum keeps every digit in its value")
        << u"123456789012.25"_qs << true
        << uR"( sdval="123456789012.25" sdnum="1028;0;0.00" style="mso-number-format:'0\.00'")"_qs
        << u"123456789012.25"_qs;
    // The decimal in 1.5 does not bring a two-place or one-place format once an exponent follows.
    QTest::newRow("an exponent keeps the general format")
        << u"1.5E+15"_qs << true << u" sdval=\"1.5e+15\""_qs << u"1.5E+15"_qs;
    QTest::newRow("an amount that is no number is a text") << u"12元"_qs << true << textCell << u"12元"_qs;
}

void SpreadsheetHtmlTest::cellsAsWritten() {
    QFETCH(QString, text);
    QFETCH(bool, amount);
    QFETCH(QString, attributes);
    QFETCH(QString, content);
    const QString html = SheetHtml({{amount ? SheetCell::Amount(text) : SheetCell::Text(text)}});
    const auto rows = Cells(html);
    // The sizes are checked first: a failed QCOMPARE leaves the function, so the indexing below
    // cannot run past the end.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), 1);
    QCOMPARE(rows[0][0].attributes, attributes);
    QCOMPARE(rows[0][0].content, content);
}

void SpreadsheetHtmlTest::rowsAndDocument() {
    const QString html = SheetHtml({{SheetCell::Text(u"支出名稱"_qs), SheetCell::Text(u"1月份"_qs)},
                                    {SheetCell::Text(u"餐費"_qs), SheetCell::Amount(u"120"_qs)},
                                    {}});
    // The readers take the text as UTF-8 only when the document says so, and Excel's text format from the style.
    QVERIFY(html.startsWith(u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"_qs));
    QVERIFY(html.contains(uR"(td.t { mso-number-format:"\@"; })"_qs));
    const auto rows = Cells(html);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].size(), 2);
    QCOMPARE(rows[1][1].content, u"120"_qs);
    // A row given no cells is written as an empty row and not skipped, so rows after one would
    // keep their places.
    QCOMPARE(rows[2].size(), 0);
    QVERIFY(html.trimmed().endsWith(u"</table></body></html>"_qs));
}

// No widget or clipboard is used, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(SpreadsheetHtmlTest)
#include "spreadsheet_html_test.moc"
