/*
 * Drives the shipped main window through a WindowRig-based Fixture and checks its menus, pane
 * layout, close prompt, single-instance lock, toolbar routing, status panels, clipboard marks,
 * basket, tray and always-on-top option. Each test builds its own Fixture, so no window state
 * carries from one test into the next. Controls are reached by object name through find, so names
 * such as menuset_N, Frame1_N, StBar_N and the toolbar keys are what ties these tests to the
 * window code. Each data-driven test pairs a _data function that fills columns with a body that
 * QFETCHes them by the same names and types.
 */
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/engine/collection_job.h"
#include "collector/shell/forms/frmbask.h"
#include "collector/shell/menus/browser_commands.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/twips.h"
#include "collector/shell/window/main_shell.h"
#include "collector/shell/window/single_instance.h"
#include "collector/shell/window/status_panels.h"
#include "collector/shell/window/toolbar.h"
#include "collector/shell/window/tray.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_list.h"
#include "common/webengine/web_engine_page_view.h"
#include "test_doubles.h"
#include "web_wait.h"
#include "window_rig.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quillmoss;

namespace {

// The shipped main window, its shell reached by the names of the controls.
struct Fixture : WindowRig {
    // Passes nullptr and false to WindowRig as they stand, then sizes the window before any test
    // shows it.
    Fixture() : WindowRig(nullptr, false) { w->resize(1100, 760); }
    shell::MainShell *shell() const { return &w->shell(); }
    shell::MainMenus &menus() const { return w->menus(); }
    QAction *item(const QString &name) const { return find<QAction>(name); }
    // Pane i is the widget named Frame1_i; the layout test uses panes 1 to 6.
    QWidget *pane(int i) const { return find(QStringLiteral("Frame1_%1").arg(i)); }
    // Panel i is the text of the label StBar_i inside the status bar.
    QString panel(int i) const { return find<QLabel>(QStringLiteral("StBar_%1").arg(i))->text(); }
    QMainWindow &window() const { return *w; }
};

} // namespace

class TstShellWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the six menu bar titles in their order, then every entry of the Options menu by
    // position, and a few items reached by object name.
    void menusCarryTheirNamesCaptionsAndChecks()
    {
        Fixture f;
        // Menus expected on the bar, each of which must exist; the loop at 142 checks only that
        // they are non-null.
        const QList<QMenu *> onBar = {f.menus().menu(shell::Menu::Task), f.menus().menu(shell::Menu::Url),
                                      f.menus().menu(shell::Menu::Browse), f.menus().menu(shell::Menu::Text),
                                      f.menus().menu(shell::Menu::Options), f.menus().menu(shell::Menu::Help)};
        QStringList titles;
        // Collects the bar's action texts in order, so the comparison at 141 fails on any
        // reordering, not only on a wrong caption.
        for (QAction *a : f.window().menuBar()->actions()) {
            titles << a->text();
        }
        QCOMPARE(titles, QStringList({"文件(&W)", "网址(&N)", "浏览(&E)", "文本(&T)", "选项(&O)", "帮助(&H)"}));
        for (QMenu *m : onBar) {
            QVERIFY(m);
        }
        // Pop-up only menus are not on the bar.
        QVERIFY(f.menus().menu(shell::Menu::Folder) && f.menus().menu(shell::Menu::Edit));

        // Indexed by position in the Options menu; an empty string marks a separator at that
        // index, here entries 1, 9 and 17.
        const QStringList captions = {"监视剪切板(&C)", "", "显示网页浏览框(&W)", "显示文本编辑框(&B)", "窗口始终置顶(&T)",
                                      "最小化到拖盘区(&L)", "自动关闭弹出窗口(&K)", "自动清除IE缓存(&H)",
                                      "禁止加载图片(&P)", "", "采集内容及方式(&M)", "采集后合并保存(&O)",
                                      "网页加载完再采集(&F)", "采集结束后去除各章重复广告行",
                                      "合并保存时同时生成EPUB", "无标记时自动识别正文",
                                      "无过滤关键字时自动识别章节目录", "", "采集设置(&S)...",
                                      "后台检查更新（小时）..."};
        // Expected checked state for the same 20 positions: true only at 2, 3, 12, 15 and 16.
        const QList<bool> checked = {false, false, true,  true,  false, false, false, false, false, false,
                                     false, false, true,  false, false, true,  true,  false, false, false};
        const QList<QAction *> actions = f.menus().menu(shell::Menu::Options)->actions();
        // The size check comes before the loop, which would otherwise index past the end of a
        // shorter list.
        QCOMPARE(actions.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(actions[i]->objectName(), QStringLiteral("menuset_%1").arg(i));
            // A separator's text is not compared, but its checked state still is at 165 and must
            // be false.
            QCOMPARE(actions[i]->isSeparator(), captions[i].isEmpty());
            if (!captions[i].isEmpty()) {
                QCOMPARE(actions[i]->text(), captions[i]);
            }
            QCOMPARE(actions[i]->isChecked(), checked[i]);
        }
        QCOMPARE(f.item("menuset_2")->shortcut(), QKeySequence("Ctrl+W"));
        // menuset_0 carries a submenu named menuclip, whose items menuclip_0 and menuclip_1 are
        // the clipboard marks tested below.
        QCOMPARE(f.item("menuset_0")->menu()->objectName(), QString("menuclip"));
        QCOMPARE(f.item("menuclip_1")->text(), QString("保存为新文件(&N)"));
        // menuset_10 also opens a submenu, one with eight entries.
        QCOMPARE(f.item("menuset_10")->menu()->actions().size(), 8);

        QCOMPARE(f.item("menuedit_8")->text(), QString("查找下一个(&N)\tF3"));
        // The leading space is part of the expected window title.
        QCOMPARE(f.window().windowTitle(), QString(" quillmoss V1.00"));
        QCOMPARE(f.w->web().location(), QString("about:blank"));
    }

    // Options 2 and 3 each govern one half of the layout; with both on, all six panes show, and
    // turning one off must never leave both off.
    void layoutFollowsOptionsTwoAndThree()
    {
        Fixture f;
        f.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        struct State {
            bool two, three;
            QList<int> shown;
        };
        // isVisibleTo measures visibility relative to the main window, so the result depends only
        // on the layout, not on whether the window is on screen.
        auto visible = [&f] {
            QList<int> shown;
            for (int i = 1; i <= 6; ++i) {
                if (f.pane(i)->isVisibleTo(f.w.get())) {
                    shown << i;
                }
            }
            return shown;
        };
        QCOMPARE(visible(), QList<int>({1, 2, 3, 4, 5, 6}));
        // Both halves: the URL list and file pane share the left column.
        QCOMPARE(f.pane(2)->y(), f.pane(1)->y() + f.pane(1)->height());

        f.item("menuset_3")->trigger(); // editor half off
        // With the editor half off, only panes 1 and 3 remain.
        QCOMPARE(visible(), QList<int>({1, 3}));
        // The two remaining panes then share the same height.
        QCOMPARE(f.pane(1)->height(), f.pane(3)->height());
        QVERIFY(f.item("menuset_2")->isChecked());

        // Before this trigger option 3 is already off, so turning option 2 off forces option 3
        // back on and the layout flips to panes 2, 5 and 6.
        f.item("menuset_2")->trigger(); // the last half off: the other comes back
        QVERIFY(!f.item("menuset_2")->isChecked());
        QVERIFY(f.item("menuset_3")->isChecked());
        QCOMPARE(visible(), QList<int>({2, 5, 6}));

        // Panel 2 toggles option 3: turning it off brings option 2 back.
        QTest::mouseClick(f.find("StBar_2"), Qt::LeftButton);
        // Clicking StBar_2 with option 3 on turns it off, which turns option 2 on again, giving
        // panes 1 and 3.
        QVERIFY(f.item("menuset_2")->isChecked());
        QVERIFY(!f.item("menuset_3")->isChecked());
        QCOMPARE(visible(), QList<int>({1, 3}));

        QTest::mouseClick(f.find("StBar_1"), Qt::LeftButton); // option 2 off -> option 3 on
        QCOMPARE(visible(), QList<int>({2, 5, 6}));
        QTest::mouseClick(f.find("StBar_1"), Qt::LeftButton); // option 2 back on: both halves
        QCOMPARE(visible(), QList<int>({1, 2, 3, 4, 5, 6}));

        // Panels 3 to 5 do nothing.
        for (int p = 3; p <= 5; ++p) {
            // Clicks panels 3, 4 and 5; the check at 224 shows both options unchanged.
            QTest::mouseClick(f.find(QStringLiteral("StBar_%1").arg(p)), Qt::LeftButton);
        }
        QVERIFY(f.item("menuset_2")->isChecked() && f.item("menuset_3")->isChecked());
    }

    void windowKeepsItsMinimumSize()
    {
        Fixture f;
        f.window().show();
        // Asks for 400 by 300, below the minimum; the window stays at the minimum, which is 14370
        // by 10110 passed through twipsToPixels.
        f.window().resize(400, 300);
        QCOMPARE(f.window().width(), shell::twipsToPixels(14370));
        QCOMPARE(f.window().height(), shell::twipsToPixels(10110));
    }

    void closeAsksToSaveTheTask_data()
    {
        QTest::addColumn<int>("urlCount");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("questions");
        // With no URLs no question is asked, so the queued Cancel is never consumed and the window
        // closes without writing a file.
        QTest::newRow("empty list, no question") << 0 << int(common::Prompter::Answer::Cancel) << true << false << 0;
        // Cancel makes close() return false and leaves the window showing.
        QTest::newRow("cancel keeps the window") << 2 << int(common::Prompter::Answer::Cancel) << false << false << 1;
        QTest::newRow("no closes unsaved") << 2 << int(common::Prompter::Answer::No) << true << false << 1;
        QTest::newRow("yes saves and closes") << 2 << int(common::Prompter::Answer::Yes) << true << true << 1;
    }
    void closeAsksToSaveTheTask()
    {
        QFETCH(int, urlCount);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QFETCH(int, questions);
        Fixture f;
        for (int i = 0; i < urlCount; ++i) {
            f.w->urls().append(QStringLiteral("http://example.com/%1.htm").arg(i));
        }
        // Answers are consumed in order: the row's answer replies to the save question, and the
        // trailing Yes and the one input remain for any prompt that comes after it.
        f.prompter.answers = {common::Prompter::Answer(answer), common::Prompter::Answer::Yes};
        f.prompter.inputs = {QString("书名")};
        f.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));

        // QMainWindow::close returns whether the window closed, so this checks the refusal path as
        // well as the closing path.
        QCOMPARE(f.window().close(), closes);
        QCOMPARE(f.window().isVisible(), !closes);
        // Only prompts titled 系统提示 are counted here.
        QCOMPARE(f.prompter.titles.count("系统提示"), questions);
        if (questions) {
            QCOMPARE(f.prompter.messages.first(), QString("退出程序前是否保存任务，请确认!   "));
        }
        // Whether the task was saved is judged by whether sbject.ini exists in the rig's folder.
        QCOMPARE(QFile::exists(f.dir.filePath("sbject.ini")), saved);
        QCOMPARE(f.w->urls().count(), urlCount); // nothing lost either way
    }

    void secondInstanceIsRefused()
    {
        // The key carries the process id, so runs in different processes use different lock keys.
        const QString key = QStringLiteral("quillmoss-test-%1").arg(QCoreApplication::applicationPid());
        shell::SingleInstance first(key);
        ScriptedPrompter prompter;
        // The first instance is admitted without any message.
        QVERIFY(shell::SingleInstance::admit(first, prompter));
        QVERIFY(prompter.messages.isEmpty());
        {
            // The second instance lives in its own scope, so it is destroyed before the check at
            // 288.
            shell::SingleInstance second(key);
            // A second holder of the same key is refused with exactly one message under one title.
            QVERIFY(!shell::SingleInstance::admit(second, prompter));
            QCOMPARE(prompter.messages,
                     QStringList("您已经打开了程序的一个副本，如果已经隐藏，请从任务管理器中结束任务。  "));
            QCOMPARE(prompter.titles, QStringList("提示"));
        }
        QVERIFY(first.isPrimary()); // the refused copy leaves the first one's lock alone
        shell::SingleInstance third(key);
        // The first instance still holds the key, so a third acquire fails as well.
        QVERIFY(!third.acquire());
    }

    void toolbarButtonsRouteToTheirMenuItems_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("item");
        // Back maps to mnieview_1 and forward to mnieview_0, so the item numbers do not follow the
        // button order.
        QTest::newRow("back") << "ttprew" << "mnieview_1";
        QTest::newRow("forward") << "ttnext" << "mnieview_0";
        QTest::newRow("home") << "tthome" << "mnieview_6";
        QTest::newRow("find") << "ttsearch" << "mnieview_4";
        QTest::newRow("open url") << "ttopen" << "menuurl_0";
        QTest::newRow("delete url") << "ttdelurl" << "menuurl_14";
        QTest::newRow("export urls") << "ttsaveweb" << "menuurl_8";
        QTest::newRow("execute") << "ttbatsave" << "menuzqfs_0";
        QTest::newRow("reflow") << "ttduan" << "menutxt_13";
        QTest::newRow("replace") << "ttreplace" << "menutxt_5";
        QTest::newRow("paste") << "ttpaste" << "menuedit_4";
        QTest::newRow("clipboard") << "ttclipaste" << "menuclip_0";
        QTest::newRow("help") << "tthelp" << "menuhelp_0";
    }
    void toolbarButtonsRouteToTheirMenuItems()
    {
        QFETCH(QString, key);
        QFETCH(QString, item);
        Fixture f;
        f.window().show();
        QAction *target = f.item(item);
        QVERIFY(target);
        // Enabled first because a disabled QAction emits no triggered signal, which would make the
        // count 0 for reasons unrelated to routing.
        target->setEnabled(true);
        QSignalSpy spy(target, &QAction::triggered);
        QToolButton *button = f.shell()->toolbar()->toolButton(key);
        QVERIFY(button);
        // With a drop-down the click must land on the button half.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        // Exactly one trigger per click; a count of 2 would mean the button and the item both
        // fired.
        QCOMPARE(spy.count(), 1);
    }

    void toolbarHasItsThirtyThreePositions()
    {
        Fixture f;
        const QList<QAction *> actions = f.shell()->toolbar()->actions();
        QCOMPARE(actions.size(), 33);
        int separators = 0;
        // Positions are 1-based: position p is actions[p - 1], and key(p) and tooltip(p) take the
        // same 1-based number.
        for (int p = 1; p <= 33; ++p) {
            QAction *a = actions[p - 1];
            separators += a->isSeparator();
            if (!a->isSeparator()) {
                QCOMPARE(a->objectName(), shell::Toolbar::key(p));
                QCOMPARE(a->toolTip(), shell::Toolbar::tooltip(p));
            }
        }
        // Seven of the 33 positions are separators, leaving 26 named buttons.
        QCOMPARE(separators, 7);
        // button() also takes a position; 31 is the one the basket test clicks.
        QCOMPARE(f.shell()->toolbar()->button(31)->toolTip(), QString("打开文字拖放篮"));
        // ttbatsave is split into a button half and a menu half, which is why the routing test
        // clicks at x = 5.
        QCOMPARE(f.shell()->toolbar()->toolButton("ttbatsave")->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(f.shell()->toolbar()->dropDownItem("toolmn1")->text(), QString("抓取目录链接(&O)"));
        QCOMPARE(f.shell()->toolbar()->dropDownItem("toolmn9")->text(), QString("粘贴到当前文件末(&E)"));

        // Drop-down entries go to their items too.
        QSignalSpy mode(f.item("menuzqfs_6"), &QAction::triggered);
        // The drop-down entry toolmn7 reaches menuzqfs_6 through its triggered signal.
        f.shell()->toolbar()->dropDownItem("toolmn7")->trigger();
        QCOMPARE(mode.count(), 1);
        // The back and forward buttons move the browser the way their tooltips say.
        f.item("mnieview_0")->setEnabled(true);
        f.item("mnieview_1")->setEnabled(true);
        QSignalSpy back(f.item("mnieview_1"), &QAction::triggered);
        QSignalSpy forward(f.item("mnieview_0"), &QAction::triggered);
        // click() takes positions too: 1 is back and fires mnieview_1, 2 is forward and fires
        // mnieview_0.
        f.shell()->toolbar()->click(1);
        QCOMPARE(back.count(), 1);
        f.shell()->toolbar()->click(2);
        QCOMPARE(forward.count(), 1);
    }

    void highlightedItemShowsItsHelpInPanelThree()
    {
        Fixture f;
        f.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        QMenu *options = f.menus().menu(shell::Menu::Options);
        // Opened from the menu bar, as the user does.
        f.window().menuBar()->setActiveAction(options->menuAction());
        QM_TRY_VERIFY(options->isVisible());
        // Highlighting an entry writes its help text into panel 3.
        options->setActiveAction(f.item("menuset_2"));
        QCOMPARE(f.panel(3), QString("显示或不显示网页浏览框"));
        // An entry that opens a submenu leaves the panel as it was.
        options->setActiveAction(f.item("menuset_0"));
        // menuset_0 opens a submenu, so panel 3 keeps the previous entry's text.
        QCOMPARE(f.panel(3), QString("显示或不显示网页浏览框"));
        // The status bar shows no temporary message over the panels.
        QVERIFY(f.find<QStatusBar>("StBar")->currentMessage().isEmpty());
        // Hidden before the File menu pops up, so only one menu is open at a time.
        options->hide();

        // A pop-up menu that is not on the bar reports the same way.
        QMenu *file = f.menus().menu(shell::Menu::File);
        // The File menu is not on the bar, so it is popped at a fixed screen point instead.
        file->popup(QPoint(10, 10));
        QM_TRY_VERIFY(file->isVisible());
        file->setActiveAction(f.item("menufile_7"));
        QCOMPARE(f.panel(3), QString("统计当前采集文件保存目录中的文件总数"));
        file->hide();
        QCOMPARE(f.item("menuset_1")->statusTip(), QString("F1帮助"));
    }

    void statusBarPanels()
    {
        Fixture f;
        auto *bar = f.find<shell::StatusPanels>("StBar");
        QCOMPARE(bar->objectName(), QString("StBar"));
        QCOMPARE(bar->findChild<QWidget *>("StBar_1")->toolTip(), QString("总进度，点击可切换是否显示网页浏览框"));
        QCOMPARE(bar->findChild<QWidget *>("StBar_5")->toolTip(), QString("当前时间"));
        QCOMPARE(f.panel(4), QString("采集模式"));
        // Passes only if panel 5 parses as a time in H:mm form, such as 9:05.
        QVERIFY(QTime::fromString(f.panel(5), "H:mm").isValid());
        QVERIFY(bar->findChild<QWidget *>("PBar1"));
    }

    // The two clipboard marks exclude each other, triggering the checked one clears both, and
    // panel 4 names the mode while either mark is on.
    void clipboardMarksFollowTheMonitor()
    {
        Fixture f;
        QAction *paste = f.item("menuclip_0");
        QAction *save = f.item("menuclip_1");
        paste->trigger();
        QVERIFY(paste->isChecked() && !save->isChecked());
        QCOMPARE(f.panel(4), QString("剪切板采集模式"));
        // The toolbar's drop-down entry toolmn10 switches to the save mark and clears the paste
        // mark.
        f.shell()->toolbar()->dropDownItem("toolmn10")->trigger(); // save as new file
        QVERIFY(!paste->isChecked() && save->isChecked());
        save->trigger();
        QVERIFY(!paste->isChecked() && !save->isChecked());
        QCOMPARE(f.panel(4), QString());

        // Refused while a collection runs: the mark stays off.
        f.w->context().job->running = true;
        paste->trigger();
        QVERIFY(!paste->isChecked());
        // The refusal is the most recent prompter message.
        QCOMPARE(f.prompter.messages.last(), QString("网页抓取期间无法使用本功能!    "));
        f.w->context().job->running = false;

        // Paste to end takes the clipboard on the next tick.
        f.w->editor().setText(QString());
        QGuiApplication::clipboard()->setText("第一段");
        paste->trigger();
        // tick() is called directly rather than through the monitor's own timing; the clipboard
        // text is appended with a CRLF line end.
        f.shell()->clipboardMonitor()->tick();
        QCOMPARE(f.w->editor().text(), QString("第一段\r\n"));
    }

    void basketOpensFromTheToolbarAndClosesBack()
    {
        Fixture f;
        f.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        // Position 31 is the basket button, whose tooltip is checked at 343.
        f.shell()->toolbar()->click(31);
        QVERIFY(f.shell()->basketShown());
        QPointer<shell::Frmbask> basket = f.shell()->basket();
        QVERIFY(basket && basket->isVisible());
        QVERIFY(basket->windowFlags() & Qt::WindowStaysOnTopHint);
        basket->closeAction()->trigger();
        QVERIFY(!f.shell()->basketShown());
        // The QPointer becomes null once the basket is deleted; QM_TRY_VERIFY waits because that
        // deletion may come later than the close.
        QM_TRY_VERIFY(!basket);
    }

    void minimisingWithoutANotificationAreaKeepsTheWindow()
    {
        Fixture f;
        f.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        // menuset_5 is the minimise-to-tray option.
        f.item("menuset_5")->trigger();
        f.window().showMinimized();
        // Gives the event loop time to handle the minimise before anything is checked.
        QTest::qWait(50);
        // Checked after minimising; on a desktop with a notification area the expectations below
        // do not hold, so the test is skipped.
        if (shell::Tray::available()) {
            QSKIP("this desktop has a notification area");
        }
        QVERIFY(!f.shell()->tray()->isShown());
        QVERIFY(!f.window().isHidden());
    }

    void trayLeftClickRestoresTheWindow()
    {
        Fixture f;
        f.window().show();
        // The Task menu becomes the tray icon's context menu, as checked at 468.
        f.shell()->tray()->addTrayIcon(&f.window(), f.menus().menu(shell::Menu::Task));
        QVERIFY(f.shell()->tray()->isShown());
        QCOMPARE(f.shell()->tray()->icon()->contextMenu(), f.menus().menu(shell::Menu::Task));
        f.window().hide();
        // A left click on the tray icon shows the window maximised and removes the icon.
        f.shell()->tray()->leftClick();
        QVERIFY(f.window().isVisible());
        QVERIFY(f.window().isMaximized());
        QVERIFY(!f.shell()->tray()->isShown());
        // Unlike the window title at 173, the balloon text has no leading space.
        QCOMPARE(shell::Tray::balloonText(), QString("quillmoss V1.00"));
    }

    void optionFourKeepsTheWindowOnTop()
    {
        Fixture f;
        f.window().show();
        f.item("menuset_4")->trigger();
        // Changing a Qt window's flags hides the window, so the check at 483 confirms it is shown
        // again.
        QVERIFY(f.window().windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(f.window().isVisible());
        f.item("menuset_4")->trigger();
        QVERIFY(!(f.window().windowFlags() & Qt::WindowStaysOnTopHint));
    }
};

QTEST_MAIN(TstShellWindow)
#include "tst_shell_window.moc"
