#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The numeric value of a text by its leading number. Blanks, tabs and line feeds are ignored wherever they stand;
// then an optional sign, digits with at most one decimal point and an optional exponent (E or D) form the number;
// "&H" and "&O" introduce hexadecimal and octal whole numbers. A text without a leading number is 0.
double NumberFromText(QStringView text);

// The text of a number in general form, at most 15 significant digits: 100, 12.5, 0.3, -30.
QString NumberToText(double value);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// A signed fixed-point amount with four decimal places: a 64-bit count of ten-thousandths.
class Currency {
public:
    constexpr Currency() = default;
    // Rounds to four decimals, halves to the even neighbour. Values outside the 64-bit range saturate.
    static Currency FromDouble(double value);
    static constexpr Currency FromUnits(qint64 units) {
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
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }

private:
    qint64 m_units = 0;
};
