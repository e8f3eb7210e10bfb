#include "numbers.h"

#include "number_chars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool IsIgnored(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Gives the characters of the text one by one with blanks, tabs and line feeds skipped.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) { skip(); }
    bool atEnd() const { return m_at >= m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_at].unicode(); }
    void next() {
        ++m_at;
        skip();
    }

private:
    void skip() {
        while (m_at < m_text.size() && IsIgnored(m_text[m_at].unicode()))
            ++m_at;
    }
    QStringView m_text;
    qsizetype m_at = 0;
};

// The characters of a number as gathered, on the stack unless the text is very long.
class Digits {
public:
    void push_back(char c) {
        if (m_size < Inline)
            m_inline[m_size] = c;
        else {
            if (m_size == Inline)
                m_long.assign(m_inline, Inline);
            m_long.push_back(c);
        }
        ++m_size;
    }
    const char* data() const { return m_size <= Inline ? m_inline : m_long.data(); }
    std::size_t size() const { return m_size; }
    char front() const { return data()[0]; }

private:
    static constexpr std::size_t Inline = 64;
    char m_inline[Inline];
    std::string m_long;
    std::size_t m_size = 0;
};

int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 99;
}

double WholeNumber(Reader& in, int base) {
    double value = 0;
    for (int d; (d = DigitValue(in.peek())) < base; in.next())
        value = value * base + d;
    return value;
}

// Most amounts are plain: an optional minus, up to 15 digits and at most one point, nothing else. Such a
// number is its digits as a whole number (exact below 2^53) divided by an exact power of ten, and that one
// division rounds correctly: no need for the general machinery, which takes every other text (false here).
bool ReadPlainNumber(QStringView text, double* value) {
    if (text.isEmpty() || text.size() > 17)
        return false;
    static constexpr double Tens[] = {1,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                      1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (qsizetype i = text[0] == u'-' ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IsDigit(c)) {
            digits = digits * 10 + (c - u'0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15)
        return false;
    const double magnitude = decimals > 0 ? double(digits) / Tens[decimals] : double(digits);
    *value = text[0] == u'-' ? -magnitude : magnitude;
    return true;
}

// Every other form: a sign, digits with a point and an exponent (E or D), "&H" and "&O" whole numbers, each read
// as far as it goes.
double ReadAnyNumber(QStringView text) {
    Reader in(text);
    if (in.peek() == u'&') {
        in.next();
        const char16_t kind = in.peek();
        if (kind == u'H' || kind == u'h') {
            in.next();
            return WholeNumber(in, 16);
        }
        if (kind == u'O' || kind == u'o') {
            in.next();
            return WholeNumber(in, 8);
        }
        return 0;
    }

    // Gather a plain form "[-]digits[.digits][e[-]digits]" and let from_chars round it correctly.
    Digits number;
    if (in.peek() == u'-' || in.peek() == u'+') {
        if (in.peek() == u'-')
            number.push_back('-');
        in.next();
    }
    int integerDigits = 0; // significant digits before the point, for telling overflow from underflow
    int leadingFractionZeros = 0;
    bool anyDigit = false;
    bool nonZero = false;
    for (; IsDigit(in.peek()); in.next()) {
        anyDigit = true;
        nonZero = nonZero || in.peek() != u'0';
        if (nonZero)
            ++integerDigits;
        number.push_back(char(in.peek()));
    }
    if (in.peek() == u'.') {
        number.push_back('.');
        in.next();
        for (; IsDigit(in.peek()); in.next()) {
            anyDigit = true;
            if (!nonZero && in.peek() == u'0')
                ++leadingFractionZeros;
            nonZero = nonZero || in.peek() != u'0';
            number.push_back(char(in.peek()));
        }
    }
    if (!anyDigit)
        return 0;
    long long exponent = 0;
    const char16_t e = in.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        in.next();
        bool negative = false;
        if (in.peek() == u'-' || in.peek() == u'+') {
            negative = in.peek() == u'-';
            in.next();
        }
        for (; IsDigit(in.peek()); in.next()) {
            if (exponent < 100000) // far beyond any double; keeps the sum below from overflowing
                exponent = exponent * 10 + (in.peek() - u'0');
        }
        if (negative)
            exponent = -exponent;
        if (exponent != 0) {
            char buffer[24];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, exponent);
            number.push_back('e');
            for (const char* p = buffer; p < written.ptr; ++p)
                number.push_back(*p);
        }
    }
    if (!nonZero)
        return 0;

    double value = 0;
    const char* first = number.data();
    const auto [end, ec] = std::from_chars(first, first + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large saturates at the largest number, too small is 0: a text never yields infinity.
        const long long magnitude = integerDigits > 0 ? integerDigits + exponent : exponent - leadingFractionZeros;
        const bool negative = number.front() == '-';
        value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
        return negative ? -value : value;
    }
    return ec == std::errc() ? value : 0.0;
}

} // namespace

