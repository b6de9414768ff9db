/*
 * Reads and writes the task file and each task's URL and title files in the program folder. Task
 * lines are built and split by TaskRecord. TaskFile's reads go through taskLines and readAnsiFile.
 * Every write of the task file rebuilds it whole, with the new line first.
 */
#include "collector/tasks/task_file.h"

#include "collector/tasks/url_file.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmoss::tasks {

QString TaskRecord::toLine() const
{
    // Fields 2 to 8 are trimmed so that stray spaces typed into the controls are not saved. The
    // name and the save folder are kept exactly as given.
    const QStringList fields{name,
                             common::trimSpaces(startAddress),
                             common::trimSpaces(linkFilter),
                             common::trimSpaces(nextPageName),
                             common::trimSpaces(textStartMarker),
                             common::trimSpaces(textEndMarker),
                             common::trimSpaces(nameStartMarker),
                             common::trimSpaces(nameEndMarker),
                             saveFolder};
    return fields.join(u'|');
}

QStringList TaskRecord::fieldsOf(const QString &line) { return line.split(u'|'); }

QString TaskRecord::unsafeField() const
{
    // The list follows line order, so the label returned is that of the earliest unsafe field.
    const QList<std::pair<QString, const QString *>> fields{
        {QStringLiteral("任务名称"), &name},           {QStringLiteral("文章目录页网址"), &startAddress},
        {QStringLiteral("链接过滤关键字"), &linkFilter}, {QStringLiteral("下一页链接名称"), &nextPageName},
        {QStringLiteral("正文开始标记"), &textStartMarker}, {QStringLiteral("正文结束标记"), &textEndMarker},
        {QStringLiteral("文件名开始标记"), &nameStartMarker}, {QStringLiteral("文件名结束标记"), &nameEndMarker},
        {QStringLiteral("保存目录"), &saveFolder}};
    for (const auto &[label, value] : fields) {
        if (value->contains(u'|') || value->contains(u'\r') || value->contains(u'\n')) {
            return label;
        }
    }
    return {};
}

TaskFile::TaskFile(QString programFolder) : m_folder(std::move(programFolder))
{
    // An empty folder stays empty, so the paths built from it are relative to the working
    // directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) {
        m_folder += QLatin1Char('/');
    }
}

QString TaskFile::path() const { return m_folder + fileName(); }

QString TaskFile::urlFilePath(const QString &name) const { return m_folder + name + QStringLiteral(".ini"); }

QString TaskFile::titleFilePath(const QString &name) const { return m_folder + name + QStringLiteral(".titles"); }

QStringList TaskFile::taskLines() const
{
    QStringList out;
    const std::optional<QString> text = common::readAnsiFile(path());
    if (!text) {
        return out;
    }
    for (const QString &line : splitLines(*text)) {
        // Only lines with a "|" count as tasks; blank or stray lines are skipped.
        if (line.contains(u'|')) {
            out.append(line);
        }
    }
    return out;
}

QStringList TaskFile::names() const
{
    QStringList out;
    for (const QString &line : taskLines()) {
        // A line always holds a "|" here, so the name is the text before the first one.
        out.append(line.left(line.indexOf(u'|')));
    }
    return out;
}

std::optional<QStringList> TaskFile::findTask(const QString &name) const
{
    for (const QString &line : taskLines()) {
        const QStringList fields = TaskRecord::fieldsOf(line);
        // Lines are newest first, so the first match is the most recent save of that name.
        if (fields.value(0) == name) {
            return fields;
        }
    }
    return std::nullopt;
}

bool TaskFile::prepend(const QString &line) const { return replace(QString(), line); }

bool TaskFile::replace(const QString &name, const QString &line) const
{
    QString out = line + QLatin1String("\r\n");
    if (const std::optional<QString> old = common::readAnsiFile(path())) {
        for (const QString &l : splitLines(*old)) {
            // An empty name drops no line, which is how prepend keeps every older task. Any other
            // name drops the old lines of that task. Empty lines are never carried over.
            if (!l.isEmpty() && (name.isEmpty() || TaskRecord::fieldsOf(l).value(0) != name)) {
                out += l;
                out += QLatin1String("\r\n");
            }
        }
    } else if (QFileInfo::exists(path())) {
        // Present but unreadable: writing now would drop every older task.
        return false;
    }
    // The folder is created before writing, so a first save into a new program folder works.
    QDir().mkpath(m_folder);
    return common::writeAnsiFile(path(), out);
}

bool TaskFile::writeUrls(const QString &name, const QList<UrlEntry> &entries, bool allEntries) const
{
    QDir().mkpath(m_folder);
    // The URL file is written first; if that fails, the title file is left untouched.
    if (!common::writeAnsiFile(urlFilePath(name), taskUrlText(entries, allEntries))) {
        return false;
    }
    const QString titles = taskTitleText(entries, allEntries);
    if (titles.isEmpty()) {
        // With no titles, an old title file is removed so that stale titles are not applied on the
        // next read. The call succeeds when the file is absent or its removal works.
        return !QFileInfo::exists(titleFilePath(name)) || QFile::remove(titleFilePath(name));
    }
    // Unlike the URL file, the title file is written as UTF-8 bytes.
    return common::writeFileAtomic(titleFilePath(name), titles.toUtf8(), common::WriteMode::Batch);
}

std::optional<QList<UrlEntry>> TaskFile::readUrls(const QString &name) const
{
    const QString p = urlFilePath(name);
    if (!QFileInfo(p).isFile()) {
        return std::nullopt;
    }
    const std::optional<QString> text = common::readAnsiFile(p);
    if (!text) {
        return std::nullopt;
    }
    QList<UrlEntry> entries = parseTaskUrlText(*text);
    QFile titles(titleFilePath(name));
    // The title file is optional: when it cannot be opened, the entries are returned without
    // titles or volumes.
    if (titles.open(QIODevice::ReadOnly)) {
        applyTaskTitleText(QString::fromUtf8(titles.readAll()), entries);
    }
    return entries;
}

QString TaskFile::nameProblem(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        // Characters below 0x20 are control characters and are refused along with the characters
        // that are reserved in file names.
        if (forbidden.contains(c) || c.unicode() < 0x20) {
            return QStringLiteral("任务名称将用作文件名，不能包含以下字符：\\ / : * ? \" < > |   ");
        }
    }
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'.')) {
        return QStringLiteral("任务名称不能以“.”开头!   ");
    }
    // A task named "sbject", in any case, would have the URL file "sbject.ini", which is the task
    // file itself.
    if (name.compare(QLatin1String("sbject"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("任务名称不能是sbject，请重设任务名!   ");
    }
    return {};
}

} // namespace quillmoss::tasks
