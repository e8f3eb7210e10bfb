/*
 * Draws the strip of window controls as one picture and lays three buttons over it that show
 * nothing until the pointer lights or presses them. The caller supplies what each button does; the
 * strip runs that action and keeps the looks in step. Hovering one button resets the others
 * through the shared button array, so that array has to be filled before any event arrives, which
 * the constructor does.
 */
#include "window_strip.h"

#include "picture_button.h"
#include "svg.h"
#include "twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The top of a picture, at the size of the button that shows it.
QPixmap TopOf(const QPixmap& picture, QSize size) {
    // The copy is made in device pixels and then given the picture's ratio, so a button 26 pixels
    // wide at ratio 2 gets 52 real pixels and stays sharp. What reaches below the button is cut
    // off, not scaled.
    QPixmap top(size * picture.devicePixelRatio());
    top.setDevicePixelRatio(picture.devicePixelRatio());
    top.fill(Qt::transparent);
    QPainter painter(&top);
    painter.drawPixmap(0, 0, picture);
    return top;
}

} // namespace

WindowStrip::WindowStrip(std::function<void()> minimise, std::function<void()> maximise, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("視窗功能"));
    resize(TwipsSize(1425, 270));
    m_strip = SvgPixmap(QStringLiteral(":/entry/window_strip.svg"), size());
    struct StripButtonPlace {
        const char16_t* name;
        int left, width;
        const char* picture;
        std::function<void()> action;
    };
    // Neighbours share 15 twips: the first button ends at 15 + 390 = 405 while the second starts
    // at 390. The later child lies on top, so it gets the mouse there.
    const std::array<StripButtonPlace, 3> places = {{
        {u"視窗按鈕(0)", 15, 390, "minimise", std::move(minimise)},
        {u"視窗按鈕(1)", 390, 405, "maximise", std::move(maximise)},
        {u"關閉功能", 780, 630, "close", std::move(close)},
    }};
    for (size_t i = 0; i < places.size(); ++i) {
        const StripButtonPlace& place = places[i];
        // The holders 視窗鈕亮(i) and 視窗鈕凹(i) are 15 twips taller than the button; the button shows their top.
        const QSize holder = TwipsSize(place.width, 255);
        const QString base = QStringLiteral(":/entry/window_") + QLatin1String(place.picture);
        const QPixmap lit = SvgPixmap(base + QStringLiteral("_lit.svg"), holder);
        const QPixmap pressed = SvgPixmap(base + QStringLiteral("_pressed.svg"), holder);
        // Released away from it, the press is taken back; released on it, it acts and stays lit.
        auto* button = new PictureButton(
            {.afterAction = PictureButton::Look::Lit, .afterMiss = PictureButton::Look::Normal}, this);
        button->setObjectName(QString::fromUtf16(place.name));
        button->setAttribute(Qt::WA_NoSystemBackground);
        button->setGeometry(TwipsRect(place.left, 0, place.width, 240));
        button->setLookPixmaps({}, TopOf(lit, button->size()), TopOf(pressed, button->size()), {});
        m_buttons[i] = button;
        connect(button, &PictureButton::hovered, this, [this, button] {
            for (PictureButton* other : m_buttons)
                if (other != button)
                    other->setLook(PictureButton::Look::Normal);
        });
        const bool closes = i == 2;
        connect(button, &QAbstractButton::clicked, this, [this, closes, action = place.action] {
            if (action)
                action();
            if (!closes) {
                m_buttons[0]->setLook(PictureButton::Look::Normal);
                m_buttons[1]->setLook(PictureButton::Look::Normal);
            }
        });
    }
}

void WindowStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_strip);
}

// An accepted press stops here and does not go on to the parent widget.
void WindowStrip::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
