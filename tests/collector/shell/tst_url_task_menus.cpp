/*
 * Tests the URL menu, the task menu and the URL list view together: Window builds a UrlList model
 * and runs UrlCommands and TaskCommands over in-memory ports, then hands them to UrlMenu,
 * UrlListView and TaskMenu, all registered in one MainMenus table. The tests trigger actions by
 * index or by table Item and check the list's entries, the settings, the prompter's messages and
 * the task submenu. taskCmd receives urlCmd, so the order in which the members are declared is
 * also the order in which they must be built.
 */
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/shell/forms/frmurl.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/menus/task_menu.h"
#include "collector/shell/menus/url_menu.h"
#include "collector/shell/panes/url_list_view.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"
#include "common/text/ansi_file.h"
#include "fake_web_view.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using namespace quillmoss::tasks;

namespace {

// Declaration order is construction order: dir before files and taskCmd, which read its path;
// every port before urlCmd; urlCmd before taskCmd; list and menus before the menus and the view
// that use them.
struct Window {
    QTemporaryDir dir;
    QMainWindow window;
    UrlList urls;
    ScriptedPrompter prompter;
    engine::PlainEditorBuffer editor;
    engine::MemorySettings settings;
    engine::FixedFolder files{dir.path()};
    FakeWebView web;
    MemoryShell shell;
    UrlCommands urlCmd{UrlPorts{&urls, &prompter, &editor, &settings, &files, &web, nullptr, &shell}};
    TaskCommands taskCmd{TaskPorts{dir.path(), &urls, &prompter, &editor, &settings, &files, &web, &shell, &urlCmd}};
    QListView *list = new QListView(&window);
    shell::MainMenus menus{&window};
    shell::UrlMenu urlMenu{&urlCmd, &window, menus};
    shell::UrlListView view{list, &urls, &urlCmd, urlMenu.menu()};
    shell::TaskMenu taskMenu{&taskCmd, &window, menus};
    Window()
    {
        list->setObjectName("List1");
        window.setCentralWidget(list);
        // Calling menuBar() creates the window's menu bar, if it has none, before any test shows
        // the window.
        window.menuBar();
        window.resize(300, 300);
    }
    // The list's addresses in model order, for comparing the whole list in one go.
    QStringList all() const
    {
        QStringList out;
        for (const UrlEntry &e : urls.entries()) {
            out.append(e.url);
        }
        return out;
    }
};

} // namespace

