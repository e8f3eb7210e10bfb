#include "filter_validator.h"

#include <algorithm>

FilterValidator::FilterValidator(std::function<QString(QStringView)> filter, QObject* parent)
    : QValidator(parent), m_filter(std::move(filter)) {}

QValidator::State FilterValidator::validate(QString& input, int& position) const {
    // An edit replaces one stretch of the text held: what lies between the start and the end that both share.
    const qsizetype shared = std::min(m_held.size(), input.size());
    qsizetype start = 0;
    while (start < shared && m_held[start] == input[start])
        ++start;
    qsizetype end = 0;
    while (end < shared - start && m_held[m_held.size() - 1 - end] == input[input.size() - 1 - end])
        ++end;
    // A character of two code units is judged whole.
    if (start > 0 && input[start - 1].isHighSurrogate())
        --start;
    if (end > 0 && input[input.size() - end].isLowSurrogate())
        --end;
    const qsizetype putEnd = input.size() - end;
    const QStringView put = QStringView(input).sliced(start, putEnd - start);
    const QString kept = m_filter(put);
    if (kept != put) {
        // The cursor stays behind what was kept of the text before it.
        if (position >= putEnd)
            position -= int(put.size() - kept.size());
        else if (position > start)
            position = int(start + m_filter(QStringView(input).sliced(start, position - start)).size());
        input = input.left(start) + kept + input.right(end);
    }
    m_held = input;
    return Acceptable;
}
