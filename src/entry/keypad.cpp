#include "keypad.h"

#include "twips.h"

#include <QLineEdit>

// Placeholder until the keypad is built.
Keypad::Keypad(QLineEdit* amountBox, QLineEdit* remarkBox, QWidget* parent)
    : QWidget(parent), m_amount(amountBox), m_remark(remarkBox) {
    setObjectName(QStringLiteral("數字框"));
    setGeometry(TwipsRect(960, 6360, 1860, 2130));
    hide();
}

void Keypad::ShowReset() {
    raise();
    show();
}

void Keypad::HideKeypad() { hide(); }
