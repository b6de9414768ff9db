/*
 * Shows the shared prompter calls as modal Qt dialogs parented to m_parent. info shows a message
 * with one OK button. ask turns the dialog result into Yes, No or Cancel. input returns the typed
 * text, or nothing when the dialog is cancelled.
 */
#include "collector/shell/file_prompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace quillmoss::shell {

void DialogPrompter::info(const QString &text, const QString &title, Icon icon)
{
    const auto boxIcon = icon == Icon::Warning    ? QMessageBox::Warning
                         : icon == Icon::Critical ? QMessageBox::Critical
                         : icon == Icon::Question ? QMessageBox::Question
                                                  : QMessageBox::Information;
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

common::Prompter::Answer DialogPrompter::ask(const QString &text, const QString &title, bool withCancel)
{
    auto buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    QMessageBox box(QMessageBox::Question, title, text, buttons, m_parent);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any result other than Yes or No lands here, whether or not a Cancel button was offered.
    default: return Answer::Cancel;
    }
}

std::optional<QString> DialogPrompter::input(const QString &prompt, const QString &title, const QString &initial)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    // ok is false on cancel, so an accepted empty text stays distinct from no answer.
    if (!ok) {
        return std::nullopt;
    }
    return answer;
}

} // namespace quillmoss::shell
