#pragma once

#include <QString>

#include <optional>

namespace common {
class Prompter;
}

// The folder menu of the file pane.
namespace quillmoss::files {

// The name proposed for a new folder: the browser's selected text, trimmed, when it is not
// empty and shorter than 20 characters.
QString folderNameProposal(const QString &browserSelection);

// menudir_0: asks for the name and creates the folder inside folder. Returns the new folder's
// path; nullopt when the user gave no name or the folder could not be made there.
std::optional<QString> createSubfolder(const QString &folder, common::Prompter &prompter, const QString &proposal);

// menudir_1: refuses while the file list shows files, asks, then removes the (empty) folder.
bool deleteFolder(const QString &folder, int filesShown, common::Prompter &prompter);

} // namespace quillmoss::files
