// The shell in the real main window, driven by the names of its controls.
#include "collector/shell/menus/help_menu.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/window/main_shell.h"
#include "collector/shell/window/main_window.h"
#include "collector/tasks/url_list.h"
#include "test_doubles.h"
#include "window_rig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "common/webengine/web_engine_page_view.h"
#include "web_wait.h"

using quillmoss::shell::MainWindow;

namespace {

// item finds an action by object name; panesShown reports which of Frame1_1 to Frame1_6 are
// visible relative to the window.
struct Window : WindowRig {
    QAction *item(const QString &name) const { return find<QAction>(name); }
    QList<int> panesShown() const
    {
        QList<int> shown;
        for (int i = 1; i <= 6; ++i) {
            // isVisibleTo the window depends only on the pane and its parents, not on whether the
            // window itself is shown.
            if (find(QString("Frame1_%1").arg(i))->isVisibleTo(w.get())) {
                shown << i;
            }
        }
        return shown;
    }
};

} // namespace

class TstShellFrmmain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void halvesOfTheWindow()
    {
        Window f;
        // Waits until the window is exposed so toggles and clicks act on a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        QCOMPARE(f.panesShown(), QList<int>({1, 2, 3, 4, 5, 6}));
        // Turning option 3 off hides the editor half, leaving browser panes 1 and 3.
        f.item("menuset_3")->trigger();
        QCOMPARE(f.panesShown(), QList<int>({1, 3}));
        // Turning option 2 off as well would leave nothing, so option 3 is switched back on and
        // only the editor panes remain.
        f.item("menuset_2")->trigger(); // never both off: the editor half comes back
        QVERIFY(f.item("menuset_3")->isChecked());
        QCOMPARE(f.panesShown(), QList<int>({2, 5, 6}));
        // Clicking status panel 1 switches option 2 back on, restoring all six panes.
        QTest::mouseClick(f.find("StBar_1"), Qt::LeftButton); // panel 1 toggles option 2
        QCOMPARE(f.panesShown(), QList<int>({1, 2, 3, 4, 5, 6}));
        QTest::mouseClick(f.find("StBar_4"), Qt::LeftButton); // does nothing
        QCOMPARE(f.panesShown(), QList<int>({1, 2, 3, 4, 5, 6}));
    }

    void minimumSize()
    {
        Window f;
        // A resize below the minimum is clamped: 14370 x 10110 twips at 15 twips per pixel gives
        // 958 x 674 pixels.
        f.w->resize(300, 200);
        QCOMPARE(f.w->size(), QSize(958, 674)); // 14370 x 10110 twips
    }

    // The answer travels through the data table as an int; closes says whether close() should
    // succeed.
    void closePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no closes") << int(common::Prompter::Answer::No) << true;
        QTest::newRow("cancel stays") << int(common::Prompter::Answer::Cancel) << false;
        // Yes runs the task save; a save given up at its name box keeps the window open.
        QTest::newRow("yes, save given up") << int(common::Prompter::Answer::Yes) << false;
    }
    void closePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        Window f;
        // A non-empty URL list is what makes close ask about saving, unlike
        // closeWithAnEmptyListAsksNothing.
        f.w->urls().append("http://example.com/1.htm");
        f.prompter.answers = {common::Prompter::Answer(answer)};
        QCOMPARE(f.w->close(), closes);
        QCOMPARE(f.prompter.messages.value(0), QString("退出程序前是否保存任务，请确认!   "));
        QCOMPARE(f.prompter.titles.value(0), QString("系统提示"));
        QCOMPARE(f.prompter.boxes.value(0), (ScriptedPrompter::Box{"yes-no-cancel", common::Prompter::Icon::Warning}));
        const bool yes = answer == int(common::Prompter::Answer::Yes);
        // Only Yes starts the task save, whose name box supplies the second title; no other answer
        // leads to a second prompt.
        QCOMPARE(f.prompter.titles.value(1), yes ? QString("任务保存") : QString());
        QCOMPARE(f.w->isVisible(), !closes);
        // Whatever the answer, the URL list is left intact.
        QCOMPARE(f.w->urls().count(), 1);
    }

    void closeWithAnEmptyListAsksNothing()
    {
        Window f;
        // With an empty URL list the window closes and no prompt is shown.
        QVERIFY(f.w->close());
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void toolbarRoutesToMenuItems()
    {
        Window f;
        auto *toolbar = f.find<QToolBar>("Toolbar1");
        QVERIFY(toolbar);
        QCOMPARE(toolbar->actions().size(), 33);
        struct Route {
            const char *key;
            const char *item;
        };
        // Each route pairs a toolbar action name with the menu item its button must trigger; the
        // spy counts that item's triggered signal.
        for (const Route &r : {Route{"ttstop", "mnieview_2"}, Route{"ttref", "mnieview_3"},
                               Route{"ttclipaste", "menuclip_0"}}) {
            QAction *target = f.item(r.item);
            QVERIFY2(target, r.item);
            QSignalSpy spy(target, &QAction::triggered);
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(f.item(r.key)));
            QVERIFY2(button, r.key);
            // The click lands 4 pixels in from the left, halfway down, on the button body.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
            QCOMPARE(spy.count(), 1);
        }
        QVERIFY(f.item("menuclip_0")->isChecked()); // the clipboard button switched paste-to-end on
        // Triggering again switches paste-to-end back off.
        f.item("menuclip_0")->trigger();
    }

    // Cut, copy, delete, back and forward look usable only when their menu items are.
    void editAndHistoryButtonsFollowTheirItemsFromTheStart()
    {
        Window f;
        for (const char *key : {"ttcut", "ttcopy", "ttdel", "ttnext", "ttprew"}) {
            // With no selection and no history, these toolbar actions start disabled.
            QVERIFY2(!f.item(key)->isEnabled(), key);
        }
        f.w->editor().setText("abc");
        // Selecting two characters enables the three edit actions.
        f.w->editor().setSelection(0, 2);
        for (const char *key : {"ttcut", "ttcopy", "ttdel"}) {
            QVERIFY2(f.item(key)->isEnabled(), key);
        }
    }

    // The updater and the help file come from beside the program, never from the folder the
    // data lives in (here the rig's temporary folder, as the per-user folder of an installed copy).
    void updaterAndHelpComeFromBesideTheProgram()
    {
        Window f;
        // The planted help file in the data folder must not be picked up.
        QFile planted(f.dir.filePath("help.chm"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        quillmoss::shell::HelpCommands *help = f.w->shell().help();
        QStringList started;
        help->startProgram = [&](const QString &path) {
            // cleanPath removes doubled separators and dot segments before the comparison.
            started << QDir::cleanPath(path);
            return true;
        };
        f.prompter.answers = {common::Prompter::Answer::Yes};
        // Yes answers the update confirmation, so the stubbed launch runs.
        f.w->menus().action(quillmoss::shell::Item::HelpUpdate)->trigger();
        QCOMPARE(started, QStringList(QDir(QCoreApplication::applicationDirPath()).filePath("olvane")));
        QVERIFY(!help->helpFile().startsWith(f.dir.path()));
    }

    void openFileButtonOpensTheSelectedFile()
    {
        Window f;
        QFile file(f.dir.filePath("第一章.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("chapter one\r\n");
        file.close();
        auto *list = f.find<QListWidget>("File1");
        QVERIFY(list);
        auto *toolbar = f.find<QToolBar>("Toolbar1");
        f.w->editor().setText("before");
        // Index 16 is the toolbar's seventeenth action; with no row selected it leaves the editor
        // text alone.
        toolbar->actions().at(16)->trigger(); // position 17, nothing selected: nothing happens
        QCOMPARE(f.w->editor().text(), QString("before"));
        // The list shows the new file only after a refresh.
        f.w->context().files->refresh();
        QCOMPARE(list->count(), 1);
        list->setCurrentRow(0);
        f.item("ttopenfile")->trigger();
        // The file's bytes reach the editor unchanged, line ending included.
        QCOMPARE(f.w->editor().text(), QString("chapter one\r\n"));
    }

    void menuHelpInPanelThree()
    {
        Window f;
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        auto *options = f.find<QMenu>("menuset");
        QVERIFY(options);
        // Activating the menu-bar entry opens the menu; QM_TRY_VERIFY retries until it is shown.
        f.w->menuBar()->setActiveAction(options->menuAction());
        QM_TRY_VERIFY(options->isVisible());
        // Making an item active puts its help text in status panel 3.
        options->setActiveAction(f.item("menuset_2"));
        QCOMPARE(f.find<QLabel>("StBar_3")->text(), QString("显示或不显示网页浏览框"));
        options->setActiveAction(f.item("menuset_10")); // opens a submenu
        // The menu is hidden before the next one is opened.
        options->hide();
        auto *browse = f.find<QMenu>("mnieview");
        f.w->menuBar()->setActiveAction(browse->menuAction());
        QM_TRY_VERIFY(browse->isVisible());
        browse->setActiveAction(f.item("mnieview_8"));
        QCOMPARE(f.find<QLabel>("StBar_3")->text(), QString("自动向下滚动页面"));
        browse->hide();
    }

    void menusOfTheShell()
    {
        Window f;
        QStringList bar;
        for (QAction *a : f.w->menuBar()->actions()) {
            bar << a->text();
        }
        // Top-level titles in order, with & marking each mnemonic.
        QCOMPARE(bar, QStringList({"文件(&W)", "网址(&N)", "浏览(&E)", "文本(&T)", "选项(&O)", "帮助(&H)"}));
        QCOMPARE(f.item("mnieview_10")->text(), QString("Internet选项(&O)"));
        QCOMPARE(f.item("menuhelp_7")->text(), QString("关于(&A)..."));
        QCOMPARE(f.item("menuclip_1")->text(), QString("保存为新文件(&N)"));
        QCOMPARE(f.find<QMenu>("menuclip")->actions().size(), 2);
        // Option 8 keeps pictures from loading.
        QWebEngineSettings *settings = f.w->web().page()->settings();
        QVERIFY(settings->testAttribute(QWebEngineSettings::AutoLoadImages));
        // Option 8 switches AutoLoadImages off, and triggering it again switches it back on.
        f.item("menuset_8")->trigger();
        QVERIFY(!settings->testAttribute(QWebEngineSettings::AutoLoadImages));
        f.item("menuset_8")->trigger();
        QVERIFY(settings->testAttribute(QWebEngineSettings::AutoLoadImages));
        // Back and forward wait for a history.
        QVERIFY(!f.item("mnieview_0")->isEnabled());
        QVERIFY(!f.item("mnieview_1")->isEnabled());
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test; the moc include supplies
// the Q_OBJECT code for this class.
QTEST_MAIN(TstShellFrmmain)
#include "tst_shell_frmmain.moc"
