#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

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

// What field 1 holds after a save; nothing when the new password's hash could not be made, and then nothing may
// change. `maskUntouched`: the box still shows the mask that stands for the stored password. The mask keeps that
// password (an older scrambled one becomes a hash when one can be made); an empty box removes it; any other text
// becomes the new password's hash.
std::optional<QString> PasswordToStore(const QString& stored, const QString& boxText, bool maskUntouched,
                                       const std::function<QString(const QString&)>& hash);

// The fixed text that stands for a stored password in the box; it is not the password.
inline const QString PasswordMask = QStringLiteral("********");
