#include "window_strip.h"

#include "svg.h"
#include "twips.h"

#include <QMouseEvent>
#include <QPainter>

OverlayButton::OverlayButton(WindowStrip* strip, const QString& name, const QPixmap& lit, const QPixmap& pressed)
    : QWidget(strip), m_strip(strip), m_lit(lit), m_pressed(pressed) {
    setObjectName(name);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void OverlayButton::setLook(Look look) {
    if (m_look == look)
        return;
    m_look = look;
    update();
}

void OverlayButton::paintEvent(QPaintEvent*) {
    if (m_look == Look::None)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_look == Look::Lit ? m_lit : m_pressed);
}

void OverlayButton::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        m_strip->hovered(this);
    event->accept();
}

void OverlayButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        setLook(Look::Pressed);
    event->accept();
}

void OverlayButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || m_look != Look::Pressed)
        return;
    // Released away from the button, the press is taken back.
    if (!rect().contains(event->position().toPoint())) {
        setLook(Look::None);
        return;
    }
    setLook(Look::Lit);
    m_strip->released(this);
}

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
        auto* button = new OverlayButton(this, QString::fromUtf16(place.name), SvgPixmap(base + QStringLiteral("_lit.svg"), holder),
                                         SvgPixmap(base + QStringLiteral("_pressed.svg"), holder));
        button->setGeometry(TwipsRect(place.left, 0, place.width, 240));
        button->action = place.action;
        m_buttons[i] = button;
    }
}

void WindowStrip::hovered(OverlayButton* button) {
    for (OverlayButton* other : m_buttons)
        if (other != button)
            other->setLook(OverlayButton::Look::None);
    if (button->look() == OverlayButton::Look::None)
        button->setLook(OverlayButton::Look::Lit);
}

void WindowStrip::released(OverlayButton* button) {
    const bool closes = button == m_buttons[2];
    if (button->action)
        button->action();
    if (!closes) {
        m_buttons[0]->setLook(OverlayButton::Look::None);
        m_buttons[1]->setLook(OverlayButton::Look::None);
    }
}

void WindowStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_strip);
}

void WindowStrip::mousePressEvent(QMouseEvent* event) { event->accept(); }
