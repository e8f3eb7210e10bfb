/*
 * Filters what may enter a password field by overriding the event handlers through which text
 * arrives, and passes what is left to QLineEdit. Drops and the context menu are switched off once
 * in the constructor, while keys, input methods and the middle button are checked per event. A
 * private style supplies the mask character.
 */
#include "password_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>

namespace {

// Qt's styles choose their own password character; the box shows "*".
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        // With no delay a typed character is masked at once instead of showing briefly.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent) {
    auto* style = new StarPasswordStyle;
    // setStyle does not take ownership, so the box is made the parent and deletes the style with
    // itself.
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void PasswordBox::keyPressEvent(QKeyEvent* event) {
    const bool paste = event->matches(QKeySequence::Paste) ||
                       (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier));
    if (paste || event->text().contains(u'"')) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PasswordBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().contains(u'"')) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only the quotes are dropped: a committed a"b goes in as ab, with the same preedit text and
    // replacement range.
    QString commit = event->commitString();
    commit.remove(u'"');
    QInputMethodEvent cleaned(event->preeditString(), event->attributes());
    cleaned.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&cleaned);
    event->accept();
}

void PasswordBox::focusInEvent(QFocusEvent* event) {
    // The base handler runs first, so that the selection made afterwards is the one that stays.
    QLineEdit::focusInEvent(event);
    selectAll();
}

void PasswordBox::mousePressEvent(QMouseEvent* event) {
    // The click that brings the focus keeps the whole text selected instead of placing the cursor.
    if (!hasFocus() && event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void PasswordBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection clipboard.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
