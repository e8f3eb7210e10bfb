#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;

// A frame with a caption in its top border, in the colour and font given, over the window's background.
class CaptionFrame : public QWidget {
    Q_OBJECT
public:
    CaptionFrame(const QString& name, const QString& caption, QWidget* parent);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    void setCaptionColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A frame is no bare background: pressing on it does not drag the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QColor m_captionColor;
};

// A box's character limit and its filter hold for what the user types. A text that the program puts in (a computed
// amount, a field of a record read from the month file) goes in whole and unfiltered, so that nothing is cut off or
// dropped unseen and then written back changed; once the text fits the limit again, the limit is back.
void LimitTyping(QLineEdit* box, int limit);
void SetWholeText(QLineEdit* box, const QString& text);

// A date box's current item follows the text put in: a box whose text differs from its item takes the text as a
// choice from the list when it loses the focus, and a choice reads the month.
void SetDateText(QComboBox* box, const QString& text);
