/*
 * Runs the new, open and save task commands and keeps the task submenu's model. m_items holds the
 * names and m_numbers holds the numbers their captions show. Commands reach the window only
 * through the optional pointers in TaskPorts, and each one a command needs is checked before use.
 * Tasks are read and written through TaskFile. Saving checks the name and the fields before any
 * write, then writes the task line and after it the URL file.
 */
#include "collector/tasks/task_commands.h"

#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/task_lock.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"
#include "common/prompter.h"
#include "common/web/web_view.h"

#include <QDir>
#include <QFileInfo>

namespace quillmoss::tasks {

using engine::CollectionSettings;
using Field = CollectionSettings::Text;

void applyTaskFields(const QStringList &fields, CollectionSettings &settings)
{
    // Field number (1-based) to the control it fills.
    const std::pair<int, Field> map[] = {{2, Field::StartAddress}, {3, Field::LinkFilter}, {5, Field::TextStart},
                                         {6, Field::TextEnd},      {7, Field::NameStart},  {8, Field::NameEnd},
                                         {4, Field::NextPageName}};
    for (const auto &[n, field] : map) {
        if (n <= fields.size()) {
            settings.setText(field, fields.at(n - 1));
        }
    }
}

QString taskSaveFolder(const QStringList &fields)
{
    // The ninth field; value() gives "" for a shorter line.
    QString folder = fields.value(8);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

TaskCommands::TaskCommands(const TaskPorts &ports, QObject *parent)
    : QObject(parent), m_p(ports), m_file(ports.programFolder)
{
    // Until load runs, the submenu holds only the placeholder, so item 0 always exists.
    m_items.append(QString());
    m_numbers.append(0);
}

void TaskCommands::load()
{
    m_items.clear();
    m_numbers.clear();
    const QStringList names = m_file.names();
    for (int i = 0; i < names.size(); ++i) {
        m_items.append(names[i]);
        // Numbers start at 1 and become the caption's "&" mnemonic.
        m_numbers.append(i + 1);
    }
    if (m_items.isEmpty()) {
        m_items.append(QString());
        m_numbers.append(0);
    }
    Q_EMIT itemsReset();
}

QString TaskCommands::caption(int i) const
{
    if (i < 0 || i >= m_items.size()) {
        return {};
    }
    if (m_items[i].isEmpty()) {
        return placeholderCaption();
    }
    // For example, a name "abc" with number 3 gives "abc(&3)".
    return QStringLiteral("%1(&%2)").arg(m_items[i], QString::number(m_numbers[i]));
}

TaskRecord TaskCommands::currentRecord(const QString &name) const
{
    TaskRecord r;
    r.name = name;
    if (const CollectionSettings *s = m_p.settings) {
        r.startAddress = s->text(Field::StartAddress);
        r.linkFilter = s->text(Field::LinkFilter);
        r.nextPageName = s->text(Field::NextPageName);
        r.textStartMarker = s->text(Field::TextStart);
        r.textEndMarker = s->text(Field::TextEnd);
        r.nameStartMarker = s->text(Field::NameStart);
        r.nameEndMarker = s->text(Field::NameEnd);
    }
    if (m_p.files) {
        // The save folder comes from the file pane, not from the settings.
        r.saveFolder = m_p.files->saveFolder();
    }
    return r;
}

void TaskCommands::newTask()
{
    if (m_p.settings) {
        m_p.settings->setStartAddress(QString());
        for (Field f : {Field::LinkFilter, Field::TextStart, Field::TextEnd, Field::NameStart, Field::NameEnd,
                        Field::NextPageName}) {
            m_p.settings->setText(f, QString());
        }
    }
    if (m_p.urls) {
        m_p.urls->clear();
        m_p.urls->fitExtent();
    }
    if (m_p.editor) {
        m_p.editor->setText(QString());
    }
    if (m_p.shell) {
        m_p.shell->forgetEditorFile();
    }
    if (m_p.urlCommands) {
        m_p.urlCommands->collectBrowserAddresses();
    }
    if (m_p.web) {
        // The address is read again after collectBrowserAddresses. When it is empty, the view
        // shows about:blank.
        const QString address = m_p.settings ? m_p.settings->startAddress() : QString();
        m_p.web->navigate(address.isEmpty() ? QStringLiteral("about:blank") : address);
    }
}

TaskCommands::SaveResult TaskCommands::saveTask()
{
    if (!m_p.prompter) {
        return SaveResult::Cancelled;
    }
    const auto answer =
        m_p.prompter->input(QStringLiteral("请输入任务名称，比如你当前下载的书名等。"), QStringLiteral("任务保存"),
                            QString::number(m_items.size()) + QStringLiteral("采集任务"));
    if (!answer || answer->isEmpty()) {
        return SaveResult::Cancelled;
    }
    const QString name = *answer;
    // A command-line run writes this task's check marks when it ends.
    if (TaskLock::heldByOther(m_file, name)) {
        m_p.prompter->info(TaskLock::heldMessage(name));
        return SaveResult::Refused;
    }
    // Same name twice would replace the first task's URL file, so it is refused always.
    if (m_items.contains(name)) {
        m_p.prompter->info(QStringLiteral("你输入的任务已经存在，请重设任务名!     "));
        return SaveResult::Refused;
    }
    if (const QString problem = TaskFile::nameProblem(name); !problem.isEmpty()) {
        m_p.prompter->info(problem);
        return SaveResult::Refused;
    }
    // The checks above run in order (lock, duplicate, file-name rules, unsafe field), and the
    // first one that fails ends the save before anything is written.
    const TaskRecord record = currentRecord(name);
    // The line format has no escaping: a "|" would shift every later field when read back.
    if (const QString field = record.unsafeField(); !field.isEmpty()) {
        m_p.prompter->info(QStringLiteral("“%1”中含有字符“|”或换行，任务文件无法保存它，请修改后再保存任务!   ")
                               .arg(field));
        return SaveResult::Refused;
    }
    if (!m_file.prepend(record.toLine())) {
        m_p.prompter->info(QStringLiteral("无法写入任务文件%1，任务没有保存!   ").arg(QDir::toNativeSeparators(m_file.path())));
        return SaveResult::Failed;
    }
    // The file takes the new line first, while the submenu adds it at the end.
    m_items.append(name);
    m_numbers.append(int(m_items.size()) - 1);
    Q_EMIT itemAdded(int(m_items.size()) - 1);

    if (m_p.urls && !m_p.urls->isEmpty()) {
        // Yes exports every entry; any other answer exports only the entries not yet collected.
        const bool all = m_p.prompter->ask(QStringLiteral("你要导出所有网址还是只导出未采集的网址?    ")) ==
                         common::Prompter::Answer::Yes;
        // By this point the task line and the submenu item already exist, so a failure here still
        // leaves the task listed, without its URL file.
        if (!m_file.writeUrls(name, m_p.urls->entries(), all)) {
            m_p.prompter->info(QStringLiteral("无法写入网址列表文件%1，任务的网址列表没有保存!   ")
                                   .arg(QDir::toNativeSeparators(m_file.urlFilePath(name))));
            return SaveResult::Failed;
        }
    }
    if (m_p.shell) {
        m_p.shell->setWindowTitle(m_p.shell->versionCaption() +
                                  QStringLiteral(" - 成功保存任务，如有需要，你可以打开软件安装目录中的sbject.ini文件修改任务"));
    }
    return SaveResult::Saved;
}

void TaskCommands::openItem(int i)
{
    // Out-of-range indexes and the placeholder (an empty name) are ignored.
    if (i >= 0 && i < m_items.size() && !m_items[i].isEmpty()) {
        openTask(m_items[i]);
    }
}

void TaskCommands::openTask(const QString &name)
{
    if (name.isEmpty()) {
        return;
    }
    // The controls are filled only when the task line is found and there are settings to fill.
    if (const std::optional<QStringList> fields = m_file.findTask(name); fields && m_p.settings) {
        applyTaskFields(*fields, *m_p.settings);
        const QString folder = taskSaveFolder(*fields);
        // The file pane moves only to a save folder that exists as a directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && m_p.shell) {
            m_p.shell->setFileFolder(folder);
        }
    }
    if (m_p.urls) {
        if (const std::optional<QList<UrlEntry>> entries = m_file.readUrls(name)) {
            m_p.urls->setEntries(*entries);
            // The user is told when the file held more entries than the list's maximum.
            if (entries->size() > UrlList::MaxEntries && m_p.prompter) {
                m_p.prompter->info(UrlList::fullMessage());
            }
            m_p.urls->fitExtent();
        }
    }
    // The title reports the task as opened even when neither its line nor its URL file was found.
    if (m_p.shell) {
        m_p.shell->setWindowTitle(m_p.shell->versionCaption() + QStringLiteral(" - 成功打开任务:") + name);
    }
}

bool TaskCommands::closeRequest()
{
    // With no list, an empty list or no way to ask, nothing could be lost, so the window may
    // close.
    if (!m_p.urls || m_p.urls->isEmpty() || !m_p.prompter) {
        return true;
    }
    switch (m_p.prompter->ask(QStringLiteral("退出程序前是否保存任务，请确认!   "), QStringLiteral("系统提示"), true,
                              common::Prompter::Icon::Warning)) {
    case common::Prompter::Answer::Cancel:
        return false;
    case common::Prompter::Answer::No:
        return true;
    case common::Prompter::Answer::Yes:
        break;
    }
    // A save that did not happen keeps the window open, so the list is not lost unseen.
    return saveTask() == SaveResult::Saved;
}

} // namespace quillmoss::tasks
