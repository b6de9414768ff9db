/*
 * Shows the Prompter's questions as Qt message and input boxes. Each call builds its box on the
 * stack, runs it modally with exec() and turns the button pressed into the Prompter's answer.
 */
#include "common/ui/message_prompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace common {

namespace {

// Icon::NoIcon, and any value without a case, maps to no icon.
QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessagePrompter::info(const QString &text, const QString &title, Icon icon)
{
    // m_parent is a QPointer, so if the window is gone the box opens without a parent.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

Prompter::Answer MessagePrompter::ask(const QString &text, const QString &title, bool withCancel, Icon icon)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    QMessageBox box(boxIcon(icon), title, text, buttons, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape gives Cancel when Cancel is offered, otherwise No.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result, such as closing the box, counts as Cancel or No, in the same way as
        // Escape.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

bool MessagePrompter::confirm(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok | QMessageBox::Cancel, m_parent);
    // Only Ok confirms; Cancel, Escape or closing gives false.
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> MessagePrompter::input(const QString &prompt, const QString &title, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt, while an accepted empty text is returned as "".
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace common
