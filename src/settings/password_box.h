#pragma once

#include <QLineEdit>
#include <QString>

// The start-up password box: every character shows as "*", the whole text is selected when the box gets the
// focus, and a double quote or pasted text never gets in (no paste by keys, menu, middle button or drop).
class PasswordBox final : public QLineEdit {
public:
    explicit PasswordBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// What field 1 holds after a save. `maskUntouched`: the box still shows the mask that stands for the stored
// password. The mask keeps that password (an older scrambled one is rewritten as a hash); an empty box removes
// it; any other text becomes the new password's hash.
QString PasswordToStore(const QString& stored, const QString& boxText, bool maskUntouched);

// The fixed text that stands for a stored password in the box; it is not the password.
inline const QString PasswordMask = QStringLiteral("********");
