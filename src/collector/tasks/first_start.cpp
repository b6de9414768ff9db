/*
 * Copies the files that earlier versions kept in an older folder into the new program and save
 * folders, then builds the status-bar sentence that reports the result. The copy rules are handed
 * to carryOverOnce. The report's per-rule results give the task count, and its totals give the
 * copied, kept and failed counts.
 */
#include "collector/tasks/first_start.h"

#include "collector/tasks/task_file.h"
#include "common/app/app_folders.h"

#include <QDir>

namespace quillmoss::tasks {

namespace {

// A folder as the status bar shows it: the home folder as "~", so that the panel holds it.
QString shown(const QString &folder)
{
    const QString home = QDir::homePath();
    // The check for "/" after the home path stops "/home/user2" from matching a home of
    // "/home/user". With a home of "/home/u", "/home/u/books" shows as "~/books".
    if (folder == home || folder.startsWith(home + u'/')) {
        return u'~' + folder.mid(home.size());
    }
    return folder;
}

} // namespace

QString carryOverEarlierFiles(const CarryOverFolders &folders)
{
    namespace f = common::folders;
    const TaskFile earlierTasks(folders.earlier);
    const QStringList names = earlierTasks.names();
    QList<f::CopyRule> rules;
    // The first rule sends the task file itself, and each "<name>.ini" whose name is a task, to
    // the program folder. The report counts below depend on this rule coming first.
    rules.append({folders.program, [names](const QFileInfo &file) {
                      return file.fileName() == TaskFile::fileName() ||
                             (file.suffix() == u"ini" && names.contains(file.completeBaseName()));
                  }});
    // With no save folder, the collected files are not copied at all.
    if (!folders.save.isEmpty()) {
        rules.append({folders.save, [](const QFileInfo &file) { return !f::isProgramOrDataFile(file); }});
    }
    const f::CopyReport report = f::carryOverOnce(folders.earlier, folders.program, rules);
    const int copied = report.count(&f::CopyResult::copied);
    const int kept = report.count(&f::CopyResult::kept);
    const int failed = report.count(&f::CopyResult::failed);
    if (copied + kept + failed == 0) {
        return {};
    }
    QStringList parts;
    // Copies made by the first rule count as task files, and the task file itself is among them.
    // The rest were copied by the save-folder rule. For example, with 3 files copied by the first
    // rule and 10 in all, 7 are reported for the save folder.
    const int tasks = int(report.results.at(0).copied.size());
    if (tasks > 0) {
        parts << QStringLiteral("%1 个任务文件到 %2").arg(tasks).arg(shown(folders.program));
    }
    if (copied > tasks) {
        parts << QStringLiteral("%1 个采集文件到 %2").arg(copied - tasks).arg(shown(folders.save));
    }
    // When nothing was copied but some files were kept or failed, the text says so, and the kept
    // and failed notes are appended below.
    QString text = parts.isEmpty() ? QStringLiteral("旧文件夹 %1 中的文件没有复制").arg(shown(folders.earlier))
                                   : QStringLiteral("已从旧文件夹 %1 复制 ").arg(shown(folders.earlier)) +
                                         parts.join(QStringLiteral("，")) + QStringLiteral("（原文件保留）");
    if (kept > 0) {
        text += QStringLiteral("；%1 个文件新位置已有同名文件，未覆盖").arg(kept);
    }
    if (failed > 0) {
        text += QStringLiteral("；%1 个文件复制失败，下次启动再试").arg(failed);
    }
    return text;
}

} // namespace quillmoss::tasks
