#pragma once

#include "common/cli/terminal_progress.h"
#include "common/prompter.h"

namespace common::cli {

// The Prompter of a run without a window: messages go to standard error above the progress
// line; every question gets the answer fixed for the command, and no text is typed.
class TerminalPrompter final : public Prompter {
public:
    TerminalPrompter(TerminalProgress &progress, Answer answer) : m_progress(progress), m_answer(answer) {}
    void info(const QString &text, const QString &, Icon) override { m_progress.message(text.trimmed()); }
    Answer ask(const QString &, const QString &, bool, Icon) override { return m_answer; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }

private:
    TerminalProgress &m_progress;
    Answer m_answer;
};

} // namespace common::cli
