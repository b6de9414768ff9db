/*
 * Builds the collector's main window: the address bar, URL list, file list, browser, marker and
 * naming fields, status panels and menus, then the collection driver, task and URL commands, text
 * menus and the application shell, and finally runs start-up. The constructor's order matters: the
 * models and the start folder come before the panes that show them, the menus before the settings
 * that read their actions, the settings before the tasks, and the shell before start-up. Widgets
 * reach the logic through m_ctx and the ports handed to the driver and commands; the window keeps
 * the layout, the always-on-top option, panel clicks and start-up for itself, and the shell does
 * the rest. Its event filter stands in for several widgets' own handling: the run button, the
 * address box's Enter, focus and drops, and the marker fields' focus fill.
 */
#include "collector/shell/main_window.h"

#include "collector/engine/article_handlers.h"
#include "collector/engine/collection_driver.h"
#include "collector/engine/input_aids.h"
#include "collector/engine/saving.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/media_modes.h"
#include "collector/shell/file_menu.h"
#include "collector/shell/file_pane.h"
#include "collector/shell/file_viewer.h"
#include "collector/shell/main_layout.h"
#include "collector/shell/main_shell.h"
#include "common/ui/message_prompter.h"
#include "collector/shell/editor_pane.h"
#include "collector/shell/status_panels.h"
#include "collector/shell/task_menu.h"
#include "collector/shell/task_window_port.h"
#include "collector/shell/text_menu.h"
#include "collector/shell/toolbar.h"
#include "collector/shell/twips.h"
#include "collector/shell/url_list_view.h"
#include "collector/shell/url_menu.h"
#include "collector/tasks/first_start.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_commands.h"
#include "common/app_folders.h"
#include "common/open_browsers.h"
#include "collector/shell/version.h"
#include "collector/shell/window_settings.h"
#include "collector/text/editor_commands.h"
#include "common/web/web_engine_page_view.h"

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

// The run button's caption doubles as the running state: onExecutePressed compares the text with
// this constant, and onRunningChanged switches between the two.
const QString kIdleCaption = QStringLiteral("执行命令(&G)");
const QString kRunningCaption = QStringLiteral("暂停命令(&G)");
// The web search of the filter field's Enter key; the text goes on unencoded.
const QString kSearchUrl = QStringLiteral("https://www.baidu.com/s?wd=");

// Builds control-array style object names, e.g. ("Frame1", 2) gives "Frame1_2"; topMenu and other
// lookups find widgets by these names.
QString indexedName(const QString &base, int index)
{
    return base + QLatin1Char('_') + QString::number(index);
}

