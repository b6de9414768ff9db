/*
 * Declares a Prompter for info, question and input boxes over a parent widget. The parent is held
 * in a QPointer, which reads null once that widget is destroyed.
 */
#pragma once

#include "common/prompter.h"

#include <QPointer>
#include <QWidget>

namespace quillmoss::shell {

// Message boxes and input boxes over the main window.
class MessagePrompter final : public common::Prompter {
public:
    explicit MessagePrompter(QWidget *parent) : m_parent(parent) {}

    void info(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, bool withCancel) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace quillmoss::shell
