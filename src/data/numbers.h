#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// The numeric value of a text by its leading number. Blanks, tabs and line feeds are ignored wherever they stand;
// then an optional sign, digits with at most one decimal point and an optional exponent (E or D) form the number;
// "&H" and "&O" introduce hexadecimal and octal whole numbers. A text without a leading number is 0.
double NumberFromText(QStringView text);

// The text of a number in general form, at most 15 significant digits: 100, 12.5, 0.3, -30. No "-0", no "+",
// no grouping. Numbers from 1E+15 on and below 1E-04 take an exponent: a mantissa without trailing zeros, "E", a
// sign and at least two digits ("1E+15", "1.5E-05"), which NumberFromText reads back. Infinity, which no text
// yields, is written as the largest number; NaN as "0".
QString NumberToText(double value);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// A signed fixed-point amount with four decimal places: a 64-bit count of ten-thousandths.
class Currency {
public:
    constexpr Currency() = default;
    // Rounds to four decimals, halves to the even neighbour, judged on the number's 15 significant digits (so that
    // 0.00015 is a half, as typed, though its binary value lies a hair below). Values outside the range saturate.
    static Currency fromDouble(double value);
    // The same rounding, but nothing for NaN or a value outside the range, for callers that must refuse it.
    static std::optional<Currency> fromDoubleChecked(double value);
    static constexpr Currency fromUnits(qint64 units) {
        Currency c;
        c.m_units = units;
        return c;
    }
    constexpr qint64 units() const { return m_units; }
    double toDouble() const;
    // General form with at most four decimals and no trailing zeros: 125.5, 0.6, -3, 3.3333.
    QString toText() const;

    // Saturating arithmetic: an overflow never wraps into a wrong sign.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    // Nothing when the result leaves the range.
    static std::optional<Currency> checkedAdd(Currency a, Currency b);
    static std::optional<Currency> checkedSubtract(Currency a, Currency b);
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }

private:
    qint64 m_units = 0;
};