QFrame *paneFrame(int index, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(indexedName(QStringLiteral("Frame1"), index));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// Adds a menu item whose object name is array_index and whose status tip becomes the menu help
// that event() sends to panel 3.
QAction *namedAction(QMenu *menu, const QString &array, int index, const QString &caption, const QString &help,
                     bool checkable = false, bool checked = false)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(indexedName(array, index));
    a->setStatusTip(help);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

// Separators get indexed names too, so the index slots of an array such as menuset stay filled;
// their status tip is a generic help hint.
QAction *namedSeparator(QMenu *menu, const QString &array, int index)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(indexedName(array, index));
    a->setStatusTip(QStringLiteral("F1帮助"));
    return a;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(Setup{}, parent) {}

// Each build step uses members the steps before it made, so the calls cannot be reordered: for
// instance buildCollection reads menu actions from buildMenus, buildTasks needs m_settings, and
// startUp needs m_shell.
MainWindow::MainWindow(const Setup &setup, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    buildModels(setup);
    assemblePanes();
    buildStatusBar();
    buildMenus();
    buildCollection();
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
    m_driver.reset();
    m_web->disconnect(this);
    m_cmdurl->removeEventFilter(this);
    m_combo1->lineEdit()->removeEventFilter(this);
    for (QLineEdit *edit : m_text3) {
        edit->removeEventFilter(this);
    }
    // m_browser is set to null so the file pane's browser-selection callback, which checks it,
    // returns an empty string instead of touching a deleted view.
    delete m_browser;
    m_browser = nullptr;
    delete m_web;
    m_web = nullptr;
}

engine::EditorBuffer &MainWindow::editor()
{
    return *m_editor;
}

engine::CollectionSettings &MainWindow::settings()
{
    return *m_settings;
}

// Finds a top menu by the object name buildMenus gave it, e.g. "menuurl"; a name that was never
// made gives nullptr.
QMenu *MainWindow::topMenu(const QString &name) const
{
    return menuBar()->findChild<QMenu *>(name);
}

QString MainWindow::programFolder()
{
    return common::folders::programFolder();
}

QString MainWindow::saveFolder() const
{
    return m_files->saveFolder();
}

void MainWindow::setSaveFolder(const QString &folder)
{
    m_files->setFolder(folder);
}

// ---- models and driver

void MainWindow::buildModels(const Setup &setup)
{
    m_urls = new tasks::UrlList(this);
    m_web = new common::WebEnginePageView(this);
    // An explicit save folder from the setup wins; only without one is the default save folder
    // used, and only then is it searched for earlier files below.
    m_startFolder = setup.saveFolder.isEmpty() ? common::folders::defaultSaveFolder() : setup.saveFolder;
    // Before the task menu is read: tasks kept where earlier versions kept them come along.
    m_carriedOver = tasks::carryOverEarlierFiles(
        {common::folders::earlierProgramFolder(), programFolder(), setup.saveFolder.isEmpty() ? m_startFolder : QString()});
    // The window owns a prompter only when the setup gave none; m_ctx.prompter points at whichever
    // one is used, and so does every port built from it later.
    if (!setup.prompter) {
        m_ownPrompter = std::make_unique<common::MessagePrompter>(this);
    }
    m_ctx.prompter = setup.prompter ? setup.prompter : m_ownPrompter.get();
}

void MainWindow::buildCollection()
{
    // The settings read their values live from these widgets and actions, so the panes and menus
    // must exist first; menuset 6, 11 and 12 and the reflow actions come from buildMenus.
    WindowSettings::Controls c;
    c.combo1 = m_combo1;
    c.text3 = m_text3;
    c.optname = m_optname;
    c.check1 = m_check1;
    c.autoClosePopups = m_menuset[6];
    c.mergeAfterCollect = m_menuset[11];
    c.waitFullLoad = m_menuset[12];
    c.reflow = m_dlcp;
    m_settings = std::make_unique<WindowSettings>(c);

    m_ctx.editor = m_editor;
    m_ctx.urls = m_urls;
    m_ctx.settings = m_settings.get();
    m_ctx.job = &m_job;
    m_ctx.status = m_status;
    m_ctx.files = m_files;
    // The file pane shows files in the editor or the image viewer and reports to the status bar.
    m_files->setEditor(m_editor);
    m_files->setStatus(m_status);
    m_files->setViewer(m_viewer);
    m_files->setPrompter(m_ctx.prompter);
    // The lambda checks m_browser each time, so once the destructor has cleared it the callback
    // gives an empty string.
    m_files->setBrowserSelection([this] { return m_browser ? m_browser->selectedText() : QString(); });
    // Only one of the editor and the image viewer is shown at a time: true means a picture is
    // open.
    connect(m_files, &FilePane::viewChanged, this, [this](bool image) {
        m_editor->setVisible(!image);
        m_viewer->setVisible(image);
    });
    m_fileMenus = new FileMenus(m_files, m_ctx.prompter, this);
    m_fileMenus->setEditor(m_editor);
    m_fileMenus->setStatus(m_status);
    m_fileMenus->setReflowOptions([this] { return m_settings->reflowOptions(); });
    // Returns (total, checked), e.g. five URLs with two ticked gives (5, 2); it is counted on each
    // call, so it follows later list changes.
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
    // The driver takes the context after every port is set, including web, clock and random; the
    // handlers and modes installed next register on it.
    m_driver = std::make_unique<engine::CollectionDriver>(m_ctx);
    engine::installArticleHandlers(*m_driver);
    modes::installDirectModes(*m_driver);
    modes::installMediaModes(*m_driver);
    // The driver's running state drives the run button's caption, which onExecutePressed reads
    // back to choose between the menu and pause.
    connect(m_driver.get(), &engine::CollectionDriver::runningChanged, this, &MainWindow::onRunningChanged);
}

void MainWindow::buildTasks(const Setup &setup)
{
    common::OpenBrowsers *browsers = setup.browsers;
    m_setupBrowsers = setup.browsers;
    // Without a browser list from the setup the window owns a Chromium one; buildEditorMenus later
    // picks whichever of the two is set.
    if (!browsers) {
        m_ownBrowsers = std::make_unique<common::ChromiumOpenBrowsers>();
        browsers = m_ownBrowsers.get();
    }
    // The task port's hooks let tasks set the save folder and forget the current output file
    // without reaching into the window.
    m_taskPort = std::make_unique<TaskWindowPort>(
        this, m_combo1, TaskWindowPort::Hooks{[this](const QString &folder) { setSaveFolder(folder); },
                                         [this] { m_outputFile.clear(); }});
    m_urlCommands = new tasks::UrlCommands(tasks::UrlPorts{m_urls, m_ctx.prompter, m_ctx.editor, m_ctx.settings,
                                                           m_ctx.files, m_web, browsers, m_taskPort.get()},
                                           this);
    m_taskCommands =
        new tasks::TaskCommands(tasks::TaskPorts{programFolder(), m_urls, m_ctx.prompter, m_ctx.editor, m_ctx.settings,
                                                 m_ctx.files, m_web, m_taskPort.get(), m_urlCommands},
                                this);
    auto *urlMenu = new UrlMenu(m_urlCommands, this, topMenu(QStringLiteral("menuurl")));
    // The URL menu's item 20 becomes the settings' clearListOnTocGrab switch, so the settings read
    // that action's checked state.
    m_settings->controls().clearListOnTocGrab = urlMenu->action(20);
    // The list view binds the import path box and its button here, because they were built in
    // buildUrlPane before the commands existed.
    auto *list = new UrlListView(m_list1, m_urls, m_urlCommands, urlMenu->menu());
    list->bindImport(m_cmdaddurl, m_text4);
    new TaskMenu(m_taskCommands, this, topMenu(QStringLiteral("mnfile")));
}

// ---- panes

void MainWindow::assemblePanes()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(3);
    outer->addWidget(buildTopBar());

    auto *body = new QHBoxLayout;
    body->setSpacing(3);
    auto *left = new QVBoxLayout;
    left->addWidget(buildUrlPane(), 1);
    left->addWidget(buildFilePane(), 1);
    auto *leftColumn = new QWidget(central);
    leftColumn->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    // Fixed width for the URL and file column; the right column takes all the remaining width
    // through its stretch factor of 1.
    leftColumn->setFixedWidth(249); // 3735 twips
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(buildBrowserPane(), 1);
    right->addWidget(buildMarkerBar());
    right->addWidget(buildEditorPane(), 1);
    right->addWidget(buildNamingBar());
    body->addWidget(leftColumn);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    // 14370 x 10110 twips, the smallest size of the window.
    setMinimumSize(twipsToPixels(MainLayout::kMinWidthTwips), twipsToPixels(MainLayout::kMinHeightTwips));
}

