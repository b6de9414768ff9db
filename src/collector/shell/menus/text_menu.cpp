/*
 * Carries out the commands behind the text menu, the editor's context menu, the address decoding
 * menu and the first menu's print items. All of them act on the editor and web view reached
 * through TextMenuContext. When a needed part is null, the command returns without effect. Web
 * page captures finish asynchronously and reach the editor through a QPointer guard, so a
 * destroyed editor is never touched. The open-browser grab is a chain of single-tab reads kept in
 * m_grab, whose presence also blocks a second grab until the first ends. Printing shares one
 * QPrinter, and m_printing keeps two print jobs from overlapping.
 */
#include "collector/shell/menus/text_menu.h"

#include "collector/core/ports.h"
#include "collector/engine/saving.h"
#include "collector/modes/tables.h"
#include "collector/shell/forms/frmfind.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/panes/editor_pane.h"
#include "collector/text/chinese_convert.h"
#include "collector/text/editor_commands.h"
#include "collector/text/url_decode.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "common/web/web_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QWebEngineView>

namespace quillmoss::shell {

namespace {

// The HTML inside <body ...> and </body> of a document; the whole text when it has no body tag.
QString bodyInnerHtml(const QString &html)
{
    // The pattern is compiled once and reused. It matches the tag with any attributes, in any
    // letter case.
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = open.match(html);
    if (!m.hasMatch()) {
        return html;
    }
    const qsizetype start = m.capturedEnd(0);
    // The last closing tag is searched from the end of the text, also ignoring case.
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    // With no closing tag (end is -1) or one before the opening tag, the rest of the text is
    // returned. For "<BODY class=x>hi</body>", start is 14 and end is 16, giving "hi".
    return html.mid(start, end < start ? -1 : end - start);
}

} // namespace

// State of one browser grab. links picks the output format, next is the index of the tab to read
// next, and pages collects only the reads that succeeded.
struct TextMenu::Grab {
    bool links = false;
    QList<common::BrowserTab> tabs;
    qsizetype next = 0;
    QList<text::BrowserPage> pages;
};

// The print actions are the task menu's items 4 to 7, taken with mid(4, 4).
TextMenu::TextMenu(const TextMenuContext &context, QWidget *window, const MainMenus &menus)
    : QObject(window), m_ctx(context), m_window(window), m_menu(menus.menu(Menu::Text)),
      m_contextMenu(menus.menu(Menu::Edit)), m_urlMenu(menus.menu(Menu::Decode)), m_actions(menus.items(Menu::Text)),
      m_contextActions(menus.items(Menu::Edit)), m_printActions(menus.items(Menu::Task).mid(4, 4))
{
    // The folder search helper exists only when both the file pane and the editor do; later uses
    // check it for null.
    if (m_ctx.files && m_ctx.editor) {
        m_folderFiles = std::make_unique<text::DirectoryFiles>(*m_ctx.files, *m_ctx.editor);
        m_folderFiles->pattern = m_ctx.filePattern;
        m_folderFiles->opened = m_ctx.fileOpened;
        // Text that replaces the editor's content wholesale no longer belongs to a file.
        connect(m_ctx.editor, &EditorPane::textReplaced, this, [this] { m_folderFiles->forget(); });
    }
    // The reader is parented to this menu object, so Qt deletes it together with the menu.
    m_reader = new common::DevToolsPageReader(this);
    connectTextMenu(menus);
    connectContextMenu(menus);
    connectUrlMenu(menus);
    connectPrintItems(menus);
}

TextMenu::~TextMenu() = default;

Frmfind *TextMenu::findWindow() const
{
    return m_findWindow;
}

void TextMenu::connectTextMenu(const MainMenus &menus)
{
    // Connects an item's triggered signal with this object as context; menus is captured by
    // reference and used only during this call.
    auto on = [this, &menus](Item item, auto &&slot) { connect(menus.action(item), &QAction::triggered, this, slot); };
    on(Item::ToSimplified, [this] { convertChinese(true); });
    on(Item::ToTraditional, [this] { convertChinese(false); });
    const Item inserts[] = {Item::InsertTitle,        Item::InsertAddress, Item::InsertSelectedText,
                            Item::InsertSelectedHtml, Item::InsertAllText, Item::InsertAllHtml};
    for (int i = 0; i < int(std::size(inserts)); ++i) {
        // The position in inserts is the number insertPage switches on: 0 title, 1 address, 2 and
        // 3 the selection, 4 body text, 5 page HTML.
        on(inserts[i], [this, i] { insertPage(i); });
    }
    const Item deletes[] = {Item::DeleteAllLike,     Item::DeleteCountFrom,  Item::DeleteLines,
                            Item::DeleteBeforeCaret, Item::DeleteAfterCaret, Item::DeleteJunk};
    for (int i = 0; i < int(std::size(deletes)); ++i) {
        // Likewise, the position in deletes is the case number specialDelete dispatches on.
        on(deletes[i], [this, i] { specialDelete(i); });
    }
    on(Item::TextNew, &TextMenu::newText);
    on(Item::TextSave, &TextMenu::save);
    on(Item::TextFind, &TextMenu::find);
    on(Item::TextFindNext, &TextMenu::findNext);
    on(Item::TextReplace, &TextMenu::showFindWindow);
    on(Item::TextGrabTexts, [this] { grabBrowsers(false); });
    on(Item::TextGrabLinks, [this] { grabBrowsers(true); });
}

void TextMenu::connectContextMenu(const MainMenus &menus)
{
    auto on = [this, &menus](Item item, auto &&slot) { connect(menus.action(item), &QAction::triggered, this, slot); };
    on(Item::EditUndo, [this] {
        if (m_ctx.editor) {
            m_ctx.editor->undo();
        }
    });
    on(Item::EditCut, &TextMenu::cut);
    on(Item::EditCopy, &TextMenu::copy);
    on(Item::EditPaste, &TextMenu::paste);
    on(Item::EditDelete, &TextMenu::deleteSelection);
    on(Item::EditFind, &TextMenu::find);
    on(Item::EditFindNext, &TextMenu::findNext);
    on(Item::EditReplace, &TextMenu::showFindWindow);
    on(Item::EditSelectAll, [this] {
        if (m_ctx.editor) {
            m_ctx.editor->selectAll();
        }
    });
    on(Item::EditWebTable, &TextMenu::webTableToText);

    if (m_ctx.editor) {
        m_ctx.editor->setContextMenu(m_contextMenu);
        connect(m_ctx.editor, &QPlainTextEdit::selectionChanged, this, &TextMenu::updateEditActions);
    }
    // Selection changes, clipboard changes and the context menu opening all refresh the enabled
    // state, so it is current whenever the menu shows.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TextMenu::updateEditActions);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &TextMenu::updateEditActions);
    updateEditActions();
}

void TextMenu::updateEditActions()
{
    const bool selection = m_ctx.editor && m_ctx.editor->textCursor().hasSelection();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const bool canPaste = mime && mime->hasText();
    // Context items 2, 3 and 5 are enabled only while the editor has a selection, and item 4 only
    // while the clipboard holds text.
    m_contextActions[2]->setEnabled(selection);
    m_contextActions[3]->setEnabled(selection);
    m_contextActions[5]->setEnabled(selection);
    m_contextActions[4]->setEnabled(canPaste);
}

void TextMenu::connectUrlMenu(const MainMenus &menus)
{
    connect(menus.action(Item::DecodeHex), &QAction::triggered, this, [this] { decodeAddress(0); });
    connect(menus.action(Item::DecodeUtf8), &QAction::triggered, this, [this] { decodeAddress(1); });
}

void TextMenu::connectPrintItems(const MainMenus &menus)
{
    connect(menus.action(Item::PageSetup), &QAction::triggered, this, &TextMenu::pageSetup);
    connect(menus.action(Item::PrintPreview), &QAction::triggered, this, &TextMenu::printPreview);
    connect(menus.action(Item::Print), &QAction::triggered, this, &TextMenu::print);
    connect(menus.action(Item::PrintWebPage), &QAction::toggled, this, &TextMenu::togglePrintTarget);
}

void TextMenu::noteEditorFile(const QString &path)
{
    if (!m_folderFiles || !m_ctx.editor) {
        return;
    }
    // Only a file whose text the editor really holds may later be written back from it.
    const std::optional<QString> onDisk = common::readAnsiFile(path);
    // A file that cannot be read, or whose text differs from the editor's, makes the helper forget
    // its file instead of recording it.
    if (onDisk && *onDisk == m_ctx.editor->text()) {
        m_folderFiles->noteLoaded(path);
    } else {
        m_folderFiles->forget();
    }
}

void TextMenu::popupUrlDecode(const QPoint &globalPos)
{
    // With an empty address box the decoding menu does not appear at all.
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
    // Item 0 decodes with DecodeGbkPairs and any other item with DecodeUtf8Triples; the result
    // replaces the address box text.
    m_ctx.setAddressText(text::DecodeUrlQuery(url, item == 0 ? &text::DecodeGbkPairs : &text::DecodeUtf8Triples));
}

void TextMenu::newText()
{
    if (m_ctx.editor) {
        m_ctx.editor->setText(QString());
    }
    // Clearing the output file detaches the now empty text from the file it was saved to.
    if (m_ctx.outputFile) {
        m_ctx.outputFile->clear();
    }
}

void TextMenu::save()
{
    if (!m_ctx.editor || !m_ctx.outputFile) {
        return;
    }
    const QString folder = m_ctx.files ? m_ctx.files->saveFolder() : QString();
    const QString selected = m_ctx.selectedFileName ? m_ctx.selectedFileName() : QString();
    // A name is asked for only when there is neither a current output file nor a file selected in
    // the list.
    if (m_ctx.outputFile->isEmpty() && selected.isEmpty()) {
        // No file to save into: ask for a name rather than leave the text unsaved unseen.
        if (!m_ctx.prompter || folder.isEmpty()) {
            return;
        }
        const std::optional<QString> answer =
            m_ctx.prompter->input(QStringLiteral("没有当前文件，请输入保存文件名："), QStringLiteral("保存"),
                                  m_ctx.suggestedFileName ? m_ctx.suggestedFileName() : QString());
        if (!answer) {
            return; // cancelled
        }
        // A plain name in the save folder: no folder parts, no leading dots.
        QString name = engine::cleanFileName(answer->trimmed());
        // Leading dots are stripped. "..notes" becomes "notes", and ".txt" becomes "txt", which
        // then gets ".txt" appended below.
        while (name.startsWith(u'.')) {
            name.remove(0, 1);
        }
        if (name.trimmed().isEmpty()) {
            m_ctx.prompter->info(QStringLiteral("没有给出可用的文件名，文本没有保存。    "));
            return;
        }
        // "chapter" becomes "chapter.txt", while "a.md" keeps its own suffix.
        if (QFileInfo(name).suffix().isEmpty()) {
            name += QStringLiteral(".txt");
        }
        // The separator is added only when missing. For example, folder "/books" and name
        // "chapter.txt" give "/books/chapter.txt".
        QString path = (folder.endsWith(u'/') ? folder : folder + u'/') + name;
        if (QFileInfo::exists(path)) {
            path = engine::UniqueFileName(path); // never over a file the user did not pick
        }
        *m_ctx.outputFile = path;
    }
    if (!text::saveToOutputFile(*m_ctx.editor, *m_ctx.outputFile, folder, selected)) {
        if (m_ctx.prompter) {
            m_ctx.prompter->info(QStringLiteral("文件保存失败：") + *m_ctx.outputFile + QStringLiteral("    "));
        }
        return;
    }
    if (m_ctx.files) {
        // The file list is refreshed only after a successful save, so a new file shows up in it.
        m_ctx.files->refresh();
    }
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
    // Only one find window exists at a time; the QPointer turns null once it is deleted, and the
    // next call creates a new one.
    if (m_findWindow) {
        m_findWindow->raise();
        m_findWindow->activateWindow();
        return;
    }
    // The folder search helper may be null here when the window has no file pane.
    m_findWindow = new Frmfind(*m_ctx.editor, *m_ctx.prompter, m_folderFiles.get(), m_window);
    m_findWindow->show();
}

void TextMenu::convertChinese(bool toSimplified)
{
    if (!m_ctx.editor) {
        return;
    }
    const QString before = m_ctx.editor->text();
    const std::optional<QString> out =
        text::convertChinese(before, toSimplified ? text::ChineseScript::Simplified : text::ChineseScript::Traditional);
    // An empty optional leaves the editor untouched. Otherwise the old text is passed along with
    // the new text to replace the whole content.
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
    // Only the parts the item needs are captured: the selection for items 2 and 3, body text for 4
    // and the full HTML for 5.
    common::CaptureSpec spec;
    spec.bodyText = item == 4;
    spec.selection = item == 2 || item == 3;
    spec.html = item == 5;
    // The capture answers later, so the editor is held by QPointer and a destroyed editor is
    // skipped.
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
            // An empty selection at the end of the text makes replaceSelection append. When the
            // page had no selection, whatever the clipboard already held is appended.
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
    // Deleting before or after the caret needs no questions, so these two cases run without a
    // prompter.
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
        // The clipboard is cleared first, so any other formats it held are dropped along with the
        // old text.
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
    // A running grab (m_grab non-null) makes a second request a no-op, as does a missing editor.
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
        // A callback arriving after the grab ended finds m_grab empty and does nothing.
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
        const bool nothingRead = m_grab->pages.isEmpty();
        const QString r = m_grab->links ? text::formatBrowserLinks(m_grab->pages) : text::formatBrowserTexts(m_grab->pages);
        // The grab is reset before the editor is filled and the signal is emitted, so a handler of
        // browsersGrabbed may start a new grab.
        m_grab.reset();
        m_window->setWindowTitle(m_ctx.versionCaption);
        if (nothingRead) {
            // The editor may hold an unsaved chapter: it keeps it.
            if (m_ctx.prompter) {
                m_ctx.prompter->info(QStringLiteral("没有找到已打开的浏览器，编辑区的文字没有改动。    "));
            }
        } else {
            // The editor's whole text is replaced by the formatted result.
            m_ctx.editor->setText(r);
        }
        Q_EMIT browsersGrabbed();
        return;
    }
    // next advances before the read starts, so each tab is read once even if a callback comes
    // late.
    const common::BrowserTab tab = m_grab->tabs[m_grab->next++];
    m_reader->read(QUrl(tab.webSocketDebuggerUrl), [this, url = tab.url](const common::PageContent &c) {
        if (!m_grab) {
            return;
        }
        if (c.ok) {
            // A failed read is skipped, but the grab still goes on to the next tab.
            m_grab->pages.append({url, c.bodyText, c.links});
        }
        // A queued call starts the next read from the event loop rather than from inside the
        // reader's callback.
        QMetaObject::invokeMethod(this, [this] { grabNext(); }, Qt::QueuedConnection);
    });
}

void TextMenu::printTo(QPrinter *printer)
{
    if (!m_ctx.webWidget || m_printing) {
        return;
    }
    // The preview paints synchronously, so wait here for the view to finish its print job.
    m_printing = true;
    QEventLoop loop;
    connect(m_ctx.webWidget, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    m_ctx.webWidget->print(printer);
    loop.exec();
    m_printing = false;
}

void TextMenu::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, m_window);
    dialog.exec();
}

void TextMenu::printPreview()
{
    if (!m_ctx.webWidget) {
        return;
    }
    // The preview asks for pages through paintRequested, which printTo answers using the shared
    // printer.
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
    // A cancelled print dialog starts no job and leaves m_printing false.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_printing = true;
    // The single-shot connection clears the flag once, when this job ends; print() itself returns
    // at once.
    connect(m_ctx.webWidget, &QWebEngineView::printFinished, this, [this] { m_printing = false; },
            Qt::SingleShotConnection);
    m_ctx.webWidget->print(&m_printer);
}

void TextMenu::togglePrintTarget(bool printWebPage)
{
    // Only switching the web page target off acts: the web view then shows the print page of the
    // file selected in the list.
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
