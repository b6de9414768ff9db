#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace common {
class Prompter;
}

namespace quillmoss::shell {

// Only one collector runs at a time: the first instance holds a lock file in the runtime
// folder for as long as it lives. A lock left by a crashed instance is taken over.
class SingleInstance final {
public:
    // key: names the lock; tests use their own.
    explicit SingleInstance(const QString &key = QStringLiteral("quillmoss"));
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this is the only instance (the lock is now ours).
    bool acquire();
    bool isPrimary() const { return m_primary; }
    QString lockPath() const { return m_path; }

    static QString refusalMessage()
    {
        return QStringLiteral("您已经打开了程序的一个副本，如果已经隐藏，请从任务管理器中结束任务。  ");
    }
    // Start-up's first step: true when the program may go on; otherwise the refusal has
    // been shown and the caller ends at once.
    static bool admit(SingleInstance &instance, common::Prompter &prompter);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_primary = false;
};

} // namespace quillmoss::shell
