/*
 * Exercises the text menu: each test builds a Fixture that wires an EditorPane, a
 * ScriptedPrompter, a FakeWebView, a save folder and FakeBrowsers into a TextMenuContext, then
 * triggers menu actions and checks the editor text, the saved file, the window title or the
 * prompter's messages. The find-and-replace window, the address-decode popup, page insertion and
 * the grab-from-open-browsers commands are all reached through the menu and inspected through its
 * accessors. FakeBrowsers answers every WebSocket message on a loopback server with a fixed JSON
 * reply chosen by the tab's path, so grabbing sees one tab with text and links and one with
 * neither.
 */
#include "collector/shell/forms/frmfind.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/menus/text_menu.h"
#include "collector/shell/panes/editor_pane.h"
#include "collector/shell/window/main_window.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "fake_web_view.h"
#include "test_doubles.h"
#include "web_wait.h"
#include "window_rig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace quillmoss;

namespace {

// Two tabs behind a local DevTools stand-in, the second one without a body.
class FakeBrowsers final : public common::OpenBrowsers {
public:
    FakeBrowsers() : server("fake", QWebSocketServer::NonSecureMode)
    {
        // No port is given, so the system picks a free one; tabs() reads it back through
        // serverPort() on every call.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            QWebSocket *s = server.nextPendingConnection();
            s->setParent(&server); // the server does not own what it hands out
            // The path is read once per connection: a socket opened on ".../devtools/page/1" gets
            // the first tab's answer for every message, and any other path gets the empty one.
            const QString path = s->requestUrl().path();
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [s, path](const QString &msg) {
                // Only the request's "id" is used; the method and parameters are ignored, so every
                // call on a socket receives the same result.
                const QJsonObject call = QJsonDocument::fromJson(msg.toUtf8()).object();
                // The page data travels as a JSON string nested at result.result.value, not as an
                // object; the body keeps its leading spaces and trailing space, which
                // grabOpenBrowsers expects to be trimmed away.
                const QString value = path.endsWith("1")
                    ? R"({"body":"  第一页\r\n正文 ","links":["http://a/1","http://a/2"]})"
                    : R"({"body":null,"links":[]})";
                // Echoing the request's id lets the client pair this reply with the call that
                // asked for it.
                const QJsonObject answer{{"id", call.value("id")},
                                         {"result", QJsonObject{{"result", QJsonObject{{"value", value}}}}}};
                s->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
            });
        });
    }
    // Each tab is given as page address, title and WebSocket address; with none set the list is
    // empty, which is the no-browser case.
    QList<common::BrowserTab> tabs() override
    {
        if (none) {
            return {};
        }
        const QString base = QString("ws://127.0.0.1:%1/devtools/page/").arg(server.serverPort());
        return {{"http://a/", "A", base + "1"}, {"http://b/", "B", base + "2"}};
    }
    QWebSocketServer server;
    bool none = false; // no browser open
};

// Member order matters: dir must exist before files reads its path, and window before the editor,
// menus and text menu that are created as its children.
struct Fixture {
    QTemporaryDir dir;
    QMainWindow window;
    shell::EditorPane *editor = new shell::EditorPane(&window);
    ScriptedPrompter prompter;
    FakeWebView web;
    engine::FixedFolder files{dir.path()};
    FakeBrowsers browsers;
    // The menu writes outputFile through a pointer, while selected and address are read and
    // written through the lambdas below, so a test can change them after the menu is built.
    QString outputFile;
    QString selected;
    QString address;
    shell::MainMenus *menus = new shell::MainMenus(&window);
    shell::TextMenu *menu = nullptr;

    Fixture()
    {
        window.setCentralWidget(editor);
        shell::TextMenuContext ctx;
        ctx.editor = editor;
        ctx.prompter = &prompter;
        ctx.web = &web;
        ctx.files = &files;
        ctx.browsers = &browsers;
        ctx.outputFile = &outputFile;
        // The lambdas capture this and read the field at call time, not a copy taken at
        // construction.
        ctx.selectedFileName = [this] { return selected; };
        ctx.addressText = [this] { return address; };
        ctx.setAddressText = [this](const QString &a) { address = a; };
        // grabOpenBrowsers checks that the window title returns to exactly this caption once a
        // grab has finished.
        ctx.versionCaption = " quillmoss V1.00";
        // Built last, once every context field is filled; its actions are then reachable both
        // through menu and through the shared MainMenus table.
        menu = new shell::TextMenu(ctx, &window, *menus);
    }
};

} // namespace

