/*
 * Builds the text menu, the editor's context menu, the address-decoding popup and the print items
 * of the first menu, and wires each item to editor, web, browser-grab and printing actions reached
 * through a TextMenuContext. Every menu and item is first looked up by object name in the window,
 * so pieces the window already made are completed. Only missing items are created and recorded in
 * m_created, and only those receive shortcuts and checkable state. Most handlers return early when
 * the context member they need is null. Page captures and browser grabs finish later in callbacks,
 * which guard the editor with a QPointer or check that grab state still exists.
 */
#include "collector/shell/text_menu.h"

#include "collector/shell/menu_help.h"

#include "collector/engine/ports.h"
#include "collector/modes/tables.h"
#include "collector/shell/editor_pane.h"
#include "collector/shell/frmfind.h"
#include "collector/text/chinese_convert.h"
#include "collector/text/editor_commands.h"
#include "collector/text/url_decode.h"
#include "common/ansi_file.h"
#include "common/open_browsers.h"
#include "common/prompter.h"
#include "common/web_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMenu>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QWebEngineView>

namespace quillmoss::shell {

namespace {

// Item captions in menu order; nullptr is a separator. Help texts come from the one table
// of menu_help.
using Item = const char16_t *;

// A position in this table is the index used as m_actions[i] in buildTextMenu, so inserting an
// entry shifts every shortcut and connection below it.
const Item kTextItems[] = {
    u"新建(&N)",
    u"保存(&S)",
    nullptr,
    u"查找(&F)",
    u"查找下一个(&N)",
    u"查找替换(&R)...",
    u"简繁转换(&J)",
    u"插入当前网页(&I)",
    u"特殊删除(&D)",
    nullptr,
    u"抓取已打开浏览器中的文字(&E)",
    u"抓取已打开浏览器中的链接(&U)",
    nullptr,
};

const Item kConvertItems[] = {
    u"繁体转简体(&J)",
    u"简体转繁体(&F)",
};

const Item kInsertItems[] = {
    u"标题(&T)",
    u"网址(&Z)",
    u"选中部分文本(&B)",
    u"选中部分源码(&J)",
    u"全部文本(&W)",
    u"全部源码(&H)",
};

const Item kDeleteItems[] = {
    u"所有同类字符(&T)...",
    u"自某字符开始后的&N个字符...",
    u"包含某字符的行(&H)",
    u"光标前所有内容(&F)",
    u"光标后所有内容(&E)",
    u"乱码(&M)",
};

// Indices 0, 2..5, 7..9, 11 and 13 are wired by buildContextMenu, and 2..5 are enabled or disabled
// by updateEditActions. Changing the order breaks both.
const Item kContextItems[] = {
    u"撤销(&U)",
    nullptr,
    u"剪切(&T)",
    u"复制(&C)",
    u"粘贴(&P)",
    u"删除(&D)",
    nullptr,
    u"查找(&F)",
    u"查找下一个(&N)",
    u"查找替换(&R)",
    nullptr,
    u"全选(&A)",
    nullptr,
    u"网页表格转文本表格(&B)",
};

const Item kUrlItems[] = {
    u"16进制编码转为国标码(&S)",
    u"UTF-8编码转为国标码(&U)",
};

const Item kPrintItems[] = {
    u"页面设置(&Z)...",
    u"打印预览(&V)...",
    u"打印(&P)...",
    u"打印网页/文本(&X)",
};

// The HTML inside <body ...> and </body> of a document; the whole text when it has no body tag.
QString bodyInnerHtml(const QString &html)
{
    // Matches the opening body tag with any attributes, ignoring case. The pattern is static, so
    // it is compiled only once.
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = open.match(html);
    if (!m.hasMatch()) {
        return html;
    }
    const qsizetype start = m.capturedEnd(0);
    // lastIndexOf finds the final closing tag. If that tag is missing (-1) or lies before the
    // opening tag, mid with -1 returns everything after the opening tag. For example, "<body
    // x>ab</body>" gives start 8 and end 10, so the result is "ab".
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    return html.mid(start, end < start ? -1 : end - start);
}

} // namespace

// State of one browser grab: the kind requested, the tab list, the index of the next tab to read,
// and the pages collected so far. It exists only while a grab runs, and while it exists
// grabBrowsers ignores new requests.
struct TextMenu::Grab {
    bool links = false;
    QList<common::BrowserTab> tabs;
    qsizetype next = 0;
    QList<text::BrowserPage> pages;
};

TextMenu::TextMenu(const TextMenuContext &context, QWidget *window)
    : QObject(window), m_ctx(context), m_window(window)
{
    // DirectoryFiles needs both the file store and the editor. Without them m_folderFiles stays
    // null, and noteEditorFile returns at once.
    if (m_ctx.files && m_ctx.editor) {
        m_folderFiles = std::make_unique<text::DirectoryFiles>(*m_ctx.files, *m_ctx.editor);
        m_folderFiles->pattern = m_ctx.filePattern;
        m_folderFiles->opened = m_ctx.fileOpened;
        // Text that replaces the editor's content wholesale no longer belongs to a file.
        connect(m_ctx.editor, &EditorPane::textReplaced, this, [this] { m_folderFiles->forget(); });
    }
    // One DevTools reader serves every tab read of every grab.
    m_reader = new common::DevToolsPageReader(this);
    buildTextMenu();
    buildContextMenu();
    buildUrlMenu();
    buildPrintItems();
}

TextMenu::~TextMenu() = default;

Frmfind *TextMenu::findWindow() const
{
    return m_findWindow;
}

QMenu *TextMenu::menuNamed(const QStringList &names, const QString &title)
{
    // A menu the window already has (made by its menu table, under any of its names) is
    // completed, not made twice.
    for (const QString &name : names) {
        // Names are tried in order, so for the text menu "menutxt" wins over "mntxt" when both
        // exist. A newly made menu takes the first name.
        if (auto *existing = m_window->findChild<QMenu *>(name)) {
            return existing;
        }
    }
    auto *menu = new QMenu(title, m_window);
    menu->setObjectName(names.first());
    return menu;
}

QList<QAction *> TextMenu::items(QMenu *menu, const void *table, int count, const QString &array, int first)
{
    // table must point to an array of Item with at least count entries; each item gets the name
    // array_(first+i).
    const auto *captions = static_cast<const Item *>(table);
    QList<QAction *> out;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1_%2").arg(array).arg(first + i);
        // The search covers all of the window's children, so an item with this name is reused even
        // if it sits in another menu.
        QAction *a = m_window->findChild<QAction *>(name);
        if (!a) {
            // Items the window put in already keep their places; a new one goes before the
            // first of them with a higher index, so the menu keeps its design order.
            QAction *before = nullptr;
            for (QAction *other : menu->actions()) {
                const QString n = other->objectName();
                bool ok = false;
                // Only names of the form array_N count here. For example, adding menuie_5 to a
                // menu holding menuie_0..4, 8 and 9 places it before menuie_8. If no higher index
                // exists, before stays null and the item is appended.
                const int k = n.startsWith(array + u'_') ? n.mid(array.size() + 1).toInt(&ok) : -1;
                if (ok && k > first + i) {
                    before = other;
                    break;
                }
            }
            if (captions[i]) {
                a = new QAction(QString::fromUtf16(captions[i]), menu);
                menu->insertAction(before, a);
            } else {
                a = menu->insertSeparator(before);
            }
            a->setObjectName(name);
            m_created.insert(a);
        }
        // A tip the window already set is kept; otherwise the shared help table supplies one,
        // keyed by the item's name.
        if (a->statusTip().isEmpty()) {
            a->setStatusTip(menuHelpText(name));
        }
        out.append(a);
    }
    return out;
}

