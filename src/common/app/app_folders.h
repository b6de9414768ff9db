#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Where the three programs keep their files. Two kinds are kept apart on purpose:
// - program files (the programs themselves, help.chm, olvane.ini) lie beside the executable;
// - data (tasks, task URL files, favorites, the updater's version files) lie in the program
//   folder, which is the executable's folder only for a portable copy the user can write to,
//   and the per-user data folder otherwise (a build tree, an installed copy, a read-only
//   folder): so that `make clean` or a package upgrade never takes the user's files along.
// Collected texts go to the save folder, by default "quillmoss" in the documents folder.
namespace common::folders {

// Desktop entries and icons are named with this prefix and the program's name.
inline QString desktopIdPrefix() { return QStringLiteral("org.quillmoss."); }

// The running executable's folder, ending in "/".
QString executableFolder();

// folder, or a folder above it, holds CMake's cache.
bool isBuildTree(const QString &folder);
// folder is the bin folder of an installed copy: one of our desktop entries lies in
// ../share/applications.
bool isInstalledCopy(const QString &folder);
// Writable, outside a build tree and not installed: a copy the user keeps and writes beside.
bool isPortableCopy(const QString &executableFolder);

// The program folder for an executable's folder: that folder for a portable copy, else
// dataFolder (made when missing). Ends in "/".
QString programFolderFor(const QString &executableFolder, const QString &dataFolder);
// The same with the real executable and the per-user data folder.
QString programFolder();
// Where earlier versions kept their data: the executable's folder whenever it was writable.
QString earlierProgramFolderFor(const QString &executableFolder, const QString &dataFolder);
QString earlierProgramFolder();

// "quillmoss" in documentsFolder, made when missing (the documents folder too). Ends in "/".
QString saveFolderIn(const QString &documentsFolder);
// Where collected texts go by default: "quillmoss" in the user's documents folder; for a
// portable copy, the program folder, so that its texts travel with it.
QString defaultSaveFolder();

// One destination of the first-start copy: the files of the old folder that wanted accepts
// go to folder.
struct CopyRule {
    QString folder;
    std::function<bool(const QFileInfo &file)> wanted;
};

struct CopyResult {
    QStringList copied; // file names
    QStringList kept;   // not copied: the new place already has a file of that name
    QStringList failed; // could not be copied
};

struct CopyReport {
    QList<CopyResult> results; // one per rule, in order (empty ones when it did not run)
    bool ran = false;          // false: that old folder was carried over before, or there is none
    // How many names one list holds over all rules: count(&CopyResult::copied).
    int count(QStringList CopyResult::*list) const;
};

// The programs' own files and data, which are never collected texts: executables, "*.ini",
// a run's "*.lock", help.chm, tendril's page copy and the updater's files.
bool isProgramOrDataFile(const QFileInfo &file);

// Copies the plain files of oldFolder (no subfolders) that the rules want into their
// folders. A file already in the new place is never overwritten, and nothing is moved or
// removed. It runs once per old folder: a note in noteFolder remembers the folders done.
// A rule whose folder is oldFolder itself has nothing to do; with no other rule nothing
// happens and no note is written.
CopyReport carryOverOnce(const QString &oldFolder, const QString &noteFolder, const QList<CopyRule> &rules);
// For a program whose data are a few named files: those of the earlier program folder into
// the program folder, once.
CopyReport carryOverNamedFiles(const QStringList &names);

} // namespace common::folders
