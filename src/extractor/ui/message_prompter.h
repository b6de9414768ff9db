/*
 * Declares a Prompter whose four prompts show over a parent widget; the parent defaults to null
 * and can be replaced later with setParent, so the prompter can be built before its window exists.
 */
#pragma once

#include "common/prompter.h"

class QWidget;

namespace tendril::ui {

// Message boxes over the extractor's window.
class MessagePrompter final : public common::Prompter {
public:
    explicit MessagePrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void info(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, bool withCancel) override;
    bool confirm(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override;

private:
    QWidget *m_parent;
};

} // namespace tendril::ui
