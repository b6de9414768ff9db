/*
 * Drives the update dialog as a state machine. Check fetches the server version file, compares it
 * with the stored one, and then fetches the change list. Download fetches the installer and
 * verifies its SHA-256; upgrade verifies it again, launches it and promotes the new version file.
 * Each network step goes through GetInternetFile, whose callback continues the chain, and each
 * click ends by emitting settled. The state field decides which buttons show, and the files in the
 * updater's folder carry versions between runs.
 */
#include "updater/core/updater.h"

#include "common/prompter.h"
#include "common/text/ansi_file.h"
#include "updater/core/installer_launcher.h"
#include "updater/core/internet_transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace olvane {

namespace {

QString text(const char16_t *s) { return QString::fromUtf16(s); }

const char16_t kMsgError[] = u"    有错误发生，请再试一次！";
const char16_t kMsgNoUpdate[] = u"    目前软件还没有任何升级文件，请按“取消”按钮退出以后再试!";
const char16_t kMsgUpdated[] = u"    软件已经更新，程序将开始检查更新信息....";
const char16_t kMsgChanges[] = u"    软件更新信息检查完毕，更新内容如下:";
const char16_t kMsgAskDownload[] = u"    你想立即下载升级文件吗？如果需要的话请按“下载”按钮!";
const char16_t kMsgDownloading[] = u"    正在下载当中,可能需要一些时间,请稍等...";
const char16_t kMsgDownloaded[] = u"    下载完成！是否现在就升级程序？如果升级的话，注意请先关闭旧版本程序!"
                                  u"然后再按下“升级”按钮，否则请点击“取消”按钮，以后再运行";
const char16_t kMsgDownloadedEnd[] = u"即可";
const char16_t kMsgDownloadFailed[] = u"    下载过程中发生错误，稍候请再试！";
const char16_t kAskSkip[] = u"你想在下次检测时跳过该版本的检测信息吗，请确认!    ";
// Our own messages: the installer is only started when it matches the published hash.
const char16_t kMsgNoHash[] = u"    服务器的版本文件没有提供升级文件的SHA-256校验码，为了安全，不能下载和运行升级程序，"
                              u"请以后再试！";
const char16_t kMsgBadHash[] = u"    下载的升级文件与服务器公布的SHA-256校验码不符，文件可能已损坏或被篡改，"
                               u"为了安全，不会运行该文件，请稍候重新下载！";
const char16_t kMsgStartFailed[] = u"    升级程序无法启动，请稍候再试，或者手动运行";

} // namespace

Updater::Updater(const QString &folder, const ServerSettings &server, InternetTransfer *transfer,
                 InstallerLauncher *launcher, common::Prompter *prompter, QObject *parent)
    : QObject(parent), m_folder(folder), m_server(server), m_transfer(transfer), m_launcher(launcher),
      m_prompter(prompter)
{
    // The slash lets filePath join by plain concatenation; an empty folder stays empty, so names
    // resolve against the working directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/')) {
        m_folder += u'/';
    }
}

bool Updater::isVisible(int button) const
{
    switch (button) {
    case CheckButton:
        return m_state == UpdaterState::Ready || m_state == UpdaterState::UpToDate;
    case CancelButton:
        return true;
    case DownloadButton:
        return m_state == UpdaterState::UpdateFound;
    case UpgradeButton:
        return m_state == UpdaterState::Downloaded;
    default:
        return false;
    }
}

bool Updater::isEnabled(int button) const
{
    // Check stays visible but disabled in UpToDate, so a second check cannot run after the first
    // found nothing new.
    return isVisible(button) && !(button == CheckButton && m_state == UpdaterState::UpToDate);
}

void Updater::click(int index)
{
    // The enablement test also covers direct calls, so a click on a hidden button, or any click
    // after shutdown, is ignored.
    if (m_closed || !isEnabled(index)) {
        return;
    }
    switch (index) {
    case CheckButton:
        check();
        break;
    case CancelButton:
        cancel();
        break;
    case DownloadButton:
        download();
        break;
    case UpgradeButton:
        upgrade();
        break;
    default:
        break;
    }
}

