#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A button drawn from our pictures: a normal, a lit, a pressed and a disabled look. A lit, pressed or disabled look
// left null falls back to the normal one; a null normal look draws nothing, so that a picture painted beneath shows
// through. Every picture control of the windows is one of these, so that each is a button to a screen reader.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Normal, Lit, Pressed };

    // What makes the look change.
    enum class Tracking {
        // A push button: lit while the pointer is over it, pressed while held down on it; acts on a release over it.
        Pointer,
        // The look stays as the mouse left it: a move over it lights it, a press presses it, and only its window
        // gives the normal look back (setLook), when the pointer crosses the window's bare background.
        Kept,
    };

    // How a button of kept looks answers the mouse.
    struct KeptRules {
        bool anyMouseButton = false;    // pressed by any mouse button, not only the left one
        bool actsAnywhere = false;      // acts on the release of a press on it wherever the pointer is then
        bool moveLightsPressed = false; // a move over it lights a pressed look that is no longer held
        Look afterAction = Look::Pressed;
        Look afterMiss = Look::Pressed; // released away from it, without acting
    };

    explicit PictureButton(QWidget* parent = nullptr);
    PictureButton(const KeptRules& rules, QWidget* parent);

    // Loads the looks from SVG resources at the button's size (call after setting the size).
    void setLooks(const QString& normal, const QString& lit = {}, const QString& pressed = {},
                  const QString& disabled = {});
    void setLookPixmaps(const QPixmap& normal, const QPixmap& lit, const QPixmap& pressed, const QPixmap& disabled);
    // The looks of the picture library: "關閉" takes "關閉_凸", "關閉_亮" and "關閉_凹".
    void setLibraryLooks(const QString& pictures);
    // A button of one picture, which its window swaps.
    void setPicture(const QPixmap& picture) { setLookPixmaps(picture, {}, {}, {}); }
    const QPixmap& picture() const { return m_normal; }

    Tracking tracking() const { return m_tracking; }
    Look look() const;
    // Kept looks only: the window's word on the look.
    void setLook(Look look);
    // The picture drawn now: null when nothing is drawn.
    QPixmap shownPicture() const;

    QSize sizeHint() const override;

signals:
    // Kept looks: the pointer moved over the button without a press of its own held.
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QPixmap* lookPixmap() const;

    Tracking m_tracking = Tracking::Pointer;
    KeptRules m_rules;
    QPixmap m_normal, m_lit, m_pressed, m_disabled;
    bool m_hover = false;
    Look m_keptLook = Look::Normal;
    bool m_held = false; // a press on it is due its release
};

// A picture with a colour laid over its drawn parts and shifted by `offset`: the lit and pressed looks of a button.
QPixmap Tinted(const QPixmap& picture, const QColor& tint, QPoint offset = {});
