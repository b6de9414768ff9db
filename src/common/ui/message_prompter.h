#pragma once

#include "common/prompter.h"

#include <QPointer>
#include <QWidget>

namespace common {

// The Prompter port over Qt's message and input boxes, modal to the given window. Shared by
// the three programs' windows.
class MessagePrompter final : public Prompter {
public:
    explicit MessagePrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void info(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, bool withCancel, Icon icon) override;
    bool confirm(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace common
