#pragma once

#include "collector/files/batch_job.h"
#include "collector/files/file_list.h"
#include "common/text/text_tools.h"

#include <QList>
#include <QString>

#include <optional>

namespace common {
class Prompter;
}
namespace quillmoss::engine {
class EditorBuffer;
}

// The commands of the file menu menufile over the files of the file pane's folder.
namespace quillmoss::files {

// menufile_0: the selected file goes to the desktop's trash. False when nothing was moved.
bool deleteSelectedFile(FileListSource &list);
// menufile_1: asks for the new full path and moves the file there; never replaces a file.
bool renameSelectedFile(FileListSource &list, common::Prompter &prompter);

// menufile_3: asks, then reflows every listed file in place, one file per step. nullptr when
// the user declines. The job is not started.
BatchJob *reflowAll(FileListSource &list, common::Prompter &prompter, const common::ReflowOptions &options,
                    QObject *parent = nullptr);

// The merge target: "合并文件.txt" in the user's home folder.
QString defaultMergeTarget();
// " - 合并进度 " text of item i (0-based) of n: the fraction rounded to two decimals, in percent.
QString mergeProgressText(int index, int count);
// menufile_4: with two files or more, asks, then appends every listed file's bytes to the
// target, one file per step; the target is replaced only when all is written. The target
// itself is never merged into itself. nullptr when nothing is to be done.
BatchJob *mergeAll(FileListSource &list, common::Prompter &prompter, const QString &target,
                   QObject *parent = nullptr);

// A chapter keyword: three characters, the middle one a half-width or full-width digit or
// one of 零一二三四五六七八九十百.
bool isValidSplitKeyword(const QString &keyword);
// The keyword proposed from the editor: its selection when exactly three characters long.
QString splitKeywordProposal(const engine::EditorBuffer &editor);

struct SplitChunk {
    QString fileName;  // "007.txt"; empty when the chapter number could not be read
    qsizetype start = 0;
    qsizetype length = 0;
};
// The chapters of text at every match of the keyword's pattern; empty when none matches.
QList<SplitChunk> planSplit(QStringView text, const QString &keyword);
// Writes the chapters of text into folder, one file per step, and reports the count. With no
// match reports " 非法的关键字! " and returns nullptr.
BatchJob *splitByKeyword(const QString &text, const QString &keyword, const QString &folder,
                         common::Prompter &prompter, QObject *parent = nullptr);
// menufile_5: asks for the keyword, checks it and splits the editor's text into the list's
// folder. nullptr when nothing is to be done.
BatchJob *splitCommand(FileListSource &list, common::Prompter &prompter, const engine::EditorBuffer &editor,
                       QObject *parent = nullptr);

// menufile_7: the collection statistics message.
void showStatistics(common::Prompter &prompter, int urlEntries, int urlChecked, int files);
// menufile_8: asks for the file list's pattern.
void askFileTypes(FileListSource &list, common::Prompter &prompter);

} // namespace quillmoss::files
