#pragma once

#include "common/clock.h"
#include "common/prompter.h"

#include <QList>
#include <QStringList>

#include <functional>

// A save folder's file names without the collection record "采集记录.tsv" that every save
// appends to: the files a collection wrote.
inline QStringList withoutRecord(QStringList names)
{
    names.removeAll(QStringLiteral("采集记录.tsv"));
    return names;
}

// A prompter that records every message and answers from a script.
class ScriptedPrompter final : public common::Prompter {
public:
    void info(const QString &text, const QString &title, Icon icon) override
    {
        messages.append(text);
        titles.append(title);
        boxes.append({"ok", icon});
        if (onInfo) {
            onInfo(text);
        }
    }
    Answer ask(const QString &text, const QString &title, bool withCancel, Icon icon) override
    {
        messages.append(text);
        titles.append(title);
        boxes.append({withCancel ? "yes-no-cancel" : "yes-no", icon});
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    // OK is the answer Yes.
    bool confirm(const QString &text, const QString &title) override
    {
        messages.append(text);
        titles.append(title);
        boxes.append({"ok-cancel", Icon::Information});
        return (answers.isEmpty() ? Answer::No : answers.takeFirst()) == Answer::Yes;
    }
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override
    {
        messages.append(prompt);
        titles.append(title);
        initials.append(initial);
        if (inputs.isEmpty()) {
            return std::nullopt;
        }
        return inputs.takeFirst();
    }

    QStringList messages;
    QStringList titles;
    QStringList initials; // the default text of every input box, in order
    struct Box {
        QString buttons; // "ok", "ok-cancel", "yes-no", "yes-no-cancel"
        Icon icon;
        bool operator==(const Box &) const = default;
    };
    QList<Box> boxes; // every message box, in order (input boxes not)
    QList<Answer> answers;
    QList<std::optional<QString>> inputs;
    std::function<void(const QString &)> onInfo;
};

class FixedClock final : public common::Clock {
public:
    explicit FixedClock(QDateTime t) : time(std::move(t)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};

class FixedRandom final : public common::RandomSource {
public:
    explicit FixedRandom(QList<double> values) : m_values(std::move(values)) {}
    void seedFromClock() override { ++seeds; }
    double next() override { return m_values.isEmpty() ? 0.0 : m_values.size() == 1 ? m_values.first() : m_values.takeFirst(); }
    int seeds = 0;

private:
    QList<double> m_values;
};
