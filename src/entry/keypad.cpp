/*
 * Draws a calculator keypad as one picture and turns mouse events on the labels laid over it into
 * edits of the amount box. The event filter finds the index of the label that was hit: moves and
 * presses only change the outline state that paintEvent draws, while a release runs pressKey.
 * Digits and the point go in at the caret; operators and confirm hand the box's text to
 * KeypadLogic and write back what it returns. At most one key is outlined at a time, and m_lit
 * marks it so that further moves over it cost nothing.
 */
#include "keypad.h"

#include "entry_widgets.h"
#include "svg.h"
#include "twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int KeypadWidth = 1860;
constexpr int KeypadHeight = 2130;

// Left, top, width, height in twips of each hot-spot, by index.
constexpr std::array<std::array<int, 4>, Keypad::KeyCount> HotSpotPlaces{{
    {105, 1260, 375, 365},  // 0
    {105, 870, 375, 365},   // 1
    {520, 870, 375, 365},   // 2
    {940, 870, 375, 365},   // 3
    {100, 480, 375, 365},   // 4
    {520, 480, 375, 365},   // 5
    {940, 480, 375, 365},   // 6
    {100, 90, 375, 365},    // 7
    {520, 90, 375, 365},    // 8
    {940, 90, 375, 365},    // 9
    {1365, 90, 405, 1140},  // 10 確定
    {520, 1260, 375, 365},  // 11 decimal point
    {940, 1260, 375, 365},  // 12 delete
    {1360, 1260, 375, 365}, // 13 C
    {105, 1650, 375, 375},  // 14 加
    {520, 1650, 375, 380},  // 15 減
    {940, 1650, 375, 380},  // 16 乘
    {1360, 1650, 375, 380}, // 17 除
}};

// The outline looks raised with the light colour on its top and left edges; paintEvent swaps the
// two colours for the pressed look.
const QColor RaisedLight(122, 144, 124);
const QColor RaisedDark(57, 68, 114);

QString ToolTipOf(int index) {
    switch (index) {
    case Keypad::Clear:
        return QStringLiteral("清除");
    case Keypad::Add:
        return QStringLiteral("加");
    case Keypad::Subtract:
        return QStringLiteral("減");
    case Keypad::Multiply:
        return QStringLiteral("乘");
    case Keypad::Divide:
        return QStringLiteral("除");
    default:
        return {};
    }
}

// Everything that is not one of the first three maps to Divide, so callers may pass only the four
// operator keys, as pressKey does.
KeypadLogic::Operator OperatorOf(int index) {
    switch (index) {
    case Keypad::Add:
        return KeypadLogic::Operator::Add;
    case Keypad::Subtract:
        return KeypadLogic::Operator::Subtract;
    case Keypad::Multiply:
        return KeypadLogic::Operator::Multiply;
    default:
        return KeypadLogic::Operator::Divide;
    }
}

} // namespace

Keypad::Keypad(QLineEdit* amountBox, QLineEdit* remarkBox, QWidget* parent)
    : QWidget(parent), m_amount(amountBox), m_remark(remarkBox) {
    setObjectName(QStringLiteral("數字框"));
    setGeometry(TwipsRect(960, 6360, KeypadWidth, KeypadHeight));
    // Rendered after setGeometry, as paintEvent draws the picture unscaled and it must have the
    // widget's final size.
    m_picture = SvgPixmap(QStringLiteral(":/entry/keypad.svg"), size());
    // Without tracking, moves would arrive only while a button is held, and leaving a key for the
    // background would not erase its outline.
    setMouseTracking(true);
    buildHotSpots();
    LimitTyping(m_amount, AmountTypingLimit);
    hide();
}

QRect Keypad::hotSpotTwips(int index) {
    const auto& p = HotSpotPlaces.at(size_t(index));
    return {p[0], p[1], p[2], p[3]};
}

// The labels carry no text or picture; they only give each key a mouse area and a tooltip, and the
// outline painted by the keypad shows through them.
void Keypad::buildHotSpots() {
    for (int i = 0; i < KeyCount; ++i) {
        auto* spot = new QLabel(this);
        spot->setObjectName(QStringLiteral("數字按鈕(%1)").arg(i));
        const QRect t = hotSpotTwips(i);
        spot->setGeometry(TwipsRect(t.x(), t.y(), t.width(), t.height()));
        spot->setToolTip(ToolTipOf(i));
        spot->setMouseTracking(true);
        spot->installEventFilter(this);
        數字按鈕.at(size_t(i)) = spot;
    }
}

void Keypad::showReset() {
    m_logic.reset();
    raise();
    show();
}

void Keypad::hideKeypad() {
    hide();
}

