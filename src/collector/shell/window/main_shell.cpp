/*
 * Connects the window's menu items, toolbar buttons and window events to the commands behind them.
 * The constructor creates the toolbar, menu help, tray and browse and help commands before the
 * `wire*` calls, because those calls connect to them. A clipboard monitor is created only when the
 * context has an editor. An event filter on the window defers minimise handling, which may move
 * the window to the tray and re-show the basket. `m_basketShown` and the `QPointer` `m_basket`
 * carry basket state between `openBasket`, the minimise handler and the basket's close callback;
 * `startUp` is meant to run once the window is built.
 */
#include "collector/shell/window/main_shell.h"

#include "collector/engine/collection_driver.h"
#include "collector/shell/forms/frmbask.h"
#include "collector/shell/menus/browser_commands.h"
#include "collector/shell/menus/help_menu.h"
#include "collector/shell/menus/internet_options.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/menus/menu_help.h"
#include "collector/shell/window/toolbar.h"
#include "collector/shell/window/tray.h"
#include "common/app/app_folders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace quillmoss::shell {

QString DesktopClipboard::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Returns an empty string when no clipboard is available.
    return clipboard ? clipboard->text() : QString();
}

MainShell::MainShell(const ShellParts &parts)
    : QObject(parts.window), m_p(parts), m_window(parts.window), m_menus(parts.menus)
{
    // Window, menus and status panel are required; every `wire*` call dereferences the menus.
    Q_ASSERT(m_window && m_menus && m_p.ctx.status);
    m_toolbar = new Toolbar(m_window);
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_menuHelp = new MenuHelp(m_window, m_p.ctx.status, this);
    m_tray = new Tray(this);
    m_browser = new BrowserCommands(m_p.ctx.web, m_p.ctx.prompter, this);
    // The updater and the help file are program files: beside the executable.
    m_help = new HelpCommands(common::folders::executableFolder(), m_p.ctx.web, m_p.ctx.prompter, this);

    wireOptions();
    wireBrowse();
    wireHelp();
    wireClipboard();
    wireToolbar();

    // Without a driver, the clear-cache option is never acted on.
    if (m_p.driver) {
        // Option 7: every collected page leaves no copy in the browser's cache.
        connect(m_p.driver, &engine::CollectionDriver::pageHandled, this, [this] {
            if (option(m_menus->action(Item::OptClearCache)) && m_p.page) {
                m_p.page->profile()->clearHttpCache();
            }
        });
    }
    m_window->installEventFilter(this);
}

MainShell::~MainShell()
{
    // The basket can outlive the shell, so its close callback is dropped; a `QPointer` that is
    // already null means the basket is gone and nothing is needed.
    if (m_basket) {
        m_basket->onClosed = nullptr;
    }
}

bool MainShell::option(QAction *item) const
{
    // A null item counts as unchecked.
    return item && item->isChecked();
}

void MainShell::wireOptions()
{
    // Option 6 acts on the page shown now; the window applies it to every page loaded later.
    connect(m_menus->action(Item::OptClosePopups), &QAction::triggered, this, [this](bool on) {
        // Turning the option off leaves the current page alone; only turning it on blocks popups.
        if (on) {
            m_browser->blockPopups();
        }
    });
    // `applyPictures` reads the item's checked state itself; `startUp` calls it too, so the
    // initial mark reaches the page.
    connect(m_menus->action(Item::OptNoPictures), &QAction::triggered, this, &MainShell::applyPictures);
}

void MainShell::applyPictures()
{
    if (m_p.page) {
        m_p.page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages,
                                           !option(m_menus->action(Item::OptNoPictures)));
    }
}

void MainShell::wireBrowse()
{
    auto on = [this](Item item, void (BrowserCommands::*command)()) {
        connect(m_menus->action(item), &QAction::triggered, m_browser, command);
    };
    on(Item::BrowseForward, &BrowserCommands::forward);
    on(Item::BrowseBack, &BrowserCommands::back);
    on(Item::BrowseStop, &BrowserCommands::stop);
    on(Item::BrowseRefresh, &BrowserCommands::refresh);
    on(Item::BrowseFind, &BrowserCommands::find);
    on(Item::BrowseHome, &BrowserCommands::home);
    on(Item::BrowseSearch, &BrowserCommands::search);
    on(Item::BrowseScroll, &BrowserCommands::scrollDown);
    m_browser->bindHistoryItems(m_menus->action(Item::BrowseForward), m_menus->action(Item::BrowseBack));
    connect(m_menus->action(Item::BrowseInternetOptions), &QAction::triggered, this, [this] {
        // The dialog gets a null profile when no page was handed over, and runs modally.
        InternetOptions dialog(m_p.page ? m_p.page->profile() : nullptr, m_window);
        dialog.exec();
    });
}

void MainShell::wireHelp()
{
    auto on = [this](Item item, void (HelpCommands::*command)()) {
        connect(m_menus->action(item), &QAction::triggered, m_help, command);
    };
    on(Item::HelpTopics, &HelpCommands::helpTopics);
    on(Item::HelpSite, &HelpCommands::openSite);
    on(Item::HelpForum, &HelpCommands::openForum);
    on(Item::HelpMail, &HelpCommands::mailAuthor);
    on(Item::HelpUpdate, &HelpCommands::checkUpdate);
    on(Item::HelpAbout, &HelpCommands::about);
}

