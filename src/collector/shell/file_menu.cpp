/*
 * Builds the window's folder menu, file menu and rename submenu, reusing any menu or action the
 * window already holds under the same objectName. Each item is wired by its index to a command on
 * the file pane and the prompter. Long commands come back as BatchJob objects that runJob()
 * drives: it changes the title, status bar progress and cursor, disables items while the job runs,
 * and restores all of them when the job finishes. Only one job runs at a time, tracked in m_job.
 */
#include "collector/shell/file_menu.h"

#include "collector/shell/menu_help.h"

#include "collector/engine/ports.h"
#include "collector/files/batch_job.h"
#include "collector/files/file_commands.h"
#include "collector/files/rename.h"
#include "collector/shell/file_pane.h"
#include "collector/shell/frmhtml.h"
#include "collector/shell/version.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace quillmoss::shell {

namespace {

// Item captions in menu order; help texts come from the one table of menu_help.
using Item = const char16_t *;

// Each caption's index is also its objectName suffix and its switch case, for example
// kFileItems[4] is "menufile_4" and case 4 of runFileCommand.
constexpr Item kFolderItems[] = {
    u"新建子目录(&N)...",
    u"删除子目录(&D)...",
    u"打开此目录(&O)...",
};

constexpr Item kFileItems[] = {
    u"删除文件(&D)...",
    u"文件改名(&N)...",
    u"批量改名(&P)",
    u"全部重排段落(&A)...",
    u"全部合并为一个文件(&H)...",
    u"按关键字分割当前文本(&G)...",
    u"全部转换为网页(&W)...",
    u"统计当前目录文件数(&J)",
    u"文件显示类型设置(&T)",
};

constexpr Item kRenameItems[] = {
    u"统一前缀(&F)...",
    u"字符A转为字符B(&T)...",
    u"中文数字转小写数字(&D)...",
    u"小写数字转中文数字(&C)...",
    u"大写字母转小写字母(&Z)...",
    u"小写字母转大写字母(&X)...",
    u"全角字符变半角字符(&Q)...",
};

QString str(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

namespace {

// The window's menus and items go by objectName; whoever makes one first, the others find
// and share it.
QMenu *menuNamed(QWidget *window, const QString &name, const QString &title)
{
    // Without a window no search is made and each call creates a new menu with no parent.
    if (QMenu *m = window ? window->findChild<QMenu *>(name) : nullptr) {
        return m;
    }
    auto *m = new QMenu(title, window);
    m->setObjectName(name);
    return m;
}

QAction *actionNamed(QWidget *window, QMenu *menu, const QString &name, const QString &caption)
{
    // With a window the whole window is searched, so an action made elsewhere under that name is
    // reused rather than added twice.
    QAction *a = window ? window->findChild<QAction *>(name) : menu->findChild<QAction *>(name);
    if (!a) {
        a = menu->addAction(caption);
        a->setObjectName(name);
    }
    return a;
}

} // namespace

FileMenus::FileMenus(FilePane *pane, common::Prompter *prompter, QWidget *window)
    : QObject(window), m_pane(pane), m_prompter(prompter), m_window(window), m_mergeTarget(files::defaultMergeTarget())
{
    m_folderMenu = menuNamed(window, QStringLiteral("menudir"), QStringLiteral("目录(&D)"));
    // The counts 3, 9 and 7 in these loops match the lengths of the caption tables.
    for (int i = 0; i < 3; ++i) {
        QAction *a = actionNamed(window, m_folderMenu, QStringLiteral("menudir_%1").arg(i), str(kFolderItems[i]));
        a->setStatusTip(menuHelpText(a->objectName()));
        connect(a, &QAction::triggered, this, [this, i] { runFolderCommand(i); });
        m_folderActions.append(a);
    }

    m_fileMenu = menuNamed(window, QStringLiteral("menufile"), QStringLiteral("文件(&F)"));
    // The rename submenu may already hang off an existing "menufile_2" action; it is reused when
    // present, otherwise a "menuname" menu is found or made.
    QAction *renameItem = window ? window->findChild<QAction *>(QStringLiteral("menufile_2")) : nullptr;
    m_renameMenu = renameItem && renameItem->menu() ? renameItem->menu()
                                                    : menuNamed(window, QStringLiteral("menuname"), str(kFileItems[2]));
    for (int i = 0; i < 9; ++i) {
        QAction *a = nullptr;
        // Index 2 is the entry that opens the rename submenu, so it gets no status tip and no
        // command; runFileCommand has no case 2.
        if (i == 2) {
            if (!renameItem) {
                // addMenu returns the action for the submenu; naming it lets later instances find
                // and share it.
                renameItem = m_fileMenu->addMenu(m_renameMenu);
                renameItem->setObjectName(QStringLiteral("menufile_2"));
            }
            a = renameItem;
        } else {
            a = actionNamed(window, m_fileMenu, QStringLiteral("menufile_%1").arg(i), str(kFileItems[i]));
            a->setStatusTip(menuHelpText(a->objectName()));
            connect(a, &QAction::triggered, this, [this, i] { runFileCommand(i); });
        }
        m_fileActions.append(a);
    }
    for (int i = 0; i < 7; ++i) {
        QAction *a = actionNamed(window, m_renameMenu, QStringLiteral("menuname_%1").arg(i), str(kRenameItems[i]));
        a->setStatusTip(menuHelpText(a->objectName()));
        connect(a, &QAction::triggered, this, [this, i] { runRenameCommand(i); });
        m_renameActions.append(a);
    }
    if (m_pane) {
        m_pane->setMenus(m_folderMenu, m_fileMenu);
    }
}

FileMenus::~FileMenus()
{
    // A job still running is cancelled when the menus go away.
    if (m_job) {
        m_job->cancel();
    }
}

// QList::value returns nullptr for an index out of range.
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
    // Every file command needs the prompter; without one even deletion does nothing.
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
        // The m_job check keeps a second batch from starting while one runs.
        if (!m_job) {
            // Reflow options come from the m_reflow callback when set, otherwise the defaults are
            // used.
            runJob(files::reflowAll(*m_pane, *m_prompter, m_reflow ? m_reflow() : common::ReflowOptions(), this),
                   QStringLiteral(" - 正在整理当前目录中所有文本文件，请稍候..."), true);
        }
        break;
    case 4:
        if (!m_job) {
            // No fixed caption here; with mergeCaption set, the progress handler rewrites the
            // title on each step instead.
            runJob(files::mergeAll(*m_pane, *m_prompter, m_mergeTarget, this), QString(), true, true);
        }
        break;
    case 5:
        if (!m_job && m_editor) {
            runJob(files::splitCommand(*m_pane, *m_prompter, *m_editor, this), QString(), true);
        }
        break;
    case 6:
        // The page-conversion window is made once and then raised again while it exists; it
        // deletes itself when closed.
        if (!m_html) {
            m_html = new Frmhtml(m_pane, m_window, m_prompter);
            m_html->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_html->show();
        m_html->raise();
        m_html->activateWindow();
        break;
    case 7: {
        // Without a count callback both counts are zero; the pane's file count is passed as the
        // third value.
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
    // A null job leaves the title, cursor and menus untouched.
    if (!job) {
        return;
    }
    m_job = job;
    // The title is captured before any change so finished can put it back.
    const QString oldCaption = m_window ? m_window->windowTitle() : QString();
    if (m_window && !caption.isEmpty()) {
        m_window->setWindowTitle(versionCaption() + caption);
    }
    if (m_status && progressBar) {
        m_status->setProgressMaximum(job->count());
        m_status->setProgressValue(0);
        m_status->setProgressVisible(true);
    }
    // The override cursor is pushed once here and popped once in the finished handler; the two
    // must stay paired.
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
        m_job = nullptr;
        // The job emitted this signal itself, so it is deleted later rather than now; m_job is
        // cleared first so batchFinished listeners can start another job.
        job->deleteLater();
        emit batchFinished();
    });
    // The job starts only after both connections exist, so no progress or finished signal is lost.
    job->start();
}

void FileMenus::setBusy(bool busy)
{
    // Only items 1 to 5 are locked; deletion, conversion to web pages, statistics and type
    // settings stay usable, and locking item 2 closes off the whole rename submenu.
    for (int i : {1, 2, 3, 4, 5}) {
        m_fileActions[i]->setEnabled(!busy);
    }
    for (QAction *a : std::as_const(m_folderActions)) {
        a->setEnabled(!busy);
    }
}

} // namespace quillmoss::shell
