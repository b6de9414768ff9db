/*
 * Builds the main window's widget tree and keeps pointers to the controls the window wires later.
 * `build` stores the window, URL model, web page and start folder, then `assemble` stacks the top
 * bar over a body row. That row holds a fixed-width left column (URL pane over file pane) beside a
 * stretching right column (browser pane, marker bar, editor pane, naming bar). Each builder makes
 * one numbered frame through `paneFrame`, stores it in `frames`, and fills the public control
 * pointers. `showHalves` relies on those frames, so it may only be called after `build`.
 */
#include "collector/shell/window/main_panes.h"

#include "collector/shell/panes/editor_pane.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/panes/file_viewer.h"
#include "collector/shell/panes/url_list_view.h"
#include "collector/shell/twips.h"
#include "collector/shell/window/main_layout.h"
#include "collector/tasks/url_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace quillmoss::shell {

namespace {

// Joins base, underscore and decimal index, so `indexedName("Optname", 2)` gives "Optname_2" and
// index 0 of "Frame1" gives "Frame1_0".
QString indexedName(const QString &base, int index)
{
    return base + QLatin1Char('_') + QString::number(index);
}

// Every pane and bar is a styled-panel frame named `Frame1_<index>`; each caller also stores it in
// `frames[index]`, which `showHalves` reads.
QFrame *paneFrame(int index, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(indexedName(QStringLiteral("Frame1"), index));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

} // namespace

// Both captions carry the same &G mnemonic, so Alt+G reaches the execute button whether idle or
// running; the window compares the button's text with `kIdleCaption` to choose between starting
// and pausing.
const QString MainPanes::kIdleCaption = QStringLiteral("执行命令(&G)");
const QString MainPanes::kRunningCaption = QStringLiteral("暂停命令(&G)");

// The builders read `m_window`, `m_urls`, `m_page` and `m_startFolder`, so these are set before
// `assemble`; until `build` runs, every public pointer is null.
void MainPanes::build(QMainWindow *window, tasks::UrlList *urls, QWebEnginePage *page, const QString &startFolder)
{
    m_window = window;
    m_urls = urls;
    m_page = page;
    m_startFolder = startFolder;
    assemble();
}

void MainPanes::showHalves(bool browserHalf, bool editorHalf)
{
    // With both halves off, the current arrangement is left as it is; the window's option handler
    // then triggers the other half, so one half stays visible.
    if (!browserHalf && !editorHalf) {
        return;
    }
    // Frames 1 and 3 (URL pane, browser) follow the browser half; frames 2, 5 and 6 (file pane,
    // editor pane, naming bar) follow the editor half; the marker bar shows only with both. For
    // example, browser only shows frames 1 and 3 and hides 2, 4, 5 and 6.
    frames[1]->setVisible(browserHalf);
    frames[2]->setVisible(editorHalf);
    frames[3]->setVisible(browserHalf);
    frames[4]->setVisible(browserHalf && editorHalf);
    frames[5]->setVisible(editorHalf);
    frames[6]->setVisible(editorHalf);
    // The panes take their new places at once, not at the next turn of the event loop.
    for (QWidget *w : {frames[1]->parentWidget(), m_window->centralWidget()}) {
        if (QLayout *layout = w ? w->layout() : nullptr) {
            layout->activate();
        }
    }
}

void MainPanes::assemble()
{
    auto *central = new QWidget(m_window);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(3);
    outer->addWidget(buildTopBar());

    auto *body = new QHBoxLayout;
    body->setSpacing(3);
    auto *left = new QVBoxLayout;
    // Equal stretch splits the column between the URL and file panes; when one is hidden the other
    // takes the whole height.
    left->addWidget(buildUrlPane(), 1);
    left->addWidget(buildFilePane(), 1);
    auto *leftColumn = new QWidget(central);
    leftColumn->setLayout(left);
    // The file pane sits right below the URL list, as the design places them.
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    // This width is written in pixels directly, while the minimum window size below goes through
    // `twipsToPixels`.
    leftColumn->setFixedWidth(249); // 3735 twips
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    // Browser and editor panes share the spare height equally; the two bars between and below them
    // keep their natural height.
    right->addWidget(buildBrowserPane(), 1);
    right->addWidget(buildMarkerBar());
    right->addWidget(buildEditorPane(), 1);
    right->addWidget(buildNamingBar());
    body->addWidget(leftColumn);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    // The window takes ownership of the central widget and, through it, of every pane built here.
    m_window->setCentralWidget(central);
    // 14370 x 10110 twips, the smallest size of the window.
    m_window->setMinimumSize(twipsToPixels(MainLayout::kMinWidthTwips), twipsToPixels(MainLayout::kMinHeightTwips));
}

QWidget *MainPanes::buildTopBar()
{
    QFrame *bar = paneFrame(0, m_window);
    frames[0] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    auto *addressLabel = new QLabel(QStringLiteral("地址："), bar);
    combo1 = new QComboBox(bar);
    combo1->setObjectName(QStringLiteral("Combo1"));
    combo1->setEditable(true);
    // The combo adds no entries on Enter; the window's `addressEntered` adds a URL only when an
    // exact, case-sensitive match is absent.
    combo1->setInsertPolicy(QComboBox::NoInsert);
    combo1->setToolTip(QStringLiteral("输入目录页网址或文章起始页地址"));
    combo1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addressLabel->setBuddy(combo1);
    addressLabel->setObjectName(QStringLiteral("Label1_0"));
    addressLabel->setToolTip(QStringLiteral("点击此标签可解密右侧网址"));
    // Mouse tracking delivers move events without a pressed button; the label is published only as
    // a `QObject` in `label1`.
    addressLabel->setMouseTracking(true);
    label1 = addressLabel;

    auto *filterLabel = new QLabel(QStringLiteral("过滤关键字："), bar);
    // The six Text3 edits are spread over three bars: 0 and 5 here, 1 and 2 in the marker bar, 3
    // and 4 in the naming bar. All six are named together at the end of `buildNamingBar`.
    text3[0] = new QLineEdit(bar);
    text3[0]->setToolTip(QStringLiteral("输入要提取的链接区别于同页网页中其它链接的特殊标志"));
    auto *nextLabel = new QLabel(QStringLiteral("下一页链接名称："), bar);
    text3[5] = new QLineEdit(bar);
    text3[5]->setToolTip(QStringLiteral("连续多页目录或文章页下一页链接的名称、提示或ID等"));

    cmdurl = new QPushButton(kIdleCaption, bar);
    cmdurl->setObjectName(QStringLiteral("Cmdurl"));
    cmdurl->setToolTip(QStringLiteral("执行指定的命令进行目录或文章的采集"));

    row->addWidget(addressLabel);
    // Stretch factors 32:25:20 share spare width between address, filter and next-page boxes;
    // labels and button keep their natural width.
    row->addWidget(combo1, 32);
    row->addWidget(filterLabel);
    row->addWidget(text3[0], 25);
    row->addWidget(nextLabel);
    row->addWidget(text3[5], 20);
    row->addWidget(cmdurl);
    return bar;
}

QWidget *MainPanes::buildUrlPane()
{
    QFrame *pane = paneFrame(1, m_window);
    frames[1] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    list1 = new UrlListBox(pane);
    list1->setObjectName(QStringLiteral("List1"));
    list1->setModel(m_urls);
    list1->setSelectionMode(QAbstractItemView::SingleSelection);
    list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->addWidget(list1);
    // The URL list file import: path box Text4 and its button Cmdaddurl.
    auto *importRow = new QHBoxLayout;
    text4 = new QLineEdit(pane);
    text4->setObjectName(QStringLiteral("Text4"));
    cmdaddurl = new QPushButton(QStringLiteral("导入(&A)"), pane);
    cmdaddurl->setObjectName(QStringLiteral("Cmdaddurl"));
    importRow->addWidget(text4, 1);
    importRow->addWidget(cmdaddurl);
    box->addLayout(importRow);
    // A click only moves the model's current row when it differs, and invalid indexes are ignored;
    // the window is the context, so the connection ends with it.
    QObject::connect(list1, &QListView::clicked, m_window, [this](const QModelIndex &idx) {
        if (idx.isValid() && idx.row() != m_urls->currentIndex()) {
            m_urls->setCurrentIndex(idx.row());
        }
    });
    return pane;
}

QWidget *MainPanes::buildFilePane()
{
    QFrame *pane = paneFrame(2, m_window);
    frames[2] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    files = new FilePane(pane);
    // The file pane starts in the given start folder; its folder then serves as the save folder.
    files->setFolder(m_startFolder);
    box->addWidget(files);
    return pane;
}

QWidget *MainPanes::buildBrowserPane()
{
    QFrame *pane = paneFrame(3, m_window);
    frames[3] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    browser = new QWebEngineView(pane);
    browser->setObjectName(QStringLiteral("WebBrowser1"));
    // The view shows the page handed to `build`, so settings applied to that page (pictures,
    // cache) act on what this view displays.
    browser->setPage(m_page);
    box->addWidget(browser);
    return pane;
}

QWidget *MainPanes::buildMarkerBar()
{
    QFrame *bar = paneFrame(4, m_window);
    frames[4] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    text3[1] = new QLineEdit(bar);
    text3[1]->setToolTip(QStringLiteral("正文起始标志或采集图片时的最小宽度值，可选"));
    text3[2] = new QLineEdit(bar);
    text3[2]->setToolTip(QStringLiteral("正文结束标志或采集图片时的最小高度值，可选"));
    check1[0] = new QCheckBox(QStringLiteral("去除网页干扰码"), bar);
    check1[0]->setToolTip(QStringLiteral("去除网页上隐藏的随机乱码，有可能漏掉文字"));
    check1[1] = new QCheckBox(QStringLiteral("段落重排"), bar);
    check1[1]->setToolTip(QStringLiteral("采集后进行段落重排"));
    cmdtxt = new QPushButton(QStringLiteral("获取文章(&Q)"), bar);
    cmdtxt->setObjectName(QStringLiteral("Cmdtxt"));
    cmdtxt->setToolTip(QStringLiteral("使用左侧的提取关键字测试获取上面显示的网页的文字"));
    // Both check boxes exist at this point, giving them the names Check1_0 and Check1_1.
    for (int i = 0; i < 2; ++i) {
        check1[size_t(i)]->setObjectName(indexedName(QStringLiteral("Check1"), i));
    }

    row->addWidget(new QLabel(QStringLiteral("正文起始："), bar));
    row->addWidget(text3[1], 1);
    row->addWidget(new QLabel(QStringLiteral("正文结束："), bar));
    row->addWidget(text3[2], 1);
    row->addWidget(check1[0]);
    row->addWidget(check1[1]);
    row->addWidget(cmdtxt);
    return bar;
}

QWidget *MainPanes::buildEditorPane()
{
    // The editor pane: the logic reaches it only as an EditorBuffer (the collection context's editor).
    QFrame *pane = paneFrame(5, m_window);
    frames[5] = pane;
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(4, 4, 4, 4);
    editor = new EditorPane(pane);
    box->addWidget(editor);
    // The image viewer takes the editor's place while a picture is shown.
    viewer = new FileViewer(pane);
    // Starts hidden so the editor shows first; the window swaps the two on the file pane's
    // `viewChanged`.
    viewer->hide();
    box->addWidget(viewer);
    return pane;
}

QWidget *MainPanes::buildNamingBar()
{
    QFrame *bar = paneFrame(6, m_window);
    frames[6] = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    text3[3] = new QLineEdit(bar);
    text3[3]->setToolTip(QStringLiteral("标题或文件名提取起始标志，可选"));
    text3[4] = new QLineEdit(bar);
    text3[4]->setToolTip(QStringLiteral("标题或文件名提取结束标志，可选"));
    const std::array<QString, 4> names{QStringLiteral("网址"), QStringLiteral("标题"), QStringLiteral("正文"),
                                       QStringLiteral("以序号为文件名")};
    row->addWidget(new QLabel(QStringLiteral("标题起始："), bar));
    row->addWidget(text3[3], 1);
    row->addWidget(new QLabel(QStringLiteral("标题结束："), bar));
    row->addWidget(text3[4], 1);
    for (int i = 0; i < 4; ++i) {
        // Radio buttons sharing the bar as parent are auto-exclusive in Qt, so only one naming
        // choice is checked at a time.
        auto *option = new QRadioButton(names[size_t(i)], bar);
        option->setObjectName(indexedName(QStringLiteral("Optname"), i));
        optname[size_t(i)] = option;
        row->addWidget(option);
    }
    // Index 1 is checked by default, so a fresh window names files by title.
    optname[1]->setChecked(true);
    cmdsave = new QPushButton(QStringLiteral("保存文章(&S)"), bar);
    cmdsave->setObjectName(QStringLiteral("Cmdsave"));
    cmdsave->setToolTip(QStringLiteral("保存当前编辑区文本"));
    row->addWidget(cmdsave);

    // Runs last because `assemble` has by now called `buildTopBar` and `buildMarkerBar`; naming
    // these edits any earlier would dereference the null entries of `text3`.
    for (int i = 0; i < 6; ++i) {
        text3[size_t(i)]->setObjectName(indexedName(QStringLiteral("Text3"), i));
    }
    return bar;
}

} // namespace quillmoss::shell