void TextMenu::setShortcut(QAction *action, const QKeySequence &keys, Qt::ShortcutContext context)
{
    // Items the window made carry their keys already.
    if (m_created.contains(action)) {
        action->setShortcut(keys);
        action->setShortcutContext(context);
    }
}

QMenu *TextMenu::submenu(QAction *item, const QString &name)
{
    // An item that already carries a submenu keeps it. Otherwise a menu is found or made under the
    // given name, titled with the item's caption.
    if (item->menu()) {
        return item->menu();
    }
    QMenu *sub = menuNamed({name}, item->text());
    item->setMenu(sub);
    return sub;
}

void TextMenu::buildTextMenu()
{
    m_menu = menuNamed({QStringLiteral("menutxt"), QStringLiteral("mntxt")}, QStringLiteral("文本(&T)"));
    // m_actions follows kTextItems: 0 new, 1 save, 3..5 the find items, 6 conversion, 7 insert, 8
    // special delete, and 10 and 11 the two browser grabs.
    m_actions = items(m_menu, kTextItems, int(std::size(kTextItems)), QStringLiteral("menutxt"));
    setShortcut(m_actions[0], QKeySequence(Qt::CTRL | Qt::Key_N));
    setShortcut(m_actions[1], QKeySequence(Qt::CTRL | Qt::Key_S));
    setShortcut(m_actions[4], QKeySequence(Qt::Key_F3));
    setShortcut(m_actions[5], QKeySequence(Qt::CTRL | Qt::Key_F3));
    setShortcut(m_actions[10], QKeySequence(Qt::Key_F7));
    setShortcut(m_actions[11], QKeySequence(Qt::Key_F6));

    // conv[0] converts to simplified script and conv[1] to traditional, matching convertChinese's
    // toSimplified argument.
    const auto conv = items(submenu(m_actions[6], QStringLiteral("menujfzh")), kConvertItems, 2, QStringLiteral("menujfzh"));
    connect(conv[0], &QAction::triggered, this, [this] { convertChinese(true); });
    connect(conv[1], &QAction::triggered, this, [this] { convertChinese(false); });

    const auto ins = items(submenu(m_actions[7], QStringLiteral("menuinstert")), kInsertItems, 6, QStringLiteral("menuinstert"));
    setShortcut(ins[2], QKeySequence(Qt::CTRL | Qt::Key_Insert));
    for (int i = 0; i < ins.size(); ++i) {
        // insertPage maps i as follows: 0 title, 1 location, 2 selected text, 3 selected HTML, 4
        // body text, 5 body HTML.
        connect(ins[i], &QAction::triggered, this, [this, i] { insertPage(i); });
    }

    const auto dels = items(submenu(m_actions[8], QStringLiteral("menudel")), kDeleteItems, 6, QStringLiteral("menudel"));
    setShortcut(dels[3], QKeySequence(Qt::CTRL | Qt::Key_Q));
    setShortcut(dels[4], QKeySequence(Qt::CTRL | Qt::Key_H));
    for (int i = 0; i < dels.size(); ++i) {
        // In specialDelete, items 3 and 4 delete around the caret without asking; the others need
        // the prompter.
        connect(dels[i], &QAction::triggered, this, [this, i] { specialDelete(i); });
    }

    connect(m_actions[0], &QAction::triggered, this, &TextMenu::newText);
    connect(m_actions[1], &QAction::triggered, this, &TextMenu::save);
    connect(m_actions[3], &QAction::triggered, this, &TextMenu::find);
    connect(m_actions[4], &QAction::triggered, this, &TextMenu::findNext);
    connect(m_actions[5], &QAction::triggered, this, &TextMenu::showFindWindow);
    connect(m_actions[10], &QAction::triggered, this, [this] { grabBrowsers(false); });
    connect(m_actions[11], &QAction::triggered, this, [this] { grabBrowsers(true); });
}

