#include "collector/shell/window/main_window.h"

#include "collector/shell/dialogs/collection_settings_dialog.h"

#include "collector/engine/article_handlers.h"
#include "collector/engine/collection_driver.h"
#include "collector/engine/input_aids.h"
#include "collector/engine/saving.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/media_modes.h"
#include "collector/modes/tables.h"
#include "collector/shell/dialogs/book_commands.h"
#include "collector/shell/menus/browser_commands.h"
#include "collector/shell/menus/file_menu.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/menus/task_menu.h"
#include "collector/shell/menus/text_menu.h"
#include "collector/shell/menus/url_menu.h"
#include "collector/shell/panes/editor_pane.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/panes/file_viewer.h"
#include "collector/shell/panes/url_list_view.h"
#include "collector/shell/twips.h"
#include "collector/shell/version.h"
#include "collector/shell/window/main_layout.h"
#include "collector/shell/window/main_shell.h"
#include "collector/shell/window/shelf_host.h"
#include "collector/shell/window/status_panels.h"
#include "collector/shell/window/task_window_port.h"
#include "collector/shell/window/tray.h"
#include "collector/shell/window/toolbar.h"
#include "collector/shell/window/window_settings.h"
#include "collector/tasks/first_start.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_commands.h"
#include "collector/text/editor_commands.h"
#include "common/app/app_folders.h"
#include "common/app/remembered_options.h"
#include "common/ui/message_prompter.h"
#include "common/web/open_browsers.h"
#include "common/webengine/web_engine_page_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QNetworkInformation>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace quillmoss::shell {

namespace {

using engine::CollectionMode;

const QString kAutoMainTextKey = QStringLiteral("autoMainText");
const QString kAutoTocKey = QStringLiteral("autoToc");

} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(Setup{}, parent) {}

MainWindow::MainWindow(const Setup &setup, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    buildModels(setup);
    // The menus first: every owner below connects the items it serves.
    m_menus = new MainMenus(this);
    m_panes.build(this, m_urls, m_web->page(), m_startFolder);
    buildStatusBar();
    buildCollection();
    connectOptions();
    buildTasks(setup);
    buildEditorMenus();
    connectBrowserEvents();
    connectInputAids();
    buildShell();
    startUp(setup);
}

MainWindow::~MainWindow()
{
    // Nothing reaches the half-destroyed window: no job, no browser events, no focus aids.
    // The view lets go of the page before the page goes.
    // The bookshelf's run lets go of its browser page before the page goes.
    delete m_taskMenu->shelfDialog();
    m_driver.reset();
    m_web->disconnect(this);
    m_panes.cmdurl->removeEventFilter(this);
    m_panes.combo1->lineEdit()->removeEventFilter(this);
    for (QLineEdit *edit : m_panes.text3) {
        edit->removeEventFilter(this);
    }
    delete m_panes.browser;
    m_panes.browser = nullptr;
    delete m_web;
    m_web = nullptr;
}

engine::EditorBuffer &MainWindow::editor()
{
    return *m_panes.editor;
}

engine::CollectionSettings &MainWindow::settings()
{
    return *m_settings;
}

QMenu *MainWindow::topMenu(Menu id) const
{
    return m_menus->menu(id);
}

QString MainWindow::programFolder()
{
    return common::folders::programFolder();
}

QString MainWindow::saveFolder() const
{
    return m_panes.files->saveFolder();
}

void MainWindow::setSaveFolder(const QString &folder)
{
    m_panes.files->setFolder(folder);
}

// ---- models and driver

