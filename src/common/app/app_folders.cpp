/*
 * Decides where program data and saved texts live, and copies files over once from an earlier data
 * folder. The program folder is the executable's folder only when isPortableCopy holds. That means
 * it is writable, has no CMake cache in it or above it, and has no desktop entry in
 * ../share/applications; otherwise the per-user data folder is used. carryOverOnce copies the
 * files each rule wants without overwriting, and lists each fully finished old folder in a note
 * file so later starts skip it.
 */
#include "common/app/app_folders.h"

#include "common/text/ansi_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace common::folders {

namespace {

QString withSlash(const QString &folder)
{
    // Paths are normalised to forward slashes and end in "/", so two spellings of one folder
    // compare equal and a file name can be appended directly.
    QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!f.endsWith(u'/')) {
        f += u'/';
    }
    return f;
}

QString made(const QString &folder)
{
    // A failed mkpath is not reported; the slash-ended path is returned either way.
    QDir().mkpath(folder);
    return withSlash(folder);
}

bool writableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

QString noteFileName() { return QStringLiteral(".carried-over"); }

QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

} // namespace

QString executableFolder() { return withSlash(QCoreApplication::applicationDirPath()); }

bool isBuildTree(const QString &folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    QDir dir(QFileInfo(folder).absoluteFilePath());
    // Checks each folder up to the root for CMake's cache; cdUp fails at the root and ends the
    // loop.
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
            return true;
        }
    } while (dir.cdUp());
    return false;
}

bool isInstalledCopy(const QString &folder)
{
    const QDir applications(QDir(folder).absoluteFilePath(QStringLiteral("../share/applications")));
    return !applications.entryList({desktopIdPrefix() + QStringLiteral("*.desktop")}, QDir::Files).isEmpty();
}

bool isPortableCopy(const QString &executableFolder)
{
    return writableFolder(executableFolder) && !isBuildTree(executableFolder) && !isInstalledCopy(executableFolder);
}

QString programFolderFor(const QString &executableFolder, const QString &dataFolder)
{
    return isPortableCopy(executableFolder) ? withSlash(QFileInfo(executableFolder).absoluteFilePath())
                                            : made(dataFolder);
}

QString programFolder() { return programFolderFor(executableFolder(), dataFolder()); }

QString earlierProgramFolderFor(const QString &executableFolder, const QString &dataFolder)
{
    // Unlike programFolderFor, this ignores build trees and installed copies and does not create
    // the data folder.
    return writableFolder(executableFolder) ? withSlash(QFileInfo(executableFolder).absoluteFilePath())
                                            : withSlash(dataFolder);
}

QString earlierProgramFolder() { return earlierProgramFolderFor(executableFolder(), dataFolder()); }

QString saveFolderIn(const QString &documentsFolder)
{
    return made(QDir(documentsFolder).filePath(QStringLiteral("quillmoss")));
}

QString defaultSaveFolder()
{
    // A portable copy saves beside its executable. Otherwise texts go to "quillmoss" in the
    // documents folder, or in the home folder when there is no documents location.
    if (isPortableCopy(executableFolder())) {
        return executableFolder();
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return saveFolderIn(documents);
}

int CopyReport::count(QStringList CopyResult::*list) const
{
    int n = 0;
    for (const CopyResult &r : results) {
        // list is a pointer to member, so one function counts copied, kept or failed names across
        // all rules.
        n += int((r.*list).size());
    }
    return n;
}

bool isProgramOrDataFile(const QFileInfo &file)
{
    static const QStringList names = {QStringLiteral("help.chm"), QStringLiteral("temp.htm"),
                                      QStringLiteral("qmsold.txt"), QStringLiteral("qmsnew.txt"),
                                      QStringLiteral("qmsup.txt")};
    const QString name = file.fileName();
    const QString suffix = file.suffix();
    // Names and suffixes match without case. Any executable, any .ini or .lock file, the listed
    // names and names starting with "qmssetup" all count.
    return file.isExecutable() || suffix.compare(u"ini", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"lock", Qt::CaseInsensitive) == 0 ||
           names.contains(name, Qt::CaseInsensitive) || name.startsWith(u"qmssetup", Qt::CaseInsensitive);
}

CopyReport carryOverOnce(const QString &oldFolder, const QString &noteFolder, const QList<CopyRule> &rules)
{
    CopyReport report;
    report.results.resize(rules.size());
    const QString from = withSlash(QFileInfo(oldFolder).absoluteFilePath());
    QList<const CopyRule *> todo;
    // Rules aimed at the old folder itself are skipped. results still keeps one slot per rule, so
    // indices match the rules' order.
    for (const CopyRule &rule : rules) {
        if (withSlash(QFileInfo(rule.folder).absoluteFilePath()) != from) {
            todo.append(&rule);
        }
    }
    // With no old folder, no rule left, or an old folder that is not a directory, nothing is
    // copied and ran stays false.
    if (oldFolder.isEmpty() || todo.isEmpty() || !QFileInfo(from).isDir()) {
        return report;
    }
    const QString notePath = made(noteFolder) + noteFileName();
    QStringList done;
    QFile note(notePath);
    if (note.open(QIODevice::ReadOnly)) {
        // The note holds one absolute, slash-ended folder path per line, the same form as from, so
        // contains compares like with like.
        done = QString::fromUtf8(note.readAll()).split(u'\n', Qt::SkipEmptyParts);
        note.close();
    }
    if (done.contains(from)) {
        return report;
    }
    report.ran = true;

    // Only readable plain files directly in the old folder are listed, sorted by name; subfolders
    // are not entered.
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const CopyRule &rule = rules.at(i);
        CopyResult &result = report.results[i];
        if (!todo.contains(&rule)) {
            continue;
        }
        const QString to = made(rule.folder);
        for (const QFileInfo &file : files) {
            // A rule without a wanted function copies nothing.
            if (!rule.wanted || !rule.wanted(file)) {
                continue;
            }
            const QString target = to + file.fileName();
            // An existing target is left alone and listed as kept, so a second run never replaces
            // a file.
            if (QFileInfo::exists(target)) {
                result.kept.append(file.fileName());
            } else if (QFile::copy(file.absoluteFilePath(), target)) {
                result.copied.append(file.fileName());
            } else {
                result.failed.append(file.fileName());
            }
        }
    }
    // A folder that failed in part is tried again at the next start; the copy never
    // overwrites, so what came over stays as the user may have changed it since.
    if (report.count(&CopyResult::failed) == 0) {
        done.append(from);
        writeFileAtomic(notePath, done.join(u'\n').toUtf8() + '\n');
    }
    return report;
}

CopyReport carryOverNamedFiles(const QStringList &names)
{
    // The note is kept in the program folder, the same folder the named files are copied into.
    const QString to = programFolder();
    return carryOverOnce(earlierProgramFolder(), to,
                         {{to, [names](const QFileInfo &file) { return names.contains(file.fileName()); }}});
}

} // namespace common::folders
