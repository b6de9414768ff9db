#pragma once

#include "collector/engine/collector_context.h"
#include "collector/shell/menus/menu_table.h"
#include "collector/shell/window/main_panes.h"

#include <QMainWindow>

#include <memory>

class QMenu;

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

class BookCommands;
class FileMenus;
class MainMenus;
class MainShell;
class ShelfHost;
class TaskMenu;
class StatusPanels;
class TaskWindowPort;
class UrlListView;
class TextMenu;
class WindowSettings;

// The collector's main window Frmmain. It assembles the menus (MainMenus, from the menu
// table), the panes (MainPanes), the models and the shell, and binds them to the collection
// driver; the work lives in the engine and in the command and pane classes.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Setup {
        common::Prompter *prompter = nullptr; // nullptr: message boxes over the window
        QString programFolder;                // "": programFolder(); tasks live there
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
    QMenu *topMenu(Menu id) const;
    MainMenus &menus() { return *m_menus; }
    MainShell &shell() { return *m_shell; }

    // Where tasks are kept: a portable copy's own folder or the per-user data folder; ends in "/".
    static QString programFolder();
    QString saveFolder() const;
    void setSaveFolder(const QString &folder);

    // Time-outs, retries and pauses of the collection, remembered in the program folder.
    engine::FetchPolicy &fetchPolicy() { return m_policy; }
    static QString fetchPolicyFile() { return programFolder() + QStringLiteral("采集设置.ini"); }
    // "采集设置": edits the policy and remembers it.
    void editCollectionSettings();

    tasks::UrlCommands &urlCommands() { return *m_urlCommands; }
    tasks::TaskCommands &taskCommands() { return *m_taskCommands; }
    TaskMenu &taskMenu() { return *m_taskMenu; }
    ShelfHost &shelfHost() { return *m_shelf; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Models, ports and the driver.
    void buildModels(const Setup &setup);
    void buildCollection();
    // The options, the collection modes, reflow and the buttons of the panes.
    void connectOptions();
    // The URL list's and the tasks' commands, menus and list events.
    void buildTasks(const Setup &setup);
    void buildStatusBar();
    // The editor's menus and commands (text, context, address decoding, printing).
    void buildEditorMenus();
    // Behaviour.
    void connectBrowserEvents();
    void connectInputAids();
    void buildShell();
    void startUp(const Setup &setup);

    void onExecutePressed();
    void onRunningChanged(bool running);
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
    QString m_programFolder;
    QString m_startFolder;
    QString m_carriedOver; // what the first start copied from the earlier folder, for panel 3
    common::SystemClock m_clock;
    common::SystemRandom m_random;
    engine::FetchPolicy m_policy;
    std::unique_ptr<common::Prompter> m_ownPrompter;
    common::WebEnginePageView *m_web = nullptr;
    engine::CollectorContext m_ctx;
    std::unique_ptr<engine::CollectionDriver> m_driver;
    std::unique_ptr<common::OpenBrowsers> m_ownBrowsers;
    common::OpenBrowsers *m_setupBrowsers = nullptr;
    std::unique_ptr<TaskWindowPort> m_taskPort;
    tasks::UrlCommands *m_urlCommands = nullptr;
    tasks::TaskCommands *m_taskCommands = nullptr;

    MainMenus *m_menus = nullptr;
    MainPanes m_panes;
    StatusPanels *m_status = nullptr;
    UrlListView *m_urlView = nullptr;
    MainShell *m_shell = nullptr;
    FileMenus *m_fileMenus = nullptr; // menudir, menufile, menuname
    BookCommands *m_books = nullptr;  // the file menu's book commands
    TaskMenu *m_taskMenu = nullptr;
    ShelfHost *m_shelf = nullptr;
    TextMenu *m_textMenu = nullptr;
    // The editor's current output file.
    QString m_outputFile;
};

} // namespace quillmoss::shell
