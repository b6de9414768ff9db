#include "collector/shell/window/single_instance.h"

#include "common/prompter.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace quillmoss::shell {

SingleInstance::SingleInstance(const QString &key)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    // Per user: another user's copy is no reason to refuse.
    m_path = dir + QLatin1Char('/') + key + QLatin1Char('-') + QString::number(getuid()) + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_primary) {
        return true;
    }
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock whose process is gone counts as stale at once; a live holder is never stale.
    m_lock->setStaleLockTime(0);
    m_primary = m_lock->tryLock(0);
    return m_primary;
}

bool SingleInstance::admit(SingleInstance &instance, common::Prompter &prompter)
{
    if (instance.acquire()) {
        return true;
    }
    prompter.info(refusalMessage(), QStringLiteral("提示"), common::Prompter::Icon::Information);
    return false;
}

} // namespace quillmoss::shell