void Updater::appendLog(const QString &message)
{
    m_log.append(message);
    emit logAppended(message);
}

void Updater::setProgress(int value)
{
    m_progress = value;
    emit progressChanged(value);
}

void Updater::setState(UpdaterState state)
{
    m_state = state;
    emit buttonsChanged();
}

void Updater::shutdown()
{
    // Repeated calls, from requestClose and then from the window's closeEvent, do nothing after
    // the first.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // A transfer still running has nobody left to report to.
    m_transfer->cancel();
}

void Updater::requestClose()
{
    shutdown();
    emit closeRequested();
}

void Updater::finishClick() { emit settled(); }

void Updater::removeFile(const char16_t *name) const { QFile::remove(filePath(text(name))); }

void Updater::promoteNewVersion() const
{
    // The stored version goes only when there is a new one to take its place.
    const QString fresh = filePath(text(kNewVersionFile));
    if (!QFile::exists(fresh)) {
        return;
    }
    // Removing first lets the rename succeed, since QFile::rename does not overwrite an existing
    // target.
    removeFile(kOldVersionFile);
    QFile::rename(fresh, filePath(text(kOldVersionFile)));
}

void Updater::GetInternetFile(const QUrl &url, const QString &folder, std::function<void(bool)> done)
{
    if (m_transfer->stillExecuting()) {
        done(false);
        return;
    }
    const bool started = m_transfer->fetch(url, [this, url, folder, done](const common::HttpResult &result) {
        const QString name = url.fileName();
        // The saved name is the URL's last path segment; an empty, "." or ".." name is refused, so
        // nothing is written onto the folder itself or its parent.
        bool ok = result.ok() && !name.isEmpty() && name != u"." && name != u"..";
        if (ok) {
            // Written to a temporary file and renamed over the target: a failed transfer or
            // write never leaves a partial file under the real name.
            ok = common::writeFileAtomic(QDir(folder).filePath(name), result.body);
        }
        if (!ok) {
            appendLog(text(kMsgError));
        }
        done(ok);
    });
    if (!started) {
        done(false);
    }
}

void Updater::check()
{
    // Progress uses small step numbers: 1 while a file is fetched, 2 while versions are compared,
    // 3 when the click's work is done.
    setProgress(1);
    // An unusable base gives an empty URL, which fetch refuses and reports as a failed result from
    // the event loop, ending in onVersionFile(false) with the error logged.
    GetInternetFile(m_server.fileUrl(text(kNewVersionFile)), m_folder, [this](bool ok) { onVersionFile(ok); });
}

void Updater::onVersionFile(bool ok)
{
    if (!ok) {
        setProgress(3);
        finishClick();
        return;
    }
    setProgress(2);
    const VersionRecord server = readVersionFile(filePath(text(kNewVersionFile)));
    const VersionRecord stored = readVersionFile(filePath(text(kOldVersionFile)));
    // Versions compare by character codes: a server version of 3.3 beats a stored 3.20, and a
    // missing stored file gives an empty version that any non-empty server version beats.
    if (!isNewerVersion(server.version, stored.version)) {
        setProgress(3);
        setState(UpdaterState::UpToDate);
        appendLog(text(kMsgNoUpdate));
        // The fetched version file is dropped, so the stored one stays the only record when
        // nothing is newer.
        removeFile(kNewVersionFile);
        finishClick();
        return;
    }
    // Kept for download and upgrade. It is empty when the server file's second field is absent or
    // not 64 hex digits, and an empty value later blocks the download.
    m_expectedSha256 = server.sha256;
    appendLog(text(kMsgUpdated));
    setProgress(1);
    GetInternetFile(m_server.fileUrl(text(kChangeListFile)), m_folder, [this](bool ok) { onChangeList(ok); });
}

void Updater::onChangeList(bool ok)
{
    if (!ok) {
        setProgress(3);
        finishClick();
        return;
    }
    const QString changes = readChangeList(filePath(text(kChangeListFile)));
    // The change list is only shown, never kept.
    removeFile(kChangeListFile);
    appendLog(text(kMsgChanges) + QStringLiteral("\r\n"));
    appendLog(changes);
    setState(UpdaterState::UpdateFound);
    appendLog(text(kMsgAskDownload));
    finishClick();
}

