#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class PictureButton;

// A box's character limit and its filter hold for what the user types. A text that the program puts in (a computed
// amount, a field of a record read from the month file) goes in whole and unfiltered, so that nothing is cut off or
// dropped unseen and then written back changed; once the text fits the limit again, the limit is back.
void LimitTyping(QLineEdit* box, int limit);
void SetWholeText(QLineEdit* box, const QString& text);

// A date box's current item follows the text put in: a box whose text differs from its item takes the text as a
// choice from the list when it loses the focus, and a choice reads the month.
void SetDateText(QComboBox* box, const QString& text);

// The normal look from our picture; lit, pressed and disabled derived from it, so that the four always match.
void SetPictureLooks(PictureButton* button, const QString& resource);
