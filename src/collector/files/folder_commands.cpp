/*
 * Runs the folder commands through a Prompter. createSubfolder asks for a name and creates the
 * folder only inside the current one. deleteFolder refuses while files are listed, asks for
 * confirmation, and then removes the folder.
 */
#include "collector/files/folder_commands.h"

#include "collector/files/file_list.h"
#include "common/prompter.h"
#include "common/text/text_tools.h"

#include <QDir>

namespace quillmoss::files {

QString folderNameProposal(const QString &browserSelection)
{
    const QString t = common::trimSpaces(browserSelection);
    // A blank selection, or one of 20 characters or more, gives an empty proposal.
    return (!t.isEmpty() && t.size() < 20) ? t : QString();
}

std::optional<QString> createSubfolder(const QString &folder, common::Prompter &prompter, const QString &proposal)
{
    const auto answer = prompter.input(QStringLiteral("   请输入新文件夹的名称，注意不可以包含 \\ / : * ? \"") +
                                           QStringLiteral(" < > | 等字元,输入时不必输入当前的路径!"),
                                       QStringLiteral("建立新文件夹"), proposal);
    if (!answer || answer->isEmpty()) {
        return std::nullopt;
    }
    const QString base = QDir::cleanPath(folder);
    // cleanPath folds "..", so an answer like "../x" lands outside base and is refused below; "."
    // cleans to base itself and is refused too.
    const QString target = QDir::cleanPath(withSlash(folder) + *answer);
    // The new folder goes below the current one, never elsewhere.
    if (!target.startsWith(withSlash(base)) || target == base) {
        return std::nullopt;
    }
    // mkdir makes one level only, so a missing parent or an existing folder gives nullopt.
    if (!QDir().mkdir(target)) {
        return std::nullopt;
    }
    return target;
}

bool deleteFolder(const QString &folder, int filesShown, common::Prompter &prompter)
{
    if (filesShown > 0) {
        prompter.info(QStringLiteral("  当前目录下有文件,不能删除!  "), QStringLiteral("警告"),
                      common::Prompter::Icon::Warning);
        return false;
    }
    if (prompter.ask(QStringLiteral("  你真的要删除当前目录吗？请确认  "), QStringLiteral("请确认")) !=
        common::Prompter::Answer::Yes) {
        return false;
    }
    // rmdir removes only an empty folder: hidden files keep it in place.
    return QDir().rmdir(QDir::cleanPath(folder));
}

} // namespace quillmoss::files
