/*
 * Connects the main window's menus, toolbar, status bar, tray and dialogs to the commands behind
 * them. The constructor creates or reuses the status bar, MainMenus and toolbar, builds the helper
 * objects, and then wires groups of actions by name; options are read back from the check marks of
 * "menuset_N" actions through option(). startUp places and shows the window, then finishStartUp
 * runs quick steps at once and defers slower ones to a zero-delay timer, which ends by emitting
 * startedUp. An event filter on the window drives the layout on resize and handles minimising and
 * closing. When windowRunsStartUp is set, the layout, size limits, panel clicks and some options
 * are left to the window itself.
 */
#include "collector/shell/main_shell.h"

#include "collector/engine/collection_driver.h"
#include "collector/shell/browser_commands.h"
#include "collector/shell/frmbask.h"
#include "collector/shell/help_menu.h"
#include "collector/shell/internet_options.h"
#include "collector/shell/main_layout.h"
#include "collector/shell/main_menus.h"
#include "collector/shell/menu_help.h"
#include "collector/shell/status_panels.h"
#include "collector/shell/toolbar.h"
#include "collector/shell/tray.h"
#include "collector/shell/twips.h"
#include "collector/shell/version.h"
#include "common/app_folders.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QNetworkInformation>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindowStateChangeEvent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quillmoss::shell {

QString DesktopClipboard::text() const
{
    // Returns an empty string when there is no application clipboard.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

namespace {
// menuset(7) gives "menuset_7".
QString menuset(int i) { return MainMenus::itemName(QStringLiteral("menuset"), i); }
} // namespace

MainShell::MainShell(const ShellParts &parts) : QObject(parts.window), m_p(parts), m_window(parts.window)
{
    Q_ASSERT(m_window);
    m_programFolder = common::folders::programFolder();

    // The status bar: the window's own when it has one, else one made here.
    if (!m_p.ctx.status) {
        m_statusBar = new StatusPanels(m_window);
        m_window->setStatusBar(m_statusBar);
        if (!m_p.windowRunsStartUp) {
            // Panel clicks toggle the view options only when this object runs the layout.
            m_statusBar->onPanelClicked = [this](int panel) { panelClicked(panel); };
        }
        m_p.ctx.status = m_statusBar;
    }
    m_status = m_p.ctx.status;

    // Must exist before any wire step, since all of them look up actions by name.
    m_menus = new MainMenus(m_window);
    // A toolbar the window already holds under "Toolbar1" is reused; otherwise one is added at the
    // top.
    m_toolbar = m_window->findChild<Toolbar *>(QStringLiteral("Toolbar1"));
    if (!m_toolbar) {
        m_toolbar = new Toolbar(m_window);
        m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    }
    m_menuHelp = new MenuHelp(m_window, m_status, this);
    // Bound again in finishStartUp, after the task menu has been loaded.
    m_menuHelp->bind(m_window);
    m_tray = new Tray(this);
    m_browser = new BrowserCommands(m_p.ctx.web, m_p.ctx.prompter, this);
    // The updater and the help file are program files: beside the executable.
    m_help = new HelpCommands(common::folders::executableFolder(), m_p.ctx.web, m_p.ctx.prompter, this);
    m_popupCloser = new PopupCloser(this);

    wireOptions();
    wireBrowse();
    wireHelp();
    wireClipboard();
    wireToolbar();

    if (m_p.driver) {
        // Option 7: every collected page leaves no copy in the browser's cache.
        connect(m_p.driver, &engine::CollectionDriver::pageHandled, this, [this] {
            // The option is read on each page, so toggling it takes effect from the next page
            // onward.
            if (option(7) && m_p.page) {
                m_p.page->profile()->clearHttpCache();
            }
        });
    }

    if (!m_p.windowRunsStartUp) {
        // Twips are converted to pixels for the minimum size that MainLayout is designed for.
        m_window->setMinimumSize(twipsToPixels(MainLayout::kMinWidthTwips),
                                 twipsToPixels(MainLayout::kMinHeightTwips));
    }
    // From here the filter below receives the window's resize, state-change and close events.
    m_window->installEventFilter(this);
}

MainShell::~MainShell()
{
    // The basket is a child of the window and may outlive this object, so its callback must not
    // reach m_basketShown through a dangling this.
    if (m_basket) {
        m_basket->onClosed = nullptr;
    }
}

void MainShell::setProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    // Example: "/opt/app" becomes "/opt/app/".
    if (!m_programFolder.endsWith(QLatin1Char('/'))) {
        m_programFolder += QLatin1Char('/');
    }
    // The help commands are rebuilt for the new folder and rewired; wireHelp drops the old
    // connections first, so each item still fires once.
    delete m_help;
    m_help = new HelpCommands(m_programFolder, m_p.ctx.web, m_p.ctx.prompter, this);
    wireHelp();
}

