/*
 * Builds the password panel and checks the typed text against the stored value. The constructor
 * makes the controls first and then connects them, since the connections need the finished
 * objects. The owner supplies the stored password and the callbacks; each text change runs the
 * check, and a match hides the panel, empties the box and hands the typed text to the owner.
 */
#include "login_panel.h"

#include "accessible.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "settings.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
const QColor PanelColor(142, 171, 255);
}

LoginPanel::LoginPanel(QWidget* parent) : QWidget(parent) {
    buildControls();
    connectControls();
}

void LoginPanel::buildControls() {
    setObjectName(QStringLiteral("登入密碼窗"));
    resize(TwipsSize(WidthTwips, HeightTwips));
    // Rendered at the panel's current size, so the resize has to come first.
    m_picture = SvgPixmap(QStringLiteral(":/startup/login_panel.svg"), size());

    輸入密碼 = new QLineEdit(this);
    輸入密碼->setObjectName(QStringLiteral("輸入密碼"));
    輸入密碼->setGeometry(TwipsRect(1050, 560, 1925, 240));
    輸入密碼->setFrame(false);
    輸入密碼->setFont(FaceFont(PMingLiU, 12, true));
    輸入密碼->setAlignment(Qt::AlignCenter);
    輸入密碼->setEchoMode(QLineEdit::Password);
    輸入密碼->setToolTip(QStringLiteral("請輸入使用者密碼"));
    輸入密碼->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: rgb(255,128,128); border: none;"
                                           " lineedit-password-character: 42; }"));

    顯示 = new QPushButton(QStringLiteral("顯示密碼"), this);
    顯示->setObjectName(QStringLiteral("顯示"));
    顯示->setGeometry(TwipsRect(3480, 720, 975, 375));

    ComEND = new QPushButton(QStringLiteral("關閉程式"), this);
    ComEND->setObjectName(QStringLiteral("ComEND"));
    ComEND->setGeometry(TwipsRect(3480, 240, 975, 375));

    說明 = new QLabel(QStringLiteral(" ( 使用者密碼輸入 ) "), this);
    說明->setObjectName(QStringLiteral("說明"));
    說明->move(TwipsPoint(360, 120));
    // A label paints its Window colour only with auto-fill on.
    說明->setAutoFillBackground(true);
    SetColour(說明, QPalette::Window, PanelColor);
    SetColour(說明, QPalette::WindowText, QColor(0, 0, 192));
    說明->adjustSize();

    圖層 = new KeptDrawing(this);
    NameForReader(輸入密碼, QStringLiteral("使用者密碼輸入"));
}

void LoginPanel::connectControls() {
    connect(輸入密碼, &QLineEdit::textChanged, this, &LoginPanel::輸入密碼_Change);
    connect(顯示, &QPushButton::clicked, this, &LoginPanel::顯示_Click);
    connect(ComEND, &QPushButton::clicked, this, &LoginPanel::ComEND_Click);
}

void LoginPanel::drawOutlines() {
    const int w = PixelsToTwips(width());
    const int h = PixelsToTwips(height());
    // Cleared first, so that a repeated call does not pile up outlines.
    圖層->clear();
    // At a width of 4605 twips the outer outline ends at 4590 and the inner one, 15 further in on
    // each side, at 4575.
    圖層->addOutline(QRect(TwipsPoint(0, 0), TwipsPoint(w - 15, h - 15)), QColor(0, 48, 166));
    圖層->addOutline(QRect(TwipsPoint(15, 15), TwipsPoint(w - 30, h - 30)), QColor(128, 128, 255));
}

void LoginPanel::輸入密碼_Change(const QString& text) {
    // An empty text never matches (an empty field means no password), and emptying the box below comes back here.
    if (text.isEmpty() || !VerifyPassword(m_stored, text))
        return;
    const QString typed = text; // `text` may be the box's own, which is emptied below
    // The panel is hidden and emptied before the callback runs, so the owner can resize and show
    // its menu with no password left in the box.
    hide();
    輸入密碼->clear();
    if (onMatched)
        onMatched(typed);
}

void LoginPanel::顯示_Click() {
    if (輸入密碼->echoMode() == QLineEdit::Password) {
        輸入密碼->setEchoMode(QLineEdit::Normal);
        顯示->setText(QStringLiteral("隱藏密碼"));
    } else {
        輸入密碼->setEchoMode(QLineEdit::Password);
        顯示->setText(QStringLiteral("顯示密碼"));
    }
    // The click may have taken the focus from the box; typing can go on at once.
    輸入密碼->setFocus();
}

void LoginPanel::ComEND_Click() {
    if (onEnd)
        onEnd();
}

void LoginPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PanelColor);
    painter.drawPixmap(0, 0, m_picture);
}

void LoginPanel::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press by default, which would pass it to the parent and its hit-testing of
    // the menu pictures.
    event->accept();
}
void LoginPanel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void LoginPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