double NumberFromText(QStringView text) {
    double value = 0;
    return ReadPlainNumber(text, &value) ? value : ReadAnyNumber(text);
}

namespace {

// The count of ten-thousandths of a number whose 15 significant digits end within four decimals (amounts and their
// totals: 125.5, -17.25), found without a decimal conversion; 0 when the number is not of that kind.
qint64 ShortDecimalUnits(double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e11))
        return 0;
    const double scaled = value * 1e4;
    const double units = std::nearbyint(scaled);
    // 10^e <= magnitude < 10^(e+1); the 15th significant digit has the weight 10^(e-14), 10^(e-10) after scaling.
    static constexpr double Powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    int e = -4;
    while (e < 10 && magnitude >= Powers[e + 5])
        ++e;
    const double halfDigit = 0.5 * Powers[e + 4] * 1e-10;
    // The error of the scaling is below one unit in the last place of `scaled`; with that margin the number lies
    // strictly within half a 15th digit of units / 10^4, which therefore is its 15-digit rounding.
    if (std::fabs(scaled - units) + std::fabs(scaled) * 2.3e-16 >= halfDigit)
        return 0;
    return static_cast<qint64>(units);
}

// The text of such a number, written from its count of ten-thousandths, which is several times quicker than the
// general conversion. 0 when the number is not of that kind; the general conversion then decides.
int ShortDecimalToChars(double value, char* buffer, double* readBack) {
    const qint64 whole = ShortDecimalUnits(value);
    if (whole == 0)
        return 0;
    // The text is units / 10^4; both are exact doubles, so the quotient is what reading the text gives.
    *readBack = double(whole) / 1e4;
    quint64 digits = whole < 0 ? quint64(-whole) : quint64(whole);
    char reversed[24];
    int n = 0;
    int decimals = 4;
    while (decimals > 0 && digits % 10 == 0) { // trailing zeros after the point go
        digits /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        reversed[n++] = char('0' + digits % 10);
        digits /= 10;
    }
    if (decimals > 0)
        reversed[n++] = '.';
    do {
        reversed[n++] = char('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    int length = 0;
    if (whole < 0)
        buffer[length++] = '-';
    while (n > 0)
        buffer[length++] = reversed[--n];
    return length;
}

} // namespace

int NumberToChars(double value, char* buffer, double* readBack) {
    if (value == 0 || std::isnan(value)) { // no "-0"; NaN never comes from a text and reads as nothing
        buffer[0] = '0';
        *readBack = 0;
        return 1;
    }
    // Whole numbers of up to 15 digits, the usual totals, are written as integers, which is much quicker.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        *readBack = value;
        return int(std::to_chars(buffer, buffer + NumberTextCapacity, qint64(value)).ptr - buffer);
    }
    if (const int n = ShortDecimalToChars(value, buffer, readBack))
        return n;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    // %.15G: 15 significant digits, trailing zeros dropped, an exponent below 1E-05 and from 1E+15 on.
    const auto [end, ec] = std::to_chars(buffer, buffer + NumberTextCapacity, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return 0;
    int n = int(end - buffer);
    for (int i = 0; i < n; ++i) {
        if (buffer[i] == 'e')
            buffer[i] = 'E';
    }
    // The text is plain ("-1.5", "1.5E+20"): reading it straight from the characters gives what NumberFromText
    // gives for it.
    *readBack = 0;
    std::from_chars(buffer, buffer + n, *readBack);
    return n;
}

bool ShortDecimalReadBack(double value, double* readBack) {
    const qint64 units = ShortDecimalUnits(value);
    if (units == 0)
        return false;
    *readBack = double(units) / 1e4;
    return true;
}

int NumberToChars(double value, char* buffer) {
    double readBack = 0;
    return NumberToChars(value, buffer, &readBack);
}

QString NumberToText(double value) {
    char buffer[NumberTextCapacity];
    const int n = NumberToChars(value, buffer);
    return QString::fromLatin1(buffer, n);
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

namespace {

constexpr qint64 UnitsPerOne = 10000;
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

} // namespace

std::optional<Currency> Currency::fromDoubleChecked(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return Currency();
    // Whole numbers and amounts of a few decimals, nearly every value, need no decimal conversion: their 15
    // significant digits already end within four decimals.
    if (std::fabs(value) < 1e14 && value == std::trunc(value))
        return fromUnits(qint64(value) * UnitsPerOne);
    if (const qint64 units = ShortDecimalUnits(value))
        return fromUnits(units);
    // Round the number as its 15 significant digits read, not its binary value: 0.00015 is a little below
    // 0.00015 in binary, yet it is a half and goes to the even 0.0002, as the user who typed it expects.
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return std::nullopt;
    // buffer: [-]d.ddddddddddddddde<sign><digits>
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    quint64 digits = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits = digits * 10 + quint64(*p - '0');
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    // value = digits * 10^(exponent - 14); units = value * 10^4 = digits * 10^(exponent - 10).
    const int shift = exponent - 10;
    quint64 whole = 0;
    if (shift >= 0) {
        if (shift > 4) // digits >= 10^14, so at least 10^19 units
            return std::nullopt;
        whole = digits;
        for (int i = 0; i < shift; ++i)
            whole *= 10; // at most 999999999999999e4 < 2^64
    } else if (shift >= -15) {
        quint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        whole = digits / divisor;
        const quint64 rest = digits % divisor;
        const quint64 half = divisor / 2;
        if (rest > half || (rest == half && (whole & 1) != 0))
            ++whole;
    }
    const quint64 limit = negative ? quint64(MaxUnits) + 1 : quint64(MaxUnits);
    if (whole > limit)
        return std::nullopt;
    return fromUnits(negative ? qint64(quint64(0) - whole) : qint64(whole));
}

Currency Currency::fromDouble(double value) {
    if (const auto checked = fromDoubleChecked(value))
        return *checked;
    if (std::isnan(value))
        return {};
    return fromUnits(value > 0 ? MaxUnits : MinUnits);
}

double Currency::toDouble() const {
    return double(m_units) / double(UnitsPerOne);
}

QString Currency::toText() const {
    // The magnitude as unsigned, so that the smallest value has a magnitude too.
    const bool negative = m_units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString text = QString::number(magnitude / quint64(UnitsPerOne));
    quint64 fraction = magnitude % quint64(UnitsPerOne);
    if (fraction != 0) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text += u'.' + QString::number(fraction).rightJustified(digits, u'0');
    }
    if (negative)
        text.prepend(u'-');
    return text;
}

std::optional<Currency> Currency::checkedAdd(Currency a, Currency b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a.m_units, b.m_units, &sum))
        return std::nullopt;
    return fromUnits(sum);
}

std::optional<Currency> Currency::checkedSubtract(Currency a, Currency b) {
    qint64 difference = 0;
    if (__builtin_sub_overflow(a.m_units, b.m_units, &difference))
        return std::nullopt;
    return fromUnits(difference);
}

Currency operator+(Currency a, Currency b) {
    if (const auto sum = Currency::checkedAdd(a, b))
        return *sum;
    return Currency::fromUnits(b.m_units > 0 ? MaxUnits : MinUnits);
}

Currency operator-(Currency a, Currency b) {
    if (const auto difference = Currency::checkedSubtract(a, b))
        return *difference;
    return Currency::fromUnits(b.m_units < 0 ? MaxUnits : MinUnits);
}