bool MainShell::option(int index) const
{
    const QAction *action = m_menus->action(menuset(index));
    // False both when the item is missing and when it is unchecked.
    return action && action->isChecked();
}

void MainShell::optionClicked(int index)
{
    if (QAction *action = m_menus->action(menuset(index))) {
        // trigger() flips a checkable action and emits triggered, so its handlers run just as
        // after a user click.
        action->trigger();
    }
}

void MainShell::wireOptions()
{
    // triggered carries the new check state, which turns the popup closer on or off directly.
    connect(m_menus->action(menuset(6)), &QAction::triggered, m_popupCloser, &PopupCloser::setEnabled);
    connect(m_menus->action(menuset(8)), &QAction::triggered, this, &MainShell::applyPictures);
    if (m_p.windowRunsStartUp) {
        return;
    }
    // Example: option 2 on and 3 off; unchecking 2 leaves both off, so option 3 is triggered, its
    // own handler lays out again and stops because option 3 is now on.
    for (int index : {2, 3}) {
        connect(m_menus->action(menuset(index)), &QAction::triggered, this, [this, index] {
            layoutMainWindow();
            // One half of the window always shows: turning the last one off turns the other on.
            if (!option(2) && !option(3)) {
                optionClicked(index == 2 ? 3 : 2);
            }
        });
    }
    connect(m_menus->action(menuset(4)), &QAction::triggered, this, [this](bool on) {
        // Changing the flag re-creates the native window; keep its place and size.
        const QRect geometry = m_window->geometry();
        const bool visible = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible) {
            m_window->setGeometry(geometry);
            m_window->show();
        }
    });
}

void MainShell::applyPictures()
{
    if (m_p.page) {
        // Images load only while option 8 is unchecked.
        m_p.page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, !option(8));
    }
}

void MainShell::wireBrowse()
{
    // The connections target m_browser directly, so they end when it is destroyed.
    auto on = [this](int index, void (BrowserCommands::*command)()) {
        connect(m_menus->action(MainMenus::itemName(QStringLiteral("mnieview"), index)), &QAction::triggered, m_browser,
                command);
    };
    on(0, &BrowserCommands::forward);
    on(1, &BrowserCommands::back);
    on(2, &BrowserCommands::stop);
    on(3, &BrowserCommands::refresh);
    on(4, &BrowserCommands::find);
    on(6, &BrowserCommands::home);
    on(7, &BrowserCommands::search);
    on(8, &BrowserCommands::scrollDown);
    m_browser->bindHistoryItems(m_menus->action(QStringLiteral("mnieview_0")),
                                m_menus->action(QStringLiteral("mnieview_1")));
    connect(m_menus->action(QStringLiteral("mnieview_10")), &QAction::triggered, this, [this] {
        // A modal dialog on the stack; it gets a null profile when there is no page.
        InternetOptions dialog(m_p.page ? m_p.page->profile() : nullptr, m_window);
        dialog.exec();
    });
}

void MainShell::wireHelp()
{
    auto on = [this](int index, void (HelpCommands::*command)()) {
        QAction *action = m_menus->action(MainMenus::itemName(QStringLiteral("menuhelp"), index));
        // Removes every connection from this action to this object, so calling wireHelp again
        // leaves a single one.
        action->disconnect(this);
        // The call goes through m_help when the item fires, so it always reaches the current
        // HelpCommands.
        connect(action, &QAction::triggered, this, [this, command] { (m_help->*command)(); });
    };
    on(0, &HelpCommands::helpTopics);
    on(2, &HelpCommands::openSite);
    on(3, &HelpCommands::openForum);
    on(4, &HelpCommands::mailAuthor);
    on(5, &HelpCommands::checkUpdate);
    on(7, &HelpCommands::about);
}

