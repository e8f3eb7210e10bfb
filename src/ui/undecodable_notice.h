#pragma once

#include <QString>

class Messages;

// The notice that a month shown holds text that could not be decoded: once when the month is read, not again at
// the window's own readings of the same month (after a save, a delete, a closed query), and again for the next
// such month the user turns to.
class UndecodableNotice {
public:
    // After every reading of a month, with what the reading said.
    void afterReading(Messages& messages, const QString& yearText, const QString& monthText, bool undecodable);
    // The window shows no month now (none found, or a reading that failed).
    void forget() { m_told.clear(); }

private:
    QString m_told; // the month told of and shown since
};
