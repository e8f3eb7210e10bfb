/*
 * Computes the keypad's results from three pieces of state: the pending operator, its first
 * operand as currency, and a flag that the next digit starts a new number. Pressing an operator
 * first settles the one before it and then becomes pending itself, which gives the left-to-right
 * order; confirm settles the last one and resets everything. A step that cannot be computed hands
 * back the text it was given.
 */
#include "keypad_logic.h"

#include <QRegularExpression>
#include <cmath>

QString KeypadLogic::operatorText(Operator op) {
    switch (op) {
    case Operator::Add:
        return QStringLiteral("加");
    case Operator::Subtract:
        return QStringLiteral("減");
    case Operator::Multiply:
        return QStringLiteral("乘");
    case Operator::Divide:
        return QStringLiteral("除");
    case Operator::None:
        break;
    }
    return {};
}

void KeypadLogic::reset() {
    m_pending = Operator::None;
    m_accumulator = Currency();
    m_startNewNumber = false;
}

// Reading the flag also clears it, so only the first digit after an operator empties the box and
// the following ones are added to it.
bool KeypadLogic::takeStartNewNumber() {
    const bool start = m_startNewNumber;
    m_startNewNumber = false;
    return start;
}

std::optional<Currency> KeypadLogic::toCurrency(double value) {
    // 2^63 ten-thousandths; the comparison is false for NaN too.
    constexpr double limit = 9223372036854775808.0;
    // Strictly below, because 2^63 itself no longer fits the signed 64-bit units.
    if (!(std::fabs(value) * 10000.0 < limit))
        return std::nullopt;
    return Currency::fromDouble(value);
}

bool KeypadLogic::readsAsNumber(const QString& text) {
    // Accepts "7.", ".5" and "1.5D3"; refuses an empty text, a lone point and "1,000".
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

QString KeypadLogic::performPending(const QString& amountText) const {
    // While the flag is set no second operand has been typed. So 12 加 乘 3 only swaps the operator
    // and gives 36, and 12 加 確定 gives 12 rather than 24.
    if (m_pending == Operator::None || m_startNewNumber)
        return amountText;
    const double operand = NumberFromText(amountText);
    switch (m_pending) {
    case Operator::Add:
    case Operator::Subtract: {
        // The operand is rounded before the sum: 1 加 0.00004 stays 1. Whole units make 0.1 加 0.2
        // exactly 1000 + 2000 = 3000, or 0.3.
        const std::optional<Currency> second = toCurrency(operand);
        if (!second)
            return amountText;
        qint64 units = 0;
        // Both operands can be in range while their sum or difference is not.
        const bool overflow = m_pending == Operator::Add
                                  ? __builtin_add_overflow(m_accumulator.units(), second->units(), &units)
                                  : __builtin_sub_overflow(m_accumulator.units(), second->units(), &units);
        if (overflow)
            return amountText;
        return Currency::fromUnits(units).toText();
    }
    case Operator::Multiply:
    case Operator::Divide: {
        if (m_pending == Operator::Divide && operand == 0)
            return amountText;
        const double result =
            m_pending == Operator::Multiply ? m_accumulator.toDouble() * operand : m_accumulator.toDouble() / operand;
        // A result that the next step could not take as its first operand fails like a division by zero, so
        // that no later step silently works on an older value.
        if (!toCurrency(result))
            return amountText;
        return NumberToText(result);
    }
    case Operator::None:
        break;
    }
    return amountText;
}

QString KeypadLogic::pressOperator(Operator op, const QString& amountText) {
    // Must run before m_pending is replaced, as it still needs the earlier operator.
    const QString shown = performPending(amountText);
    // The box shows the full result, but the next step works on four decimals: 10 除 3 乘 shows
    // 3.33333333333333 and keeps 3.3333, so a following 3 確定 gives 9.9999.
    if (const std::optional<Currency> value = toCurrency(NumberFromText(shown)))
        m_accumulator = *value;
    m_pending = op;
    m_startNewNumber = true;
    return shown;
}

QString KeypadLogic::confirm(const QString& amountText) {
    QString shown = performPending(amountText);
    if (readsAsNumber(shown)) {
        if (const std::optional<Currency> value = toCurrency(NumberFromText(shown)))
            shown = value->toText();
    }
    // Comes last, since performPending reads the state that this clears.
    reset();
    return shown;
}
