/*
 * Implements the Prompter prompts with modal Qt dialogs over m_parent. Info maps its Icon to a
 * message box icon, and ask maps the pressed button to an Answer. Input returns the typed text, or
 * nothing when the dialog is cancelled.
 */
#include "updater/ui/message_box_prompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace olvane::ui {

void MessageBoxPrompter::info(const QString &text, const QString &title, Icon icon)
{
    QMessageBox::Icon kind = QMessageBox::Information;
    switch (icon) {
    case Icon::Information:
        kind = QMessageBox::Information;
        break;
    case Icon::Question:
        kind = QMessageBox::Question;
        break;
    case Icon::Warning:
        kind = QMessageBox::Warning;
        break;
    case Icon::Critical:
        kind = QMessageBox::Critical;
        break;
    }
    QMessageBox box(kind, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

common::Prompter::Answer MessageBoxPrompter::ask(const QString &text, const QString &title, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    QMessageBox box(QMessageBox::Question, title, text, buttons, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or the close button picks Cancel when it is offered, else No, so dismissing never
    // answers Yes.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result falls back to Cancel or No, never Yes.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<QString> MessageBoxPrompter::input(const QString &prompt, const QString &title, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace olvane::ui