class TstTextMenu : public QObject {
    Q_OBJECT
private slots:
    // Checks the object names, captions and shortcuts of the text menu: item 5 is find-replace on
    // Ctrl+F3, item 8 opens the "menudel" submenu and item 9 is a separator.
    void namesAndCaptions()
    {
        Fixture f;
        QCOMPARE(f.menu->menu()->objectName(), QString("menutxt"));
        // The print actions hang under the object named "mnfile", not under the text menu; the
        // fourth of them, "menuie_7", starts out checked.
        QCOMPARE(f.menu->printActions().at(0)->parent()->objectName(), QString("mnfile"));
        QCOMPARE(f.menu->action(5)->text(), QString("查找替换(&R)..."));
        QCOMPARE(f.menu->action(5)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F3));
        QVERIFY(f.menu->action(9)->isSeparator());
        QCOMPARE(f.menu->action(8)->menu()->objectName(), QString("menudel"));
        QCOMPARE(f.menu->action(8)->menu()->actions().at(4)->objectName(), QString("menudel_4"));
        QCOMPARE(f.menu->contextAction(13)->objectName(), QString("menuedit_13"));
        QCOMPARE(f.menu->printActions().at(3)->objectName(), QString("menuie_7"));
        QVERIFY(f.menu->printActions().at(3)->isChecked());
        QCOMPARE(f.menu->urlDecodeMenu()->actions().at(1)->text(), QString("UTF-8编码转为国标码(&U)"));
    }

    // One item per name, in design order; the commands run behind the table's items.
    void servesTheTableItems()
    {
        Fixture f;
        for (const char *name : {"menutxt_5", "menutxt_13", "menujfzh_1", "menuedit_4", "menujxUrl_0", "menuie_6"}) {
            // Exactly one match per name: if both MainMenus and TextMenu created an action of the
            // same name, the count would be 2.
            QCOMPARE(f.window.findChildren<QAction *>(name).size(), 1);
        }
        // The table hands out the very objects TextMenu owns, so triggering through either reaches
        // the same command.
        QCOMPARE(f.menus->menu(shell::Menu::Text), f.menu->menu());
        QCOMPARE(f.menus->action(shell::Item::TextReplace), f.menu->action(5));
        QStringList names;
        for (QAction *a : f.menu->menu()->actions()) {
            names << a->objectName();
        }
        QCOMPARE(names.size(), 15);
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(names[i], QString("menutxt_%1").arg(i));
        }
        names.clear();
        for (QAction *a : f.menus->menu(shell::Menu::Task)->actions()) {
            names << a->objectName();
        }
        // The task menu's order is the design order, not numeric: menuie_10 and menuie_11 sit
        // between menuie_2 and menuie_3.
        QCOMPARE(names, (QStringList{"menuie_0", "menuie_1", "menuie_2", "menuie_10", "menuie_11", "menuie_3", "menuie_4",
                                     "menuie_5", "menuie_6", "menuie_7", "menuie_8", "menuie_9"}));
        QVERIFY(f.menus->action(shell::Item::PrintWebPage)->isChecked());
        QCOMPARE(f.menus->action(shell::Item::TextFindNext)->shortcut(), QKeySequence(Qt::Key_F3));
        f.editor->setText("abc");
        // With the caret at the start of "abc", deleting everything after the caret leaves the
        // editor empty.
        f.menus->action(shell::Item::DeleteAfterCaret)->trigger();
        QCOMPARE(f.editor->text(), QString());
    }

    // The main window carries the editor pane and its menus.
    void inTheMainWindow()
    {
        // Builds the full MainWindow instead of a Fixture, to check that the editor and the text
        // menu are wired into it.
        WindowRig rig(nullptr, false);
        shell::MainWindow &w = *rig.w;
        // The editor pane is found by its object name "Text1", and w.editor() must return that
        // same object through the EditorBuffer interface.
        auto *editor = w.findChild<shell::EditorPane *>("Text1");
        QVERIFY(editor);
        QCOMPARE(&w.editor(), static_cast<engine::EditorBuffer *>(editor));
        QMenu *txt = w.topMenu(shell::Menu::Text);
        QVERIFY(txt);
        QStringList names;
        for (QAction *a : txt->actions()) {
            names << a->objectName();
        }
        QCOMPARE(names.size(), 15);
        QCOMPARE(names.first(), QString("menutxt_0"));
        QCOMPARE(names.last(), QString("menutxt_14"));
        QCOMPARE(w.findChildren<QAction *>("menutxt_5").size(), 1);
        QVERIFY(w.findChild<QAction *>("menuie_6"));
        QVERIFY(w.findChild<QMenu *>("menuPUrl"));
        // Save writes the editor's text into the output file named by the save folder.
        editor->setText(QStringLiteral("正文"));
        QVERIFY(w.findChild<QAction *>("menutxt_0"));
        w.findChild<QAction *>("menudel_3")->trigger(); // nothing before the caret
        QCOMPARE(editor->text(), QStringLiteral("正文"));
        // "正文" comes back unchanged, while "头发" becomes "頭髮", so the conversion really runs and is
        // not a plain copy.
        w.findChild<QAction *>("menujfzh_1")->trigger();
        QCOMPARE(editor->text(), QStringLiteral("正文"));
        editor->setText(QStringLiteral("头发"));
        w.findChild<QAction *>("menujfzh_1")->trigger();
        QCOMPARE(editor->text(), QStringLiteral("頭髮"));
    }

    void contextItemsFollowSelectionAndClipboard()
    {
        Fixture f;
        f.editor->setText("abc");
        QGuiApplication::clipboard()->clear();
        // Retried, because the clipboard's change may reach the menu only through the event loop;
        // the paste item (4) is disabled while the clipboard is empty.
        QM_TRY_VERIFY(!f.menu->contextAction(4)->isEnabled());
        QVERIFY(!f.menu->contextAction(2)->isEnabled());
        // Selecting the first two characters "ab" enables context items 2, 3 and 5; cutting then
        // leaves "c" and puts "ab" on the clipboard.
        f.editor->setSelection(0, 2);
        QVERIFY(f.menu->contextAction(2)->isEnabled());
        QVERIFY(f.menu->contextAction(3)->isEnabled());
        QVERIFY(f.menu->contextAction(5)->isEnabled());
        f.menu->contextAction(2)->trigger(); // cut
        QCOMPARE(f.editor->text(), QString("c"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ab"));
        // Once the clipboard holds text, paste becomes enabled; with the selection gone, cut is
        // disabled again.
        QM_TRY_VERIFY(f.menu->contextAction(4)->isEnabled());
        QVERIFY(!f.menu->contextAction(2)->isEnabled());
        f.editor->setText("xyzw");
        QGuiApplication::clipboard()->setText(QStringLiteral("中"));
        f.menu->contextAction(4)->trigger(); // paste over two characters
        QCOMPARE(f.editor->text(), QStringLiteral("中zw"));
    }

    void saveNewAndConvert()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("乾隆年間的書\r\nLatin"));
        // The first item of submenu 6 converts the text in place and goes through the undo stack,
        // so undo() restores the characters that went in.
        f.menu->action(6)->menu()->actions().at(0)->trigger();
        QCOMPARE(f.editor->text(), QStringLiteral("乾隆年间的书\r\nLatin"));
        f.editor->undo();
        QCOMPARE(f.editor->text(), QStringLiteral("乾隆年間的書\r\nLatin"));
        f.selected = "out.txt";
        // Save with "out.txt" selected writes into the save folder and records the full path as
        // the output file.
        f.menu->action(1)->trigger();
        QCOMPARE(f.outputFile, f.dir.filePath("out.txt"));
        // The saved file gains a final line break: "…\r\nLatin" is stored as "…\r\nLatin\r\n".
        QCOMPARE(common::readAnsiFile(f.outputFile).value(), QStringLiteral("乾隆年間的書\r\nLatin\r\n"));
        // New clears both the recorded output file and the editor.
        f.menu->action(0)->trigger();
        QVERIFY(f.outputFile.isEmpty());
        QVERIFY(f.editor->text().isEmpty());
    }

    void folderSearchWritesOnlyTheFileTheEditorHolds()
    {
        Fixture f;
        const QString a = f.dir.filePath("a.txt");
        const QString b = f.dir.filePath("b.txt");
        QVERIFY(common::writeAnsiFile(a, QStringLiteral("甲 猫\r\n")));
        QVERIFY(common::writeAnsiFile(b, QStringLiteral("乙 猫\r\n")));
        // A load that failed leaves other text in the editor: not recorded.
        f.editor->setText("collected");
        // The editor holds "collected", not the contents of a.txt, so the path is not recorded and
        // a later replace must not write into a.txt.
        f.menu->noteEditorFile(a);
        QVERIFY(f.menu->folderFiles()->editorFile().isEmpty());
        f.editor->setText(common::readAnsiFile(a).value());
        f.menu->noteEditorFile(a);
        QCOMPARE(f.menu->folderFiles()->editorFile(), a);
        f.menu->action(5)->trigger();
        shell::Frmfind *w = f.menu->findWindow();
        w->combo(0)->setEditText(QStringLiteral("猫"));
        w->combo(1)->setEditText(QStringLiteral("狗"));
        w->check(2)->setChecked(true);
        // With the editor's text equal to a.txt's content, the search runs through the folder's
        // files.
        w->button(0)->click();
        w->button(1)->click(); // replaces in a.txt, writes it back and goes on into b.txt
        QCOMPARE(common::readAnsiFile(a).value(), QStringLiteral("甲 狗\r\n"));
        // After writing a.txt back, the editor has moved on to b.txt and selected its "猫", and
        // b.txt is now the file recorded.
        QCOMPARE(f.menu->folderFiles()->editorFile(), b);
        QCOMPARE(f.editor->selectedText(), QStringLiteral("猫"));
        // New content from elsewhere: the search no longer writes into b.txt.
        f.editor->setText(QStringLiteral("别的 猫"));
        w->combo(0)->setEditText(QStringLiteral("没有"));
        w->button(0)->click();
        // With the editor no longer holding b.txt's content, the search leaves b.txt untouched on
        // disk.
        QCOMPARE(common::readAnsiFile(b).value(), QStringLiteral("乙 猫\r\n"));
        QCOMPARE(w->combo(0)->count(), 2 + 2); // the two tokens, then one entry per file searched
    }

    void decodeAddress()
    {
        Fixture f;
        // An empty address gives nothing to decode, so the popup is not shown at all.
        f.menu->popupUrlDecode(QPoint(10, 10));
        QVERIFY(!f.menu->urlDecodeMenu()->isVisible()); // empty address: nothing
        f.address = "a.htm?k=%D6%D0%CE%C4";
        // The first item decodes the escapes and writes the result back through setAddressText.
        f.menu->urlDecodeMenu()->actions().at(0)->trigger();
        QCOMPARE(f.address, QStringLiteral("a.htm?k=中文"));
    }

    void insertPageItems()
    {
        Fixture f;
        f.web.setTitle("Title");
        // Every page request returns this snapshot; which of its fields reaches the editor depends
        // on the insertPage kind.
        f.web.setPages([](const QString &, const common::CaptureSpec &) {
            common::PageSnapshot s;
            s.valid = true;
            s.bodyText = "body text";
            s.selectionText = "sel";
            s.selectionHtml = "<b>sel</b>";
            s.html = "<html><BODY class=x><p>in</p></body></html>";
            return s;
        });
        f.editor->setText("xabcx");
        f.editor->setSelection(1, 3);
        // Kind 0 inserts the title at the end of the selection "abc" without replacing it: "xabcx"
        // becomes "xabcTitlex".
        f.menu->insertPage(0);
        QCOMPARE(f.editor->text(), QString("xabcTitlex"));
        // Kind 2 appends the selection text at the end of the whole text; kinds 3, 5 and 4 replace
        // all text with the selection HTML, the inside of the BODY element and the body text. The
        // later checks retry because they finish asynchronously.
        f.menu->insertPage(2);
        QM_TRY_COMPARE(f.editor->text(), QString("xabcTitlexsel"));
        f.menu->insertPage(3);
        QM_TRY_COMPARE(f.editor->text(), QString("<b>sel</b>"));
        f.menu->insertPage(5);
        // The BODY tag is matched regardless of letter case and attributes: only "<p>in</p>"
        // between it and "</body>" is kept.
        QM_TRY_COMPARE(f.editor->text(), QString("<p>in</p>"));
        f.menu->insertPage(4);
        QM_TRY_COMPARE(f.editor->text(), QString("body text"));
        f.web.setPages([](const QString &, const common::CaptureSpec &) {
            common::PageSnapshot s;
            s.valid = true;
            s.selectionHtml = "<table><tr><td>a</td><td>1</td></tr></table>";
            return s;
        });
        f.editor->setSelection(4, 0);
        // With the caret at 4 in "body text", context item 13 puts the text taken from the
        // selected table between "body" and " text", which makes the result longer than 20
        // characters.
        f.menu->contextAction(13)->trigger();
        QM_TRY_VERIFY(f.editor->text().startsWith("body"));
        QM_TRY_VERIFY(f.editor->text().contains("a"));
        QVERIFY(f.editor->text().endsWith(" text"));
        QVERIFY(f.editor->text().size() > 20);
    }

    void grabOpenBrowsers()
    {
        Fixture f;
        QSignalSpy done(f.menu, &shell::TextMenu::browsersGrabbed);
        f.editor->setText("old");
        // Item 10 grabs page texts: the title shows a waiting notice until browsersGrabbed fires.
        f.menu->action(10)->trigger();
        QVERIFY(f.window.windowTitle().endsWith("正在获取其它已打开浏览器中显示的文字，请稍候..."));
        // The replies travel over real sockets through the event loop, so the test waits for the
        // signal, for up to ten seconds.
        QVERIFY(done.wait(10000));
        const QString rule(50, '=');
        // Only tab 1 contributes, since tab 2's body is null: a rule of 50 '=' signs, the tab's
        // address, another rule, then the trimmed body, each ending in "\r\n", replacing the old
        // text.
        QCOMPARE(f.editor->text(), rule + "\r\nhttp://a/\r\n" + rule + QStringLiteral("\r\n第一页\r\n正文\r\n"));
        QCOMPARE(f.window.windowTitle(), QString(" quillmoss V1.00"));
        f.menu->action(11)->trigger();
        QVERIFY(done.wait(10000));
        // Item 11 grabs links instead: one per line from tab 1, while tab 2's empty list adds
        // nothing.
        QCOMPARE(f.editor->text(), QString("http://a/1\r\nhttp://a/2\r\n"));
    }

    // With no browser to read the editor keeps its text, and the user hears why.
    void grabWithoutBrowsersKeepsTheEditor()
    {
        Fixture f;
        f.browsers.none = true;
        QSignalSpy done(f.menu, &shell::TextMenu::browsersGrabbed);
        // Both grab items must leave the editor alone and show the same message when there are no
        // tabs.
        for (shell::Item item : {shell::Item::TextGrabTexts, shell::Item::TextGrabLinks}) {
            f.editor->setText(QStringLiteral("未保存的章节"));
            f.menus->action(item)->trigger();
            QVERIFY(done.wait(10000));
            QCOMPARE(f.editor->text(), QStringLiteral("未保存的章节"));
            QCOMPARE(f.prompter.messages.last(), QStringLiteral("没有找到已打开的浏览器，编辑区的文字没有改动。    "));
        }
    }

    // "保存" with no output file and no file selected asks for a name.
    void saveWithoutAFileAsksForAName()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("正文"));
        // The prompter answers in queue order: nullopt stands for a cancelled dialog, so nothing
        // is written.
        f.prompter.inputs = {std::nullopt};
        f.menus->action(shell::Item::TextSave)->trigger(); // cancelled: nothing written
        QCOMPARE(f.prompter.titles.last(), QStringLiteral("保存"));
        QVERIFY(f.outputFile.isEmpty());
        QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());

        // A name that is only blanks counts as no name: a message is shown and the folder stays
        // empty.
        f.prompter.inputs = {QStringLiteral("  ")};
        f.menus->action(shell::Item::TextSave)->trigger();
        QCOMPARE(f.prompter.messages.last(), QStringLiteral("没有给出可用的文件名，文本没有保存。    "));
        QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());

        // The folder part "../" is dropped and ".txt" added, so the file lands inside the save
        // folder as "第一章.txt".
        f.prompter.inputs = {QStringLiteral("../第一章")};
        f.menus->action(shell::Item::TextSave)->trigger();
        QCOMPARE(f.outputFile, f.dir.filePath(QStringLiteral("第一章.txt")));
        QCOMPARE(common::readAnsiFile(f.outputFile).value(), QStringLiteral("正文\r\n"));
    }

    void findWindow()
    {
        Fixture f;
        f.editor->setText("Cat cat CAT");
        f.editor->setSelection(0, 3);
        // The selected "Cat" fills the find field; replace stays disabled until a find has
        // succeeded.
        f.menu->action(5)->trigger();
        shell::Frmfind *w = f.menu->findWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString(" 查找替换"));
        QCOMPARE(w->combo(0)->currentText(), QString("Cat"));
        QCOMPARE(w->combo(2)->currentText(), QString("全文"));
        QVERIFY(!w->button(1)->isEnabled());
        // The first match is the selection itself, so it stays at 0 and the button becomes "find
        // next".
        w->button(0)->click();
        QCOMPARE(w->button(0)->text(), QString("下一个(&F)"));
        QVERIFY(w->button(1)->isEnabled());
        QCOMPARE(f.editor->selectionStart(), 0);
        w->combo(1)->setEditText("dog");
        w->button(1)->click(); // replace, then find the next "cat" (letter case ignored)
        QCOMPARE(f.editor->text(), QString("dog cat CAT"));
        QCOMPARE(f.editor->selectionStart(), 4);
        // Editing the search text resets the button caption and the count of matches found.
        w->combo(0)->setEditText("x");
        QCOMPARE(w->button(0)->text(), QString("查找(&F)"));
        QCOMPARE(w->logic().foundCount(), 0);

        // Check 3 switches to regular expressions: checks 1 and 2 and the label get other
        // captions, and button 2 is disabled.
        w->check(3)->setChecked(true);
        QCOMPARE(w->check(1)->text(), QString("匹配所有    (&P)"));
        QCOMPARE(w->check(2)->text(), QString("匹配多行    (&M)"));
        QVERIFY(!w->button(2)->isEnabled());
        QCOMPARE(w->findChild<QLabel *>("Label1_0")->text(), QString("表达式(&L)"));
        // "(c" does not compile: the text stays as it was and the prompter reports the error.
        w->combo(0)->setEditText("(c");
        w->button(1)->click();
        QCOMPARE(f.editor->text(), QString("dog cat CAT"));
        QVERIFY(f.prompter.messages.last().startsWith("正则表达式有误"));
        w->combo(0)->setEditText("c(a)t");
        w->combo(1)->setEditText("<$1>");
        w->check(1)->setChecked(true);
        // With check 1 on, every match is replaced and $1 takes the captured letter, so "cat" and
        // "CAT" become "<a>" and "<A>", letter case still ignored.
        w->button(1)->click();
        QCOMPARE(f.editor->text(), QString("dog <a> <A>"));
        w->check(3)->setChecked(false);
        QVERIFY(w->button(2)->isEnabled());
        QCOMPARE(w->check(1)->text(), QString("整字匹配    (&P)"));
        // Button 3 closes the window; the menu's pointer clears only later, hence the retry.
        w->button(3)->click();
        QM_TRY_VERIFY(!f.menu->findWindow());
    }
};

QTEST_MAIN(TstTextMenu)
#include "tst_text_menu.moc"