void TextMenu::buildContextMenu()
{
    m_contextMenu = menuNamed({QStringLiteral("mnedit")}, QStringLiteral("编辑"));
    m_contextMenu->setStatusTip(QStringLiteral("文本编辑框快捷菜单"));
    m_contextActions = items(m_contextMenu, kContextItems, int(std::size(kContextItems)), QStringLiteral("menuedit"));
    // The keys are the editor's own; the menu only shows them.
    const std::pair<int, QKeySequence> keys[] = {
        {0, QKeySequence(Qt::CTRL | Qt::Key_Z)}, {2, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {3, QKeySequence(Qt::CTRL | Qt::Key_C)}, {4, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {5, QKeySequence(Qt::Key_Delete)},       {11, QKeySequence(Qt::CTRL | Qt::Key_A)},
    };
    for (const auto &[i, k] : keys) {
        // With Qt::WidgetShortcut the keys act only while the menu itself has focus, so elsewhere
        // the editor alone handles them.
        setShortcut(m_contextActions[i], k, Qt::WidgetShortcut);
    }
    connect(m_contextActions[0], &QAction::triggered, this, [this] {
        if (m_ctx.editor) {
            m_ctx.editor->undo();
        }
    });
    connect(m_contextActions[2], &QAction::triggered, this, &TextMenu::cut);
    connect(m_contextActions[3], &QAction::triggered, this, &TextMenu::copy);
    connect(m_contextActions[4], &QAction::triggered, this, &TextMenu::paste);
    connect(m_contextActions[5], &QAction::triggered, this, &TextMenu::deleteSelection);
    connect(m_contextActions[7], &QAction::triggered, this, &TextMenu::find);
    connect(m_contextActions[8], &QAction::triggered, this, &TextMenu::findNext);
    connect(m_contextActions[9], &QAction::triggered, this, &TextMenu::showFindWindow);
    connect(m_contextActions[11], &QAction::triggered, this, [this] {
        if (m_ctx.editor) {
            m_ctx.editor->selectAll();
        }
    });
    connect(m_contextActions[13], &QAction::triggered, this, &TextMenu::webTableToText);

    if (m_ctx.editor) {
        m_ctx.editor->setContextMenu(m_contextMenu);
        // Cut, copy, delete and paste are re-checked whenever the selection or clipboard changes
        // and just before the menu opens. The direct call below sets their initial state.
        connect(m_ctx.editor, &QPlainTextEdit::selectionChanged, this, &TextMenu::updateEditActions);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TextMenu::updateEditActions);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &TextMenu::updateEditActions);
    updateEditActions();
}

void TextMenu::updateEditActions()
{
    // Without an editor there is never a selection, so cut, copy and delete stay disabled. Paste
    // depends only on the clipboard holding text.
    const bool selection = m_ctx.editor && m_ctx.editor->textCursor().hasSelection();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const bool canPaste = mime && mime->hasText();
    m_contextActions[2]->setEnabled(selection);
    m_contextActions[3]->setEnabled(selection);
    m_contextActions[5]->setEnabled(selection);
    m_contextActions[4]->setEnabled(canPaste);
}

void TextMenu::buildUrlMenu()
{
    m_urlMenu = menuNamed({QStringLiteral("menuPUrl")}, QStringLiteral("解析"));
    const auto decoders = items(m_urlMenu, kUrlItems, 2, QStringLiteral("menujxUrl"));
    connect(decoders[0], &QAction::triggered, this, [this] { decodeAddress(0); });
    connect(decoders[1], &QAction::triggered, this, [this] { decodeAddress(1); });
}

void TextMenu::buildPrintItems()
{
    // Items 4 to 7 of the first menu, between the task items and the exit item.
    QMenu *first = m_ctx.firstMenu ? m_ctx.firstMenu : menuNamed({QStringLiteral("mnie"), QStringLiteral("mnfile")}, QStringLiteral("文件(&W)"));
    // first = 4 names these items menuie_4..7, so items() inserts them before menuie_8.
    m_printActions = items(first, kPrintItems, 4, QStringLiteral("menuie"), 4);
    setShortcut(m_printActions[2], QKeySequence(Qt::CTRL | Qt::Key_P));
    // Only a newly made item becomes checkable and checked. An item the window made keeps its own
    // state, and toggled fires only if that item is checkable.
    if (m_created.contains(m_printActions[3])) {
        m_printActions[3]->setCheckable(true);
        m_printActions[3]->setChecked(true);
    }
    connect(m_printActions[0], &QAction::triggered, this, &TextMenu::pageSetup);
    connect(m_printActions[1], &QAction::triggered, this, &TextMenu::printPreview);
    connect(m_printActions[2], &QAction::triggered, this, &TextMenu::print);
    // Unchecking calls togglePrintTarget(false), which shows the selected saved file in the web
    // view; checking does nothing.
    connect(m_printActions[3], &QAction::toggled, this, &TextMenu::togglePrintTarget);
}

void TextMenu::noteEditorFile(const QString &path)
{
    if (!m_folderFiles || !m_ctx.editor) {
        return;
    }
    // Only a file whose text the editor really holds may later be written back from it.
    const std::optional<QString> onDisk = common::readAnsiFile(path);
    // A missing or unreadable file gives no value and is handled like a mismatch: the folder state
    // is forgotten.
    if (onDisk && *onDisk == m_ctx.editor->text()) {
        m_folderFiles->noteLoaded(path);
    } else {
        m_folderFiles->forget();
    }
}

void TextMenu::popupUrlDecode(const QPoint &globalPos)
{
    // The popup opens only when an address getter exists and returns non-empty text.
    if (!m_ctx.addressText || m_ctx.addressText().isEmpty()) {
        return;
    }
    m_urlMenu->popup(globalPos);
}

void TextMenu::decodeAddress(int item)
{
    if (!m_ctx.addressText || !m_ctx.setAddressText) {
        return;
    }
    const QString url = m_ctx.addressText();
    if (url.isEmpty()) {
        return;
    }
    // Item 0 decodes with the GBK-pair decoder and item 1 with the UTF-8-triple decoder. The
    // result replaces the address text.
    m_ctx.setAddressText(text::DecodeUrlQuery(url, item == 0 ? &text::DecodeGbkPairs : &text::DecodeUtf8Triples));
}

void TextMenu::newText()
{
    if (m_ctx.editor) {
        m_ctx.editor->setText(QString());
    }
    if (m_ctx.outputFile) {
        m_ctx.outputFile->clear();
    }
}

void TextMenu::save()
{
    if (!m_ctx.editor || !m_ctx.outputFile) {
        return;
    }
    // If the file store or the selected-name getter is missing, an empty string is passed in its
    // place.
    text::saveToOutputFile(*m_ctx.editor, *m_ctx.outputFile, m_ctx.files ? m_ctx.files->saveFolder() : QString(),
                           m_ctx.selectedFileName ? m_ctx.selectedFileName() : QString());
}

void TextMenu::find()
{
    if (m_ctx.editor && m_ctx.prompter) {
        text::findWithPrompt(*m_ctx.editor, *m_ctx.prompter, m_ctx.editor->findWord);
    }
}

void TextMenu::findNext()
{
    if (m_ctx.editor && m_ctx.prompter) {
        text::findNext(*m_ctx.editor, *m_ctx.prompter, m_ctx.editor->findWord);
    }
}

void TextMenu::showFindWindow()
{
    if (!m_ctx.editor || !m_ctx.prompter) {
        return;
    }
    // Only one find window is kept; later requests bring it to the front instead of making
    // another.
    if (m_findWindow) {
        m_findWindow->raise();
        m_findWindow->activateWindow();
        return;
    }
    // m_folderFiles may be null when the context has no file store; the find window receives it as
    // it is.
    m_findWindow = new Frmfind(*m_ctx.editor, *m_ctx.prompter, m_folderFiles.get(), m_window);
    m_findWindow->show();
}

void TextMenu::convertChinese(bool toSimplified)
{
    if (!m_ctx.editor) {
        return;
    }
    // The original text is handed to replaceWholeText along with the result. A conversion that
    // yields no value leaves the editor untouched.
    const QString before = m_ctx.editor->text();
    const std::optional<QString> out =
        text::convertChinese(before, toSimplified ? text::ChineseScript::Simplified : text::ChineseScript::Traditional);
    if (out) {
        text::replaceWholeText(*m_ctx.editor, *out, &before);
    }
}

void TextMenu::insertPage(int item)
{
    if (!m_ctx.editor || !m_ctx.web) {
        return;
    }
    if (item == 0) {
        text::appendToSelection(*m_ctx.editor, m_ctx.web->title());
        return;
    }
    if (item == 1) {
        text::appendToSelection(*m_ctx.editor, m_ctx.web->location());
        return;
    }
    common::CaptureSpec spec;
    // Each flag asks for only the part the item uses: body text for 4, the selection for 2 and 3,
    // full HTML for 5. Items 0 and 1 returned above.
    spec.bodyText = item == 4;
    spec.selection = item == 2 || item == 3;
    spec.html = item == 5;
    // The capture completes later, so the editor is held by QPointer. If the editor is destroyed
    // first, the callback does nothing.
    QPointer<EditorPane> editor = m_ctx.editor;
    m_ctx.web->capture(spec, [editor, item](const common::PageSnapshot &page) {
        if (!editor || !page.valid) {
            return;
        }
        switch (item) {
        case 2: {
            // The browser's copy, then the clipboard's text at the end of the editor text.
            if (!page.selectionText.isEmpty()) {
                QGuiApplication::clipboard()->setText(page.selectionText);
            }
            const QString clip = QGuiApplication::clipboard()->text();
            // An empty selection at the end of the text makes replaceSelection append the
            // clipboard text. If the page had no selection, whatever the clipboard already held is
            // appended.
            editor->setSelection(int(editor->text().size()), 0);
            editor->replaceSelection(clip);
            break;
        }
        case 3:
            editor->setText(page.selectionHtml);
            break;
        case 4:
            editor->setText(page.bodyText);
            break;
        case 5:
            editor->setText(bodyInnerHtml(page.html));
            break;
        default:
            break;
        }
    });
}

void TextMenu::webTableToText()
{
    if (!m_ctx.editor || !m_ctx.web) {
        return;
    }
    common::CaptureSpec spec;
    spec.bodyText = false;
    // Only the selection is captured; its HTML is turned into a text table by txttab.
    spec.selection = true;
    QPointer<EditorPane> editor = m_ctx.editor;
    m_ctx.web->capture(spec, [editor](const common::PageSnapshot &page) {
        // The table goes in at the caret, so nothing the editor holds is lost.
        if (editor && page.valid && !page.selectionHtml.isEmpty()) {
            editor->replaceSelection(modes::txttab(page.selectionHtml));
        }
    });
}

void TextMenu::specialDelete(int item)
{
    if (!m_ctx.editor) {
        return;
    }
    EditorPane &ed = *m_ctx.editor;
    // Items 3 and 4 need no prompter. Items 0, 1, 2 and 5 ask the user through it and are skipped
    // when there is none.
    if (item == 3) {
        text::deleteBeforeCaret(ed);
        return;
    }
    if (item == 4) {
        text::deleteAfterCaret(ed);
        return;
    }
    if (!m_ctx.prompter) {
        return;
    }
    common::Prompter &p = *m_ctx.prompter;
    switch (item) {
    case 0: text::deleteAllLike(ed, p); break;
    case 1: text::deleteCountFrom(ed, p); break;
    case 2: text::deleteLinesContaining(ed, p); break;
    case 5: text::deleteJunk(ed, p); break;
    default: break;
    }
}

void TextMenu::paste()
{
    if (m_ctx.editor) {
        text::pasteOver(*m_ctx.editor, QGuiApplication::clipboard()->text());
    }
}

void TextMenu::cut()
{
    if (m_ctx.editor && m_ctx.editor->selectionLength() > 0) {
        QGuiApplication::clipboard()->setText(m_ctx.editor->selectedText());
        m_ctx.editor->replaceSelection(QString());
    }
}

void TextMenu::copy()
{
    if (m_ctx.editor && m_ctx.editor->selectionLength() > 0) {
        // The clipboard is cleared before the selected text is set.
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(m_ctx.editor->selectedText());
    }
}

void TextMenu::deleteSelection()
{
    if (m_ctx.editor && m_ctx.editor->selectionLength() > 0) {
        m_ctx.editor->replaceSelection(QString());
    }
}

void TextMenu::grabBrowsers(bool links)
{
    // While a grab runs, further requests are no-ops until grabNext finishes and resets m_grab.
    if (!m_ctx.editor || m_grab) {
        return;
    }
    if (!m_ctx.browsers) {
        // Browsers started with a DevTools port on this machine.
        m_ownBrowsers = std::make_unique<common::ChromiumOpenBrowsers>();
        m_ctx.browsers = m_ownBrowsers.get();
    }
    m_grab = std::make_unique<Grab>();
    m_grab->links = links;
    m_window->setWindowTitle(m_ctx.versionCaption
                             + (links ? QStringLiteral(" - 正在获取其它已打开浏览器中的链接，请稍候...")
                                      : QStringLiteral(" - 正在获取其它已打开浏览器中显示的文字，请稍候...")));
    m_ctx.browsers->fetchTabs(this, [this](const QList<common::BrowserTab> &tabs) {
        // The tab list is ignored if no grab state exists when it arrives.
        if (!m_grab) {
            return;
        }
        m_grab->tabs = tabs;
        grabNext();
    });
}

void TextMenu::grabNext()
{
    // One tab at a time, each read from the event loop, so the window stays responsive.
    if (m_grab->next >= m_grab->tabs.size()) {
        const QString r = m_grab->links ? text::formatBrowserLinks(m_grab->pages) : text::formatBrowserTexts(m_grab->pages);
        m_grab.reset();
        m_ctx.editor->setText(r);
        m_window->setWindowTitle(m_ctx.versionCaption);
        Q_EMIT browsersGrabbed();
        return;
    }
    // next advances before the read starts, so a failed read still moves on. Pages whose read
    // failed are simply left out.
    const common::BrowserTab tab = m_grab->tabs[m_grab->next++];
    m_reader->read(QUrl(tab.webSocketDebuggerUrl), [this, url = tab.url](const common::PageContent &c) {
        if (!m_grab) {
            return;
        }
        if (c.ok) {
            m_grab->pages.append({url, c.bodyText, c.links});
        }
        // The queued call lets the reader's callback return before the next tab's read begins.
        QMetaObject::invokeMethod(this, [this] { grabNext(); }, Qt::QueuedConnection);
    });
}

void TextMenu::printTo(QPrinter *printer)
{
    // m_printing blocks a second job while one is running. Without a web widget nothing is
    // painted.
    if (!m_ctx.webWidget || m_printing) {
        return;
    }
    // The preview paints synchronously, so wait here for the view to finish its print job.
    m_printing = true;
    // The local event loop runs until printFinished. m_printing is cleared only after that, so
    // print() and further previews work again.
    QEventLoop loop;
    connect(m_ctx.webWidget, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    m_ctx.webWidget->print(printer);
    loop.exec();
    m_printing = false;
}

void TextMenu::pageSetup()
{
    // The dialog edits m_printer, which preview and print also use, so settings carry over between
    // them.
    QPageSetupDialog dialog(&m_printer, m_window);
    dialog.exec();
}

void TextMenu::printPreview()
{
    if (!m_ctx.webWidget) {
        return;
    }
    QPrintPreviewDialog dialog(&m_printer, m_window);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &TextMenu::printTo);
    dialog.exec();
}

void TextMenu::print()
{
    if (!m_ctx.webWidget || m_printing) {
        return;
    }
    QPrintDialog dialog(&m_printer, m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_printing = true;
    // SingleShotConnection drops the handler after its first call, so repeated prints do not pile
    // up handlers that clear m_printing.
    connect(m_ctx.webWidget, &QWebEngineView::printFinished, this, [this] { m_printing = false; },
            Qt::SingleShotConnection);
    m_ctx.webWidget->print(&m_printer);
}

void TextMenu::togglePrintTarget(bool printWebPage)
{
    // Only unchecking acts, and only when the web view, file store and selected-name getter all
    // exist. An empty name also does nothing.
    if (printWebPage || !m_ctx.web || !m_ctx.files || !m_ctx.selectedFileName) {
        return;
    }
    const QString name = m_ctx.selectedFileName();
    if (name.isEmpty()) {
        return;
    }
    m_ctx.web->navigate(text::printFileUrl(m_ctx.files->saveFolder(), name));
}

} // namespace quillmoss::shell
