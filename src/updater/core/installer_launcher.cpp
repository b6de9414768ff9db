/*
 * Starts the installer in three steps: the file must exist, it must take owner execute permission,
 * and then it runs detached with its own folder as working directory. Any failing step returns
 * false.
 */
#include "updater/core/installer_launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace olvane {

bool DetachedInstallerLauncher::start(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return false;
    }
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser)) {
        return false;
    }
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

} // namespace olvane
