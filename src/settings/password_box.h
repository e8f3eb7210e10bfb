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
