#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>
#include <functional>

// Passes what is put into a box through a filter, whatever brings it (typing, pasting, an input method, a drop).
// Only the characters put in are filtered: those the box already held stay, so that typing into a field of a record
// read from a file never takes the record's other characters away unseen.
class FilterValidator final : public QValidator {
public:
    FilterValidator(std::function<QString(QStringView)> filter, QObject* parent);
    State validate(QString& input, int& position) const override;
    // The box is about to hold `text` as it stands, unfiltered (SetWholeText).
    void keepAsItStands(const QString& text) const { m_held = text; }

private:
    std::function<QString(QStringView)> m_filter;
    mutable QString m_held; // the text of the box as last validated
};
