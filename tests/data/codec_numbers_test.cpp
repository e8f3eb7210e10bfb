/*
 * Checks three layers against tables of expected values: the conversion between QString and CP950
 * bytes, the reading and writing of numbers as text, and a fixed-point Currency with four
 * decimals. Qt Test calls a slot ending in _data first, then runs the slot of the same name once
 * for each row, which QFETCH reads by column name. The slots share no state, so their order does
 * not matter. RunCodecNumbersTests is the entry point and passes back the result of the run.
 */
#include "codec.h"
#include "numbers.h"
#include "test_context.h"

#include <QTest>

#include <cmath>
#include <limits>

// Qt Test finds the tests through the meta-object, so a test has to be a private slot. Because
// Q_OBJECT stands in a .cpp, the generated .moc has to be included after the class, at the end.
class CodecNumbersTest : public QObject {
    Q_OBJECT

private slots:
    // The pairing is by name alone: rename one of the two and the test runs without its table, so
    // QFETCH fails.
    void encodesAndDecodesBackExactly_data();
    void encodesAndDecodesBackExactly();
    void refusesTextOutsideTheCodePage_data();
    void refusesTextOutsideTheCodePage();
    void displayWidthCountsBytes_data();
    void displayWidthCountsBytes();
    void decodesAnyBytesWithoutFailing_data();
    void decodesAnyBytesWithoutFailing();
    void readsAFileSavedAsUtf8();

    void numberFromText_data();
    void numberFromText();
    void numberToText_data();
    void numberToText();
    void numberToTextReadsBack_data();
    void numberToTextReadsBack();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();

    void currencyFromNumber_data();
    void currencyFromNumber();
    void currencyArithmeticSaturates();
};

// Each row must survive both directions, so only text that CP950 can hold belongs here.
void CodecNumbersTest::encodesAndDecodesBackExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << u"abc 12.5"_qs << QByteArray("abc 12.5");
    // Second byte 0x5C, the backslash: a naive byte scan would take it for one.
    QTest::newRow("餐 C0 5C") << u"餐"_qs << QByteArray("\xC0\x5C");
    // All three characters end in 0x5C, so the six bytes hold a backslash value at every second
    // place, also at the very end.
    QTest::newRow("許功蓋") << u"許功蓋"_qs << QByteArray("\xB3\x5C\xA5\x5C\xBB\x5C");
    QTest::newRow("euro") << u"€"_qs << QByteArray("\xA3\xE1");
    // The literal is split because B is a hex digit: written together, \x5CBus would be read as
    // the escape \x5CB followed by "us".
    QTest::newRow("mixed") << u"午餐Bus"_qs
                           << QByteArray("\xA4\xC8\xC0\x5C"
                                         "Bus");
}

void CodecNumbersTest::encodesAndDecodesBackExactly() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QVERIFY(EncodeCp950(text, &out));
    QCOMPARE(out, bytes);
    QCOMPARE(out, Cp950(text));
    QCOMPARE(DecodeCp950(out), text);
    QVERIFY(IsCp950Text(text));
    // An empty string is the answer when no character is missing from the code page.
    QCOMPARE(FirstNonCp950Character(text), QString());
}

void CodecNumbersTest::refusesTextOutsideTheCodePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("width");
    // 午餐 takes 4 bytes and the emoji one '?', giving 5. The emoji is a surrogate pair of two
    // QChars, yet counts as one character and is reported whole.
    QTest::newRow("emoji") << u"午餐😀"_qs << u"😀"_qs << 5;
    // Both characters are missing, so the width is 1 + 1, and only the first is reported.
    QTest::newRow("simplified only") << u"这个"_qs << u"这"_qs << 2;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString(QChar(0xD800)) << 1;
}