void MainShell::wireClipboard()
{
    QAction *paste = m_menus->action(QStringLiteral("menuclip_0"));
    QAction *save = m_menus->action(QStringLiteral("menuclip_1"));
    // Without an editor there is nowhere to paste or save, so both items stay disabled and no
    // monitor is made.
    if (!m_p.ctx.editor) {
        paste->setEnabled(false);
        save->setEnabled(false);
        return;
    }
    engine::ClipboardSource *source = m_p.clipboard;
    // Clipboard text comes from the injected source, otherwise from the desktop clipboard owned
    // here.
    if (!source) {
        m_desktopClipboard = std::make_unique<DesktopClipboard>();
        source = m_desktopClipboard.get();
    }
    m_clipboard = std::make_unique<engine::ClipboardMonitor>(m_p.ctx, source);
    m_clipboard->onOutputFileCleared = [this] { Q_EMIT outputFileCleared(); };
    auto sync = [paste, save, this] {
        // The check marks are copied from the monitor's state, never set directly from the click.
        paste->setChecked(m_clipboard->isChecked(engine::ClipboardMonitor::Mode::PasteToEnd));
        save->setChecked(m_clipboard->isChecked(engine::ClipboardMonitor::Mode::SaveAsNewFile));
    };
    connect(m_clipboard.get(), &engine::ClipboardMonitor::modeChanged, this, sync);
    // The monitor decides (it refuses while a collection runs); the marks follow it.
    connect(paste, &QAction::triggered, this, [this, sync] {
        m_clipboard->toggle(engine::ClipboardMonitor::Mode::PasteToEnd);
        sync();
    });
    connect(save, &QAction::triggered, this, [this, sync] {
        m_clipboard->toggle(engine::ClipboardMonitor::Mode::SaveAsNewFile);
        sync();
    });
}

void MainShell::wireToolbar()
{
    auto item = [this](const QString &name) { return m_menus->action(name); };
    Toolbar *t = m_toolbar;
    // Each button does what its picture and tooltip say.
    t->routeTo(1, item(QStringLiteral("mnieview_1"))); // back
    t->routeTo(2, item(QStringLiteral("mnieview_0"))); // forward
    t->routeTo(3, item(QStringLiteral("mnieview_2")));
    t->routeTo(4, item(QStringLiteral("mnieview_3")));
    t->routeTo(5, item(QStringLiteral("mnieview_6"))); // home page
    t->routeTo(6, item(QStringLiteral("mnieview_4"))); // find on the page
    t->routeTo(8, item(QStringLiteral("menuurl_0")));
    t->routeTo(9, item(QStringLiteral("menuurl_3")));
    t->routeTo(10, item(QStringLiteral("menuurl_14")));
    t->routeTo(11, item(QStringLiteral("menuurl_5")));
    t->routeTo(12, item(QStringLiteral("menuurl_8")));
    t->routeTo(14, item(QStringLiteral("menuzqfs_0")));
    // Drop-down entries "toolmn1" to "toolmn8" trigger "menuzqfs_0" to "menuzqfs_7"; e.g. i = 1
    // runs "menuzqfs_0".
    for (int i = 1; i <= 8; ++i) {
        QAction *mode = item(MainMenus::itemName(QStringLiteral("menuzqfs"), i - 1));
        t->routeDropDown(QStringLiteral("toolmn%1").arg(i), [mode] { mode->trigger(); });
    }
    t->routeTo(15, item(QStringLiteral("menuzqfs_1")));
    t->route(18, [this] {
        // Clicks the window's "Cmdsave" button when one exists; otherwise the toolbar button does
        // nothing.
        if (auto *save = m_window->findChild<QAbstractButton *>(QStringLiteral("Cmdsave"))) {
            save->click();
        }
    });
    t->routeTo(21, item(QStringLiteral("menutxt_13")));
    t->routeTo(22, item(QStringLiteral("menutxt_5")));
    for (int position = 24; position <= 27; ++position) {
        // Positions 24 to 27 map to "menuedit_2" to "menuedit_5": cut, copy, paste and delete.
        QAction *editItem = item(MainMenus::itemName(QStringLiteral("menuedit"), position - 22));
        t->routeTo(position, editItem);
        // The buttons follow the enabled state of their context menu items.
        QAction *button = t->button(position);
        // QAction::changed fires on enabling and disabling, among other changes, so the button
        // tracks the item.
        connect(editItem, &QAction::changed, button, [button, editItem] { button->setEnabled(editItem->isEnabled()); });
    }
    t->route(28, [] {
        // Undo has no action behind its menu item, so a synthetic Ctrl+Z press and release goes to
        // the focused widget; nothing happens when no widget has focus.
        if (QWidget *focus = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::sendEvent(focus, &press);
            QCoreApplication::sendEvent(focus, &release);
        }
    });
    t->routeTo(30, item(QStringLiteral("menuclip_0")));
    // The two drop-down entries trigger the clipboard items, so the same toggle and check-mark
    // sync apply.
    t->routeDropDown(QStringLiteral("toolmn9"), [this] { m_menus->action(QStringLiteral("menuclip_0"))->trigger(); });
    t->routeDropDown(QStringLiteral("toolmn10"), [this] { m_menus->action(QStringLiteral("menuclip_1"))->trigger(); });
    t->route(31, [this] { openBasket(); });
    t->routeTo(33, item(QStringLiteral("menuhelp_0")));
}

