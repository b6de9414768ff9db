/*
 * Carries out the help menu's commands: the local help file or the online help page, the site and
 * forum in the embedded browser, mail, the updater behind a confirmation, and the about box. Every
 * desktop call goes through the openUrl and startProgram members. The constructor sets them to
 * QDesktopServices and QProcess, and they can be replaced afterwards.
 */
#include "collector/shell/menus/help_menu.h"

#include "collector/shell/site.h"
#include "collector/shell/version.h"
#include "common/prompter.h"
#include "common/web/web_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace quillmoss::shell {

HelpCommands::HelpCommands(QString programFolder, common::WebView *web, common::Prompter *prompter, QObject *parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_web(web), m_prompter(prompter)
{
    // A slash is added so file names can be appended directly: "/opt/qm/bin" gives
    // "/opt/qm/bin/olvane". An empty folder stays empty, which leaves the paths relative to the
    // working directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) {
        m_folder += QLatin1Char('/');
    }
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    startProgram = [](const QString &path) { return QProcess::startDetached(path, {}); };
}

QString HelpCommands::updaterPath() const { return m_folder + QStringLiteral("olvane"); }

void HelpCommands::navigate(const QString &url)
{
    if (m_web) {
        m_web->navigate(url);
    }
}

QString HelpCommands::helpFile() const
{
    // Beside the executable (a portable copy), else in the install prefix's data folder.
    for (const QString &path : {m_folder + QStringLiteral("help.chm"),
                                m_folder + QStringLiteral("../share/quillmoss/help.chm")}) {
        // The first existing file wins. cleanPath folds the "..", so
        // "/opt/qm/bin/../share/quillmoss/help.chm" becomes "/opt/qm/share/quillmoss/help.chm".
        if (QFileInfo(path).isFile()) {
            return QDir::cleanPath(path);
        }
    }
    return {};
}

void HelpCommands::helpTopics()
{
    // The help file with whatever viewer the desktop has for it; the online page otherwise.
    const QString chm = helpFile();
    // The online help page is used when there is no help file, when openUrl is unset, or when it
    // returns false.
    if (!chm.isEmpty() && openUrl && openUrl(QUrl::fromLocalFile(chm))) {
        return;
    }
    navigate(site::helpPage());
}

void HelpCommands::openSite() { navigate(site::rootPage()); }

void HelpCommands::openForum() { navigate(site::forumPage()); }

void HelpCommands::mailAuthor()
{
    if (openUrl) {
        openUrl(QUrl(QStringLiteral("mailto:") + site::mailAddress()));
    }
}

QString HelpCommands::updateQuestion()
{
    return QStringLiteral("    执行本功能时，如检查到有升级，你在下载升级程序安装前，    \r\n"
                          "一定要先退出quillmoss主程序，你真的要升级吗？");
}

void HelpCommands::checkUpdate()
{
    // Without a prompter the question cannot be asked, so the updater never starts; declining the
    // question also stops here.
    if (!m_prompter || !m_prompter->confirm(updateQuestion(), QStringLiteral("提示"))) {
        return;
    }
    // A missing updater is not reported.
    if (startProgram) {
        startProgram(updaterPath());
    }
}

QString HelpCommands::aboutText()
{
    // The text is the version caption, a blank line, a description line, then the site host and
    // mail address lines, all joined with CRLF.
    return versionCaption() + QStringLiteral("\r\n\r\n"
                                             "网文采集与整理工具：把连载网页整理成本地文本。\r\n"
                                             "网站：") +
           site::host() + QStringLiteral("\r\n邮箱：") + site::mailAddress();
}

void HelpCommands::about()
{
    if (m_prompter) {
        m_prompter->info(aboutText(), QStringLiteral(" 关于..."));
    }
}

} // namespace quillmoss::shell
