#pragma once

#include <QString>

// Every modal message box of the program goes through this seam, so that tests can answer and record them.
enum class MessageIcon { None, Question, Exclamation, Critical, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class Messages {
public:
    virtual ~Messages() = default;
    // An empty title shows the program's title.
    virtual MessageAnswer ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) = 0;

    void tell(const QString& title, const QString& text, MessageIcon icon = MessageIcon::None) {
        ask(title, text, icon, MessageButtons::Ok);
    }
    bool askYesNo(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Question) {
        return ask(title, text, icon, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
};

// The real boxes: QMessageBox, modal to the active window.
class BoxMessages final : public Messages {
public:
    MessageAnswer ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) override;
};