QWidget *MainWindow::buildTopBar()
{
    QFrame *bar = paneFrame(0, this);
    m_frames[0] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    auto *addressLabel = new QLabel(QStringLiteral("地址："), bar);
    // The address box is editable but NoInsert: Enter does not add history by itself;
    // addressEntered adds a URL only when it is new.
    m_combo1 = new QComboBox(bar);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setToolTip(QStringLiteral("输入目录页网址或文章起始页地址"));
    m_combo1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addressLabel->setBuddy(m_combo1);
    addressLabel->setObjectName(QStringLiteral("Label1_0"));
    addressLabel->setToolTip(QStringLiteral("点击此标签可解密右侧网址"));
    // Mouse tracking lets the event filter see moves without a pressed button, so hovering can put
    // a hint in panel 3.
    addressLabel->setMouseTracking(true);
    addressLabel->installEventFilter(this);
    m_label1 = addressLabel;

    auto *filterLabel = new QLabel(QStringLiteral("过滤关键字："), bar);
    m_text3[0] = new QLineEdit(bar);
    m_text3[0]->setToolTip(QStringLiteral("输入要提取的链接区别于同页网页中其它链接的特殊标志"));
    auto *nextLabel = new QLabel(QStringLiteral("下一页链接名称："), bar);
    m_text3[5] = new QLineEdit(bar);
    m_text3[5]->setToolTip(QStringLiteral("连续多页目录或文章页下一页链接的名称、提示或ID等"));

    m_cmdurl = new QPushButton(kIdleCaption, bar);
    m_cmdurl->setObjectName(QStringLiteral("Cmdurl"));
    m_cmdurl->setToolTip(QStringLiteral("执行指定的命令进行目录或文章的采集"));
    // A press of any mouse button acts; the button has no click action of its own.
    m_cmdurl->installEventFilter(this);

    row->addWidget(addressLabel);
    // Stretch factors 32, 25 and 20 share the spare width among the address, filter and next-page
    // fields in that ratio.
    row->addWidget(m_combo1, 32);
    row->addWidget(filterLabel);
    row->addWidget(m_text3[0], 25);
    row->addWidget(nextLabel);
    row->addWidget(m_text3[5], 20);
    row->addWidget(m_cmdurl);
    return bar;
}

QWidget *MainWindow::buildUrlPane()
{
    QFrame *pane = paneFrame(1, this);
    m_frames[1] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    m_list1 = new QListView(pane);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setModel(m_urls);
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->addWidget(m_list1);
    // The URL list file import: path box Text4 and its button Cmdaddurl.
    auto *importRow = new QHBoxLayout;
    m_text4 = new QLineEdit(pane);
    m_text4->setObjectName(QStringLiteral("Text4"));
    m_cmdaddurl = new QPushButton(QStringLiteral("导入(&A)"), pane);
    m_cmdaddurl->setObjectName(QStringLiteral("Cmdaddurl"));
    importRow->addWidget(m_text4, 1);
    importRow->addWidget(m_cmdaddurl);
    box->addLayout(importRow);
    // The current entry is the list's selection, both ways.
    connect(m_urls, &tasks::UrlList::currentChanged, this, [this](int i) {
        const QModelIndex idx = m_urls->index(i, 0);
        m_list1->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        if (idx.isValid()) {
            m_list1->scrollTo(idx);
        }
    });
    connect(m_list1, &QListView::clicked, this, [this](const QModelIndex &idx) {
        // Clicking the row that is already current does nothing, so currentChanged is not sent
        // again for the same row.
        if (idx.isValid() && idx.row() != m_urls->currentIndex()) {
            m_urls->setCurrentIndex(idx.row());
        }
    });
    return pane;
}

QWidget *MainWindow::buildFilePane()
{
    QFrame *pane = paneFrame(2, this);
    m_frames[2] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    m_files = new FilePane(pane);
    // m_startFolder was set in buildModels, which is why models are built before the panes.
    m_files->setFolder(m_startFolder);
    box->addWidget(m_files);
    return pane;
}

QWidget *MainWindow::buildBrowserPane()
{
    QFrame *pane = paneFrame(3, this);
    m_frames[3] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    m_browser = new QWebEngineView(pane);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // The view shows the page of m_web rather than one of its own, so the view and m_web share a
    // single page; the destructor deletes the view first for that reason.
    m_browser->setPage(m_web->page());
    box->addWidget(m_browser);
    return pane;
}

