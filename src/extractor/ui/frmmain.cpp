/*
 * Builds the extractor window and binds its controls to a core::Workflow, which it owns and to
 * which it passes itself as the WindowPort. The buttons call extract, save and nextPage on the
 * Workflow. The address box (Enter, a list pick or a drop) reaches openAddress, while dropped
 * files and open browser tabs go through navigateDirect. The Workflow reads the panel back through
 * options() at each step and writes results through setText, setCaption, setAddress and
 * setStatusText. Layout is worked out in twips, turned into pixels by px, with floors so nothing
 * shrinks below the minimum size. start() fills the save folder and address list after
 * construction.
 */
#include "extractor/ui/frmmain.h"

#include "common/app/remembered_options.h"
#include "common/prompter.h"
#include "common/web/open_browsers.h"
#include "common/web/web_view.h"
#include "extractor/core/file_naming.h"
#include "extractor/core/links.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace tendril::ui {

namespace {

// Layout floors in twips; 12870 twips is 858 px and 3000 is 200 px.
constexpr int kMinWidth = 12870;
constexpr int kMinHeight = 3000;
// Top of the browser, just below the 300-twip (20 px) button row; px(320) is 21.
constexpr int kTop = 320;
constexpr int kSplitterHeight = 60;
// The dragged splitter stays at least this far (80 px) from both the top and the bottom of the
// layout height.
constexpr int kSplitterMargin = 1200;

// The run of spaces is the gap that m_keyword[1] is placed over in buildOptionsPanel.
const QString kKeywordTail = QStringLiteral("后到                     间内容");
// Settings key under which the "增强识别" choice is remembered between runs.
const QString kEnhancedKey = QStringLiteral("enhanced");

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

} // namespace