class TstUrlTaskMenus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urlMenuNamesAndHelp()
    {
        Window w;
        QMenu *m = w.urlMenu.menu();
        QCOMPARE(m->objectName(), QString("menuurl"));
        QCOMPARE(m->title(), QString("网址(&N)"));
        // The URL menu has 23 items; item 18 grabs addresses from other browsers on F4.
        QCOMPARE(m->actions().size(), 23);
        QCOMPARE(w.window.findChild<QAction *>("menuurl_22")->text(), QString("自动识别章节目录(&M)"));
        QAction *a18 = w.window.findChild<QAction *>("menuurl_18");
        QVERIFY(a18);
        QCOMPARE(a18->text(), QString("获取其它浏览器浏览网址(&L)"));
        QCOMPARE(a18->shortcut(), QKeySequence(Qt::Key_F4));
        QVERIFY(w.window.findChild<QAction *>("menuurl_6")->isSeparator());
        QCOMPARE(w.window.findChild<QAction *>("menuurl_14")->statusTip(), QString("删除指定的网址"));
        QVERIFY(w.urlMenu.autoClear());
        // Item 20 toggles auto-clear, which starts out on.
        w.urlMenu.action(20)->trigger();
        QVERIFY(!w.urlMenu.autoClear());

        w.urls.appendMany(QStringList{"a", "b"});
        w.urlMenu.action(10)->trigger();
        QVERIFY(w.urls.isChecked(0) && w.urls.isChecked(1));
        // After item 10 checks every entry, item 14 deletes the checked ones, which empties the
        // list.
        w.urlMenu.action(14)->trigger();
        QVERIFY(w.urls.isEmpty());
    }

    void listEvents()
    {
        Window w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.urls.appendMany(QStringList{"http://short/", "http://a.much.longer.address/with/a/path/chapter-0001.htm"});
        w.urls.fitExtent();
        const QFontMetrics fm(w.list->font());
        const int widest = fm.horizontalAdvance("http://a.much.longer.address/with/a/path/chapter-0001.htm");
        // The extent is the widest address plus 8, times 1.05, rounded: a width of 400 gives
        // round(428.4) = 428.
        QCOMPARE(w.view.extent(), int(std::lround((widest + 8) * 1.05)));
        // Retried, because the scroll bar takes its new range only after the view has been laid
        // out.
        QM_TRY_VERIFY(w.list->horizontalScrollBar()->maximum() > 0);

        // Click: the address box takes the entry; the view's current follows the model's.
        const QRect r1 = w.list->visualRect(w.urls.index(1));
        // Clicking row 1 makes it the model's current row and puts its address into the start
        // address setting.
        QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, r1.center());
        QCOMPARE(w.settings.startAddress(), w.urls.url(1));
        QCOMPARE(w.urls.currentIndex(), 1);
        w.urls.setCurrentIndex(0);
        QCOMPARE(w.list->currentIndex().row(), 0);

        // During a run the view's row follows the model's a few times a second, the latest last.
        w.view.setPaced(true);
        w.urls.setCurrentIndex(1);
        QCOMPARE(w.list->currentIndex().row(), 1);
        w.urls.setCurrentIndex(0);
        w.urls.setCurrentIndex(1);
        w.urls.setCurrentIndex(0);
        QCOMPARE(w.urls.currentIndex(), 0);
        QCOMPARE(w.list->currentIndex().row(), 1);
        // Turning pacing off brings the view straight to the latest row.
        w.view.setPaced(false);
        QCOMPARE(w.list->currentIndex().row(), 0);
        w.urls.setCurrentIndex(1);
        QCOMPARE(w.list->currentIndex().row(), 1);
        w.urls.setCurrentIndex(0);
        QCOMPARE(w.list->currentIndex().row(), 0);

        // A text dropped on the list.
        QMimeData mime;
        mime.setText("http://dropped.example/");
        // Dropped text with Ctrl is copied and appended; the same text dropped again moves but is
        // not added twice, and image-only data is ignored.
        QCOMPARE(w.view.dropData(&mime, Qt::ControlModifier), Qt::CopyAction);
        QCOMPARE(w.urls.url(2), QString("http://dropped.example/"));
        QCOMPARE(w.view.dropData(&mime, Qt::NoModifier), Qt::MoveAction); // already there: not added
        QCOMPARE(w.urls.count(), 3);
        QMimeData image;
        image.setImageData(QImage(2, 2, QImage::Format_RGB32));
        QCOMPARE(w.view.dropData(&image, Qt::NoModifier), Qt::IgnoreAction);

        w.urls.clear();
        w.urls.fitExtent();
        QCOMPARE(w.view.extent(), 0);
    }

    void importButton()
    {
        Window w;
        QLineEdit text4;
        QPushButton cmd("导入(&A)");
        // Binding sets the field's tooltip; a click reads the file named in the field. A line with
        // the "1|" prefix is dropped and the "0|" prefix is stripped, which leaves the first and
        // third addresses.
        w.view.bindImport(&cmd, &text4);
        QCOMPARE(text4.toolTip(), QString("网址列表文件"));
        const QString path = w.dir.filePath("l.txt");
        QVERIFY(common::writeFileAtomic(path, "http://a/1\r\n1|http://a/2\r\n0|http://a/3"));
        text4.setText(path);
        cmd.click();
        QCOMPARE(w.all(), (QStringList{"http://a/1", "http://a/3"}));
    }

    void batchDialog()
    {
        Window w;
        // Item 5 opens the batch dialog without making it modal; field 1 starts out as "001".
        w.urlMenu.action(5)->trigger();
        shell::Frmurl *d = w.urlMenu.batchDialog();
        QVERIFY(d && d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->field(1)->text(), QString("001"));
        // Typed characters are filtered per field.
        d->field(1)->clear();
        // Field 1 keeps only digits ("1x2" gives "12"); field 4 keeps only "c" of "B9c".
        QTest::keyClicks(d->field(1), "1x2");
        QCOMPARE(d->field(1)->text(), QString("12"));
        d->field(4)->clear();
        QTest::keyClicks(d->field(4), "B9c");
        QCOMPARE(d->field(4)->text(), QString("c"));

        QPushButton *ok = d->findChild<QPushButton *>("cmdok_0");
        // With no pattern in field 0 the prompter reports it and nothing is added.
        ok->click();
        QCOMPARE(w.prompter.messages.last(), QString("请先输入带通配的网址!    "));
        // "(*)" is replaced by each number from 8 to 11 in steps of 1, unpadded, which gives four
        // addresses.
        d->field(0)->setText("http://x/p(*).htm");
        d->field(1)->setText("8");
        d->field(2)->setText("11");
        d->field(3)->setText("1");
        ok->click();
        QCOMPARE(w.all(), (QStringList{"http://x/p8.htm", "http://x/p9.htm", "http://x/p10.htm", "http://x/p11.htm"}));
        QVERIFY(d->isVisible()); // stays open for more

        d->option(1)->setChecked(true);
        d->field(4)->setText("a");
        d->field(5)->setText("c");
        ok->click();
        QCOMPARE(w.urls.count(), 7);
        QCOMPARE(w.urls.url(6), QString("http://x/pc.htm"));

        // The file panel adds every non-empty line as it is.
        QVERIFY(common::writeFileAtomic(w.dir.filePath("more.txt"), "  one  \r\n\r\ntwo"));
        d->tabs()->setCurrentIndex(1);
        // The folder holds only more.txt, so the file list has one row; OK does nothing until a
        // row is selected.
        d->setFolder(w.dir.path());
        ok->click(); // nothing selected: nothing
        QCOMPARE(w.urls.count(), 7);
        QCOMPARE(d->fileList()->count(), 1);
        d->fileList()->setCurrentRow(0);
        ok->click();
        // Empty lines are skipped, while "  one  " keeps its spaces.
        QCOMPARE(w.all().mid(7), (QStringList{"  one  ", "two"}));

        // The second button closes the dialog, and the menu's pointer clears later, hence the
        // retry.
        d->findChild<QPushButton *>("cmdok_1")->click();
        QM_TRY_VERIFY(!w.urlMenu.batchDialog());
    }

    void ownersServeTheTableItems()
    {
        Window w;
        // UrlMenu and TaskMenu hand the table their own action objects, so both routes trigger the
        // same command.
        QCOMPARE(w.urlMenu.action(18), w.menus.action(shell::Item::UrlFromBrowsers));
        QCOMPARE(w.urlMenu.menu()->actions().size(), 23);
        QCOMPARE(w.taskMenu.action(2), w.menus.action(shell::Item::TaskSave));
        QCOMPARE(w.taskMenu.menu()->actions().size(), 12);
        QCOMPARE(w.taskMenu.menu()->actions().at(3), w.menus.action(shell::Item::TaskShelf));
        QCOMPARE(w.taskMenu.menu()->actions().at(4), w.menus.action(shell::Item::TaskWholeBook));
        w.taskCmd.load();
        // With no tasks saved the submenu holds one placeholder item.
        QCOMPARE(w.taskMenu.taskSubmenu()->actions().size(), 1);
        QCOMPARE(w.taskMenu.taskSubmenu()->actions()[0]->text(), QString("没有任务"));
        w.urls.append("http://a/");
        w.prompter.inputs = {QString("书")};
        // Saving under the name "书" adds it to the submenu after the placeholder.
        w.menus.action(shell::Item::TaskSave)->trigger();
        QCOMPARE(w.taskMenu.taskSubmenu()->actions().size(), 2);
        QCOMPARE(w.taskMenu.taskSubmenu()->actions()[1]->text(), QString("书(&1)"));
    }

    void taskMenu()
    {
        Window w;
        // One task line with "|"-separated fields: the first gives the item's caption "abc" and
        // the second the address that opening the task sets as start address.
        QVERIFY(common::writeFileAtomic(w.dir.filePath("sbject.ini"), "abc|http://abc/|f|n|s|e|a|b|\r\n"));
        w.taskCmd.load();
        QMenu *sub = w.taskMenu.taskSubmenu();
        QCOMPARE(sub->objectName(), QString("menuierw"));
        QCOMPARE(sub->actions().size(), 1);
        QCOMPARE(sub->actions()[0]->text(), QString("abc(&1)"));
        QCOMPARE(sub->actions()[0]->statusTip(), QString("打开项目列表中指定项目"));
        QCOMPARE(w.taskMenu.action(2)->statusTip(), QString("保存当前项目文件"));
        QCOMPARE(w.taskMenu.action(1)->text(), QString("打开任务(&O)"));
        sub->actions()[0]->trigger();
        QCOMPARE(w.settings.startAddress(), QString("http://abc/"));

        w.prompter.inputs = {QString("第二本")};
        w.taskMenu.action(2)->trigger();
        QCOMPARE(sub->actions().size(), 2);
        QCOMPARE(sub->actions()[1]->text(), QString("第二本(&1)"));

        // The print items 4..7 come before the anchor; exit closes the window.
        QCOMPARE(w.taskMenu.menu()->actions().indexOf(w.taskMenu.printAnchor()), 10);
        w.window.show();
        // Item 9 exits, which hides the shown window.
        w.taskMenu.action(9)->trigger();
        QVERIFY(!w.window.isVisible());
    }
};

QTEST_MAIN(TstUrlTaskMenus)
#include "tst_url_task_menus.moc"