void CodecNumbersTest::refusesTextOutsideTheCodePage() {
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(int, width);
    QByteArray out;
    QVERIFY(!EncodeCp950(text, &out));
    QVERIFY(!IsCp950Text(text));
    QCOMPARE(FirstNonCp950Character(text), first);
    // Each missing character is one '?' and one unit wide.
    QCOMPARE(DisplayWidth(text), width);
    QCOMPARE(int(EncodeCp950Lossy(text).size()), width);
}

void CodecNumbersTest::displayWidthCountsBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("latin") << u"Bus"_qs << 3;
    QTest::newRow("title word") << u"日期"_qs << 4;
    // Two digits of one byte and one character of two bytes: 1 + 1 + 2 = 4.
    QTest::newRow("day") << u"12日"_qs << 4;
    QTest::newRow("full-width comma") << u"，"_qs << 2;
    QTest::newRow("trailing spaces") << u"月票  "_qs << 6;
}

void CodecNumbersTest::displayWidthCountsBytes() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(DisplayWidth(text), width);
    // Ties the width to the encoded length, so a change to one that leaves out the other fails
    // here.
    QCOMPARE(DisplayWidth(text), int(Cp950(text).size()));
}

void CodecNumbersTest::decodesAnyBytesWithoutFailing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A lead byte with nothing after it becomes one U+FFFD, and the text before it is kept.
    QTest::newRow("lone lead byte at the end") << QByteArray("ab\xC0") << u"ab\uFFFD"_qs;
    QTest::newRow("FF") << QByteArray("\xFF") << u"\uF8F8"_qs;
    // Both lengths are given explicitly; without them the zero would end the literal and leave
    // only "a".
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
}

void CodecNumbersTest::decodesAnyBytesWithoutFailing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCp950(bytes), text);
}

// The same text must come out of UTF-8 bytes that open with the mark EF BB BF and out of CP950
// bytes that have no mark. The mark itself must not appear in the result.
void CodecNumbersTest::readsAFileSavedAsUtf8() {
    QCOMPARE(DecodeDataFile(QByteArray("\xEF\xBB\xBF") + u"餐費"_qs.toUtf8()), u"餐費"_qs);
    QCOMPARE(DecodeDataFile(Cp950(u"餐費"_qs)), u"餐費"_qs);
}

// The rows describe a reader that takes the longest numeric beginning, ignores what follows and
// gives 0 when there is none.
void CodecNumbersTest::numberFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    const double max = std::numeric_limits<double>::max();
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("day") << u"15日"_qs << 15.0;
    QTest::newRow("year text") << u"2006年"_qs << 2006.0;
    QTest::newRow("decimal") << u"12.5"_qs << 12.5;
    QTest::newRow("as typed") << u"12.50"_qs << 12.5;
    QTest::newRow("leading point") << u".5"_qs << 0.5;
    QTest::newRow("blank inside") << u"1 2"_qs << 12.0;
    // Blanks, tabs and line feeds are skipped even between sign, digits and point, so this reads
    // as -12.5. A carriage return, in the next row, stops the reading instead.
    QTest::newRow("blanks tabs line feeds anywhere") << u" \t-\n1 2 . 5"_qs << -12.5;
    QTest::newRow("carriage return ends it") << u"12\r3"_qs << 12.0;
    QTest::newRow("plus") << u"+5"_qs << 5.0;
    QTest::newRow("minus") << u"-30"_qs << -30.0;
    QTest::newRow("second point ends it") << u"1.2.3"_qs << 1.2;
    QTest::newRow("comma ends it") << u"1,000"_qs << 1.0;
    QTest::newRow("exponent E") << u"1E3"_qs << 1000.0;
    QTest::newRow("exponent D lower case") << u"2.5d-1"_qs << 0.25;
    // An exponent mark without digits is dropped and the 1 before it stands.
    QTest::newRow("exponent without digits") << u"1E+"_qs << 1.0;
    QTest::newRow("hex") << u"&H1F"_qs << 31.0;
    // The value stays 65535 and does not wrap to -1 as a signed 16-bit number would.
    QTest::newRow("hex lower case, no wrap") << u"&hffff"_qs << 65535.0;
    QTest::newRow("octal") << u"&O17"_qs << 15.0;
    QTest::newRow("hex without digits") << u"&H"_qs << 0.0;
    QTest::newRow("ampersand alone") << u"&X1"_qs << 0.0;
    QTest::newRow("no number") << u"abc"_qs << 0.0;
    QTest::newRow("sign alone") << u"-"_qs << 0.0;
    QTest::newRow("point alone") << u"."_qs << 0.0;
    QTest::newRow("full-width digits are no number") << u"１２"_qs << 0.0;
    QTest::newRow("many digits") << u"123456789012345678901234567890"_qs << 1.2345678901234568e29;
    QTest::newRow("too large saturates") << u"1E999"_qs << max;
    QTest::newRow("too large negative") << u"-9e99999999999"_qs << -max;
    QTest::newRow("too small is 0") << u"1E-999"_qs << 0.0;
}

