#include "spreadsheet_html.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// The characters that would end or change the markup, and every space that HTML would fold away: a space at
// either end of the cell or after another space becomes a no-break space, which the readers keep as a space.
void AppendEscaped(QString& html, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            html += QStringLiteral("&amp;");
            break;
        case u'<':
            html += QStringLiteral("&lt;");
            break;
        case u'>':
            html += QStringLiteral("&gt;");
            break;
        case u'"':
            html += QStringLiteral("&quot;");
            break;
        case u' ': {
            const bool folds = i == 0 || i == text.size() - 1 || text.at(i - 1) == u' ';
            html += folds ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            break;
        }
        case u'\t':
            html += QStringLiteral("&#9;");
            break;
        case u'\r':
        case u'\n':
            html += QStringLiteral("<br>");
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            break;
        default:
            html += c;
        }
    }
}

QString ValueText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The digits after the point of a plain decimal text ("12.50" has two), so that the cell shows them as typed;
// 0 for a whole number or one with an exponent, which keep the general format.
int ShownDecimals(const QString& text) {
    if (text.contains(u'e', Qt::CaseInsensitive))
        return 0;
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

} // namespace

SheetCell SheetCell::Amount(const QString& text) {
    static const QRegularExpression plainNumber(
        QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    if (!plainNumber.match(text).hasMatch())
        return Text(text);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return Text(text);
    return {text, value};
}

QString SheetHtml(const QList<SheetRow>& rows) {
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                                  "<style>td.t { mso-number-format:\"\\@\"; }</style></head><body><table>\n");
    for (const SheetRow& row : rows) {
        html += QStringLiteral("<tr>");
        for (const SheetCell& cell : row) {
            if (cell.number) {
                html += QStringLiteral("<td sdval=\"") + ValueText(*cell.number) + u'"';
                if (const int decimals = ShownDecimals(cell.text); decimals > 0) {
                    const QString zeros(decimals, u'0');
                    html += QStringLiteral(" sdnum=\"1028;0;0.%1\" style=\"mso-number-format:'0\\.%1'\"").arg(zeros);
                }
                html += u'>';
            } else {
                html += QStringLiteral("<td class=\"t\" sdnum=\"1028;0;@\" style=\"mso-number-format:'\\@'\">");
            }
            AppendEscaped(html, cell.text);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table></body></html>\n");
    return html;
}