void MainWindow::buildModels(const Setup &setup)
{
    m_urls = new tasks::UrlList(this);
    m_web = new common::WebEnginePageView(this);
    m_programFolder = setup.programFolder.isEmpty() ? programFolder() : setup.programFolder;
    if (!m_programFolder.endsWith(QLatin1Char('/'))) {
        m_programFolder += QLatin1Char('/');
    }
    m_startFolder = setup.saveFolder.isEmpty() ? common::folders::defaultSaveFolder() : setup.saveFolder;
    // Before the task menu is read: tasks kept where earlier versions kept them come along
    // (into the real program folder only; a folder given by the caller starts as it is).
    if (setup.programFolder.isEmpty()) {
        m_carriedOver = tasks::carryOverEarlierFiles({common::folders::earlierProgramFolder(), m_programFolder,
                                                      setup.saveFolder.isEmpty() ? m_startFolder : QString()});
    }
    if (!setup.prompter) {
        m_ownPrompter = std::make_unique<common::MessagePrompter>(this);
    }
    m_ctx.prompter = setup.prompter ? setup.prompter : m_ownPrompter.get();
}

void MainWindow::buildCollection()
{
    WindowSettings::Controls c;
    c.combo1 = m_panes.combo1;
    c.text3 = m_panes.text3;
    c.optname = m_panes.optname;
    c.check1 = m_panes.check1;
    c.autoClosePopups = m_menus->action(Item::OptClosePopups);
    c.mergeAfterCollect = m_menus->action(Item::OptMerge);
    c.waitFullLoad = m_menus->action(Item::OptWaitFullLoad);
    // Remembered between sessions.
    c.autoMainText = m_menus->action(Item::OptAutoMainText);
    c.autoMainText->setChecked(common::rememberedOption(QStringLiteral("quillmoss"), kAutoMainTextKey, true));
    connect(c.autoMainText, &QAction::toggled, this,
            [](bool on) { common::rememberOption(QStringLiteral("quillmoss"), kAutoMainTextKey, on); });
    c.autoToc = m_menus->action(Item::OptAutoToc);
    c.autoToc->setChecked(common::rememberedOption(QStringLiteral("quillmoss"), kAutoTocKey, true));
    connect(c.autoToc, &QAction::toggled, this,
            [](bool on) { common::rememberOption(QStringLiteral("quillmoss"), kAutoTocKey, on); });
    const QList<QAction *> reflow = m_menus->items(Menu::Reflow);
    std::copy_n(reflow.cbegin(), std::min<qsizetype>(reflow.size(), qsizetype(c.reflow.size())), c.reflow.begin());
    c.clearListOnTocGrab = m_menus->action(Item::UrlAutoClear);
    m_settings = std::make_unique<WindowSettings>(c);

    m_ctx.editor = m_panes.editor;
    m_ctx.urls = m_urls;
    m_ctx.settings = m_settings.get();
    m_ctx.job = &m_job;
    m_ctx.status = m_status;
    m_ctx.files = m_panes.files;
    // The file pane shows files in the editor or the image viewer and reports to the status bar.
    m_panes.files->setEditor(m_panes.editor);
    m_panes.files->setStatus(m_status);
    m_panes.files->setViewer(m_panes.viewer);
    m_panes.files->setPrompter(m_ctx.prompter);
    m_panes.files->setBrowserSelection([this] { return m_panes.browser ? m_panes.browser->selectedText() : QString(); });
    connect(m_panes.files, &FilePane::viewChanged, this, [this](bool image) {
        m_panes.editor->setVisible(!image);
        m_panes.viewer->setVisible(image);
    });
    m_fileMenus = new FileMenus(m_panes.files, m_ctx.prompter, this, *m_menus);
    m_fileMenus->setEditor(m_panes.editor);
    m_fileMenus->setStatus(m_status);
    m_fileMenus->setReflowOptions([this] { return m_settings->reflowOptions(); });
    m_fileMenus->setUrlCounts([this] {
        int checked = 0;
        for (int i = 0; i < m_urls->count(); ++i) {
            checked += m_urls->isChecked(i) ? 1 : 0;
        }
        return std::pair<int, int>(m_urls->count(), checked);
    });
    m_ctx.web = m_web;
    m_ctx.clock = &m_clock;
    m_ctx.random = &m_random;
    m_policy = engine::FetchPolicy::load(fetchPolicyFile());
    m_ctx.policy = &m_policy;
    m_driver = std::make_unique<engine::CollectionDriver>(m_ctx);
    engine::installArticleHandlers(*m_driver);
    modes::installDirectModes(*m_driver);
    // Every file the table mode writes becomes the editor's output file, so that Ctrl+S after
    // a table run saves there and not over an older file.
    auto *tables = dynamic_cast<modes::TableHandler *>(m_driver->pageHandler(CollectionMode::PageByPageTables));
    Q_ASSERT(tables);
    connect(tables, &modes::TableHandler::outputFileChanged, this, [this](const QString &path) { m_outputFile = path; });
    modes::installMediaModes(*m_driver);
    connect(m_driver.get(), &engine::CollectionDriver::runningChanged, this, &MainWindow::onRunningChanged);
    m_books = new BookCommands(this, m_panes.files, m_urls, m_status, m_ctx.prompter);
    connect(m_menus->action(Item::FileCleanAds), &QAction::triggered, m_books, &BookCommands::removeRepeatedLines);
    connect(m_menus->action(Item::FileUndoClean), &QAction::triggered, m_books, &BookCommands::undoLastClean);
    connect(m_menus->action(Item::FileAudit), &QAction::triggered, m_books, &BookCommands::auditChapters);
    connect(m_menus->action(Item::FileMakeEpub), &QAction::triggered, m_books, &BookCommands::buildEpub);
}

