#include "fonts.h"

#include <QStringList>

void RegisterFontSubstitutions() {
    // Noto Sans Mono CJK TC draws a Chinese character exactly two Latin widths wide, which the byte-counted
    // columns of the lists need.
    QStringList mono;
    mono << QStringLiteral("Noto Sans Mono CJK TC") << QStringLiteral("Noto Sans Mono CJK JP")
         << QStringLiteral("DejaVu Sans Mono");
    QFont::insertSubstitutions(MingLiU, mono);
    QStringList serif;
    serif << QStringLiteral("Noto Serif CJK TC") << QStringLiteral("Noto Sans CJK TC") << QStringLiteral("Noto Sans CJK JP");
    QFont::insertSubstitutions(PMingLiU, serif);
}

QFont FaceFont(const QString& face, double pointSize, bool bold) {
    QFont font(face);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    if (face == MingLiU)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}
