#pragma once

#include "updater/core/server_settings.h"
#include "updater/core/version_file.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace common {
class Prompter;
}

namespace olvane {

class InstallerLauncher;
class InternetTransfer;

enum class UpdaterState {
    Ready,       // check and cancel
    UpToDate,    // check (disabled) and cancel
    UpdateFound, // download and cancel
    Downloaded,  // upgrade and cancel
};

// The updater's logic behind the window `frmqmsup`: the four buttons of `Command1`, the log,
// the progress steps and the files in the updater's folder. Work that waits for the network
// continues from the event loop; `settled` tells when a click's work has ended.
class Updater final : public QObject {
    Q_OBJECT
public:
    static constexpr const char16_t *kOldVersionFile = u"qmsold.txt";
    static constexpr const char16_t *kNewVersionFile = u"qmsnew.txt";
    static constexpr const char16_t *kChangeListFile = u"qmsup.txt";
    static constexpr const char16_t *kInstallerFile = u"qmssetup.run";

    enum Button { CheckButton = 0, CancelButton = 1, DownloadButton = 2, UpgradeButton = 3 };

    // folder: the updater's folder with a trailing "/". The transfer, launcher and prompter
    // stay owned by the caller.
    Updater(const QString &folder, const ServerSettings &server, InternetTransfer *transfer,
            InstallerLauncher *launcher, common::Prompter *prompter, QObject *parent = nullptr);

    // A click on Command1(index); a hidden or disabled button does nothing.
    void click(int index);
    void check();
    void cancel();
    void download();
    void upgrade();
    // The window is going away: drops any running transfer; later clicks do nothing.
    void shutdown();

    // Downloads url into folder under the last segment of its path, replacing any earlier file
    // whole. done(false) at once, with nothing logged, while another transfer runs.
    void GetInternetFile(const QUrl &url, const QString &folder, std::function<void(bool)> done);

    UpdaterState state() const { return m_state; }
    bool isVisible(int button) const;
    bool isEnabled(int button) const;
    int progress() const { return m_progress; }
    const QStringList &log() const { return m_log; }
    QString folder() const { return m_folder; }
    QString filePath(const QString &name) const { return m_folder + name; }
    QString installerPath() const { return filePath(QString::fromUtf16(kInstallerFile)); }
    bool isClosed() const { return m_closed; }

signals:
    // One log message; the window appends it and a line break.
    void logAppended(const QString &message);
    void progressChanged(int value);
    void buttonsChanged();
    // The window should close, which ends the program.
    void closeRequested();
    // The work of a click has ended (at once or after its transfers).
    void settled();

private:
    enum class InstallerCheck { Good, NoHash, Mismatch };

    void appendLog(const QString &message);
    void setProgress(int value);
    void setState(UpdaterState state);
    void requestClose();
    void finishClick();
    void onVersionFile(bool ok);
    void onChangeList(bool ok);
    void onInstaller(bool ok);
    InstallerCheck checkInstaller() const;
    void reportInstallerCheck(InstallerCheck verdict);
    void removeFile(const char16_t *name) const;
    void promoteNewVersion() const;

    QString m_folder;
    ServerSettings m_server;
    InternetTransfer *m_transfer;
    InstallerLauncher *m_launcher;
    common::Prompter *m_prompter;

    UpdaterState m_state = UpdaterState::Ready;
    int m_progress = 0;
    QStringList m_log;
    bool m_closed = false;
    // The installer hash published with the version being offered.
    QString m_expectedSha256;
};

} // namespace olvane