void MainShell::panelClicked(int panel)
{
    // Panel 1 toggles option 2 and panel 2 toggles option 3; other panels are ignored.
    if (panel == 1) {
        optionClicked(2);
    } else if (panel == 2) {
        optionClicked(3);
    }
}

QString MainShell::networkStateText()
{
    if (!QNetworkInformation::instance()) {
        // A backend is loaded on first use; when none can be loaded, the result is empty.
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info) {
        return {};
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return QStringLiteral("网络连接中");
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        // Nothing here dials a connection, so an offline machine is reported as offline.
        return QStringLiteral("网络未连接");
    case QNetworkInformation::Reachability::Unknown:
        // Unknown reachability gives an empty text, which finishStartUp does not show.
        break;
    }
    return {};
}

void MainShell::startUp()
{
    // Centred across, a little above the middle.
    if (const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = m_window->frameGeometry().size();
        m_window->move(area.x() + (area.width() - size.width()) / 2,
                       area.y() + int((area.height() - size.height()) / 2.5));
    }
    m_window->show();

    if (m_p.ctx.web) {
        m_p.ctx.web->navigate(QStringLiteral("about:blank"));
    }
    if (m_p.setSaveFolder) {
        m_p.setSaveFolder(m_programFolder);
    }
    if (m_p.ctx.job) {
        // A fresh start never counts as a running job.
        m_p.ctx.job->running = false;
    }
    m_window->setWindowTitle(versionCaption());
    finishStartUp();
}

void MainShell::finishStartUp(bool firstPage)
{
    // The editor context menu names its key.
    if (QAction *findNext = m_menus->action(QStringLiteral("menuedit_8"))) {
        // Only the caption gains the key text; no shortcut is bound here.
        findNext->setText(QStringLiteral("查找下一个(&N)\tF3"));
    }
    applyPictures();
    // The rest may wait on other programs and the network; the window is up first.
    QTimer::singleShot(0, this, [this, firstPage] {
        if (m_p.loadTaskMenu) {
            m_p.loadTaskMenu();
        }
        // The address of a page open in a browser elsewhere, into the address box.
        QAction *grab = m_menus->action(QStringLiteral("menuurl_18"));
        // The page grab runs only on the first page and only when this object runs the startup.
        if (firstPage && grab && !m_p.windowRunsStartUp) {
            grab->trigger();
        }
        // Rebinding picks up menu items added by loadTaskMenu.
        m_menuHelp->bind(m_window);
        if (!m_p.windowRunsStartUp) {
            const QString network = networkStateText();
            if (!network.isEmpty()) {
                m_status->setPanel(2, network);
            }
        }
        m_window->setWindowTitle(versionCaption());
        const QString address = m_p.addressText ? m_p.addressText().trimmed() : QString();
        // Our browser has no home page of its own; without an address it stays blank.
        if (firstPage && !m_p.windowRunsStartUp && !address.isEmpty() && m_p.ctx.web &&
            m_p.ctx.web->location() != address) {
            m_p.ctx.web->navigate(address);
        }
        Q_EMIT startedUp();
    });
}

