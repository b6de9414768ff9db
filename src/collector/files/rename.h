#pragma once

#include "collector/files/batch_job.h"
#include "collector/files/file_list.h"

#include <QString>
#include <QStringList>

namespace common {
class Prompter;
}

// The batch rename submenu menuname over the files of the file pane's folder.
namespace quillmoss::files {

enum class RenameOp {
    Number = 0,           // 00.txt, 01.txt, ...
    Replace = 1,          // text A by text B, letter case ignored
    NumeralsToDigits = 2, // 第二十八章 -> 第28章
    DigitsToNumerals = 3, // 第28章 -> 第二十八章
    Lower = 4,
    Upper = 5,
    HalfWidth = 6,
};

struct RenameParams {
    QString a; // Replace: the text to find
    QString b; // Replace: its replacement
    int largest = 0; // NumeralsToDigits / DigitsToNumerals: the largest number tried
};

// The largest number the numeral-to-digit rename tries; larger answers are clamped to it.
inline constexpr int kLargestNumeral = 99999;

// The new name of every name (the old name where nothing changes).
QStringList renamedNames(RenameOp op, const QStringList &names, const RenameParams &params = {});

// Renames folder + old to folder + new for each pair that differs, one per step; a rename
// onto an existing or invalid name is refused and skipped.
BatchJob *renameFiles(const QString &folder, const QStringList &oldNames, const QStringList &newNames,
                      QObject *parent = nullptr);

// menuname_<index>: asks what the operation needs and returns the rename job (not started),
// nullptr when the user ends the command. Indexes 4 to 6 report "  批量改名结束!   " at the end.
BatchJob *renameCommand(int index, FileListSource &list, common::Prompter &prompter, QObject *parent = nullptr);

} // namespace quillmoss::files