void Updater::download()
{
    if (m_expectedSha256.isEmpty()) {
        // Without a published hash the installer could never be checked, so it is not fetched.
        appendLog(text(kMsgNoHash));
        finishClick();
        return;
    }
    appendLog(text(kMsgDownloading));
    GetInternetFile(m_server.fileUrl(text(kInstallerFile)), m_folder, [this](bool ok) { onInstaller(ok); });
}

void Updater::onInstaller(bool ok)
{
    setProgress(3);
    if (!ok) {
        appendLog(text(kMsgDownloadFailed));
        finishClick();
        return;
    }
    // The saved file keeps the modes of any earlier installer it replaced; it becomes
    // executable only just before it is started.
    QFile installer(installerPath());
    installer.setPermissions(installer.permissions()
                             & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                 | QFileDevice::ExeOther));
    // A failed check returns to UpdateFound through reportInstallerCheck, so Download is offered
    // again instead of Upgrade.
    const InstallerCheck verdict = checkInstaller();
    if (verdict != InstallerCheck::Good) {
        reportInstallerCheck(verdict);
        finishClick();
        return;
    }
    setState(UpdaterState::Downloaded);
    appendLog(text(kMsgDownloaded) + QDir::toNativeSeparators(installerPath()) + text(kMsgDownloadedEnd));
    finishClick();
}

Updater::InstallerCheck Updater::checkInstaller() const
{
    if (m_expectedSha256.isEmpty()) {
        return InstallerCheck::NoHash;
    }
    QFile file(installerPath());
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file counts as a mismatch, so only a fully hashed file can pass.
        return InstallerCheck::Mismatch;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return InstallerCheck::Mismatch;
    }
    // Both sides are lower-case hex: toHex gives lower case and parseVersionFile lowers the
    // published hash, so letter case never causes a mismatch.
    return QString::fromLatin1(hash.result().toHex()) == m_expectedSha256 ? InstallerCheck::Good
                                                                           : InstallerCheck::Mismatch;
}

void Updater::reportInstallerCheck(InstallerCheck verdict)
{
    appendLog(text(verdict == InstallerCheck::NoHash ? kMsgNoHash : kMsgBadHash));
    // Back to offering the download, so that a fresh copy can be fetched.
    setState(UpdaterState::UpdateFound);
}

void Updater::upgrade()
{
    // Checked again right before starting: the file may have changed since the download.
    const InstallerCheck verdict = checkInstaller();
    if (verdict != InstallerCheck::Good) {
        reportInstallerCheck(verdict);
        finishClick();
        return;
    }
    // A missing launcher is treated like a failed start.
    if (!m_launcher || !m_launcher->start(installerPath())) {
        // Nothing was installed, so the version is not recorded as installed.
        appendLog(text(kMsgStartFailed) + QDir::toNativeSeparators(installerPath()));
        finishClick();
        return;
    }
    // This runs only after a successful start: the new version file replaces the stored one, and
    // then the window is asked to close.
    promoteNewVersion();
    requestClose();
    // settled follows closeRequested, so a listener sees the close request before the click's end.
    finishClick();
}

void Updater::cancel()
{
    // Cancel in UpdateFound drops the fetched version file, so the next check offers the same
    // version again.
    if (m_state == UpdaterState::UpdateFound) {
        removeFile(kNewVersionFile);
    } else if (m_state == UpdaterState::Downloaded) {
        const common::Prompter::Answer answer =
            m_prompter ? m_prompter->ask(text(kAskSkip), QStringLiteral("提示")) : common::Prompter::Answer::No;
        if (answer == common::Prompter::Answer::Yes) {
            // Yes records the offered version as the stored one, so later checks skip it until a
            // newer version appears.
            promoteNewVersion();
        } else {
            removeFile(kNewVersionFile);
        }
    }
    // Every cancel closes the window, whatever the state.
    requestClose();
    finishClick();
}

} // namespace olvane
