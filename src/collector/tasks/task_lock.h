#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace quillmoss::tasks {

class TaskFile;

// The lock a command-line run takes on its task: "<name>.lock" beside the task's URL file.
// The holder's process id is in it; a lock whose process is gone counts as free.
class TaskLock {
public:
    TaskLock(const TaskFile &file, const QString &name);
    ~TaskLock();

    static QString pathFor(const TaskFile &file, const QString &name);

    // Takes the lock without waiting; false when another live process holds it or when the lock
    // file cannot be made (then heldByAnother() is false and failure() says why).
    bool tryLock();
    bool heldByAnother() const;
    // Why the last tryLock() failed though no one holds the task; "" otherwise.
    QString failure() const;
    bool isLocked() const;
    // The process that holds the lock, 0 when unknown or free.
    qint64 holderPid() const;

    // Whether a process other than this one holds the task now.
    static bool heldByOther(const TaskFile &file, const QString &name);
    // The message for a task that a command-line run holds.
    static QString heldMessage(const QString &name);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace quillmoss::tasks
