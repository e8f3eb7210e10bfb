#include "elided_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

QString ElidedButton::shownText() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The style centres a caption that is too long and cuts it on both sides; the margin is the one it keeps free.
    const int room = contents.width() - style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

void ElidedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style reads "&" as the mark of a shortcut letter; the text of a record shows as it is.
    option.text = shownText().replace(u'&', QStringLiteral("&&"));
    painter.drawControl(QStyle::CE_PushButton, option);
}