void MainWindow::buildTasks(const Setup &setup)
{
    common::OpenBrowsers *browsers = setup.browsers;
    m_setupBrowsers = setup.browsers;
    if (!browsers) {
        m_ownBrowsers = std::make_unique<common::ChromiumOpenBrowsers>();
        browsers = m_ownBrowsers.get();
    }
    m_taskPort = std::make_unique<TaskWindowPort>(
        this, m_panes.combo1, TaskWindowPort::Hooks{[this](const QString &folder) { setSaveFolder(folder); },
                                         [this] { m_outputFile.clear(); }});
    m_urlCommands = new tasks::UrlCommands(tasks::UrlPorts{m_urls, m_ctx.prompter, m_ctx.editor, m_ctx.settings,
                                                           m_ctx.files, m_web, browsers, m_taskPort.get()},
                                           this);
    m_taskCommands =
        new tasks::TaskCommands(tasks::TaskPorts{m_programFolder, m_urls, m_ctx.prompter, m_ctx.editor, m_ctx.settings,
                                                 m_ctx.files, m_web, m_taskPort.get(), m_urlCommands},
                                this);
    auto *urlMenu = new UrlMenu(m_urlCommands, this, *m_menus);
    m_urlView = new UrlListView(m_panes.list1, m_urls, m_urlCommands, urlMenu->menu());
    m_urlView->bindImport(m_panes.cmdaddurl, m_panes.text4);
    m_taskMenu = new TaskMenu(m_taskCommands, this, *m_menus);
    m_shelf = new ShelfHost(m_programFolder, m_policy, &m_random, &m_clock, [this] { return m_driver->isRunning(); },
                            this);
    m_taskMenu->setShelf(m_shelf->setup());
    m_taskMenu->setWholeBook(m_shelf->wholeBookSetup(), [this] { return m_web->location(); });
    // No background check while the window, the bookshelf or a whole book collects.
    m_shelf->setBusy([this] {
        const auto running = [](auto *dialog) { return dialog && dialog->isRunning(); };
        return m_driver->isRunning() || running(m_taskMenu->shelfDialog()) || running(m_taskMenu->wholeBookDialog());
    });
    m_shelf->setCheckHours(common::rememberedNumber(QStringLiteral("quillmoss"), ShelfHost::checkHoursKey(), 0));
    connect(m_menus->action(Item::OptShelfCheck), &QAction::triggered, this, [this] { m_shelf->askCheckHours(this); });
}

// ---- panes

