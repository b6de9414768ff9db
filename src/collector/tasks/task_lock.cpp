/*
 * Wraps a QLockFile at "<name>.lock", a path made from the task's URL file path with its ".ini"
 * suffix swapped. tryLock() makes the folder and tries once without waiting. The QLockFile error
 * left behind then tells a lock held by a live process (heldByAnother) apart from a lock file that
 * could not be made (failure). heldByOther() checks with a temporary instance and ignores a lock
 * whose holder is this same process.
 */
#include "collector/tasks/task_lock.h"

#include "collector/tasks/task_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace quillmoss::tasks {

TaskLock::TaskLock(const TaskFile &file, const QString &name) : m_lock(std::make_unique<QLockFile>(pathFor(file, name)))
{
    // A live holder is never stale; a dead one's lock is taken over at once.
    m_lock->setStaleLockTime(0);
}

TaskLock::~TaskLock() = default;

QString TaskLock::pathFor(const TaskFile &file, const QString &name)
{
    QString p = file.urlFilePath(name);
    // Assumes the URL file path ends in ".ini": ".../abc.ini" becomes ".../abc", then
    // ".../abc.lock".
    p.chop(4); // ".ini"
    return p + QStringLiteral(".lock");
}

bool TaskLock::tryLock()
{
    // The lock file cannot be created in a folder that does not exist yet, so the folder is made
    // first.
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath());
    // A timeout of 0 means one attempt with no wait.
    return m_lock->tryLock(0);
}

bool TaskLock::heldByAnother() const { return m_lock->error() == QLockFile::LockFailedError; }

QString TaskLock::failure() const
{
    const QString path = QDir::toNativeSeparators(m_lock->fileName());
    switch (m_lock->error()) {
    // Neither case is a creation failure, so there is no message.
    case QLockFile::NoError:
    case QLockFile::LockFailedError:
        return {};
    case QLockFile::PermissionError:
        return QStringLiteral("无法创建任务锁文件%1：没有写入权限").arg(path);
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("无法创建任务锁文件%1（文件夹无法写入、磁盘已满或文件名过长）").arg(path);
}

bool TaskLock::isLocked() const { return m_lock->isLocked(); }

qint64 TaskLock::holderPid() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    // getLockInfo fails when the file is missing or unreadable, which gives 0.
    return m_lock->getLockInfo(&pid, &host, &app) ? pid : 0;
}

bool TaskLock::heldByOther(const TaskFile &file, const QString &name)
{
    // Without a lock file nobody holds the task, and the probe does not create one.
    if (!QFileInfo::exists(pathFor(file, name))) {
        return false;
    }
    // The probe's QLockFile releases any lock it took when it goes out of scope.
    TaskLock probe(file, name);
    if (probe.tryLock() || !probe.heldByAnother()) {
        return false; // free, left by a process that is gone, or no lock can be made there at all
    }
    // A lock held by this process through another TaskLock also fails tryLock, so it is excluded
    // by pid.
    return probe.holderPid() != QCoreApplication::applicationPid();
}

QString TaskLock::heldMessage(const QString &name)
{
    return QStringLiteral("任务“%1”正在被命令行采集使用，请等它结束后再试。").arg(name);
}

} // namespace quillmoss::tasks
