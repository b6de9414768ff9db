/*
 * Exercises the shell's command objects without a real window. HelpCommands and BrowserCommands
 * are given a FakeWebView and a ScriptedPrompter, and their openUrl and startProgram hooks are
 * replaced by lambdas that record what would have been opened or launched. Each test then checks
 * those records: navigations, injected scripts, and the prompter's titles, messages and box kinds.
 * The data-driven tests check the status-bar help text for each menu item name. They also check
 * MainLayout::compute's pane visibility and rectangles, in twips, for each combination of the two
 * halves and the editor flag.
 */
#include "collector/shell/forms/frmbask.h"
#include "collector/shell/menus/browser_commands.h"
#include "collector/shell/menus/help_menu.h"
#include "collector/shell/menus/menu_help.h"
#include "collector/shell/site.h"
#include "collector/shell/window/main_layout.h"
#include "collector/shell/window/main_shell.h"
#include "fake_web_view.h"
#include "test_doubles.h"


#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;

class TstShellCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpTopicsOpenTheFileOrTheOnlinePage()
    {
        QTemporaryDir dir;
        FakeWebView web;
        ScriptedPrompter prompter;
        shell::HelpCommands help(dir.path(), &web, &prompter);
        QList<QUrl> opened;
        bool viewerPresent = true;
        // The hook stands in for opening a URL on the desktop; returning viewerPresent tells
        // HelpCommands whether anything could show it, so the test can make it fail later.
        help.openUrl = [&](const QUrl &url) {
            opened << url;
            return viewerPresent;
        };

        // With no help file in the folder, helpTopics opens nothing locally and navigates the web
        // view to the online help page instead.
        help.helpTopics(); // no help.chm
        QVERIFY(opened.isEmpty());
        QCOMPARE(web.navigations, QStringList(shell::site::helpPage()));

        // An empty file is enough, since only the existence of help.chm matters here.
        QFile chm(dir.filePath("help.chm"));
        QVERIFY(chm.open(QIODevice::WriteOnly));
        chm.close();
        help.helpTopics();
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(dir.filePath("help.chm"))}));
        // Still one navigation: when the local file opens, there is no web fallback.
        QCOMPARE(web.navigations.size(), 1);

        // When the opener reports failure, helpTopics falls back to the online page, giving the
        // second navigation.
        viewerPresent = false; // nothing on this desktop shows .chm files
        help.helpTopics();
        QCOMPARE(web.navigations.size(), 2);
        QCOMPARE(web.navigations.last(), shell::site::helpPage());

        // An installed copy keeps its help in the prefix's share folder.
        QVERIFY(QDir(dir.path()).mkpath("prefix/bin") && QDir(dir.path()).mkpath("prefix/share/quillmoss"));
        QFile installed(dir.filePath("prefix/share/quillmoss/help.chm"));
        QVERIFY(installed.open(QIODevice::WriteOnly));
        installed.close();
        // A HelpCommands built on prefix/bin must find its help file under the share folder of
        // that prefix, not inside bin itself.
        QCOMPARE(shell::HelpCommands(dir.filePath("prefix/bin"), &web, &prompter).helpFile(),
                 dir.filePath("prefix/share/quillmoss/help.chm"));

        help.openSite();
        help.openForum();
        // mid(2) skips the two help-page navigations, so only openSite and openForum are compared,
        // in call order.
        QCOMPARE(web.navigations.mid(2),
                 QStringList({"https://quillmoss.example/", "https://quillmoss.example/bbs/default.asp"}));
        opened.clear();
        help.mailAuthor();
        // mailAuthor goes through openUrl, not the web view, and passes a mailto URL.
        QCOMPARE(opened.value(0).scheme(), QString("mailto"));
        QVERIFY(opened.value(0).toString().endsWith(".example"));
    }

    void updaterStartsOnlyAfterYes()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        shell::HelpCommands help(dir.path() + "/", nullptr, &prompter);
        QStringList started;
        help.startProgram = [&](const QString &path) {
            started << path;
            return false; // missing updater: nothing reported
        };
        // Answers are used in order, one per prompt: the first checkUpdate gets No, the second
        // gets Yes.
        prompter.answers = {common::Prompter::Answer::No, common::Prompter::Answer::Yes};
        help.checkUpdate();
        // After No nothing is launched, but the confirmation was still shown as an ok-cancel
        // information box.
        QVERIFY(started.isEmpty());
        QCOMPARE(prompter.boxes.value(0), (ScriptedPrompter::Box{"ok-cancel", common::Prompter::Icon::Information}));
        QCOMPARE(prompter.messages.value(0),
                 QString("    执行本功能时，如检查到有升级，你在下载升级程序安装前，    \r\n"
                         "一定要先退出quillmoss主程序，你真的要升级吗？"));
        help.checkUpdate();
        QCOMPARE(started, QStringList(dir.path() + "/olvane"));
        // Two messages, one confirmation per checkUpdate call, and none for the failed start.
        QCOMPARE(prompter.messages.size(), 2); // no message about the failed start

        // about shows its text through the same prompter, so it is checked as the last title and
        // message.
        help.about();
        QCOMPARE(prompter.titles.last(), QString(" 关于..."));
        QVERIFY(prompter.messages.last().startsWith(" quillmoss V1.00\r\n\r\n"));
    }

    void browseCommands()
    {
        FakeWebView web;
        ScriptedPrompter prompter;
        shell::BrowserCommands browser(&web, &prompter);
        browser.home();
        browser.search();
        // home and search navigate in call order: home to a fixed page, search to the site's
        // search page.
        QCOMPARE(web.navigations, QStringList({"https://quillmoss.example/xs.htm", shell::site::searchPage()}));
        // scrollDown scrolls by running a script in the page that moves it 30 pixels, instead of
        // navigating.
        browser.scrollDown();
        QCOMPARE(web.scripts, QStringList("window.scrollBy(0,30);"));

        // The prompter answers in order: an empty string, a cancel (nullopt), then a word.
        prompter.inputs = {QString(), std::nullopt, QString("第一章")};
        browser.find(); // empty answer
        browser.find(); // cancelled
        // Neither the empty answer nor the cancel ran a script, so only the scroll script is
        // there.
        QCOMPARE(web.scripts.size(), 1);
        browser.find();
        // Only a non-empty answer injects the highlight script.
        QCOMPARE(web.scripts.size(), 2);
        QCOMPARE(prompter.titles.value(0), QString("查找"));
        QCOMPARE(prompter.messages.value(0), QString("请输入要在浏览页面中查找的文字:"));

        // Quotes and backslashes in the word stay text.
        const QString script = shell::BrowserCommands::highlightScript("a\"b\\c</script>");
        // The word is embedded as a quoted script string argument, with its quote and backslash
        // escaped: a"b\c</script> appears as ("a\"b\\c</script>").
        QVERIFY(script.contains(QStringLiteral("(\"a\\\"b\\\\c</script>\")")));
    }

    void historyItemsFollowTheBrowser()
    {
        FakeWebView web;
        shell::BrowserCommands browser(&web, nullptr);
        QAction forward, back;
        // Both actions start disabled and from then on follow the web view's commandStateChanged
        // signal.
        browser.bindHistoryItems(&forward, &back);
        QVERIFY(!forward.isEnabled() && !back.isEnabled());
        // Command 2 drives back and command 1 drives forward; the bool is the new enabled state.
        Q_EMIT web.commandStateChanged(2, true);
        QVERIFY(back.isEnabled() && !forward.isEnabled());
        Q_EMIT web.commandStateChanged(1, true);
        Q_EMIT web.commandStateChanged(2, false);
        QVERIFY(forward.isEnabled() && !back.isEnabled());
        // Command ids other than 1 and 2 leave both actions as they were.
        Q_EMIT web.commandStateChanged(7, false); // other commands are ignored
        QVERIFY(forward.isEnabled());
    }

    // Each row pairs an object name with its expected status-bar text; the last two rows, an item
    // that opens a submenu and a separator, expect empty text.
    void menuHelpTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("new task") << "menuie_0" << "新建项目文件";
        QTest::newRow("forward") << "mnieview_0" << "前进到下一级网址";
        QTest::newRow("back") << "mnieview_1" << "退回上一级网址";
        QTest::newRow("option 2") << "menuset_2" << "显示或不显示网页浏览框";
        QTest::newRow("option 12") << "menuset_12" << "等待网页加载完再采集需要的内容，这样可能会有漏采的，一般不选择";
        QTest::newRow("clipboard") << "menuclip_1" << "当程序监视到剪切板有文字时自动保存为新文件";
        QTest::newRow("mode") << "menuzqfs_7" << "下载网址列表文件到本地";
        QTest::newRow("task entry") << "menuierw_3" << "打开项目列表中指定项目";
        QTest::newRow("about") << "menuhelp_7" << "关于本软件";
        QTest::newRow("submenu opener") << "menuset_0" << "";
        QTest::newRow("separator") << "menuurl_2" << "";
    }
    void menuHelpTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // menuHelpText looks the text up by object name alone.
        QCOMPARE(shell::menuHelpText(name), text);
    }

    // two and three choose which halves are shown, and editor whether the editor half holds the
    // editor; shown lists the visible Frame1_N panes.
    void layoutStates_data()
    {
        QTest::addColumn<bool>("two");
        QTest::addColumn<bool>("three");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("both") << true << true << true << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("browser half") << true << false << true << QList<int>{1, 3};
        QTest::newRow("editor half") << false << true << true << QList<int>{2, 5, 6};
        QTest::newRow("editor half, image viewer") << false << true << false << QList<int>{2, 5};
        // With neither half chosen, every pane shows, the same as with both.
        QTest::newRow("neither") << false << false << true << QList<int>{1, 2, 3, 4, 5, 6};
    }
    void layoutStates()
    {
        QFETCH(bool, two);
        QFETCH(bool, three);
        QFETCH(bool, editor);
        QFETCH(QList<int>, shown);
        // All sizes are twips; h is the height of each stacked pane when both halves show: (11000
        // - 1300) / 2 = 4850.
        const int sw = 15000, sh = 11000, h = (sh - 1300) / 2;
        const auto l = shell::MainLayout::compute(sw, sh, two, three, editor);
        QList<int> visible;
        for (int i = 1; i <= 6; ++i) {
            if (l.isVisible(QStringLiteral("Frame1_%1").arg(i))) {
                visible << i;
            }
        }
        QCOMPARE(visible, shown);
        // In every state the top bar Frame1_0 spans the full width minus 45.
        QCOMPARE(l.rect("Frame1_0"), QRect(0, 315, sw - 45, 615));
        if (two && three) {
            // Both halves: Frames 1 and 2 stack in a 3735-wide left column starting at y 940, so
            // with h = 4850, Frame1_2 starts at 5790.
            QCOMPARE(l.rect("Frame1_1"), QRect(0, 940, 3735, h));
            QCOMPARE(l.rect("Frame1_2"), QRect(0, 940 + h, 3735, h));
            QCOMPARE(l.rect("Frame1_4"), QRect(3780, 940 + h, sw - 3840, 615));
            // Frame1_5 starts 620 below Frame1_4's top and is 1230 shorter than h: 4850 - 1230 =
            // 3620.
            QCOMPARE(l.rect("Frame1_5"), QRect(3780, 940 + h + 620, sw - 3840, h - 1230));
            // Frame1_6 starts 5 twips below the bottom of Frame1_5.
            QCOMPARE(l.rect("Frame1_6").top(), 940 + h + 620 + h - 1230 + 5);
            QCOMPARE(l.rect("List1").height(), h - 650);
            // The browser is 4035 narrower than the window and 370 shorter than h: 10965 by 4480.
            QCOMPARE(l.rect("WebBrowser1"), QRect(120, 240, sw - 4035, h - 370));
        } else if (two) {
            // Browser half alone: Frame1_3 fills the right side at the full pane height, 11000 -
            // 1300 = 9700.
            QCOMPARE(l.rect("Frame1_3"), QRect(3780, 940, sw - 3840, sh - 1300));
            QCOMPARE(l.rect("List1").height(), sh - 2000);
        } else if (three) {
            QCOMPARE(l.rect("Frame1_2"), QRect(0, 940, 3735, sh - 1300));
            // With the editor, Frame1_5 is 9085 tall; with the image viewer it takes the full
            // 9700.
            QCOMPARE(l.rect("Frame1_5").height(), editor ? sh - 1915 : sh - 1300);
            QCOMPARE(l.rect("Text1").height(), sh - 2230);
            QCOMPARE(l.rect("File1").height(), sh - 3300);
        }
        if (two || three) {
            // Marker and naming bars: the buttons keep 1380 twips from the right edge.
            QCOMPARE(l.rect("Cmdtxt").left(), sw - 3840 - 1380);
            // QRect::right() is left + width - 1, so + 1 gives the exclusive edge, and Text3_2
            // starts 120 past Text3_1.
            QCOMPARE(l.rect("Text3_2").left(), l.rect("Text3_1").right() + 1 + 120);
            // (15000 - 3840 - 7860) / 2 = 1650 twips wide.
            QCOMPARE(l.rect("Text3_3").width(), (sw - 3840 - 7860) / 2);
        }
        // Top bar: the next-page box ends 90 twips short of the execute button.
        QCOMPARE(l.rect("Text3_5").right() + 1, l.rect("Cmdurl").left() - 90);
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstShellCommands)
#include "tst_shell_commands.moc"