void MainWindow::buildStatusBar()
{
    m_status = new StatusPanels(this);
    setStatusBar(m_status);
    // Panels 1 and 2 switch the browser half and the editor half.
    m_status->onPanelClicked = [this](int panel) {
        if (panel == 1) {
            m_menus->action(Item::OptShowBrowser)->trigger();
        } else if (panel == 2) {
            m_menus->action(Item::OptShowEditor)->trigger();
        }
    };
}

void MainWindow::connectOptions()
{
    QAction *browserHalf = m_menus->action(Item::OptShowBrowser);
    QAction *editorHalf = m_menus->action(Item::OptShowEditor);
    for (QAction *half : {browserHalf, editorHalf}) {
        connect(half, &QAction::triggered, this, [this, half, browserHalf, editorHalf] {
            applyPaneOptions();
            // One half of the window is always shown.
            if (!browserHalf->isChecked() && !editorHalf->isChecked()) {
                (half == browserHalf ? editorHalf : browserHalf)->trigger();
            }
        });
    }
    connect(m_menus->action(Item::OptOnTop), &QAction::triggered, this, [this](bool on) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (wasVisible) {
            show();
        }
    });
    const QList<QAction *> modes = m_menus->items(Menu::Modes);
    for (int i = 0; i < modes.size(); ++i) {
        connect(modes[i], &QAction::triggered, this, [this, i] { m_driver->StartCollection(CollectionMode(i)); });
    }
    connect(m_menus->action(Item::UrlDetectToc), &QAction::triggered, this,
            [this] { m_driver->StartChapterListDetection(); });
    connect(m_menus->action(Item::TextReflow), &QAction::triggered, this, &MainWindow::reflowEditor);
    for (QAction *a : m_menus->items(Menu::Reflow)) {
        if (!a->isSeparator()) {
            connect(a, &QAction::triggered, this, [this] { mirrorReflowOption(false); });
        }
    }
    for (QCheckBox *box : m_panes.check1) {
        connect(box, &QCheckBox::clicked, this, [this] { mirrorReflowOption(true); });
    }
    connect(m_menus->action(Item::OptCollectionSettings), &QAction::triggered, this,
            &MainWindow::editCollectionSettings);
    connect(m_panes.cmdtxt, &QPushButton::clicked, this, [this] { engine::runTestExtraction(m_ctx); });
    connect(m_panes.cmdsave, &QPushButton::clicked, this, [this] { engine::SaveEditorText(m_ctx); });
}

// ---- behaviour

void MainWindow::applyPaneOptions()
{
    m_panes.showHalves(m_menus->action(Item::OptShowBrowser)->isChecked(),
                       m_menus->action(Item::OptShowEditor)->isChecked());
}