// The Workflow is created last, after every control it may reach through the WindowPort calls
// exists.
Frmmain::Frmmain(const Parts &parts, QWidget *parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(core::defaultCaption());
    // 858 x 600 px at start.
    resize(px(kMinWidth), px(9000));

    m_labUrl = new QLabel(QStringLiteral("起始页网址："), this);
    m_labUrl->setObjectName(QStringLiteral("Lab_url"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    // Typed addresses never join the list; only presets, favorites and browser tabs fill it.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The two preset entries of the list: the maker's own pages.
    m_combo->addItems({QStringLiteral("https://quillmoss.example/"), QStringLiteral("https://quillmoss.example/novels/")});
    // Adding items selects the first one, so the edit text is cleared to start with an empty box.
    m_combo->setEditText(QString());
    m_combo->lineEdit()->setAcceptDrops(true);
    // Drops and Enter on the address box are handled in eventFilter.
    m_combo->lineEdit()->installEventFilter(this);
    m_combo->installEventFilter(this);

    m_goto = button(this, "Cmd_goto", QStringLiteral("转到(&G)"), QStringLiteral("打开左侧"));
    m_tiqu = button(this, "Cmd_tiqu", QStringLiteral("提取(&O)"),
                    QStringLiteral("智能提取网页正文，适合正文字数相对其它内容多的网页"));
    m_save = button(this, "Cmd_save", QStringLiteral("保存(&S)"), QStringLiteral("保存提取的网文"));
    m_next = button(this, "Cmd_next", QStringLiteral("下一页(&N)"), QStringLiteral("转到下一页网页"));
    m_setup = button(this, "Cmd_setup", QStringLiteral("设置(&O)"),
                     QStringLiteral("使自动转为手动设置提取的相关选项，如果想要正在自动提取的操作停下来，请设置操作模式或下页链接名称，都可"));

    // Without a given browser, a plain widget stands in so that layout and the focus test still
    // have a target; setParent makes the window own whichever widget is used.
    m_browser = m_parts.browser ? m_parts.browser : new QWidget(this);
    m_browser->setParent(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // The browser's inner widget that holds the focus comes and goes with its pages, so the
    // focus is watched application-wide.
    connect(qApp, &QApplication::focusChanged, this, &Frmmain::onFocusChanged);

    m_splitter = new QFrame(this);
    m_splitter->setObjectName(QStringLiteral("imgSizeH"));
    m_splitter->setFrameShape(QFrame::HLine);
    m_splitter->setCursor(Qt::SizeVerCursor);
    m_splitter->installEventFilter(this);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Lab_bt"));

    buildOptionsPanel();

    core::Workflow::Services s;
    s.view = m_parts.view;
    s.window = this;
    s.prompter = m_parts.prompter;
    s.http = m_parts.http;
    s.clock = m_parts.clock;
    s.random = m_parts.random;
    s.programFolder = m_parts.programFolder;
    // m_flow owns the Workflow, and the destructor resets it before the controls go.
    m_flow = std::make_unique<core::Workflow>(s);

    connect(m_goto, &QPushButton::clicked, this, &Frmmain::gotoAddress);
    connect(m_tiqu, &QPushButton::clicked, this, [this] { m_flow->extract(); });
    // The returned path is unused here; the Workflow reports results through its signals.
    connect(m_save, &QPushButton::clicked, this, [this] { m_flow->save(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_flow->nextPage(); });
    connect(m_setup, &QPushButton::clicked, this, [this] {
        m_frame->setVisible(!m_frame->isVisible());
        // The panel lies over the browser's area, so it is raised each time it is toggled.
        m_frame->raise();
    });
    // Picking from the list opens the pick; typing opens nothing until Enter.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // Acts only when the edit text already equals the activated entry, so only a real pick
        // opens a page.
        if (index >= 0 && m_combo->itemText(index) == m_combo->currentText()) {
            gotoAddress();
        }
    });
    layoutControls();
}

Frmmain::~Frmmain()
{
    // Deleting the children moves the focus, and the application would report it to a
    // window that is no longer one.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The walk talks to the window; it goes first.
    m_flow.reset();
}

void Frmmain::buildOptionsPanel()
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setAutoFillBackground(true);

    m_close = new QLabel(QStringLiteral("×"), m_frame);
    m_close->setObjectName(QStringLiteral("Lab_close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->installEventFilter(this);

    const QString tip0 = QStringLiteral("设置屏蔽弹窗后可能网页标题获取不正确");
    const QString tip2 = QStringLiteral("设置提取完成后是否进行段落重排，正常文章不建议重排，否则会消耗更多时间");
    const QString tipNext = QStringLiteral("适用于小说网等看一页后可以点击该页中的诸如下一页等的链接进入下一页阅读的网页");
    // Index order here is what options() relies on: 0 popups, 1 silent mode, 2 reflow, 3 custom
    // condition, 4 engine.
    const struct {
        const char *label;
        QString caption;
        bool checked;
        QString tip;
    } boxes[5] = {
        {"弹窗屏蔽：", QStringLiteral("屏蔽/不屏蔽"), true, tip0},
        {"操作模式：", QStringLiteral("静默模式/应答模式"), false,
         QStringLiteral("设置为静默模式后可自动连续提取，否则每步都要求回答是否继续下一步操作")},
        {"段落重排：", QStringLiteral("重新排版/不用重排"), false, tip2},
        {"", QStringLiteral("自定义条件提取"), false, tip2},
        {"采集引擎：", QStringLiteral("标准/极速"), true, tip0},
    };
    // The filter lets focus-out on any box resync the keyword boxes.
    for (int i = 0; i < 5; ++i) {
        m_check[i] = new QCheckBox(boxes[i].caption, m_frame);
        m_check[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        m_check[i]->setChecked(boxes[i].checked);
        m_check[i]->setToolTip(boxes[i].tip);
        m_check[i]->installEventFilter(this);
    }
    m_dir = new QLineEdit(m_frame);
    m_dir->setObjectName(QStringLiteral("Txt_dir"));
    m_dir->installEventFilter(this);
    // A long path can be read from the tooltip.
    connect(m_dir, &QLineEdit::textChanged, m_dir, &QLineEdit::setToolTip);
    m_nextName = new QLineEdit(QStringLiteral("下一页"), m_frame);
    m_nextName->setObjectName(QStringLiteral("Txt_Next"));
    m_nextName->setToolTip(tipNext);
    for (int i = 0; i < 2; ++i) {
        m_keyword[i] = new QLineEdit(m_frame);
        m_keyword[i]->setObjectName(QStringLiteral("Txt_gjz_%1").arg(i));
        m_keyword[i]->setToolTip(tipNext);
        // Disabled to match box 3, which starts unchecked; syncKeywordBoxes keeps them in step
        // afterwards.
        m_keyword[i]->setEnabled(false);
    }
    // Checking the box is the moment the user wants the keyword boxes.
    connect(m_check[3], &QCheckBox::toggled, this, &Frmmain::syncKeywordBoxes);

    // Rows from top to bottom, each with its label on the left.
    const int rowH = 25;
    // Panel geometry is in pixels relative to the frame, not in twips.
    const int labelX = 6;
    const int fieldX = 72;
    const int fieldRight = 204;
    int y = 8;
    // The lambdas capture y by reference, so each call places its widget on the current row.
    auto label = [&](const QString &text, const char *name, int width) {
        auto *l = new QLabel(text, m_frame);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(labelX, y, width, 22);
    };
    auto field = [&](QWidget *w, int x) { w->setGeometry(x, y, fieldRight - x, 22); };
    const char *const checkLabels[] = {"Label_popups", "Label_mode", "Label_reflow"};
    // The first three boxes each get a labelled row, and y advances one row after each.
    for (int i = 0; i < 3; ++i, y += rowH) {
        label(QString::fromUtf8(boxes[i].label), checkLabels[i], fieldX - labelX);
        field(m_check[i], fieldX);
    }
    label(QStringLiteral("保存路径："), "Label_dir", fieldX - labelX);
    field(m_dir, fieldX);
    y += rowH;
    label(QStringLiteral("下页链接名称："), "Label_next", 90);
    field(m_nextName, 96);
    y += rowH;
    // The custom-condition box has no label and starts at labelX, using its own caption across the
    // row.
    field(m_check[3], labelX);
    y += rowH;
    label(QStringLiteral("提取自从："), "Label_from", fieldX - labelX);
    field(m_keyword[0], fieldX);
    y += rowH;
    // The second keyword box sits over the gap in its caption.
    m_keywordTail = new QLabel(kKeywordTail, m_frame);
    m_keywordTail->setObjectName(QStringLiteral("Label_to"));
    m_keywordTail->adjustSize();
    m_keywordTail->move(labelX, y + 3);
    const QFontMetrics fm(m_keywordTail->font());
    // The box starts just after the advance of "后到" plus 2 px and is as wide as 21 spaces less 4
    // px.
    m_keyword[1]->setGeometry(labelX + fm.horizontalAdvance(QStringLiteral("后到")) + 2, y,
                              fm.horizontalAdvance(QString(21, QChar(u' '))) - 4, 22);
    y += rowH;
    label(QString::fromUtf8(boxes[4].label), "Label_engine", fieldX - labelX);
    field(m_check[4], fieldX);
    y += rowH;
    // The main-text engine; the user's choice outlives the session.
    m_enhanced = new QCheckBox(QStringLiteral("增强识别"), m_frame);
    m_enhanced->setObjectName(QStringLiteral("Check_enhanced"));
    m_enhanced->setToolTip(QStringLiteral("按网页结构识别正文，去掉导航、推荐、评论、广告和隐藏的干扰字；不选则按文字密度提取"));
    // Defaults to checked when no earlier choice is stored.
    m_enhanced->setChecked(common::rememberedOption(QStringLiteral("tendril"), kEnhancedKey, true));
    connect(m_enhanced, &QCheckBox::toggled, this,
            [](bool on) { common::rememberOption(QStringLiteral("tendril"), kEnhancedKey, on); });
    field(m_enhanced, labelX);
}

void Frmmain::start()
{
    // The view starts blank, so the page area shows nothing before the first address is opened.
    m_parts.view->navigate(QStringLiteral("about:blank"));
    // An empty saveFolder falls back to the program folder; a slash is appended, so "/home/u/out"
    // becomes "/home/u/out/".
    QString folder = m_parts.saveFolder.isEmpty() ? m_parts.programFolder : m_parts.saveFolder;
    if (!folder.endsWith(QChar(u'/'))) {
        folder += QChar(u'/');
    }
    m_dir->setText(folder);
    // Favorites are added after the two presets.
    m_combo->addItems(core::readFavorites(m_parts.programFolder));
    if (!m_parts.openBrowsers) {
        return;
    }
    // The callback runs later. Each tab's address joins the list, and the last tab fills the box
    // and is opened directly.
    m_parts.openBrowsers->fetchTabs(this, [this](const QList<common::BrowserTab> &tabs) {
        for (const common::BrowserTab &t : tabs) {
            m_combo->addItem(t.url);
        }
        if (!tabs.isEmpty()) {
            m_combo->setEditText(tabs.last().url);
            m_flow->navigateDirect(tabs.last().url);
        }
    });
}

core::Options Frmmain::options() const
{
    // Built fresh on every call, so panel changes take effect on the Workflow's next step.
    core::Options o;
    o.blockPopups = m_check[0]->isChecked();
    o.silentMode = m_check[1]->isChecked();
    o.reflow = m_check[2]->isChecked();
    o.customCondition = m_check[3]->isChecked();
    o.standardEngine = m_check[4]->isChecked();
    o.enhanced = m_enhanced->isChecked();
    o.startKeyword = m_keyword[0]->text();
    o.endKeyword = m_keyword[1]->text();
    o.nextName = m_nextName->text();
    o.saveFolder = m_dir->text();
    return o;
}

// The Workflow sees CRLF line ends, while the box holds LF: "a\nb" is returned as "a\r\nb", and
// setText turns it back.
QString Frmmain::text() const { return m_text->toPlainText().replace(QChar(u'\n'), QStringLiteral("\r\n")); }

void Frmmain::setText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(t);
}

void Frmmain::setCaption(const QString &caption) { setWindowTitle(caption); }

void Frmmain::setAddress(const QString &address) { m_combo->setEditText(address); }

void Frmmain::setStatusText(const QString &text) { m_status->setText(text); }

void Frmmain::focusNextName() { m_nextName->setFocus(Qt::OtherFocusReason); }

void Frmmain::gotoAddress() { m_flow->openAddress(m_combo->currentText()); }

void Frmmain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void Frmmain::layoutControls()
{
    // Pixels are turned back into twips (x15) and floored. At 1000 px wide, w=15000 and the Go
    // button's left is 9750 twips, which is 650 px.
    const int w = std::max(width() * 15, kMinWidth);
    const int h = std::max(height() * 15, kMinHeight);
    const struct {
        QPushButton *b;
        int left;
        int width;
    } row[] = {{m_goto, w - 5250, 1000}, {m_tiqu, w - 4250, 1000}, {m_save, w - 3250, 1000},
               {m_next, w - 2250, 1200}, {m_setup, w - 1050, 1000}};
    for (const auto &r : row) {
        r.b->setGeometry(px(r.left), 0, px(r.width), px(300));
    }
    m_labUrl->setGeometry(px(60), px(30), px(1140), px(270));
    m_combo->setGeometry(px(1200), 0, px(w - 6500), px(300));
    // One row taller than the original panel, for "增强识别".
    m_frame->setGeometry(px(w - 3200), px(kTop), px(3150), px(3585 + 375));
    // Close label coordinates are pixels inside the frame, in its top-right corner.
    m_close->setGeometry(m_frame->width() - 16, 2, 14, 16);
    m_status->setGeometry(0, px(h - 300), px(w), px(255));
    // Each resize puts the splitter back at two thirds of the height (h=9000 gives 6000), dropping
    // any dragged position.
    placeSplitter(h * 2 / 3);
    // Keeps an open panel above the browser after the geometry changes.
    if (m_frame->isVisible()) {
        m_frame->raise();
    }
}

// The browser fills from kTop to the splitter, and the text box fills from below the bar to 360
// twips above the bottom, where the status line sits. With h=9000 and top=6000, the browser is 378
// px tall and the text box 172 px.
void Frmmain::placeSplitter(int topTwips)
{
    const int w = std::max(width() * 15, kMinWidth);
    const int h = std::max(height() * 15, kMinHeight);
    m_splitterTop = topTwips;
    m_splitter->setGeometry(0, px(topTwips), px(w), px(kSplitterHeight));
    m_browser->setGeometry(0, px(kTop), px(w), px(topTwips - kTop));
    m_text->setGeometry(0, px(topTwips + kSplitterHeight), px(w), px(h - topTwips - kSplitterHeight - 360));
}

void Frmmain::checkSaveFolder()
{
    // Guards against a second check while the warning is up.
    if (m_checkingFolder) {
        return;
    }
    // A normalized folder replaces the typed text; an empty result means the text is rejected.
    const auto folder = core::ensureSaveFolder(m_dir->text());
    if (folder) {
        m_dir->setText(*folder);
        return;
    }
    m_checkingFolder = true;
    m_parts.prompter->info(QStringLiteral("输入目录非法，请重输!     "));
    // Focus goes back so that the user corrects the path before moving on.
    m_dir->setFocus(Qt::OtherFocusReason);
    m_checkingFolder = false;
}

void Frmmain::syncKeywordBoxes()
{
    const bool on = m_check[3]->isChecked();
    m_keyword[0]->setEnabled(on);
    m_keyword[1]->setEnabled(on);
}

void Frmmain::onFocusChanged(QWidget *old, QWidget *now)
{
    const auto inBrowser = [this](QWidget *w) { return w && (w == m_browser || m_browser->isAncestorOf(w)); };
    // Acts only when focus moves out of the browser or its inner widgets to another widget of this
    // window.
    if (!inBrowser(old) || !now || inBrowser(now) || now->window() != this) {
        return;
    }
    // Leaving the page for a box the user types or ticks in keeps that box; anything else
    // hands the focus to the address box.
    if (qobject_cast<QLineEdit *>(now) || qobject_cast<QPlainTextEdit *>(now) || qobject_cast<QCheckBox *>(now)) {
        return;
    }
    m_combo->setFocus(Qt::OtherFocusReason);
}

void Frmmain::dropOnAddress(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Treated as a file drop only when the first URL is local. Each local file is opened directly
    // in turn, so the last one ends up in the box.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
        for (const QUrl &u : data->urls()) {
            if (!u.isLocalFile()) {
                continue;
            }
            const QString address = core::fileAddress(u.toLocalFile());
            m_combo->setEditText(address);
            m_flow->navigateDirect(address);
        }
    } else if (data->hasText()) {
        // Other drops only fill the box.
        m_combo->setEditText(data->text().trimmed());
    }
    // Ctrl gives a copy; anything else is reported as a move.
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    // Runs for file and text drops alike, opening whatever the box now holds through openAddress.
    gotoAddress();
}

bool Frmmain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The box holds the keyboard focus for its line edit and hands keys on by a direct call
    // that filters never see, so Enter is caught on the box as well.
    if (watched == m_combo->lineEdit() || watched == m_combo) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *e = static_cast<QDropEvent *>(event);
            // Accepting enter and move is what lets the later Drop event arrive.
            if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) {
                e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
                e->accept();
                return true;
            }
        } else if (type == QEvent::Drop) {
            dropOnAddress(static_cast<QDropEvent *>(event));
            return true;
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter is swallowed even when the box is empty; only a non-empty address is opened.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
                if (!m_combo->currentText().isEmpty()) {
                    gotoAddress();
                }
                return true;
            }
        }
        return false;
    }
    if (watched == m_splitter) {
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove) {
            return false;
        }
        auto *e = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            // Press position in pixels within the bar; moves are measured from it.
            m_dragStartY = int(e->position().y());
            return true;
        }
        if (type == QEvent::MouseMove && (e->buttons() & Qt::LeftButton)) {
            const int h = std::max(height() * 15, kMinHeight);
            // The bar moves with the mouse, so each move adds only the new offset, in twips.
            // Pressed at 2 px and now at 5 px, top grows by 45.
            int top = m_splitterTop + (int(e->position().y()) - m_dragStartY) * 15;
            // With h=9000, top is clamped to 1200..7800.
            if (top < kSplitterMargin) {
                top = kSplitterMargin;
            }
            if (h - top < kSplitterMargin) {
                top = h - kSplitterMargin;
            }
            placeSplitter(top);
            return true;
        }
        return false;
    }
    // Hides the panel on release of the close label.
    if (watched == m_close && type == QEvent::MouseButtonRelease) {
        m_frame->hide();
        return true;
    }
    if (watched == m_dir && type == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window coming up (our own message box included) is not the user leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Deferred until the focus change has been delivered, so the prompt does not open
            // inside the focus-out handler.
            QTimer::singleShot(0, this, &Frmmain::checkSaveFolder);
        }
        return false;
    }
    for (QCheckBox *box : m_check) {
        // Resyncs on focus-out as well as on the toggled signal of box 3.
        if (watched == box && type == QEvent::FocusOut) {
            syncKeywordBoxes();
            return false;
        }
    }
    // Events of any other watched object go to the base filter.
    return QWidget::eventFilter(watched, event);
}

} // namespace tendril::ui