void CodecNumbersTest::numberFromText() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, but an expected 0 is
    // matched only by 0.
    QCOMPARE(NumberFromText(text), value);
}

void CodecNumbersTest::numberToText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 100.0 << u"100"_qs;
    QTest::newRow("decimal") << 12.5 << u"12.5"_qs;
    QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << u"0.3"_qs;
    QTest::newRow("negative") << -30.0 << u"-30"_qs;
    QTest::newRow("zero") << 0.0 << u"0"_qs;
    QTest::newRow("negative zero") << -0.0 << u"0"_qs;
    QTest::newRow("two thirds") << 2.0 / 3 << u"0.666666666666667"_qs;
    QTest::newRow("15 digits") << 123456789012345.0 << u"123456789012345"_qs;
    // Rounding to 15 significant digits turns ...3456 into ...346. A whole part of 16 digits
    // switches to the exponent form, which is why 1e15 does so too.
    QTest::newRow("16 digits take an exponent") << 1234567890123456.0 << u"1.23456789012346E+15"_qs;
    QTest::newRow("1E+15") << 1e15 << u"1E+15"_qs;
    QTest::newRow("small") << 0.0001 << u"0.0001"_qs;
    // The plain form ends between 0.0001 and 0.00001; the exponent has a sign and at least two
    // digits.
    QTest::newRow("smaller") << 0.00001 << u"1E-05"_qs;
    QTest::newRow("tiny negative") << -1.5e-7 << u"-1.5E-07"_qs;
    QTest::newRow("huge") << 1e100 << u"1E+100"_qs;
    // Infinity is written as the largest double rounded to 15 digits.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"1.79769313486232E+308"_qs;
}

void CodecNumbersTest::numberToText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberToText(value), text);
}

void CodecNumbersTest::numberToTextReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << 125.5;
    QTest::newRow("exponent") << 1.5e20;
    QTest::newRow("negative exponent") << -2.25e-9;
    QTest::newRow("largest") << std::numeric_limits<double>::max();
}

// Compares texts, not values, because 15 digits may not restore the exact double. The largest
// double is the hard row: its text is rounded up past the maximum, so reading it must saturate for
// the result to stay finite.
void CodecNumbersTest::numberToTextReadsBack() {
    QFETCH(double, value);
    const QString text = NumberToText(value);
    const double back = NumberFromText(text);
    QVERIFY2(std::isfinite(back), qPrintable(text));
    QCOMPARE(NumberToText(back), text);
}

// Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2; other values go to the
// nearest whole number.
void CodecNumbersTest::roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.4") << 2.4 << 2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
}

void CodecNumbersTest::roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