QWidget *MainWindow::buildMarkerBar()
{
    QFrame *bar = paneFrame(4, this);
    m_frames[4] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    m_text3[1] = new QLineEdit(bar);
    m_text3[1]->setToolTip(QStringLiteral("正文起始标志或采集图片时的最小宽度值，可选"));
    m_text3[2] = new QLineEdit(bar);
    m_text3[2]->setToolTip(QStringLiteral("正文结束标志或采集图片时的最小高度值，可选"));
    m_check1[0] = new QCheckBox(QStringLiteral("去除网页干扰码"), bar);
    m_check1[0]->setToolTip(QStringLiteral("去除网页上隐藏的随机乱码，有可能漏掉文字"));
    m_check1[1] = new QCheckBox(QStringLiteral("段落重排"), bar);
    m_check1[1]->setToolTip(QStringLiteral("采集后进行段落重排"));
    m_cmdtxt = new QPushButton(QStringLiteral("获取文章(&Q)"), bar);
    m_cmdtxt->setObjectName(QStringLiteral("Cmdtxt"));
    m_cmdtxt->setToolTip(QStringLiteral("使用左侧的提取关键字测试获取上面显示的网页的文字"));
    for (int i = 0; i < 2; ++i) {
        m_check1[size_t(i)]->setObjectName(indexedName(QStringLiteral("Check1"), i));
        // clicked only fires on user clicks, not on setChecked, so mirroring from the menu side
        // cannot bounce back here.
        connect(m_check1[size_t(i)], &QCheckBox::clicked, this, [this] { mirrorReflowOption(true); });
    }
    connect(m_cmdtxt, &QPushButton::clicked, this, [this] { engine::runTestExtraction(m_ctx); });

    row->addWidget(new QLabel(QStringLiteral("正文起始："), bar));
    row->addWidget(m_text3[1], 1);
    row->addWidget(new QLabel(QStringLiteral("正文结束："), bar));
    row->addWidget(m_text3[2], 1);
    row->addWidget(m_check1[0]);
    row->addWidget(m_check1[1]);
    row->addWidget(m_cmdtxt);
    return bar;
}

QWidget *MainWindow::buildEditorPane()
{
    // The editor pane: the logic reaches it only as an EditorBuffer (m_ctx.editor).
    QFrame *pane = paneFrame(5, this);
    m_frames[5] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    m_editor = new EditorPane(pane);
    box->addWidget(m_editor);
    // The image viewer takes the editor's place while a picture is shown.
    m_viewer = new FileViewer(pane);
    m_viewer->hide();
    box->addWidget(m_viewer);
    return pane;
}

QWidget *MainWindow::buildNamingBar()
{
    QFrame *bar = paneFrame(6, this);
    m_frames[6] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    m_text3[3] = new QLineEdit(bar);
    m_text3[3]->setToolTip(QStringLiteral("标题或文件名提取起始标志，可选"));
    m_text3[4] = new QLineEdit(bar);
    m_text3[4]->setToolTip(QStringLiteral("标题或文件名提取结束标志，可选"));
    // The four naming choices are the file name source: the address, the title, the body, or a
    // sequence number.
    const std::array<QString, 4> names{QStringLiteral("网址"), QStringLiteral("标题"), QStringLiteral("正文"),
                                       QStringLiteral("以序号为文件名")};
    row->addWidget(new QLabel(QStringLiteral("标题起始："), bar));
    row->addWidget(m_text3[3], 1);
    row->addWidget(new QLabel(QStringLiteral("标题结束："), bar));
    row->addWidget(m_text3[4], 1);
    for (int i = 0; i < 4; ++i) {
        auto *option = new QRadioButton(names[size_t(i)], bar);
        option->setObjectName(indexedName(QStringLiteral("Optname"), i));
        m_optname[size_t(i)] = option;
        row->addWidget(option);
    }
    // The title is the default naming choice.
    m_optname[1]->setChecked(true);
    m_cmdsave = new QPushButton(QStringLiteral("保存文章(&S)"), bar);
    m_cmdsave->setObjectName(QStringLiteral("Cmdsave"));
    m_cmdsave->setToolTip(QStringLiteral("保存当前编辑区文本"));
    connect(m_cmdsave, &QPushButton::clicked, this, [this] { engine::SaveEditorText(m_ctx); });
    row->addWidget(m_cmdsave);

    // Named only here because Text3 fields 0 and 5 come from the top bar and 1 and 2 from the
    // marker bar; assemblePanes builds those before this bar, so all six exist.
    for (int i = 0; i < 6; ++i) {
        m_text3[size_t(i)]->setObjectName(indexedName(QStringLiteral("Text3"), i));
    }
    return bar;
}

void MainWindow::buildStatusBar()
{
    m_status = new StatusPanels(this);
    setStatusBar(m_status);
    // Panels 1 and 2 toggle options 2 and 3 (panel + 1), e.g. panel 1 triggers the browser option;
    // other panels are ignored here.
    m_status->onPanelClicked = [this](int panel) {
        if (panel == 1 || panel == 2) {
            m_menuset[size_t(panel + 1)]->trigger();
        }
    };
}

// ---- menus

