#pragma once

#include "collector/engine/clipboard_monitor.h"
#include "collector/engine/collector_context.h"
#include "collector/shell/frmbask.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMainWindow;
class QWebEnginePage;

namespace quillmoss::engine {
class CollectionDriver;
}

namespace quillmoss::shell {

class BrowserCommands;
class HelpCommands;
class MainMenus;
class MenuHelp;
class PopupCloser;
class StatusPanels;
class Toolbar;
class Tray;

// The desktop clipboard as the clipboard monitor reads it.
class DesktopClipboard final : public engine::ClipboardSource {
public:
    QString text() const override;
};

// What the shell needs of the main window. Everything but window may be missing; the parts
// that need a missing piece stay idle.
struct ShellParts {
    QMainWindow *window = nullptr;
    // The window's models and ports; status is replaced by the shell's own status bar when
    // the window has none.
    engine::CollectorContext ctx;
    QWebEnginePage *page = nullptr;            // for the cache and picture options
    engine::CollectionDriver *driver = nullptr; // its pageHandled() clears the cache
    engine::ClipboardSource *clipboard = nullptr; // the desktop clipboard when missing
    // The close request's question (saving the task); true when the window may close.
    std::function<bool()> closeRequest;
    // The address box's text, for the first page.
    std::function<QString()> addressText;
    // Sets the save folder at start-up.
    std::function<void(const QString &)> setSaveFolder;
    // Fills the task submenu from the task file.
    std::function<void()> loadTaskMenu;
    // The window lays out its panes for options 2 and 3, keeps itself on top for option 4,
    // answers the status panel clicks and runs its own start-up (network state, task menu,
    // open browser address, first page): the shell leaves those alone.
    bool windowRunsStartUp = false;
};

// The application shell around the main window's panes: menus, options, toolbar, status
// bar, menu help, tray, browse and help commands, clipboard monitor and basket, start-up,
// close and layout. The window builds its panes, then hands them over here.
class MainShell final : public QObject {
    Q_OBJECT
public:
    explicit MainShell(const ShellParts &parts);
    ~MainShell() override;

    MainMenus *menus() const { return m_menus; }
    Toolbar *toolbar() const { return m_toolbar; }
    // The status bar the shell made for a window without one, else nullptr.
    StatusPanels *statusBar() const { return m_statusBar; }
    engine::StatusSink *status() const { return m_status; }
    Tray *tray() const { return m_tray; }
    BrowserCommands *browser() const { return m_browser; }
    HelpCommands *help() const { return m_help; }
    PopupCloser *popupCloser() const { return m_popupCloser; }
    engine::ClipboardMonitor *clipboardMonitor() const { return m_clipboard.get(); }
    MenuHelp *menuHelp() const { return m_menuHelp; }

    // The program folder of the data, ending in "/" (common::folders::programFolder).
    QString folder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder);

    // Start-up after the window is built (the single-instance check comes before that).
    void startUp();
    // The start-up steps that may wait (task menu, open browser address, network state,
    // first page), from the event loop once the window shows. startUp() ends with it; a
    // window that does its own first steps calls it alone. Without firstPage nothing is
    // fetched or loaded (tests).
    void finishStartUp(bool firstPage = true);
    // layoutMainWindow: places the panes by options 2 and 3.
    void layoutMainWindow();
    // Options menu click by index (0..12).
    void optionClicked(int index);
    bool option(int index) const;
    // Status panel click (1..5).
    void panelClicked(int panel);
    // Toolbar position 31: minimise the window and show the basket.
    void openBasket();
    bool basketShown() const { return m_basketShown; }
    Frmbask *basket() const { return m_basket; }

    // The network state text for panel 2; "" when the platform cannot tell.
    static QString networkStateText();

Q_SIGNALS:
    void outputFileCleared();
    // The last start-up step has run (the first page is loading).
    void startedUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireOptions();
    void wireToolbar();
    void wireBrowse();
    void wireHelp();
    void wireClipboard();
    void windowMinimised();
    void showBasket();
    void applyPictures();
    void scheduleTrim();

    ShellParts m_p;
    QMainWindow *m_window;
    MainMenus *m_menus = nullptr;
    Toolbar *m_toolbar = nullptr;
    StatusPanels *m_statusBar = nullptr;
    engine::StatusSink *m_status = nullptr;
    MenuHelp *m_menuHelp = nullptr;
    Tray *m_tray = nullptr;
    BrowserCommands *m_browser = nullptr;
    HelpCommands *m_help = nullptr;
    PopupCloser *m_popupCloser = nullptr;
    std::unique_ptr<DesktopClipboard> m_desktopClipboard;
    std::unique_ptr<engine::ClipboardMonitor> m_clipboard;
    QPointer<Frmbask> m_basket;
    QString m_programFolder;
    bool m_basketShown = false;
    bool m_inLayout = false;
    bool m_trimPending = false;
};

} // namespace quillmoss::shell
