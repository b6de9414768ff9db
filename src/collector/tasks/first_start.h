#pragma once

#include <QString>

// The collector's first start from a new program folder (a build tree, an installed copy):
// the tasks and the collected files of the folder that earlier versions used come along.
namespace quillmoss::tasks {

struct CarryOverFolders {
    QString earlier;      // where earlier versions kept tasks and saved texts
    QString program;      // where the tasks go now
    QString save;         // where the collected files go; "" leaves them where they are
};

// Copies "sbject.ini" and the task URL files into the program folder, the collected files
// (everything but the programs' own files and data) into the save folder: never
// overwriting, never moving, once per earlier folder. Returns what to tell the user in the
// status bar, "" when nothing was found to copy.
QString carryOverEarlierFiles(const CarryOverFolders &folders);

} // namespace quillmoss::tasks