void MainWindow::buildMenus()
{
    // Each entry pairs the object name and caption of a top menu with the member that fills it;
    // the array order is the menu bar order.
    struct Top {
        const char16_t *name;
        const char16_t *caption;
        void (MainWindow::*build)(QMenu *);
    };
    const Top tops[] = {
        {u"mnfile", u"文件(&W)", &MainWindow::buildTaskMenu},     {u"menuurl", u"网址(&N)", &MainWindow::buildUrlMenu},
        {u"mnieview", u"浏览(&E)", &MainWindow::buildBrowseMenu}, {u"menutxt", u"文本(&T)", &MainWindow::buildTextMenu},
        {u"menuset", u"选项(&O)", &MainWindow::buildOptionsMenu}, {u"menuhelp", u"帮助(&H)", &MainWindow::buildHelpMenu},
    };
    // The object names set here are the ones topMenu looks up later, e.g. "mnfile" and "menuurl"
    // in buildTasks.
    for (const Top &t : tops) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf16(t.caption));
        menu->setObjectName(QString::fromUtf16(t.name));
        (this->*t.build)(menu);
    }
}

void MainWindow::buildTaskMenu(QMenu *)
{
    // Tasks and printing go here.
}

void MainWindow::buildUrlMenu(QMenu *)
{
    // The URL list's menu goes here; it sets clearListOnTocGrab's action on the settings.
}

void MainWindow::buildBrowseMenu(QMenu *)
{
    // The browser commands go here.
}

void MainWindow::buildTextMenu(QMenu *menu)
{
    // Items 0 to 12 (editor commands) come before these two.
    const QString array = QStringLiteral("menutxt");
    // Index 13 keeps this item's slot after the editor items 0 to 12 in the menutxt naming.
    QAction *reflow = namedAction(menu, array, 13, QStringLiteral("一键段落重排(&P)"),
                                  QStringLiteral("按段落重排选项中选定项目对文本进行段落重排"));
    reflow->setShortcut(QKeySequence(Qt::Key_F2));
    connect(reflow, &QAction::triggered, this, &MainWindow::reflowEditor);

    m_menudlcp = new QMenu(QStringLiteral("段落重排选项(&O)"), menu);
    m_menudlcp->setObjectName(QStringLiteral("menudlcp"));
    QAction *options = menu->addMenu(m_menudlcp);
    options->setObjectName(indexedName(array, 14));
    options->setStatusTip(QStringLiteral("段落重排选项设置"));

    const std::array<std::pair<QString, QString>, 7> items{{
        {QStringLiteral("删除多余空行(&l)"), QStringLiteral("段落重排时删除文中多余的空行")},
        {QStringLiteral("删除行首空格(&K)"), QStringLiteral("段落重排时删除文中行首多余空格")},
        {QStringLiteral("删除行尾空格(&W)"), QStringLiteral("段落重排时删除文中行尾多余空格")},
        {QStringLiteral("所有段首加空格(&A)"), QStringLiteral("段落重排时在所有段首加两个字符的空格")},
        {QStringLiteral("按段首空格重排(&P)"), QStringLiteral("段落重排时按段首空格分段重排")},
        {QString(), QString()},
        {QStringLiteral("文本抓取后自动重排(&C)"), QStringLiteral("批量抓取的文本在保存前自动进行段落重排")},
    }};
    // Slot 5 is a separator so indexes 0 to 6 keep their positions; items 0 to 4 start ticked and
    // the auto-reflow item 6 starts clear (i != 6).
    for (int i = 0; i < 7; ++i) {
        if (i == 5) {
            m_dlcp[5] = namedSeparator(m_menudlcp, QStringLiteral("menudlcp"), 5);
            continue;
        }
        m_dlcp[size_t(i)] =
            namedAction(m_menudlcp, QStringLiteral("menudlcp"), i, items[size_t(i)].first, items[size_t(i)].second,
                        true, i != 6);
        // Each reflow option click mirrors item 6 to the check box; for items 0 to 4 that is a
        // no-op copy of an unchanged state.
        connect(m_dlcp[size_t(i)], &QAction::triggered, this, [this] { mirrorReflowOption(false); });
    }
    m_dlcp[6]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
}

