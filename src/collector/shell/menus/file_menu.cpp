/*
 * Wires the folder, file and rename menu items to commands on the file pane and runs the long
 * commands as batch jobs. The constructor connects each action taken from MainMenus to one of
 * three dispatchers by a fixed index. The dispatchers either call the files:: helpers directly or
 * open the text-to-web window. runJob keeps the single running job in m_job and sets the caption,
 * progress bar and wait cursor. It disables the batch items through setBusy and undoes all of this
 * when the job's finished signal arrives. A batch command starts only while m_job is null, so at
 * most one job runs at a time.
 */
#include "collector/shell/menus/file_menu.h"

#include "collector/core/ports.h"
#include "collector/files/batch_job.h"
#include "collector/files/file_commands.h"
#include "collector/files/rename.h"
#include "collector/shell/forms/frmhtml.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/version.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace quillmoss::shell {

// The merge target starts as files::defaultMergeTarget() and keeps that value until setMergeTarget
// replaces it; the menus and their item lists are looked up once here and kept.
FileMenus::FileMenus(FilePane *pane, common::Prompter *prompter, QWidget *window, const MainMenus &menus)
    : QObject(window), m_pane(pane), m_prompter(prompter), m_window(window), m_mergeTarget(files::defaultMergeTarget()),
      m_folderMenu(menus.menu(Menu::Folder)), m_fileMenu(menus.menu(Menu::File)), m_renameMenu(menus.menu(Menu::Rename)),
      m_folderActions(menus.items(Menu::Folder)), m_fileActions(menus.items(Menu::File)),
      m_renameActions(menus.items(Menu::Rename))
{
    // Each command by its index in the menu.
    const std::pair<Item, int> folder[] = {{Item::FolderNew, 0}, {Item::FolderDelete, 1}, {Item::FolderOpen, 2}};
    for (const auto &[item, i] : folder) {
        // Each lambda captures its index by value, so triggering the delete-folder item calls
        // runFolderCommand(1).
        connect(menus.action(item), &QAction::triggered, this, [this, i] { runFolderCommand(i); });
    }
    // The numbers are the cases of runFileCommand's switch, not the positions of these pairs; no
    // item here passes 2, so that case is never reached from the menu.
    const std::pair<Item, int> file[] = {{Item::FileDelete, 0},   {Item::FileRename, 1}, {Item::FileReflowAll, 3},
                                         {Item::FileMergeAll, 4}, {Item::FileSplit, 5},  {Item::FileToWeb, 6},
                                         {Item::FileCount, 7},    {Item::FileTypes, 8}};
    for (const auto &[item, i] : file) {
        connect(menus.action(item), &QAction::triggered, this, [this, i] { runFileCommand(i); });
    }
    // The rename indexes 0 to 6 are passed on unchanged to files::renameCommand.
    const std::pair<Item, int> rename[] = {{Item::RenamePrefix, 0},        {Item::RenameAToB, 1},
                                           {Item::RenameChineseDigits, 2}, {Item::RenameDigitsChinese, 3},
                                           {Item::RenameLower, 4},         {Item::RenameUpper, 5},
                                           {Item::RenameHalfWidth, 6}};
    for (const auto &[item, i] : rename) {
        connect(menus.action(item), &QAction::triggered, this, [this, i] { runRenameCommand(i); });
    }
    if (m_pane) {
        m_pane->setMenus(m_folderMenu, m_fileMenu);
    }
}

FileMenus::~FileMenus()
{
    // m_job is a QPointer, so it is already null when the job object has been deleted; only a live
    // job is cancelled.
    if (m_job) {
        m_job->cancel();
    }
}

// QList::value returns nullptr for an index out of range, for example fileAction(20) on a
// nine-item list.
QAction *FileMenus::fileAction(int index) const { return m_fileActions.value(index); }
QAction *FileMenus::renameAction(int index) const { return m_renameActions.value(index); }
QAction *FileMenus::folderAction(int index) const { return m_folderActions.value(index); }

void FileMenus::runFolderCommand(int index)
{
    switch (index) {
    case 0: m_pane->newSubfolder(); break;
    case 1: m_pane->deleteCurrentFolder(); break;
    case 2: m_pane->openFolderInFileManager(); break;
    default: break;
    }
}

