#pragma once

#include "keypad_logic.h"

#include <QColor>
#include <QLine>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

// 數字框: the on-screen calculator keypad of the entry window. It writes straight into the amount box and moves the
// focus to the remark box on confirm.
//
// The amount box keeps its limit of 10 characters for what is typed, and the keypad's digit and point keys obey
// it too; a computed result goes in whole (3.33333333333333 has 16 characters), since cutting it would silently
// change the amount (LimitTyping).
class Keypad : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyCount = 18;
    static constexpr int AmountTypingLimit = 10;
    enum Key { Confirm = 10, Point = 11, Delete = 12, Clear = 13, Add = 14, Subtract = 15, Multiply = 16, Divide = 17 };

    Keypad(QLineEdit* amountBox, QLineEdit* remarkBox, QWidget* parent);

    // Resets the arithmetic state, shows the keypad and brings it to the front.
    void showReset();
    // Hides the keypad without computing; the arithmetic state stays until the next showReset().
    void hideKeypad();

    // The key function of hot-spot `index`, as its MouseUp runs it.
    void pressKey(int index);

    const KeypadLogic& logic() const { return m_logic; }
    QLabel* hotSpot(int index) const { return 數字按鈕.at(size_t(index)); }
    // Places of the hot-spots in twips: left, top, width, height.
    static QRect hotSpotTwips(int index);

    // What is drawn over the picture: the hot-spot outlined (-1 for none) and whether in its pressed look.
    int outlinedKey() const { return m_outlined; }
    bool pressedLook() const { return m_pressedLook; }
    bool hoverLit(int index) const { return m_lit.at(size_t(index)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHotSpots();
    void 數字按鈕_MouseMove(int index);
    void 數字按鈕_MouseDown(int index);
    void 數字框_MouseMove();
    void drawOutline(int index, bool pressed);
    void eraseDrawing();

    void insertAtCaret(const QString& text);
    void writeAmount(const QString& text);

    QLineEdit* m_amount;
    QLineEdit* m_remark;
    QPixmap m_picture;
    std::array<QLabel*, KeyCount> 數字按鈕{};
    std::array<bool, KeyCount> m_lit{};
    int m_outlined = -1;
    bool m_pressedLook = false;
    KeypadLogic m_logic;
};
