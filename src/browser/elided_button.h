#pragma once

#include <QPushButton>

// A push button that shows its text from the beginning and ends it in "…" where the whole text does not fit; its
// text itself stays whole.
class ElidedButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The caption as it is painted.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
