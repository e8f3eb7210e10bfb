#pragma once

#include "numbers.h"

#include <QString>
#include <optional>

// The arithmetic of the calculator keypad, without widgets. The amount box is its display: every step takes the
// box's text and tells what the box must show next. Operators work strictly from left to right: addition and
// subtraction in currency (four decimals), multiplication and division in double precision.
class KeypadLogic {
public:
    enum class Operator { None, Add, Subtract, Multiply, Divide };

    // "加", "減", "乘", "除"; empty for None.
    static QString operatorText(Operator op);

    // The operator waiting for its second operand, as its text (empty when none).
    QString PendingOperator() const { return operatorText(m_pending); }
    Operator pendingOperator() const { return m_pending; }
    Currency Accumulator() const { return m_accumulator; }
    bool StartNewNumber() const { return m_startNewNumber; }

    // Operator empty, accumulator 0, flag clear: whenever the keypad is shown, after confirm and on clear.
    void reset();

    // A digit key: true when the box must be emptied before the digit goes in. Clears the flag.
    bool takeStartNewNumber();

    // An operator key: performs the pending operation on the box's text, then takes the shown value as the first
    // operand of `op`. Returns the text the box must show (the same text when nothing was computed or the step
    // failed).
    QString pressOperator(Operator op, const QString& amountText);

    // The confirm key: performs the pending operation, writes a number in its currency form (7. → 7,
    // 1.23456 → 1.2346; other text stays as it is) and resets the state. Returns the text the box must show.
    QString confirm(const QString& amountText);

    // The value of a number rounded to four decimals, halves to even; none when out of the currency range.
    static std::optional<Currency> toCurrency(double value);
    // Whether an amount text reads as a number: blanks around, a sign, digits with at most one point, an exponent.
    static bool readsAsNumber(const QString& text);

private:
    // The text after the pending operation; the same text when nothing runs or the step fails.
    QString performPending(const QString& amountText) const;

    Operator m_pending = Operator::None;
    Currency m_accumulator;
    bool m_startNewNumber = false;
};