void MainWindow::buildOptionsMenu(QMenu *menu)
{
    const QString array = QStringLiteral("menuset");
    // 0: the clipboard monitor's submenu.
    auto *clip = new QMenu(QStringLiteral("监视剪切板(&C)"), menu);
    clip->setObjectName(QStringLiteral("menuclip"));
    // addMenu returns the submenu's action, which is what sits in slot 0 of the options array.
    m_menuset[0] = menu->addMenu(clip);
    m_menuset[0]->setObjectName(indexedName(array, 0));
    m_menuset[1] = namedSeparator(menu, array, 1);
    m_menuset[2] = namedAction(menu, array, 2, QStringLiteral("显示网页浏览框(&W)"),
                               QStringLiteral("显示或不显示网页浏览框"), true, true);
    m_menuset[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_menuset[3] = namedAction(menu, array, 3, QStringLiteral("显示文本编辑框(&B)"),
                               QStringLiteral("显示或不显示文本编辑框"), true, true);
    m_menuset[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_menuset[4] = namedAction(menu, array, 4, QStringLiteral("窗口始终置顶(&T)"),
                               QStringLiteral("使窗口保持在其它窗口之前"), true);
    m_menuset[5] = namedAction(menu, array, 5, QStringLiteral("最小化到拖盘区(&L)"),
                               QStringLiteral("使窗口在最小化后不显示在任务栏而躲到拖盘区"), true);
    m_menuset[5]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_menuset[6] = namedAction(menu, array, 6, QStringLiteral("自动关闭弹出窗口(&K)"),
                               QStringLiteral("在批量抓取项目时遇弹出窗口自动关闭"), true);
    m_menuset[7] = namedAction(menu, array, 7, QStringLiteral("自动清除IE缓存(&H)"),
                               QStringLiteral("在批量抓取每一个项目后自动清除IE缓存"), true);
    m_menuset[8] = namedAction(menu, array, 8, QStringLiteral("禁止加载图片(&P)"),
                               QStringLiteral("打开网页时不下载图片，这样在采集文字时会加快采集速度"), true);
    m_menuset[9] = namedSeparator(menu, array, 9);

    m_menuzqfs = new QMenu(QStringLiteral("采集内容及方式(&M)"), menu);
    m_menuzqfs->setObjectName(QStringLiteral("menuzqfs"));
    m_menuset[10] = menu->addMenu(m_menuzqfs);
    m_menuset[10]->setObjectName(indexedName(array, 10));
    m_menuset[10]->setStatusTip(QStringLiteral("选择并执行指定的采集任务"));
    // Each mode captures its own index i, so the menu position is the CollectionMode passed to the
    // driver.
    for (int i = 0; i < engine::kModeCount; ++i) {
        const engine::ModeInfo &info = engine::modeInfo(CollectionMode(i));
        QAction *a = namedAction(m_menuzqfs, QStringLiteral("menuzqfs"), i, info.caption, info.helpText);
        connect(a, &QAction::triggered, this, [this, i] { m_driver->StartCollection(CollectionMode(i)); });
    }
    m_menuset[11] = namedAction(menu, array, 11, QStringLiteral("采集后合并保存(&O)"),
                                QStringLiteral("采集后的内容追加到文末合并为一个文件保存"), true);
    m_menuset[12] = namedAction(menu, array, 12, QStringLiteral("网页加载完再采集(&F)"),
                                QStringLiteral("等待网页加载完再采集需要的内容，这样可能会有漏采的，一般不选择"), true,
                                true);

    // Only options 2 to 4 are handled by the window; the other options belong to the shell or are
    // read by the settings.
    for (int i : {2, 3, 4}) {
        connect(m_menuset[size_t(i)], &QAction::triggered, this, [this, i] { onOptionsClicked(i); });
    }
}

void MainWindow::buildHelpMenu(QMenu *)
{
    // The help menu goes here.
}

// ---- behaviour

void MainWindow::onOptionsClicked(int index)
{
    switch (index) {
    case 2:
    case 3:
        applyPaneOptions();
        // One half of the window is always shown.
        if (!m_menuset[2]->isChecked() && !m_menuset[3]->isChecked()) {
            m_menuset[size_t(index == 2 ? 3 : 2)]->trigger();
        }
        break;
    case 4: {
        const bool wasVisible = isVisible();
        // Changing window flags hides a visible top-level widget in Qt, so the window is shown
        // again when it was visible.
        setWindowFlag(Qt::WindowStaysOnTopHint, m_menuset[4]->isChecked());
        if (wasVisible) {
            show();
        }
        break;
    }
    default:
        break;
    }
}

void MainWindow::applyPaneOptions()
{
    const bool browser = m_menuset[2]->isChecked();
    const bool text = m_menuset[3]->isChecked();
    // Both off is a passing state during onOptionsClicked; the layout is left as it was until one
    // half is ticked again.
    if (!browser && !text) {
        return;
    }
    // The top bar, frame 0, is never hidden; the URL pane follows the browser and the file pane
    // the editor, and the marker bar shows only when both halves are shown.
    m_frames[1]->setVisible(browser);
    m_frames[2]->setVisible(text);
    m_frames[3]->setVisible(browser);
    m_frames[4]->setVisible(browser && text);
    m_frames[5]->setVisible(text);
    m_frames[6]->setVisible(text);
}

void MainWindow::onExecutePressed()
{
    // Idle pops up the collection modes menu at the mouse; while a job runs the same button pauses
    // it.
    if (m_cmdurl->text() == kIdleCaption) {
        m_menuzqfs->popup(QCursor::pos());
    } else {
        m_driver->PauseCollection();
    }
}

void MainWindow::onRunningChanged(bool running)
{
    m_cmdurl->setText(running ? kRunningCaption : kIdleCaption);
}

void MainWindow::mirrorReflowOption(bool fromCheckBox)
{
    // Keeps the marker bar's reflow check box and the menu's auto-reflow item 6 equal, copying
    // from whichever side was clicked.
    if (fromCheckBox) {
        m_dlcp[6]->setChecked(m_check1[1]->isChecked());
    } else {
        m_check1[1]->setChecked(m_dlcp[6]->isChecked());
    }
}

void MainWindow::reflowEditor()
{
    // Reflows the whole editor text with the current reflow options and replaces it; the selection
    // is not used.
    m_editor->setText(common::ReflowText(m_editor->text(), m_settings->reflowOptions(), common::kCollectorMarker));
}

void MainWindow::loadAddress(const QString &url)
{
    // Empty addresses are ignored, which also covers a new-window request without a link.
    if (!url.isEmpty()) {
        m_web->navigate(url);
    }
}

void MainWindow::addressEntered()
{
    const QString url = m_combo1->currentText();
    loadAddress(url);
    // History gets the address only if no entry matches it exactly and with the same case; the
    // edit text is set back to the typed URL after the insert.
    if (m_combo1->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_combo1->addItem(url);
        m_combo1->setEditText(url);
    }
}

void MainWindow::buildShell()
{
    // Toolbar, the browse, help and clipboard menus with the rest of the menu items, menu
    // help, tray, basket and the options 5 to 8; panes and panels stay the window's.
    ShellParts parts;
    parts.window = this;
    parts.ctx = m_ctx;
    parts.page = m_web->page();
    parts.driver = m_driver.get();
    // With this set the shell leaves pane layout, staying on top, panel clicks and start-up steps
    // to this window, which calls finishStartUp itself.
    parts.windowRunsStartUp = true;
    m_shell = new MainShell(parts);
    // A chapter the clipboard monitor saved is no longer the editor's file.
    connect(m_shell, &MainShell::outputFileCleared, this, [this] { m_outputFile.clear(); });

    // The file buttons of the toolbar act on the file list's selection.
    Toolbar *toolbar = m_shell->toolbar();
    // Position 17 opens the selected file only when the file list has a selection.
    toolbar->route(17, [this] {
        if (m_files->selectedIndex() >= 0) {
            m_files->openSelectedFile();
        }
    });
    toolbar->route(19, [this] {
        const int i = m_files->selectedIndex();
        // The index is checked against the current file names, since the selection can outlast a
        // list that has shrunk.
        if (i < 0 || i >= m_files->fileNames().size()) {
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
        m_web->navigate(text::printFileUrl(m_files->folder(), m_files->fileNames().at(i)));
    });
}

void MainWindow::connectBrowserEvents()
{
    common::WebView *web = m_web;
    // Silent mode is switched on at both the start and the end of every download.
    connect(web, &common::WebView::downloadBegin, this, [web] { web->setSilent(true); });
    connect(web, &common::WebView::downloadComplete, this, [this, web] {
        web->setSilent(true);
        setWindowTitle(versionCaption() + QStringLiteral(" - ") + web->title());
        m_combo1->setEditText(web->location());
    });
    connect(web, &common::WebView::titleChanged, this,
            [this](const QString &t) { setWindowTitle(versionCaption() + QStringLiteral(" - ") + t); });
    connect(web, &common::WebView::statusTextChanged, this, [this](const QString &text) {
        m_status->setPanel(3, text);
        // The filter field is only filled while empty, so text the user typed is never overwritten
        // by link hover text.
        if (m_text3[0]->text().isEmpty()) {
            const QString filter = engine::filterFromStatusText(text);
            if (!filter.isEmpty()) {
                m_text3[0]->setText(filter);
            }
        }
    });
    connect(web, &common::WebView::navigateComplete, this, [this, web] {
        // When auto-close is on, each finished navigation clears the page's alert, confirm, dialog
        // and window.open functions by script.
        if (m_settings->autoClosePopups()) {
            for (const char16_t *statement : {u"window.alert=null;", u"window.confirm=null;",
                                              u"window.showModaldialog=null;", u"window.open=null;"}) {
                web->runScript(QString::fromUtf16(statement));
            }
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
    t.editor = m_editor;
    t.prompter = m_ctx.prompter;
    t.web = m_web;
    t.webWidget = m_browser;
    t.files = m_files;
    // The same browser list buildTasks chose: the window's own when it made one, else the setup's.
    t.browsers = m_ownBrowsers ? m_ownBrowsers.get() : m_setupBrowsers;
    t.outputFile = &m_outputFile;
    t.selectedFileName = [this] { return m_files->selectedName(); };
    t.filePattern = [this] { return m_files->pattern(); };
    // The folder search moved on to another file: the file list follows it.
    t.fileOpened = [this](const QString &path) {
        // A name not in the list gives -1 from indexOf, which is passed on as no selection.
        m_files->setSelectedIndex(int(m_files->fileNames().indexOf(QFileInfo(path).fileName())));
    };
    t.addressText = [this] { return m_combo1->currentText(); };
    t.setAddressText = [this](const QString &url) { m_combo1->setEditText(url); };
    t.versionCaption = versionCaption();
    m_textMenu = new TextMenu(t, this);
    // A file the user opens from the file list is the one the folder search may write back;
    // these run after the file pane's own handlers have loaded it.
    if (auto *list = m_files->findChild<QListWidget *>(QStringLiteral("File1"))) {
        auto note = [this] {
            const QString name = m_files->selectedName();
            if (!name.isEmpty()) {
                m_textMenu->noteEditorFile(m_files->folder() + name);
            }
        };
        connect(list, &QListWidget::currentRowChanged, this, note);
        connect(list, &QListWidget::itemClicked, this, note);
    }
}

void MainWindow::connectInputAids()
{
    m_combo1->lineEdit()->installEventFilter(this);
    m_combo1->lineEdit()->setAcceptDrops(true);
    // Picking a history entry loads it straight away.
    connect(m_combo1, &QComboBox::activated, this, [this](int i) { loadAddress(m_combo1->itemText(i)); });
    for (QLineEdit *edit : m_text3) {
        edit->installEventFilter(this);
    }
}

void MainWindow::markerFocused(int index)
{
    QLineEdit *field = m_text3[size_t(index)];
    if (!field->text().isEmpty()) {
        // After the mouse press that gave the focus, or it would undo the selection.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
        return;
    }
    // The filter field is filled from the address box only, without looking at the page.
    if (index == 0) {
        if (!m_combo1->currentText().isEmpty()) {
            field->setText(engine::filterFromAddress(m_combo1->currentText()));
        }
        return;
    }
    QStringList others;
    // Fields 1 to 4 other than this one are passed on so the fill can take their values into
    // account.
    for (int i = 1; i <= 4; ++i) {
        if (i != index) {
            others.append(m_text3[size_t(i)]->text());
        }
    }
    const QString editorSelection = m_editor->selectedText();
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.selection = true;
    QPointer<QLineEdit> target(field);
    // The capture is asynchronous: the callback skips the fill if the field is gone or the user
    // has typed into it meanwhile.
    m_web->capture(spec, [target, index, others, editorSelection](const common::PageSnapshot &page) {
        if (!target || !target->text().isEmpty()) {
            return;
        }
        const engine::MarkerFill fill =
            engine::markerFieldFill(index, page.selectionText, page.selectionHtml, others, editorSelection);
        if (fill.tooltip) {
            target->setToolTip(*fill.tooltip);
        }
        if (fill.text) {
            target->setText(*fill.text);
        }
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Nothing happens on the label until the text menu exists; hover puts a hint in panel 3 and a
    // release pops up the URL decode menu.
    if (watched == m_label1 && m_textMenu) {
        if (type == QEvent::MouseMove && m_status) {
            m_status->setPanel(3, QStringLiteral("点击此标签可解密右侧输入框中的加密的网址"));
        } else if (type == QEvent::MouseButtonRelease) {
            m_textMenu->popupUrlDecode(QCursor::pos());
            return true;
        }
    }
    // Any mouse button press runs the button; release and double click are swallowed so
    // QPushButton never emits clicked on its own.
    if (watched == m_cmdurl && type == QEvent::MouseButtonPress) {
        onExecutePressed();
        return true;
    }
    if (watched == m_cmdurl && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        return true;
    }

    QLineEdit *address = m_combo1 ? m_combo1->lineEdit() : nullptr;
    if (watched == address) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                addressEntered();
                return true;
            }
        } else if (type == QEvent::FocusIn && address->text().isEmpty()) {
            common::CaptureSpec spec;
            spec.bodyText = false;
            spec.selection = true;
            QPointer<QComboBox> combo(m_combo1);
            m_web->capture(spec, [combo](const common::PageSnapshot &page) {
                const QString url = engine::addressFromSelectionHtml(page.selectionHtml);
                if (combo && combo->currentText().isEmpty() && !url.isEmpty()) {
                    combo->setEditText(url);
                }
            });
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
                // Accepting drag enter and move is what lets the drop reach this filter.
                drag->acceptProposedAction();
                return true;
            }
        } else if (type == QEvent::Drop) {
            const QMimeData *data = static_cast<QDropEvent *>(event)->mimeData();
            if (data->hasUrls() && data->urls().first().isLocalFile()) {
                for (const QUrl &url : data->urls()) {
                    const QString path = QDir::fromNativeSeparators(url.toLocalFile());
                    m_combo1->setEditText(QStringLiteral("file:///") + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
                    loadAddress(m_combo1->currentText());
                }
            } else if (data->hasText()) {
                m_combo1->setEditText(data->text());
            }
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }

    for (int i = 0; i < 6; ++i) {
        if (watched != m_text3[size_t(i)]) {
            continue;
        }
        if (type == QEvent::FocusIn) {
            markerFocused(i);
        } else if (i == 0 && type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter in the filter field searches the web for its text, e.g. "abc" loads the search
            // URL plus "abc"; text with a slash is left to the line edit.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_text3[0]->text().contains(QLatin1Char('/'))) {
                loadAddress(kSearchUrl + m_text3[0]->text());
                return true;
            }
        } else if (i == 0 && type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasText()) {
                m_text3[0]->setText(drop->mimeData()->text());
                drop->acceptProposedAction();
                return true;
            }
        }
        break;
    }
    return QMainWindow::eventFilter(watched, event);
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
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::startUp(const Setup &setup)
{
    // The size is at least the minimum and at least 1100 x 760.
    resize(minimumSize().expandedTo(QSize(1100, 760)));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred across, and placed a bit above the middle: with 1040 pixels of height and a
        // 760-pixel window the top gap is 280 / 2.5 = 112 rather than 140.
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
    if (setup.openStartPage && !m_combo1->currentText().isEmpty()) {
        loadAddress(m_combo1->currentText());
    }
    // Menu help texts for every item made by now, the editor menu's key name, option 8.
    m_shell->finishStartUp(setup.openStartPage);
    m_status->setNotice(3, m_carriedOver);
}

} // namespace quillmoss::shell