void MainWindow::editCollectionSettings()
{
    CollectionSettingsDialog dialog(m_policy, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_policy = dialog.policy();
    m_shelf->setPolicy(m_policy);
    if (!m_policy.save(fetchPolicyFile())) {
        m_ctx.prompter->info(QStringLiteral("采集设置未能保存到文件：%1").arg(fetchPolicyFile()));
    }
}

void MainWindow::onExecutePressed()
{
    if (m_panes.cmdurl->text() == MainPanes::kIdleCaption) {
        // A job stopped at a verification page goes on with that page.
        if (m_driver->ResumeCollection()) {
            return;
        }
        m_menus->menu(Menu::Modes)->popup(QCursor::pos());
    } else {
        m_driver->PauseCollection();
    }
}

void MainWindow::onRunningChanged(bool running)
{
    m_panes.cmdurl->setText(running ? MainPanes::kRunningCaption : MainPanes::kIdleCaption);
    // A run changes the editor, the file list and the status bar after every entry; they
    // show the latest state a few times a second, and all of it when the run stops.
    m_panes.editor->setPaced(running);
    m_panes.files->setPaced(running);
    m_status->setPaced(running);
    m_urlView->setPaced(running);
    m_panes.list1->setPaced(running);
    m_settings->setPaced(running);
    // The audit (and the optional clean and book) covers the chapters an article run saved.
    const bool articles =
        m_job.mode >= CollectionMode::OnePageArticles && m_job.mode <= CollectionMode::PageByPageArticles;
    if (running) {
        m_books->runStarted();
    } else if (articles) {
        m_books->setCleanAfterRun(m_menus->action(Item::OptCleanAfterRun)->isChecked());
        m_books->setEpubAfterMerge(m_menus->action(Item::OptEpubWithMerge)->isChecked());
        m_books->runEnded(m_job.mode == CollectionMode::PageByPageArticles && m_settings->mergeAfterCollect());
    }
}

void MainWindow::mirrorReflowOption(bool fromCheckBox)
{
    if (fromCheckBox) {
        m_menus->action(Item::ReflowAfterGrab)->setChecked(m_panes.check1[1]->isChecked());
    } else {
        m_panes.check1[1]->setChecked(m_menus->action(Item::ReflowAfterGrab)->isChecked());
    }
}

void MainWindow::reflowEditor()
{
    m_panes.editor->setText(common::ReflowText(m_panes.editor->text(), m_settings->reflowOptions(), common::kCollectorMarker));
}

void MainWindow::loadAddress(const QString &url)
{
    if (!url.isEmpty()) {
        m_web->navigate(url);
    }
}

void MainWindow::addressEntered()
{
    m_settings->flushAddress();
    const QString url = m_panes.combo1->currentText();
    loadAddress(url);
    if (m_panes.combo1->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_panes.combo1->addItem(url);
        m_panes.combo1->setEditText(url);
    }
}

void MainWindow::buildShell()
{
    // Toolbar, menu help, tray, basket, the browse, help and clipboard commands and the
    // options 6 to 8; panes, panels, start-up and layout stay the window's.
    ShellParts parts;
    parts.window = this;
    parts.menus = m_menus;
    parts.ctx = m_ctx;
    parts.page = m_web->page();
    parts.driver = m_driver.get();
    m_shell = new MainShell(parts);
    // A chapter the clipboard monitor saved is no longer the editor's file.
    connect(m_shell, &MainShell::outputFileCleared, this, [this] { m_outputFile.clear(); });
    // The bookshelf's news through the tray; on a desktop without one, on the status bar.
    m_shelf->setNotifier([this](const QString &title, const QString &text) {
        if (!m_shell->tray()->showNotice(this, title, text)) {
            statusBar()->showMessage(text, 60000);
        }
    });

    // The file buttons of the toolbar act on the file list's selection.
    Toolbar *toolbar = m_shell->toolbar();
    toolbar->route(18, [this] { m_panes.cmdsave->click(); });
    toolbar->route(17, [this] {
        if (m_panes.files->selectedIndex() >= 0) {
            m_panes.files->openSelectedFile();
        }
    });
    toolbar->route(19, [this] {
        const int i = m_panes.files->selectedIndex();
        if (i < 0 || i >= m_panes.files->fileNames().size()) {
            return;
        }
        // The file is printed once the browser has loaded it whole.
        auto done = std::make_shared<QMetaObject::Connection>();
        *done = connect(m_web, &common::WebView::documentComplete, this, [this, done](bool topLevel) {
            if (topLevel) {
                disconnect(*done);
                m_textMenu->print();
            }
        });
        m_web->navigate(text::printFileUrl(m_panes.files->folder(), m_panes.files->fileNames().at(i)));
    });
}

void MainWindow::connectBrowserEvents()
{
    common::WebView *web = m_web;
    connect(web, &common::WebView::downloadBegin, this, [web] { web->setSilent(true); });
    connect(web, &common::WebView::downloadComplete, this, [this, web] {
        web->setSilent(true);
        setWindowTitle(versionCaption() + QStringLiteral(" - ") + web->title());
        m_panes.combo1->setEditText(web->location());
    });
    connect(web, &common::WebView::titleChanged, this,
            [this](const QString &t) { setWindowTitle(versionCaption() + QStringLiteral(" - ") + t); });
    connect(web, &common::WebView::statusTextChanged, this, [this](const QString &text) {
        m_status->setPanel(3, text);
        if (m_panes.text3[0]->text().isEmpty()) {
            const QString filter = engine::filterFromStatusText(text);
            if (!filter.isEmpty()) {
                m_panes.text3[0]->setText(filter);
            }
        }
    });
    connect(web, &common::WebView::navigateComplete, this, [this] {
        if (m_settings->autoClosePopups()) {
            m_shell->browser()->blockPopups();
        }
    });
    // A link that wants a new window opens in place; a script's window without a link is dropped.
    connect(web, &common::WebView::newWindowRequested, this, [this](const QString &href) { loadAddress(href); });
    connect(web, &common::WebView::windowCloseRequested, this,
            [web] { web->navigate(QStringLiteral("about:blank")); });
}

void MainWindow::buildEditorMenus()
{
    TextMenuContext t;
    t.editor = m_panes.editor;
    t.prompter = m_ctx.prompter;
    t.web = m_web;
    t.webWidget = m_panes.browser;
    t.files = m_panes.files;
    t.browsers = m_ownBrowsers ? m_ownBrowsers.get() : m_setupBrowsers;
    t.outputFile = &m_outputFile;
    t.selectedFileName = [this] { return m_panes.files->selectedName(); };
    t.filePattern = [this] { return m_panes.files->pattern(); };
    t.suggestedFileName = [this] { return engine::fileNameForEditorText(m_ctx) + QStringLiteral(".txt"); };
    // The folder search moved on to another file: the file list follows it.
    t.fileOpened = [this](const QString &path) {
        m_panes.files->setSelectedIndex(int(m_panes.files->fileNames().indexOf(QFileInfo(path).fileName())));
    };
    t.addressText = [this] { return m_settings->text(engine::CollectionSettings::Text::StartAddress); };
    t.setAddressText = [this](const QString &url) { m_panes.combo1->setEditText(url); };
    t.versionCaption = versionCaption();
    m_textMenu = new TextMenu(t, this, *m_menus);
    // A file the user opens from the file list is the one the folder search may write back;
    // these run after the file pane's own handlers have loaded it.
    auto note = [this] {
        const QString name = m_panes.files->selectedName();
        if (!name.isEmpty()) {
            m_textMenu->noteEditorFile(m_panes.files->folder() + name);
        }
    };
    connect(m_panes.files->fileList(), &QListWidget::currentRowChanged, this, note);
    connect(m_panes.files->fileList(), &QListWidget::itemClicked, this, note);
}

bool MainWindow::event(QEvent *event)
{
    // Menu help texts go to panel 3.
    if (event->type() == QEvent::StatusTip) {
        if (m_status) {
            m_status->setPanel(3, static_cast<QStatusTipEvent *>(event)->tip());
        }
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With URLs in the list the task commands offer to save; a save that did not happen
    // keeps the window open.
    if (m_taskCommands->closeRequest()) {
        m_shell->windowClosing();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::startUp(const Setup &setup)
{
    resize(minimumSize().expandedTo(QSize(1100, 760)));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + int((area.height() - height()) / 2.5));
    }
    m_web->navigate(QStringLiteral("about:blank"));
    m_job.running = false;
    // The two texts both say the line is usable; the dial-up of the old systems has no
    // counterpart here.
    bool online = true;
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        online = QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
    }
    m_status->setPanel(2, online ? QStringLiteral("网络连接中") : QStringLiteral("网络已连接"));
    // The task submenu from the task file, then the address of a page open in a browser.
    m_taskCommands->load();
    m_urlCommands->collectBrowserAddresses();
    setWindowTitle(versionCaption());
    applyPaneOptions();
    if (setup.openStartPage && !m_panes.combo1->currentText().isEmpty()) {
        loadAddress(m_panes.combo1->currentText());
    }
    // Option 8, the menu help and what the first start carried over.
    m_shell->startUp();
    m_status->setNotice(3, m_carriedOver);
}

} // namespace quillmoss::shell
