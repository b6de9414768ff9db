#pragma once

#include <QString>

namespace olvane {

// Starts the downloaded installer. Behind a port so that tests see whether it would have
// been started without running anything.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the program at path on its own, without waiting; false when it could not start.
    virtual bool start(const QString &path) = 0;
};

// Marks the file executable for its owner and starts it detached, in its own folder.
class DetachedInstallerLauncher final : public InstallerLauncher {
public:
    bool start(const QString &path) override;
};

} // namespace olvane