// A unit is a ten-thousandth: 125.5 is 1255000 units. The text drops trailing zeros of the
// fraction.
void CodecNumbersTest::currencyFromNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal") << 125.5 << qint64(1255000) << u"125.5"_qs;
    QTest::newRow("whole negative") << -2.0 << qint64(-20000) << u"-2"_qs;
    QTest::newRow("four decimals kept") << 3.33333 << qint64(33333) << u"3.3333"_qs;
    QTest::newRow("half to even, down") << 0.00005 << qint64(0) << u"0"_qs;
    // 0.00015 is 1.5 units and goes to 2, while 0.00025 is 2.5 units and also goes to 2. Binary
    // holds neither value exactly, so the tie must be judged on the decimal value.
    QTest::newRow("half to even, up") << 0.00015 << qint64(2) << u"0.0002"_qs;
    QTest::newRow("half to even, down again") << 0.00025 << qint64(2) << u"0.0002"_qs;
    QTest::newRow("leading zeros of the fraction") << -0.0012 << qint64(-12) << u"-0.0012"_qs;
    QTest::newRow("a sum that binary cannot hold") << 0.1 + 0.2 << qint64(3000) << u"0.3"_qs;
    QTest::newRow("half at a large amount") << 12345678.00005 << qint64(123456780000) << u"12345678"_qs;
    QTest::newRow("four decimals of a large amount")
        << 9999999999.9999 << qint64(99999999999999) << u"9999999999.9999"_qs;
    QTest::newRow("beyond eleven whole digits") << 123456789012.5 << qint64(1234567890125000) << u"123456789012.5"_qs;
    QTest::newRow("large whole") << 99999999999999.0 << qint64(999999999999990000) << u"99999999999999"_qs;
    QTest::newRow("above the range") << 1e300 << std::numeric_limits<qint64>::max() << u"922337203685477.5807"_qs;
    // The lowest count has no positive counterpart in qint64, so toText cannot simply negate it to
    // print the digits.
    QTest::newRow("below the range") << -1e300 << std::numeric_limits<qint64>::min() << u"-922337203685477.5808"_qs;
    QTest::newRow("NaN") << std::nan("") << qint64(0) << u"0"_qs;
}

void CodecNumbersTest::currencyFromNumber() {
    QFETCH(double, value);
    QFETCH(qint64, units);
    QFETCH(QString, text);
    const Currency c = Currency::fromDouble(value);
    QCOMPARE(c.units(), units);
    QCOMPARE(c.toText(), text);
    // The real limit lies near 9.22e14; 1e15 is enough to tell these rows apart, but a row between
    // the two would need a tighter bound.
    const bool inRange = std::isfinite(value) && std::fabs(value) < 1e15;
    QCOMPARE(Currency::fromDoubleChecked(value).has_value(), inRange);
}

// The plain operators stop at the ends of the range, whereas checkedAdd and checkedSubtract report
// the overflow with a result that tests false.
void CodecNumbersTest::currencyArithmeticSaturates() {
    const Currency max = Currency::fromUnits(std::numeric_limits<qint64>::max());
    const Currency min = Currency::fromUnits(std::numeric_limits<qint64>::min());
    const Currency one = Currency::fromUnits(10000);
    QCOMPARE((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toText(), u"0.3"_qs);
    QCOMPARE((Currency::fromDouble(1) - Currency::fromDouble(3.5)).toText(), u"-2.5"_qs);
    QCOMPARE(Currency::fromUnits(1255000).toDouble(), 125.5);
    QVERIFY(max + one == max);
    QVERIFY(min - one == min);
    // Negative operands reach the ends from the other side: adding -1 to the minimum, or
    // subtracting -1 from the maximum.
    QVERIFY(min + Currency::fromUnits(-1) == min);
    QVERIFY(max - Currency::fromUnits(-1) == max);
    QVERIFY(!Currency::checkedAdd(max, one));
    QVERIFY(!Currency::checkedSubtract(min, one));
    // A sum that just stays in range must come back as a value, one unit below the maximum.
    QVERIFY(Currency::checkedAdd(max, Currency::fromUnits(-1)) == Currency::fromUnits(max.units() - 1));
}

// Returns 0 when every test passes. The arguments go to Qt Test, so single slots can be chosen on
// the command line.
int RunCodecNumbersTests(int argc, char** argv) {
    CodecNumbersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "codec_numbers_test.moc"
