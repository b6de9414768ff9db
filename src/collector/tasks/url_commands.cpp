/*
 * Carries out the URL menu commands against the parts in UrlPorts. Each command checks the
 * pointers it needs and quietly returns when one is null. Questions and notices go through the
 * Prompter. URLs from a dialog, the editor selection, a file or a drop all go through addUrls.
 * addUrls appends in one batch, tells the user when the list is full, and asks the view to fit its
 * extent. Exports go the other way, to the editor or to a file through writeAnsiFile. Clicking an
 * entry or collecting browser tabs sets the start address in the collection settings.
 */
#include "collector/tasks/url_commands.h"

#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/url_file.h"
#include "common/net/web_address.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "common/web/web_view.h"

#include <QDir>
#include <QFileInfo>

namespace quillmoss::tasks {

UrlCommands::UrlCommands(const UrlPorts &ports, QObject *parent) : QObject(parent), m_p(ports) {}

int UrlCommands::addUrls(const QStringList &urls)
{
    if (!m_p.urls) {
        return 0;
    }
    const int added = m_p.urls->appendMany(urls);
    // appendMany stops only at MaxEntries, so a short count means the list filled up: with room
    // for 2 and 5 URLs given, 2 go in and the user is told.
    if (added < urls.size() && m_p.prompter) {
        m_p.prompter->info(UrlList::fullMessage());
    }
    // The extent is fitted even when nothing was added.
    m_p.urls->fitExtent();
    return added;
}

void UrlCommands::open()
{
    if (m_p.urls && m_p.web && m_p.urls->hasCurrent()) {
        m_p.web->navigate(m_p.urls->url(m_p.urls->currentIndex()));
    }
}

void UrlCommands::edit()
{
    if (!m_p.urls || !m_p.prompter || !m_p.urls->hasCurrent()) {
        return;
    }
    const int i = m_p.urls->currentIndex();
    const auto answer =
        m_p.prompter->input(QStringLiteral("修改当前选定网址："), QStringLiteral("网址修改"), m_p.urls->url(i));
    // A cancelled dialog gives no answer; an answer that fails isHttpUrl is dropped without a
    // notice.
    if (answer && isHttpUrl(*answer)) {
        m_p.urls->setUrl(i, *answer);
        m_p.urls->fitExtent();
    }
}

void UrlCommands::add()
{
    if (!m_p.urls || !m_p.prompter) {
        return;
    }
    const auto answer = m_p.prompter->input(QStringLiteral("请输入目标文章网址。    "),
                                            QStringLiteral("手工个别添加文章网址"), QStringLiteral("https://"));
    if (!answer || answer->isEmpty()) {
        return;
    }
    // Unlike edit(), a bad address here gets a notice; an empty answer or a cancel stays quiet.
    if (isHttpUrl(*answer)) {
        addUrls({*answer});
    } else {
        m_p.prompter->info(QStringLiteral("    你输入的网址可能不正确!   "));
    }
}

void UrlCommands::importFromEditor()
{
    if (!m_p.urls || !m_p.editor) {
        return;
    }
    const QString selected = m_p.editor->selectedText();
    // A negative index means no web address anywhere in the selection.
    if (selected.isEmpty() || common::indexOfWebAddress(selected) < 0) {
        if (m_p.prompter) {
            m_p.prompter->info(QStringLiteral("     请先在编辑区选定网址后再执行本操作，注意你选定的网址    \r\n"
                                              "必须是按行排列的,且每行只有一个网址而不包含其它无效信息的!"));
        }
        return;
    }
    // The lines are checked in one go: with the bulk append the list is redrawn once, so no
    // pause between lines is needed to keep the window alive.
    const QStringList urls = urlsFromSelection(selected);
    // The import replaces the list; if no selected line passes isHttpUrl, the list ends up empty.
    m_p.urls->clear();
    addUrls(urls);
}

void UrlCommands::exportToEditor()
{
    if (!m_p.urls || !m_p.editor || m_p.urls->isEmpty()) {
        return;
    }
    // The selected text is put back in front, so the selection is kept and the URLs follow it.
    m_p.editor->replaceSelection(m_p.editor->selectedText() + m_p.urls->joinedText());
}

void UrlCommands::exportToFile()
{
    if (!m_p.urls || !m_p.prompter || m_p.urls->isEmpty()) {
        return;
    }
    // Without a file pane the suggested folder is the home folder.
    QString folder = m_p.files ? m_p.files->saveFolder() : QDir::homePath() + QLatin1Char('/');
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    const auto answer =
        m_p.prompter->input(QStringLiteral("请输入你要保存网址列表的目录及文件名,注意文件名命名规则:"),
                            QStringLiteral("保存网址列表"), folder + QStringLiteral("newulr.txt"));
    if (!answer || answer->trimmed().isEmpty()) {
        return;
    }
    QString path = answer->trimmed();
    // Typed backslashes become forward slashes, so a Windows-style path is taken apart the same
    // way by QFileInfo.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A bare name lands in the shown folder, not in whatever the working directory is.
    if (QFileInfo(path).isRelative()) {
        path = folder + path;
    }
    // On a failed write the list is untouched and the file pane is not refreshed.
    if (!common::writeAnsiFile(path, exportUrlText(m_p.urls->entries()))) {
        m_p.prompter->info(QStringLiteral("无法写入文件“%1”，网址列表没有导出!   ").arg(path));
        return;
    }
    if (m_p.files) {
        m_p.files->refresh();
    }
}

void UrlCommands::checkAll()
{
    if (m_p.urls) {
        m_p.urls->checkAll();
    }
}

void UrlCommands::invertChecks()
{
    if (m_p.urls) {
        m_p.urls->invertChecks();
    }
}

void UrlCommands::uncheckAll()
{
    if (m_p.urls) {
        m_p.urls->uncheckAll();
    }
}

void UrlCommands::removeChecked()
{
    if (!m_p.urls) {
        return;
    }
    m_p.urls->removeChecked();
    if (!m_p.urls->isEmpty()) {
        m_p.urls->setCurrentIndex(0);
    }
}

void UrlCommands::removeAll()
{
    if (!m_p.urls || !m_p.prompter) {
        return;
    }
    // Only a Yes clears the list, but the extent is fitted either way.
    if (m_p.prompter->ask(QStringLiteral("    你真的要清空当前网址列表吗？请确认...      ")) ==
        common::Prompter::Answer::Yes) {
        m_p.urls->clear();
    }
    m_p.urls->fitExtent();
}

void UrlCommands::find()
{
    if (!m_p.urls || !m_p.prompter) {
        return;
    }
    // The dialog starts with the first URL; url(0) gives an empty text when the list is empty.
    const auto answer =
        m_p.prompter->input(QStringLiteral("请输入要查找的内容："), QStringLiteral("查找记录"), m_p.urls->url(0));
    if (!answer || answer->isEmpty()) {
        return;
    }
    // The first entry containing the text, case-sensitive; with no match the current entry stays
    // and nothing is shown.
    const int i = m_p.urls->indexOfContaining(*answer);
    if (i >= 0) {
        m_p.urls->setCurrentIndex(i);
    }
}

void UrlCommands::collectBrowserAddresses()
{
    if (!m_p.shell) {
        return;
    }
    // Without a browser port no tabs are added, but the existing drop-down items still count
    // below.
    const QList<common::BrowserTab> tabs = m_p.browsers ? m_p.browsers->tabs() : QList<common::BrowserTab>{};
    for (const common::BrowserTab &tab : tabs) {
        m_p.shell->addAddressItem(tab.url);
    }
    const QStringList items = m_p.shell->addressItems();
    // The start address becomes the last item of the whole drop-down, which is an older item when
    // no tab was added.
    if (!items.isEmpty() && m_p.settings) {
        m_p.settings->setStartAddress(items.last());
    }
}

void UrlCommands::entryClicked(int row)
{
    if (m_p.urls && m_p.settings && row >= 0 && row < m_p.urls->count()) {
        m_p.settings->setStartAddress(m_p.urls->url(row));
    }
}

bool UrlCommands::dropText(const QString &text)
{
    if (!m_p.urls || !common::isWebAddress(text) ||
        m_p.urls->hasEntryStartingWith(text)) {
        return false;
    }
    // A full list adds 0, so this gives false after addUrls has shown its notice.
    return addUrls({text}) == 1;
}

void UrlCommands::importFile(const QString &path)
{
    if (!m_p.urls) {
        return;
    }
    const QString name = path.trimmed();
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile()) {
        if (m_p.prompter) {
            m_p.prompter->info(QStringLiteral("请先在左侧输入框中输入网址列表文件地址后再执行本功能!   "));
        }
        // The extent is fitted on this early return too.
        m_p.urls->fitExtent();
        return;
    }
    const std::optional<QString> text = readUrlFile(name);
    if (text) {
        // Only unmarked lines and "0|" lines of the file are taken.
        addUrls(parseUrlListText(*text));
    } else {
        m_p.urls->fitExtent();
    }
}

} // namespace quillmoss::tasks
