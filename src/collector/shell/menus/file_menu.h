#pragma once

#include "collector/files/batch_job.h"
#include "collector/shell/forms/frmhtml.h"
#include "common/text/text_tools.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QAction;
class QMenu;
class QWidget;

namespace common {
class Prompter;
}
namespace quillmoss::engine {
class EditorBuffer;
class StatusSink;
} // namespace quillmoss::engine

namespace quillmoss::shell {

class FilePane;
class MainMenus;

// The folder menu "目录(&D)" (menudir), the file menu "文件(&F)" (menufile) and its rename
// submenu (menuname) over a file pane. Long commands run one file per turn of the event loop
// with the progress bar, the wait cursor and the caption showing their progress; while one
// runs the other batch commands are disabled.
class FileMenus final : public QObject {
    Q_OBJECT
public:
    // window: the main window (caption, cursor, owner of the text-to-web window).
    FileMenus(FilePane *pane, common::Prompter *prompter, QWidget *window, const MainMenus &menus);
    ~FileMenus() override;

    void setEditor(engine::EditorBuffer *editor) { m_editor = editor; }
    void setStatus(engine::StatusSink *status) { m_status = status; }
    // The reflow options of the options menu.
    void setReflowOptions(std::function<common::ReflowOptions()> options) { m_reflow = std::move(options); }
    // The URL list's entries and checked entries, for the statistics.
    void setUrlCounts(std::function<std::pair<int, int>()> counts) { m_urlCounts = std::move(counts); }
    void setMergeTarget(const QString &path) { m_mergeTarget = path; }

    QMenu *folderMenu() const { return m_folderMenu; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *renameMenu() const { return m_renameMenu; }
    QAction *fileAction(int index) const;
    QAction *renameAction(int index) const;
    QAction *folderAction(int index) const;

    // The menu commands by index.
    void runFolderCommand(int index);
    void runFileCommand(int index);
    void runRenameCommand(int index);
    bool isBusy() const { return m_job != nullptr; }
    Frmhtml *htmlWindow() const { return m_html; }

signals:
    // A batch command ended (its job finished).
    void batchFinished();

private:
    // Starts a job with the caption base text shown meanwhile (empty: keep the caption).
    void runJob(files::BatchJob *job, const QString &caption, bool progressBar, bool mergeCaption = false);
    void setBusy(bool busy);

    FilePane *m_pane;
    common::Prompter *m_prompter;
    QWidget *m_window;
    engine::EditorBuffer *m_editor = nullptr;
    engine::StatusSink *m_status = nullptr;
    std::function<common::ReflowOptions()> m_reflow;
    std::function<std::pair<int, int>()> m_urlCounts;
    QString m_mergeTarget;
    QMenu *m_folderMenu = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_renameMenu = nullptr;
    QList<QAction *> m_folderActions;
    QList<QAction *> m_fileActions;
    QList<QAction *> m_renameActions;
    QPointer<files::BatchJob> m_job;
    QPointer<Frmhtml> m_html;
};

} // namespace quillmoss::shell
