#pragma once

#include "collector/engine/collector_context.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QWebEngineView;

namespace common {
class OpenBrowsers;
class WebEnginePageView;
}
namespace quillmoss::engine {
class CollectionDriver;
}
namespace quillmoss::tasks {
class TaskCommands;
class UrlCommands;
}

namespace quillmoss::shell {

class EditorPane;
class FileMenus;
class FilePane;
class FileViewer;
class MainShell;
class StatusPanels;
class TaskWindowPort;
class TextMenu;
class WindowSettings;

// The collector's main window Frmmain. It assembles the panes, menus and models and binds
// them to the collection driver; the work lives in the engine and in the pane classes. Each
// area has its own build method, so that a pane or a menu is added in one place.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Setup {
        common::Prompter *prompter = nullptr; // nullptr: message boxes over the window
        QString saveFolder;                   // "": the program folder
        bool openStartPage = true;            // the start-up navigation of the browser
        common::OpenBrowsers *browsers = nullptr; // nullptr: browsers with a local debugging port
    };

    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(const Setup &setup, QWidget *parent = nullptr);
    ~MainWindow() override;

    engine::CollectionDriver &driver() { return *m_driver; }
    engine::CollectorContext &context() { return m_ctx; }
    common::WebEnginePageView &web() { return *m_web; }
    tasks::UrlList &urls() { return *m_urls; }
    engine::EditorBuffer &editor();
    engine::CollectionSettings &settings();
    // Top-level menus by their names: mnfile, menuurl, mnieview, menutxt, menuset, menuhelp.
    QMenu *topMenu(const QString &name) const;

    // Where tasks are kept: a portable copy's own folder or the per-user data folder; ends in "/".
    static QString programFolder();
    QString saveFolder() const;
    void setSaveFolder(const QString &folder);

    tasks::UrlCommands &urlCommands() { return *m_urlCommands; }
    tasks::TaskCommands &taskCommands() { return *m_taskCommands; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Models, ports and the driver.
    void buildModels(const Setup &setup);
    void buildCollection();
    // The URL list's and the tasks' commands, menus and list events.
    void buildTasks(const Setup &setup);
    // Panes, top to bottom, left column first.
    QWidget *buildTopBar();
    QWidget *buildUrlPane();
    QWidget *buildFilePane();
    QWidget *buildBrowserPane();
    QWidget *buildMarkerBar();
    QWidget *buildEditorPane();
    QWidget *buildNamingBar();
    void buildStatusBar();
    void assemblePanes();
    // Menus, left to right.
    void buildMenus();
    void buildTaskMenu(QMenu *menu);
    void buildUrlMenu(QMenu *menu);
    void buildBrowseMenu(QMenu *menu);
    void buildTextMenu(QMenu *menu);
    void buildOptionsMenu(QMenu *menu);
    void buildHelpMenu(QMenu *menu);
    // The editor's menus and commands (text, context, address decoding, printing).
    void buildEditorMenus();
    // Behaviour.
    void connectBrowserEvents();
    void connectInputAids();
    void buildShell();
    void startUp(const Setup &setup);

    void onExecutePressed();
    void onRunningChanged(bool running);
    void onOptionsClicked(int index);
    void applyPaneOptions();
    void loadAddress(const QString &url);
    void addressEntered();
    void markerFocused(int index);
    void reflowEditor();
    void mirrorReflowOption(bool fromCheckBox);

    // Models and ports (the context points at these).
    tasks::UrlList *m_urls = nullptr;
    engine::CollectionJob m_job;
    std::unique_ptr<WindowSettings> m_settings;
    FilePane *m_files = nullptr; // its folder is the save folder
    QString m_startFolder;
    QString m_carriedOver; // what the first start copied from the earlier folder, for panel 3
    common::SystemClock m_clock;
    common::SystemRandom m_random;
    std::unique_ptr<common::Prompter> m_ownPrompter;
    common::WebEnginePageView *m_web = nullptr;
    engine::CollectorContext m_ctx;
    std::unique_ptr<engine::CollectionDriver> m_driver;
    std::unique_ptr<common::OpenBrowsers> m_ownBrowsers;
    common::OpenBrowsers *m_setupBrowsers = nullptr;
    std::unique_ptr<TaskWindowPort> m_taskPort;
    tasks::UrlCommands *m_urlCommands = nullptr;
    tasks::TaskCommands *m_taskCommands = nullptr;

    // Controls named by the collection.
    QComboBox *m_combo1 = nullptr;
    std::array<QLineEdit *, 6> m_text3{};
    std::array<QRadioButton *, 4> m_optname{};
    std::array<QCheckBox *, 2> m_check1{};
    std::array<QFrame *, 7> m_frames{}; // Frame1 0..6
    QPushButton *m_cmdurl = nullptr;
    QPushButton *m_cmdtxt = nullptr;
    QPushButton *m_cmdsave = nullptr;
    QListView *m_list1 = nullptr;
    QLineEdit *m_text4 = nullptr;
    QPushButton *m_cmdaddurl = nullptr;
    QWebEngineView *m_browser = nullptr;
    EditorPane *m_editor = nullptr;
    FileViewer *m_viewer = nullptr; // Picture1(0), in the editor's place
    QObject *m_label1 = nullptr;    // the address label Label1(0)
    StatusPanels *m_status = nullptr;
    MainShell *m_shell = nullptr;

    // Menus.
    QMenu *m_menuzqfs = nullptr;
    QMenu *m_menudlcp = nullptr;
    FileMenus *m_fileMenus = nullptr; // menudir, menufile, menuname
    std::array<QAction *, 13> m_menuset{};
    std::array<QAction *, 7> m_dlcp{};
    TextMenu *m_textMenu = nullptr;
    // The editor's current output file.
    QString m_outputFile;
};

} // namespace quillmoss::shell