void MainShell::wireClipboard()
{
    QAction *paste = m_menus->action(Item::ClipPasteToEnd);
    QAction *save = m_menus->action(Item::ClipSaveAsNew);
    // Without an editor, both items stay disabled and no monitor exists, so `clipboardMonitor()`
    // returns null.
    if (!m_p.ctx.editor) {
        paste->setEnabled(false);
        save->setEnabled(false);
        return;
    }
    engine::ClipboardSource *source = m_p.clipboard;
    if (!source) {
        // The desktop source is held in `m_desktopClipboard`, declared before `m_clipboard`, so it
        // is destroyed after the monitor that reads it.
        m_desktopClipboard = std::make_unique<DesktopClipboard>();
        source = m_desktopClipboard.get();
    }
    m_clipboard = std::make_unique<engine::ClipboardMonitor>(m_p.ctx, source);
    m_clipboard->onOutputFileCleared = [this] { Q_EMIT outputFileCleared(); };
    // Triggering a checkable action flips its mark first; `sync` then overwrites both marks with
    // the monitor's actual state, so a refused toggle shows as unchanged.
    auto sync = [paste, save, this] {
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
    auto item = [this](Item id) { return m_menus->action(id); };
    Toolbar *t = m_toolbar;
    // Each button does what its picture and tooltip say.
    t->routeTo(1, item(Item::BrowseBack));
    t->routeTo(2, item(Item::BrowseForward));
    t->routeTo(3, item(Item::BrowseStop));
    t->routeTo(4, item(Item::BrowseRefresh));
    t->routeTo(5, item(Item::BrowseHome));
    t->routeTo(6, item(Item::BrowseFind));
    t->routeTo(8, item(Item::UrlOpen));
    t->routeTo(9, item(Item::UrlAdd));
    t->routeTo(10, item(Item::UrlDelete));
    t->routeTo(11, item(Item::UrlBatchAdd));
    t->routeTo(12, item(Item::UrlExportFile));
    t->routeTo(14, item(Item::ModeTocLinks));
    const QList<QAction *> modes = m_menus->items(Menu::Modes);
    // Dropdown entry `toolmn<i>` triggers mode item i−1, so `toolmn3` triggers the third entry of
    // the modes menu.
    for (int i = 1; i <= 8; ++i) {
        QAction *mode = modes.value(i - 1);
        t->routeDropDown(QStringLiteral("toolmn%1").arg(i), [mode] { mode->trigger(); });
    }
    t->routeTo(15, item(Item::ModeOnePage));
    t->routeTo(21, item(Item::TextReflow));
    t->routeTo(22, item(Item::TextReplace));
    t->routeTo(24, item(Item::EditCut));
    t->routeTo(25, item(Item::EditCopy));
    t->routeTo(26, item(Item::EditPaste));
    t->routeTo(27, item(Item::EditDelete));
    // These buttons look as usable as their menu items, from the start on.
    const std::pair<int, Item> follow[] = {{1, Item::BrowseBack}, {2, Item::BrowseForward}, {24, Item::EditCut},
                                           {25, Item::EditCopy},  {26, Item::EditPaste},    {27, Item::EditDelete}};
    for (const auto &[position, id] : follow) {
        QAction *button = t->button(position);
        QAction *menuItem = item(id);
        // Copies the current state once, then follows every `changed` signal, which `QAction`
        // emits on enable changes among others.
        button->setEnabled(menuItem->isEnabled());
        connect(menuItem, &QAction::changed, button, [button, menuItem] { button->setEnabled(menuItem->isEnabled()); });
    }
    t->route(28, [] {
        // Undo is done by sending a Ctrl+Z press and release to the focused widget; with no focus,
        // nothing happens.
        if (QWidget *focus = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::sendEvent(focus, &press);
            QCoreApplication::sendEvent(focus, &release);
        }
    });
    t->routeTo(30, item(Item::ClipPasteToEnd));
    t->routeDropDown(QStringLiteral("toolmn9"), [this] { m_menus->action(Item::ClipPasteToEnd)->trigger(); });
    t->routeDropDown(QStringLiteral("toolmn10"), [this] { m_menus->action(Item::ClipSaveAsNew)->trigger(); });
    t->route(31, [this] { openBasket(); });
    t->routeTo(33, item(Item::HelpTopics));
}

void MainShell::startUp()
{
    // Applies the remembered picture option to the page before menu help is bound to the window.
    applyPictures();
    m_menuHelp->bind(m_window);
}

void MainShell::windowClosing()
{
    m_tray->removeTrayIcon();
}

void MainShell::windowMinimised()
{
    // This runs deferred, so the window is checked again: it may have been restored in the
    // meantime.
    if (!m_window->isMinimized()) {
        return;
    }
    // Without a notification area the window would be lost; it stays on the task bar then.
    if (option(m_menus->action(Item::OptTray)) && Tray::available()) {
        m_tray->addTrayIcon(m_window, m_menus->menu(Menu::Task));
        m_window->hide();
    }
    // Hiding the window to the tray could leave the basket out of sight, so a basket marked shown
    // is shown and raised again.
    if (m_basketShown) {
        showBasket();
    }
}

void MainShell::showBasket()
{
    if (!m_p.ctx.editor) {
        return;
    }
    // The basket is created once, lazily; its close callback clears the flag so later minimising
    // no longer re-shows it.
    if (!m_basket) {
        m_basket = new Frmbask(m_p.ctx.editor, m_window);
        m_basket->onClosed = [this] { m_basketShown = false; };
    }
    m_basket->show();
    m_basket->raise();
}

void MainShell::openBasket()
{
    // The flag is set before minimising so that the deferred minimise handler shows the basket
    // again.
    m_basketShown = true;
    m_window->showMinimized();
    showBasket();
}

bool MainShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized()) {
        // The zero-delay timer defers handling until the state change has been processed; the
        // event always passes on unconsumed.
        QTimer::singleShot(0, this, &MainShell::windowMinimised);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillmoss::shell
