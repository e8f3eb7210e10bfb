#include "messages.h"

#include "xl_config.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

MessageAnswer BoxMessages::ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    // The program ends only where it says so. A box shown while no window is active has no parent, and with only
    // windows without a task-bar button open beside it (SETUP and what it opens), Qt would take its closing for
    // the closing of the last window and end the program.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral(XL_PROGRAM_TITLE) : title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.addButton(QStringLiteral("確定"), QMessageBox::AcceptRole);
    box.exec();
    return MessageAnswer::Ok;
}
