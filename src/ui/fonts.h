#pragma once

#include <QFont>
#include <QString>

// The faces that the windows ask for by name. "細明體" is the fixed-pitch list face in which a Chinese character is
// exactly two Latin widths; "新細明體" the face of most captions.
inline const QString MingLiU = QStringLiteral("細明體");
inline const QString PMingLiU = QStringLiteral("新細明體");

// Maps those names onto the installed Noto CJK faces. Call once, after QApplication exists.
void RegisterFontSubstitutions();

QFont FaceFont(const QString& face, double pointSize, bool bold = false);
