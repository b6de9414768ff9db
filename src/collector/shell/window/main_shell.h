#pragma once

#include "collector/engine/clipboard_monitor.h"
#include "collector/engine/collector_context.h"
#include "collector/shell/forms/frmbask.h"

#include <QObject>
#include <QPointer>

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
class Toolbar;
class Tray;

// The desktop clipboard as the clipboard monitor reads it.
class DesktopClipboard final : public engine::ClipboardSource {
public:
    QString text() const override;
};

// What the shell needs of the main window.
struct ShellParts {
    QMainWindow *window = nullptr;
    MainMenus *menus = nullptr;
    engine::CollectorContext ctx;                 // status, web, prompter and editor are used
    QWebEnginePage *page = nullptr;               // for the cache and picture options
    engine::CollectionDriver *driver = nullptr;   // its pageHandled() clears the cache
    engine::ClipboardSource *clipboard = nullptr; // the desktop clipboard when missing
};

// The application shell around the main window's panes: toolbar, menu help, tray, browse and
// help commands, clipboard monitor, basket and the options 5 to 8. The window builds its panes
// and menus, then hands them over here; start-up, layout and the close question are the
// window's.
class MainShell final : public QObject {
    Q_OBJECT
public:
    explicit MainShell(const ShellParts &parts);
    ~MainShell() override;

    Toolbar *toolbar() const { return m_toolbar; }
    Tray *tray() const { return m_tray; }
    BrowserCommands *browser() const { return m_browser; }
    HelpCommands *help() const { return m_help; }
    engine::ClipboardMonitor *clipboardMonitor() const { return m_clipboard.get(); }
    MenuHelp *menuHelp() const { return m_menuHelp; }


    // The start-up steps of the shell, once the window is built.
    void startUp();
    // The window closes: the tray icon goes with it.
    void windowClosing();
    // Toolbar position 31: minimise the window and show the basket.
    void openBasket();
    bool basketShown() const { return m_basketShown; }
    Frmbask *basket() const { return m_basket; }

Q_SIGNALS:
    void outputFileCleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool option(QAction *item) const;
    void wireOptions();
    void wireToolbar();
    void wireBrowse();
    void wireHelp();
    void wireClipboard();
    void windowMinimised();
    void showBasket();
    void applyPictures();

    ShellParts m_p;
    QMainWindow *m_window;
    MainMenus *m_menus;
    Toolbar *m_toolbar = nullptr;
    MenuHelp *m_menuHelp = nullptr;
    Tray *m_tray = nullptr;
    BrowserCommands *m_browser = nullptr;
    HelpCommands *m_help = nullptr;
    std::unique_ptr<DesktopClipboard> m_desktopClipboard;
    std::unique_ptr<engine::ClipboardMonitor> m_clipboard;
    QPointer<Frmbask> m_basket;
    bool m_basketShown = false;
};

} // namespace quillmoss::shell
