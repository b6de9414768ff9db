#pragma once

#include "collector/text/folder_files.h"
#include "common/web/devtools_page_reader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QKeySequence>
#include <QPrinter>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPoint;
class QWebEngineView;
class QWidget;

namespace common {
class OpenBrowsers;
class Prompter;
class WebView;
} // namespace common

namespace quillmoss::engine {
class FilePanePort;
}

namespace quillmoss::shell {

class EditorPane;
class Frmfind;
class MainMenus;

// What the editor's menus reach in the main window. Pointers may be null where the window
// has no such part yet; the commands that need it then do nothing.
struct TextMenuContext {
    EditorPane *editor = nullptr;
    common::Prompter *prompter = nullptr;
    common::WebView *web = nullptr;
    QWebEngineView *webWidget = nullptr; // printing
    engine::FilePanePort *files = nullptr;
    common::OpenBrowsers *browsers = nullptr; // nullptr: Chromium-family browsers on this machine
    QString *outputFile = nullptr;
    // The name of the file selected in the file list, "" when none.
    std::function<QString()> selectedFileName;
    // The file name the toolbar's save would give the editor's text, offered when saving asks.
    std::function<QString()> suggestedFileName;
    // The file list's pattern, such as "*.txt".
    std::function<QString()> filePattern;
    // The address box Combo1.
    std::function<QString()> addressText;
    std::function<void(const QString &)> setAddressText;
    // A file of the list was loaded into the editor by the folder search.
    std::function<void(const QString &path)> fileOpened;
    QString versionCaption;
};

// The commands behind the editor's menus: the text menu "文本(&T)" (menutxt, items 0..12 with
// menujfzh, menuinstert and menudel; the reflow items 13 and 14 are the window's), the context
// menu "编辑" (mnedit, menuedit_0..13), the address decoding menu "解析" (menuPUrl,
// menujxUrl_0..1) and the print items of the first menu (menuie_4..7).
class TextMenu final : public QObject {
    Q_OBJECT
public:
    TextMenu(const TextMenuContext &context, QWidget *window, const MainMenus &menus);
    ~TextMenu() override;

    QMenu *menu() const { return m_menu; }
    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *urlDecodeMenu() const { return m_urlMenu; }
    QAction *action(int item) const { return m_actions.value(item); }
    QAction *contextAction(int item) const { return m_contextActions.value(item); }
    // menuie items 4..7, for the window's first menu.
    QList<QAction *> printActions() const { return m_printActions; }

    // The folder search's view of the file list; the window tells it which file the editor holds.
    text::DirectoryFiles *folderFiles() const { return m_folderFiles.get(); }
    // The file pane loaded this file into the editor. Recorded only when the editor's text is
    // the file's text, so that a failed load never lets the folder search write into it.
    void noteEditorFile(const QString &path);

    // Clicking the address label: the decoding menu at pos when the address box has text.
    void popupUrlDecode(const QPoint &globalPos);

    // The commands, public for the toolbar and the tests.
    void newText();
    void save();
    void find();
    void findNext();
    void showFindWindow();
    void convertChinese(bool toSimplified);
    void insertPage(int item);
    void specialDelete(int item);
    // Context item 13: the table selected in the web view as a text table at the caret.
    void webTableToText();
    void grabBrowsers(bool links);
    void paste();
    void cut();
    void copy();
    void deleteSelection();
    void decodeAddress(int item);
    void pageSetup();
    void printPreview();
    void print();
    void togglePrintTarget(bool printWebPage);

    Frmfind *findWindow() const;

Q_SIGNALS:
    // The grab of the open browsers finished: its text is in the editor, or nothing was read
    // and the editor kept its text.
    void browsersGrabbed();

private:
    void connectTextMenu(const MainMenus &menus);
    void connectContextMenu(const MainMenus &menus);
    void connectUrlMenu(const MainMenus &menus);
    void connectPrintItems(const MainMenus &menus);
    void updateEditActions();
    void grabNext();
    void printTo(QPrinter *printer);

    TextMenuContext m_ctx;
    QWidget *m_window;
    QMenu *m_menu = nullptr;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_urlMenu = nullptr;
    QList<QAction *> m_actions;
    QList<QAction *> m_contextActions;
    QList<QAction *> m_printActions;
    std::unique_ptr<text::DirectoryFiles> m_folderFiles;
    QPointer<Frmfind> m_findWindow;
    QPrinter m_printer;
    bool m_printing = false;

    // The browser grab under way.
    struct Grab;
    std::unique_ptr<Grab> m_grab;
    common::DevToolsPageReader *m_reader = nullptr;
    std::unique_ptr<common::OpenBrowsers> m_ownBrowsers;
};

} // namespace quillmoss::shell