void Keypad::pressKey(int index) {
    if (index >= 0 && index <= 9) {
        // The first digit after an operator starts the second operand. In 12 加 3 確定 the box still
        // shows 12 when 3 is pressed; it is emptied, takes the 3, and confirm then shows 15.
        if (m_logic.takeStartNewNumber())
            m_amount->clear();
        insertAtCaret(QString::number(index));
        return;
    }
    switch (index) {
    case Point:
        insertAtCaret(QStringLiteral("."));
        break;
    case Delete:
        // Takes the last character whatever the caret or selection, unlike the digit keys.
        if (!m_amount->text().isEmpty())
            m_amount->setText(m_amount->text().chopped(1));
        break;
    case Clear:
        m_amount->clear();
        m_logic.reset();
        break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
        writeAmount(m_logic.pressOperator(OperatorOf(index), m_amount->text()));
        break;
    case Confirm:
        writeAmount(m_logic.confirm(m_amount->text()));
        // A remark already written is left alone and the focus stays where it is.
        if (m_remark->text().isEmpty())
            m_remark->setFocus(Qt::OtherFocusReason);
        hide();
        // The keypad opens next time without a stale outline, as no key counts as lit.
        eraseDrawing();
        m_lit.fill(false);
        break;
    default:
        break;
    }
}

// With 10 characters of which 3 are selected, a digit gives 10 - 3 + 1 = 8 and goes in. A computed
// result of 16 characters would become 17, so the key does nothing and the result stays whole.
void Keypad::insertAtCaret(const QString& text) {
    // Like typing: the selection is replaced, and the text may not grow beyond the typing limit.
    const qsizetype after = m_amount->text().size() - m_amount->selectedText().size() + text.size();
    if (after > AmountTypingLimit)
        return;
    m_amount->insert(text);
}

void Keypad::writeAmount(const QString& text) {
    SetWholeText(m_amount, text);
}

// Hover and press looks --------------------------------------------------------------------------------------

void Keypad::數字按鈕_MouseMove(int index) {
    // Besides saving repaints, this keeps the pressed look while the mouse moves within a key that
    // is held down.
    if (m_lit.at(size_t(index)))
        return;
    eraseDrawing();
    // Erasing took away every other outline, so no other hot-spot counts as lit any more.
    m_lit.fill(false);
    drawOutline(index, false);
    m_lit.at(size_t(index)) = true;
}

void Keypad::數字按鈕_MouseDown(int index) {
    // A key is drawn pressed only after a move has lit it. Confirm unlights every key, so a press
    // that follows without a move changes no outline.
    if (m_lit.at(size_t(index)))
        drawOutline(index, true);
}

void Keypad::數字框_MouseMove() {
    eraseDrawing();
    m_lit.fill(false);
}

// Only records what to show; paintEvent does the drawing, so the outline survives any later
// repaint of the widget.
void Keypad::drawOutline(int index, bool pressed) {
    m_outlined = index;
    m_pressedLook = pressed;
    update();
}

void Keypad::eraseDrawing() {
    // Moves over the background come here continually; without an outline there is nothing to
    // repaint.
    if (m_outlined < 0)
        return;
    m_outlined = -1;
    m_pressedLook = false;
    update();
}

void Keypad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    if (m_outlined < 0)
        return;
    const QRect t = hotSpotTwips(m_outlined);
    const int l = Twips(t.x()), top = Twips(t.y()), r = Twips(t.x() + t.width()), b = Twips(t.y() + t.height());
    const QColor& topLeft = m_pressedLook ? RaisedDark : RaisedLight;
    const QColor& bottomRight = m_pressedLook ? RaisedLight : RaisedDark;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is a cosmetic pen, one pixel wide whatever the scaling.
    painter.setPen(QPen(topLeft, 0));
    painter.drawLine(l, top, r, top);
    painter.drawLine(l, b, l, top);
    painter.setPen(QPen(bottomRight, 0));
    painter.drawLine(r, top, r, b);
    painter.drawLine(r, b, l, b);
}

// Reached for moves over the background between the keys, since the event filter consumes those
// over a hot-spot.
void Keypad::mouseMoveEvent(QMouseEvent* event) {
    數字框_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool Keypad::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < KeyCount; ++i) {
        if (watched != 數字按鈕.at(size_t(i)))
            continue;
        switch (event->type()) {
        case QEvent::MouseMove:
            數字按鈕_MouseMove(i);
            // Consumed here, because a label ignores the move and Qt would pass it on to the
            // keypad, whose mouseMoveEvent would erase the outline just drawn.
            return true;
        case QEvent::MouseButtonPress:
        // Qt sends a double-click in place of the second press. Its release still follows, so two
        // quick clicks on a digit enter it twice.
        case QEvent::MouseButtonDblClick:
            數字按鈕_MouseDown(i);
            return true;
        case QEvent::MouseButtonRelease:
            pressKey(i);
            return true;
        default:
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}
