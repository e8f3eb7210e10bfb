#include "fonts.h"

#include "platform.h"

#include <QStringList>

void RegisterFontSubstitutions() {
    // Noto Sans Mono CJK TC draws a Chinese character exactly two Latin widths wide, which the byte-counted
    // columns of the lists need.
    QStringList mono;
    mono << QStringLiteral("Noto Sans Mono CJK TC") << QStringLiteral("Noto Sans Mono CJK JP")
         << QStringLiteral("DejaVu Sans Mono");
    QStringList serif;
    serif << QStringLiteral("Noto Serif CJK TC") << QStringLiteral("Noto Sans CJK TC") << QStringLiteral("Noto Sans CJK JP");
#if defined(_WIN32)
    // Windows may list its own faces under their English names only; where it has neither, the stand-in font that
    // comes with the program takes the list face's place, and for the captions Windows' Traditional Chinese face.
    RegisterStandInFont();
    mono.prepend(QStringLiteral("MingLiU"));
    serif.prepend(QStringLiteral("PMingLiU"));
    serif << QStringLiteral("Microsoft JhengHei") << QStringLiteral("Noto Sans Mono CJK TC");
#endif
    QFont::insertSubstitutions(MingLiU, mono);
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