void FileMenus::runFileCommand(int index)
{
    // With no prompter every file command returns here, the delete command included.
    if (!m_prompter) {
        return;
    }
    switch (index) {
    case 0:
        files::deleteSelectedFile(*m_pane);
        break;
    case 1:
        files::renameSelectedFile(*m_pane, *m_prompter);
        break;
    case 3:
        // A click while a job runs is dropped. The reflow options are read from m_reflow at the
        // moment of the click, or are default ReflowOptions when no provider was set.
        if (!m_job) {
            runJob(files::reflowAll(*m_pane, *m_prompter, m_reflow ? m_reflow() : common::ReflowOptions(), this),
                   QStringLiteral(" - 正在整理当前目录中所有文本文件，请稍候..."), true);
        }
        break;
    case 4:
        if (!m_job) {
            // The merge passes an empty caption, so the caption is left alone at the start;
            // mergeCaption then makes every progress signal rewrite it with
            // mergeProgressText(done, total).
            runJob(files::mergeAll(*m_pane, *m_prompter, m_mergeTarget, this), QString(), true, true);
        }
        break;
    case 5:
        // Splitting also needs an editor set through setEditor; without one the click does
        // nothing.
        if (!m_job && m_editor) {
            runJob(files::splitCommand(*m_pane, *m_prompter, *m_editor, this), QString(), true);
        }
        break;
    case 6:
        // m_html is a QPointer and the window deletes itself on close, so after a close the
        // pointer is null and the next click builds a new window. While the window is open, a
        // click only brings it to the front.
        if (!m_html) {
            m_html = new Frmhtml(m_pane, m_window, m_prompter);
            m_html->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_html->show();
        m_html->raise();
        m_html->activateWindow();
        break;
    case 7: {
        // Without a URL count provider the statistics show 0 entries and 0 checked; the third
        // figure is the pane's file count.
        const auto counts = m_urlCounts ? m_urlCounts() : std::pair<int, int>(0, 0);
        files::showStatistics(*m_prompter, counts.first, counts.second, int(m_pane->fileNames().size()));
        break;
    }
    case 8:
        files::askFileTypes(*m_pane, *m_prompter);
        break;
    default:
        break;
    }
}

void FileMenus::runRenameCommand(int index)
{
    if (m_prompter && !m_job) {
        runJob(files::renameCommand(index, *m_pane, *m_prompter, this), QString(), true);
    }
}

void FileMenus::runJob(files::BatchJob *job, const QString &caption, bool progressBar, bool mergeCaption)
{
    // A null job returns before m_job, the caption, the cursor or the menus change, so there is
    // nothing to undo.
    if (!job) {
        return;
    }
    m_job = job;
    // The caption is saved even when no new one is set, because the finished handler always
    // restores it and the merge's progress handler may change it.
    const QString oldCaption = m_window ? m_window->windowTitle() : QString();
    if (m_window && !caption.isEmpty()) {
        m_window->setWindowTitle(versionCaption() + caption);
    }
    if (m_status && progressBar) {
        // The bar runs from 0 to job->count(); each progress signal sets it to done, for example 3
        // of 10 files.
        m_status->setProgressMaximum(job->count());
        m_status->setProgressValue(0);
        m_status->setProgressVisible(true);
    }
    // This pushes the wait cursor once per job; the finished handler pops it with
    // restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setBusy(true);
    connect(job, &files::BatchJob::progress, this, [this, mergeCaption](int done, int total) {
        if (m_status) {
            m_status->setProgressValue(done);
        }
        if (mergeCaption && m_window) {
            m_window->setWindowTitle(versionCaption() + files::mergeProgressText(done, total));
        }
    });
    // The finished handler undoes runJob's changes, refreshes the pane and re-enables the items.
    connect(job, &files::BatchJob::finished, this, [this, job, oldCaption, progressBar] {
        if (m_status && progressBar) {
            m_status->setProgressValue(0);
            m_status->setProgressVisible(false);
        }
        if (m_window) {
            m_window->setWindowTitle(oldCaption);
        }
        QApplication::restoreOverrideCursor();
        m_pane->refresh();
        setBusy(false);
        // m_job is cleared before batchFinished is emitted, so receivers see isBusy() false and
        // can start another batch command.
        m_job = nullptr;
        // deleteLater is used instead of delete because the job is still emitting finished when
        // this runs.
        job->deleteLater();
        emit batchFinished();
    });
    // Both handlers are connected before start, so no progress or finished signal from the job is
    // missed.
    job->start();
}

void FileMenus::setBusy(bool busy)
{
    // While busy, the file items at indexes 1 to 5 and every folder item are disabled; the file
    // items at 0 and at 6 to 8 keep their state.
    for (int i : {1, 2, 3, 4, 5}) {
        m_fileActions[i]->setEnabled(!busy);
    }
    for (QAction *a : std::as_const(m_folderActions)) {
        a->setEnabled(!busy);
    }
}

} // namespace quillmoss::shell
