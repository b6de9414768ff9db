/*
 * Carries out the Prompter calls with modal QMessageBox and QInputDialog windows parented to
 * m_parent. Each call blocks until the user answers and turns Qt's button result into the
 * Prompter's own answer type.
 */
#include "collector/shell/message_prompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace quillmoss::shell {

namespace {

QMessageBox::Icon boxIcon(common::Prompter::Icon icon)
{
    switch (icon) {
    case common::Prompter::Icon::Information:
        return QMessageBox::Information;
    case common::Prompter::Icon::Question:
        return QMessageBox::Question;
    case common::Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case common::Prompter::Icon::Critical:
        return QMessageBox::Critical;
    }
    // Any value outside the four listed icons falls back to the information icon.
    return QMessageBox::Information;
}

} // namespace

void MessagePrompter::info(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

common::Prompter::Answer MessagePrompter::ask(const QString &text, const QString &title, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    QMessageBox box(QMessageBox::Question, title, text, buttons, m_parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Closing the box without a button counts as Cancel when Cancel is offered, and as No
        // otherwise.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<QString> MessagePrompter::input(const QString &prompt, const QString &title, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog returns an empty optional, which callers can tell apart from an empty
    // string that was entered and confirmed.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace quillmoss::shell
