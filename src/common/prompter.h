#pragma once

#include <QString>

#include <optional>

namespace common {

// Message boxes and input boxes, behind a port so that logic never opens a dialog itself.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };
    enum class Icon { Information, Question, Warning, Critical, NoIcon };

    virtual ~Prompter() = default;
    virtual void info(const QString &text, const QString &title = QStringLiteral("提示"),
                      Icon icon = Icon::Information) = 0;
    // buttons: yes/no, or yes/no/cancel when withCancel.
    virtual Answer ask(const QString &text, const QString &title = QStringLiteral("提示"), bool withCancel = false,
                       Icon icon = Icon::Question) = 0;
    // OK and Cancel with the information icon; true for OK. By default asked through ask().
    virtual bool confirm(const QString &text, const QString &title = QStringLiteral("提示"))
    {
        return ask(text, title, false) == Answer::Yes;
    }
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const QString &prompt, const QString &title = QStringLiteral("提示"),
                                         const QString &initial = QString()) = 0;
};

} // namespace common