void MainShell::layoutMainWindow()
{
    // Guards against re-entry while the layout is being applied.
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    QWidget *central = m_window->centralWidget();
    if (central) {
        const int sw = pixelsToTwips(m_window->width());
        // The original's client height held the toolbar and the status bar too.
        const int sh = pixelsToTwips(central->height()) + MainLayout::kToolbarTwips + MainLayout::kBottomTwips - 60;
        const QWidget *picture = central->findChild<QWidget *>(QStringLiteral("Picture1_0"));
        // The editor counts as shown when there is no "Picture1_0" or it is hidden.
        const bool editorShown = !picture || picture->isHidden();
        MainLayout::compute(sw, sh, option(2), option(3), editorShown).apply(central);
    }
    if (m_p.ctx.job && m_p.ctx.job->running) {
        // A running job keeps its progress bar visible after the layout.
        m_status->setProgressVisible(true);
    }
    m_inLayout = false;
    scheduleTrim();
}

void MainShell::scheduleTrim()
{
    // Many resizes in one pass of the event loop schedule a single trim.
    if (m_trimPending) {
        return;
    }
    m_trimPending = true;
    // Once after a burst of resizes: hand freed memory back to the system.
    QTimer::singleShot(0, this, [this] {
        m_trimPending = false;
#ifdef __GLIBC__
        // Only glibc has malloc_trim; elsewhere the timer just clears the flag.
        malloc_trim(0);
#endif
    });
}

void MainShell::windowMinimised()
{
    // The check is repeated because the window may have been restored before this deferred call
    // ran.
    if (!m_window->isMinimized()) {
        return;
    }
    // Without a notification area the window would be lost; it stays on the task bar then.
    if (option(5) && Tray::available()) {
        m_tray->addTrayIcon(m_window, m_menus->taskMenu());
        m_window->hide();
    }
    // A basket opened through openBasket is shown again whenever the window is minimised.
    if (m_basketShown) {
        showBasket();
    }
}

void MainShell::showBasket()
{
    if (!m_p.ctx.editor) {
        return;
    }
    if (!m_basket) {
        // Made once, as a child of the window; closing it clears m_basketShown, so later
        // minimising leaves it hidden.
        m_basket = new Frmbask(m_p.ctx.editor, m_window);
        m_basket->onClosed = [this] { m_basketShown = false; };
    }
    m_basket->show();
    m_basket->raise();
}

void MainShell::openBasket()
{
    m_basketShown = true;
    // Minimising also schedules windowMinimised, which shows the basket again; show and raise are
    // harmless to repeat.
    m_window->showMinimized();
    showBasket();
}

bool MainShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            if (!m_p.windowRunsStartUp) {
                layoutMainWindow();
            }
            break;
        case QEvent::WindowStateChange:
            if (m_window->isMinimized()) {
                // Deferred so that minimising has settled before the tray decides whether to hide
                // the window.
                QTimer::singleShot(0, this, &MainShell::windowMinimised);
            }
            break;
        case QEvent::Close:
            // A window that asks its own question does so after this; the tray and the
            // timer go with the window.
            if (m_p.closeRequest) {
                // A refusal ignores the close and returns true, so the window never sees the
                // event.
                if (!m_p.closeRequest()) {
                    event->ignore();
                    return true;
                }
                m_tray->removeTrayIcon();
                m_popupCloser->setEnabled(false);
            }
            break;
        default:
            break;
        }
    }
    // Returns false for everything not handled above, letting the window process the event
    // normally.
    return QObject::eventFilter(watched, event);
}

} // namespace quillmoss::shell
