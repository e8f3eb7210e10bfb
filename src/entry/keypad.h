#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

// 數字框: the on-screen calculator keypad of the entry window. It writes straight into the amount box and moves the
// focus to the remark box on confirm.
class Keypad : public QWidget {
    Q_OBJECT
public:
    Keypad(QLineEdit* amountBox, QLineEdit* remarkBox, QWidget* parent);

    // Resets the arithmetic state, shows the keypad and brings it to the front.
    void ShowReset();
    // Hides the keypad without computing; the arithmetic state stays until the next ShowReset().
    void HideKeypad();

private:
    QLineEdit* m_amount;
    QLineEdit* m_remark;
};
