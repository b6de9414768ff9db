/*
 * Exercises FilePane, the pane that lists a folder's files through a pattern, together with the
 * menus and the HTML window built on it. Rig wires a pane and a 200 by 150 viewer to an in-memory
 * editor, status bar and scripted prompter, then points the pane at a temporary folder. A chosen
 * folder and pattern produce the listing shown in the list widget. Opening the selected file fills
 * the editor or shows a picture in the viewer. Under setPaced(true) listings are deferred and
 * fileSaved slips names in without reading the folder, with listings() counting each read.
 */
#include "collector/core/ports.h"
#include "collector/shell/forms/frmhtml.h"
#include "collector/shell/menus/file_menu.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/panes/file_viewer.h"
#include "common/text/ansi_file.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using namespace quillmoss::shell;
using Answer = common::Prompter::Answer;

namespace {

// A failing QVERIFY here records the failure and returns from this helper only; the calling test
// goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// QImage::save picks the file format from the path's extension, so one helper writes both the
// .jpeg and the .png pictures.
void writeImage(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(path));
}

// Members are destroyed in reverse order. The window, and with it the pane and viewer it parents,
// goes before the editor, status and prompter that the pane points to, and dir removes the folder
// last.
struct Rig {
    QTemporaryDir dir;
    engine::PlainEditorBuffer editor;
    engine::MemoryStatus status;
    ScriptedPrompter prompter;
    QWidget window;
    FilePane *pane = nullptr;
    FileViewer *viewer = nullptr;

    Rig()
    {
        pane = new FilePane(&window);
        viewer = new FileViewer(&window);
        // The viewer's size feeds the centring and scrolling numbers below: a 40 by 30 picture
        // sits at (80, 60).
        viewer->resize(200, 150);
        pane->setEditor(&editor);
        pane->setStatus(&status);
        pane->setViewer(viewer);
        pane->setPrompter(&prompter);
        pane->setFolder(dir.path());
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

class TestFilePane : public QObject {
    Q_OBJECT
private slots:
    void folderAndPattern()
    {
        Rig r;
        engine::FilePanePort *port = r.pane;
        // saveFolder gives the cleaned path with one trailing slash.
        QCOMPARE(port->saveFolder(), QDir::cleanPath(r.dir.path()) + "/");
        QDir(r.dir.path()).mkdir("sub");
        writeBytes(r.path("sub/a.txt"), "a");
        writeBytes(r.path("sub/b.jpg"), "b");
        QSignalSpy changed(r.pane, &FilePane::folderChanged);
        // A folder that exists is taken and folderChanged fires once; the default *.txt pattern
        // then lists a.txt but not b.jpg.
        QVERIFY(r.pane->setFolder(r.path("sub")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(port->saveFolder(), QDir::cleanPath(r.path("sub")) + "/");
        QCOMPARE(r.pane->fileNames(), QStringList{"a.txt"});
        // A missing folder is refused with false, and the previous folder stays.
        QVERIFY(!r.pane->setFolder(r.path("missing")));
        QCOMPARE(port->saveFolder(), QDir::cleanPath(r.path("sub")) + "/");

        auto *combo = r.pane->findChild<QComboBox *>("Combo2");
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("*.txt"));
        // The type box starts on *.txt and holds 9 entries.
        QCOMPARE(combo->count(), 9);
        // Patterns joined by ';' list the union in name order, and the box shows the joined text.
        port->setPattern("*.jpg;*.txt");
        QCOMPARE(r.pane->fileNames(), QStringList({"a.txt", "b.jpg"}));
        QCOMPARE(combo->currentText(), QStringLiteral("*.jpg;*.txt"));
        // The type box: a list entry, or a pattern typed and confirmed.
        combo->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the pick of entry 1 is signalled by
        // hand; that entry keeps b.jpg and drops a.txt.
        emit combo->activated(1);
        QCOMPARE(r.pane->fileNames(), QStringList{"b.jpg"});
        combo->lineEdit()->setText("*.t*");
        // Return in the box's edit field confirms the typed pattern, which matches a.txt only.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(r.pane->pattern(), QStringLiteral("*.t*"));
        QCOMPARE(r.pane->fileNames(), QStringList{"a.txt"});
        // The folder list shows the chain down to the folder; its parent is an entry.
        auto *dirs = r.pane->findChild<QListWidget *>("Dir1");
        // At least the parent and the folder itself appear, and the highlight is on the folder.
        QVERIFY(dirs->count() >= 2);
        QCOMPARE(r.pane->highlightedFolder(), QDir::cleanPath(r.path("sub")));
        // The drive list holds the volume of the folder.
        QVERIFY(!r.pane->drive().isEmpty());
        // The drive is a prefix of the cleaned folder path.
        QVERIFY(QDir::cleanPath(r.path("sub")).startsWith(r.pane->drive()));
    }

    // During a run the folder is listed a few times, not after every saved file; the list
    // commands still see every file, and the end of the run shows them all.
    void pacedRefreshListsSeldom()
    {
        Rig r;
        r.pane->setPaced(true);
        const int before = r.pane->listings();
        for (int i = 0; i < 300; ++i) {
            // Names are zero-padded to three digits, 000.txt to 299.txt, so that name order is
            // number order.
            writeBytes(r.path(QString("%1.txt").arg(i, 3, 10, QChar('0'))), "x");
            r.pane->refresh();
        }
        // 300 refreshes under pacing cost one listing, and the list still shows the single file
        // that this listing found.
        QCOMPARE(r.pane->listings() - before, 1);
        QCOMPARE(r.pane->fileList()->count(), 1);
        // fileNames() reads the folder, which makes a second listing, so it sees all 300 files
        // although the list widget does not.
        QCOMPARE(r.pane->fileNames().size(), 300);
        QCOMPARE(r.pane->listings() - before, 2);
        writeBytes(r.path("300.txt"), "x");
        r.pane->refresh();
        // Ending pacing lists again: 301 items with 300.txt last, making a third listing.
        r.pane->setPaced(false);
        QCOMPARE(r.pane->fileList()->count(), 301);
        QCOMPARE(r.pane->fileList()->item(300)->text(), QString("300.txt"));
        QCOMPARE(r.pane->listings() - before, 3);
        r.pane->refresh(); // outside a run every refresh lists at once
        QCOMPARE(r.pane->listings() - before, 4);
    }

    // A listing that only adds files keeps the items shown and puts the new ones at their
    // places; any other change shows the folder as it is.
    void listingKeepsItemsWhenFilesAreAdded()
    {
        Rig r;
        // The first listing shows b and d, and index 1, d.txt, is made current.
        for (const char *name : {"b.txt", "d.txt"}) {
            writeBytes(r.path(name), "x");
        }
        r.pane->refresh();
        r.pane->setSelectedIndex(1);
        // The item pointers are kept so the test can check that the same objects survive the next
        // listing.
        QListWidgetItem *const b = r.pane->fileList()->item(0);
        QListWidgetItem *const d = r.pane->fileList()->item(1);
        for (const char *name : {"a.txt", "c.txt", "e.txt"}) {
            writeBytes(r.path(name), "x");
        }
        r.pane->refresh();
        const auto shown = [&r] {
            QStringList out;
            for (int i = 0; i < r.pane->fileList()->count(); ++i) {
                out << r.pane->fileList()->item(i)->text();
            }
            return out;
        };
        QCOMPARE(shown(), QStringList({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
        // b and d are the same items as before, now at 1 and 3, with d still current; a, c and e
        // were inserted around them.
        QCOMPARE(r.pane->fileList()->item(1), b);
        QCOMPARE(r.pane->fileList()->item(3), d);
        QCOMPARE(r.pane->fileList()->currentItem(), d);

        // A removal together with an addition is not a pure addition, so the list is rebuilt, and
        // the current entry is found again by its name.
        QVERIFY(QFile::remove(r.path("b.txt")));
        writeBytes(r.path("f.txt"), "x");
        r.pane->refresh();
        QCOMPARE(shown(), QStringList({"a.txt", "c.txt", "d.txt", "e.txt", "f.txt"}));
        QCOMPARE(r.pane->fileList()->currentItem()->text(), QStringLiteral("d.txt"));
        // After the rebuild, the list widget and fileNames() agree.
        QCOMPARE(r.pane->fileNames(), shown());
    }

    // During a run a saved file joins the list at its place without the folder being read
    // again: the list ends as a listing would show it, the pattern and the selection kept.
    // A refresh still reads the folder, and so does the run's end.
    void savedFilesJoinWithoutListing()
    {
        Rig r;
        writeBytes(r.path("m.txt"), "x");
        QVERIFY(QDir(r.dir.path()).mkdir("sub"));
        r.pane->refresh();
        // The selection on m.txt and the listing count are taken before pacing, so the test can
        // check that the saves leave both untouched.
        r.pane->setSelectedIndex(0);
        r.pane->setPaced(true);
        const int before = r.pane->listings();
        engine::FilePanePort &port = *r.pane;
        // The names mix scripts, digit widths and case, repeat a9.txt and the already listed
        // m.txt, and include z.jpg outside the pattern as well as dot-led and underscore-led
        // names. Each insertion must therefore follow listFiles's own filter and order exactly,
        // and its result of 10 names is the yardstick.
        const QStringList saved{"第10章.txt", "a10.txt", "B.txt", "第2章.txt", "a9.txt", "A2.TXT", "m.txt",
                                "z.jpg",      ".hidden.txt", "_x.txt", "b1.txt", "a9.txt", "Zeta 1.txt"};
        for (const QString &name : saved) {
            writeBytes(r.path(name), "x");
            port.fileSaved(r.path(name));
        }
        const QStringList listed = files::listFiles(r.dir.path(), "*.txt");
        QCOMPARE(listed.size(), 10);
        QCOMPARE(r.pane->fileNames(), listed);
        QStringList shown;
        for (int i = 0; i < r.pane->fileList()->count(); ++i) {
            shown << r.pane->fileList()->item(i)->text();
        }
        QCOMPARE(shown, listed);
        QCOMPARE(r.pane->fileList()->currentItem()->text(), QString("m.txt"));
        // No save caused a folder read.
        QCOMPARE(r.pane->listings(), before);

        // A file elsewhere, or a refresh, reads the folder: a file gone by hand goes.
        writeBytes(r.path("sub/c.txt"), "x");
        // The save outside the folder and the query that follows cost one listing between them,
        // and the hand-removed a10.txt is gone from that listing.
        port.fileSaved(r.path("sub/c.txt"));
        QVERIFY(QFile::remove(r.path("a10.txt")));
        QVERIFY(!r.pane->fileNames().contains("a10.txt"));
        QCOMPARE(r.pane->listings(), before + 1);
        writeBytes(r.path("n.txt"), "x");
        port.fileSaved(r.path("n.txt"));
        // n.txt joins without a read; ending pacing then reads once more and matches listFiles.
        r.pane->setPaced(false);
        QCOMPARE(r.pane->fileNames(), files::listFiles(r.dir.path(), "*.txt"));
        QCOMPARE(r.pane->listings(), before + 2);

        // Any pattern, as the listing takes it.
        r.pane->setPattern("a?.txt;*.JPG");
        r.pane->setPaced(true);
        // The pattern mixes ? with an upper-case extension: abc.txt misses a?.txt and y.jpeg
        // misses *.JPG, while A2.TXT and y.jpg match despite their case. a10.txt was removed
        // earlier.
        for (const QString &name : {"a5.txt", "abc.txt", "y.jpg", "y.jpeg"}) {
            writeBytes(r.path(name), "x");
            port.fileSaved(r.path(name));
        }
        QCOMPARE(r.pane->fileNames(), files::listFiles(r.dir.path(), "a?.txt;*.JPG"));
        QCOMPARE(r.pane->fileNames(), QStringList({"A2.TXT", "a5.txt", "a9.txt", "y.jpg", "z.jpg"}));
        // The pattern change and the four saves add only one listing between them.
        QCOMPARE(r.pane->listings(), before + 3);
    }

    // A layout of a folder of many files measures one row, not every name, and the widest
    // name still fits its row, whichever row it is on.
    void layoutMeasuresOneRow()
    {
        Rig r;
        // One very long name among 400 short ones, so the widest row is not the first.
        const QString wide = QString("第%1章 山中有雪雪落无声少年推门而出望见远处灯火如豆.txt").arg(123);
        for (int i = 0; i < 400; ++i) {
            writeBytes(r.path(QString("%1.txt").arg(i, 3, 10, QChar('0'))), "x");
        }
        writeBytes(r.path(wide), "x");
        r.pane->refresh();
        QListWidget *list = r.pane->fileList();
        QCOMPARE(list->count(), 401);
        // Counts what the view asks of the pane's delegate.
        struct Counting final : QAbstractItemDelegate {
            // The pane's own delegate, to which painting and measuring are passed on.
            QAbstractItemDelegate *inner = nullptr;
            // The counter is mutable because sizeHint is const but must still count.
            mutable int sizes = 0;
            void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
            {
                inner->paint(p, o, i);
            }
            QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
            {
                ++sizes;
                return inner->sizeHint(o, i);
            }
        } counting;
        counting.inner = list->itemDelegate();
        list->setItemDelegate(&counting);
        // doItemsLayout lays out all 401 rows at once, so the count covers one full layout.
        list->doItemsLayout();
        // At most two measurements means the rows share one measured size instead of one
        // measurement per name.
        QVERIFY2(counting.sizes <= 2, qPrintable(QString("%1 rows measured").arg(counting.sizes)));
        const QListWidgetItem *wideItem = list->findItems(wide, Qt::MatchExactly).value(0);
        QVERIFY(wideItem);
        // This is the width the wide name needs in the list's font; both its row and row 0 must
        // reach it.
        const int needed = list->fontMetrics().horizontalAdvance(wide);
        QVERIFY2(list->visualItemRect(wideItem).width() >= needed,
                 qPrintable(QString("%1 < %2").arg(list->visualItemRect(wideItem).width()).arg(needed)));
        QVERIFY(list->visualItemRect(list->item(0)).width() >= needed);
        // The list does not own its delegate, and counting dies at the end of this function, so
        // the pane's delegate is put back first.
        list->setItemDelegate(counting.inner);
    }

    void driveChange()
    {
        Rig r;
        // Each Drive1 entry carries its root path as item data.
        auto *drives = r.pane->findChild<QComboBox *>("Drive1");
        const QString start = r.pane->saveFolder();
        const QString startDrive = r.pane->drive();
        int other = -1;
        for (int i = 0; i < drives->count(); ++i) {
            const QString root = drives->itemData(i).toString();
            // Another readable root is needed; a machine with one volume skips the test.
            if (root != startDrive && QFileInfo(root).isReadable()) {
                other = i;
                break;
            }
        }
        if (other < 0) {
            QSKIP("only one mounted volume");
        }
        QSignalSpy changed(r.pane, &FilePane::folderChanged);
        // setDrive emits folderChanged once and moves into a folder on that root.
        QVERIFY(r.pane->setDrive(drives->itemData(other).toString()));
        QCOMPARE(changed.size(), 1);
        QVERIFY(r.pane->saveFolder().startsWith(drives->itemData(other).toString()));
        QVERIFY(r.pane->saveFolder() != start);
        // Back on the first drive, the pane returns to the folder it left there.
        QVERIFY(r.pane->setDrive(startDrive));
        QCOMPARE(r.pane->saveFolder(), start);
    }

    void openingFiles()
    {
        Rig r;
        // Three file types: text for the editor, a picture for the viewer, and one that neither
        // opens.
        common::writeAnsiFile(r.path("page.html"), u"<p>网页</p>");
        writeImage(r.path("photo.jpeg"), 40, 30);
        writeBytes(r.path("notes.doc"), "doc");
        // *.* lists all three in name order, so indexes 0, 1 and 2 are notes.doc, page.html and
        // photo.jpeg.
        r.pane->setPattern("*.*");
        QCOMPARE(r.pane->fileNames(), QStringList({"notes.doc", "page.html", "photo.jpeg"}));
        QSignalSpy view(r.pane, &FilePane::viewChanged);

        r.pane->setSelectedIndex(1);
        // Opening the page loads its text into the editor and shows no picture.
        r.pane->openSelectedFile();
        QCOMPARE(r.editor.text(), QStringLiteral("<p>网页</p>"));
        QVERIFY(!r.pane->imageVisible());

        r.pane->setSelectedIndex(2);
        // Opening the picture shows it, signals viewChanged once, clears the editor and writes the
        // 40 x 30 size to status panel 3.
        r.pane->openSelectedFile();
        QVERIFY(r.pane->imageVisible());
        QCOMPARE(view.size(), 1);
        QCOMPARE(r.editor.text(), QString());
        QCOMPARE(r.status.panel(3), QStringLiteral("图像尺寸:40 x 30"));
        // Smaller than the viewer both ways: centred, no scroll bars.
        auto *image = r.viewer->findChild<QLabel *>("Image1_0");
        // (200 - 40) / 2 = 80 and (150 - 30) / 2 = 60.
        QCOMPARE(image->pos(), QPoint((200 - 40) / 2, (150 - 30) / 2));
        QVERIFY(r.viewer->findChild<QScrollBar *>("HScroll1")->isHidden());
        QVERIFY(r.viewer->findChild<QScrollBar *>("VScroll1")->isHidden());

        // A file of another type only empties the editor; the view stays.
        r.editor.setText("old");
        r.pane->setSelectedIndex(0);
        r.pane->openSelectedFile();
        QCOMPARE(r.editor.text(), QString());
        QVERIFY(r.pane->imageVisible());
    }

    void widePictureScrolls()
    {
        Rig r;
        // A 400-wide picture overflows the 200-wide viewer across, while its height of 100 fits in
        // 150.
        writeImage(r.path("wide.png"), 400, 100);
        r.pane->setPattern("*.png");
        r.pane->setSelectedIndex(0);
        r.pane->openSelectedFile();
        auto *h = r.viewer->findChild<QScrollBar *>("HScroll1");
        QVERIFY(!h->isHidden());
        // The horizontal bar's range is 400 - 200 + 255 = 455, stepped by 20 and paged by 40.
        QCOMPARE(h->maximum(), 400 - 200 + 255);
        QCOMPARE(h->singleStep(), 20);
        QCOMPARE(h->pageStep(), 40);
        QVERIFY(r.viewer->findChild<QScrollBar *>("VScroll1")->isHidden());
        // Scrolling to 50 moves the picture 50 to the left.
        h->setValue(50);
        QCOMPARE(r.viewer->findChild<QLabel *>("Image1_0")->x(), -50);
    }

    void tooltip()
    {
        Rig r;
        for (const char *n : {"a.txt", "b.txt", "c.txt"}) {
            writeBytes(r.path(n), "x");
        }
        r.pane->refresh();
        // The window is shown and exposed so that item rectangles have real geometry for the mouse
        // events.
        r.window.resize(300, 400);
        r.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.window));
        auto *list = r.pane->findChild<QListWidget *>("File1");
        const QPoint third = list->visualItemRect(list->item(2)).center();
        // A move over the third item sets a tooltip with the file count, the item's name and its
        // 1-based place.
        QMouseEvent move(QEvent::MouseMove, third, list->viewport()->mapToGlobal(third), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QCOMPARE(list->toolTip(), QStringLiteral("文件总数：3，当前文件：“c.txt” 位列第：3 个"));
        // A point near the bottom of the viewport lies below the three rows, and moving there
        // clears the tooltip.
        const QPoint below(5, list->viewport()->height() - 2);
        QMouseEvent away(QEvent::MouseMove, below, list->viewport()->mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &away);
        QCOMPARE(list->toolTip(), QString());
    }

    void dropAddress()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        // Only /a/pic.gif is served.
        server.page("/a/pic.gif", "GIF89a-bytes", "image/gif");
        Rig r;
        // Refused addresses: one ending in a slash, one whose last part has no dot, one whose last
        // part starts with a dot, and an ftp address.
        QVERIFY(!r.pane->dropText(server.url("/a/")));
        QVERIFY(!r.pane->dropText(server.url("/a/nodot")));
        QVERIFY(!r.pane->dropText(server.url("/a/.hidden")));
        QVERIFY(!r.pane->dropText("ftp://x/a.gif"));
        QSignalSpy done(r.pane, &FilePane::downloadFinished);
        // An accepted drop downloads in the background, and downloadFinished carries success as
        // its second argument.
        QVERIFY(r.pane->dropText(server.url("/a/pic.gif")));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(1).toBool(), true);
        QFile f(r.path("pic.gif"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("GIF89a-bytes"));
        // The file lands in the folder under its address's name, and the pattern gains *.gif so
        // the new file is listed.
        QCOMPARE(r.pane->pattern(), QStringLiteral("*.txt;*.gif"));
        QCOMPARE(r.pane->fileNames(), QStringList{"pic.gif"});

        // A failed fetch writes nothing over an existing file.
        writeBytes(r.path("gone.txt"), "keep");
        // The server has no /a/gone.txt, so the fetch fails and reports false.
        QVERIFY(r.pane->dropText(server.url("/a/gone.txt")));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.last().at(1).toBool(), false);
        QFile g(r.path("gone.txt"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("keep"));
    }

    void folderMenu()
    {
        Rig r;
        QMainWindow menuHost;
        // The menu table lives on its own main window, and FileMenus registers its menus and
        // actions in it.
        MainMenus table(&menuHost);
        FileMenus menus(r.pane, &r.prompter, &r.window, table);
        QCOMPARE(menus.folderMenu()->title(), QStringLiteral("目录(&D)"));
        QCOMPARE(menus.folderAction(0)->text(), QStringLiteral("新建子目录(&N)..."));
        QCOMPARE(menus.folderAction(2)->statusTip(), QStringLiteral("打开资源管理器并转到当前目录"));
        // The browser selection is offered, trimmed, as the initial name for a new subfolder.
        r.pane->setBrowserSelection([] { return QStringLiteral("  第一卷  "); });
        r.prompter.inputs = {QString("第一卷"), QString("../outside")};
        menus.folderAction(0)->trigger();
        QCOMPARE(r.prompter.initials.last(), QStringLiteral("第一卷"));
        // Creating the subfolder moves the pane into it.
        QCOMPARE(r.pane->saveFolder(), QDir::cleanPath(r.path("第一卷")) + "/");
        // A name that leads out of the folder is refused.
        menus.folderAction(0)->trigger();
        QVERIFY(!QFileInfo::exists(r.path("outside")));

        // Only a .jpg in the folder and the pattern *.txt: asked, but the removal fails.
        writeImage(r.path("第一卷/x.jpg"), 2, 2);
        r.pane->refresh();
        // x.jpg is not listed under *.txt, so the folder shows no files: the user is asked and
        // says yes, yet the picture keeps the folder from being removed.
        r.prompter.answers = {Answer::Yes};
        menus.folderAction(1)->trigger();
        QCOMPARE(r.prompter.messages.last(), QStringLiteral("  你真的要删除当前目录吗？请确认  "));
        QVERIFY(QFileInfo::exists(r.path("第一卷/x.jpg")));
        // With a file shown, it is refused outright.
        writeBytes(r.path("第一卷/a.txt"), "a");
        r.pane->refresh();
        menus.folderAction(1)->trigger();
        QCOMPARE(r.prompter.messages.last(), QStringLiteral("  当前目录下有文件,不能删除!  "));
        QCOMPARE(r.prompter.titles.last(), QStringLiteral("警告"));
        // An empty folder goes, and the pane moves up.
        QFile::remove(r.path("第一卷/a.txt"));
        QFile::remove(r.path("第一卷/x.jpg"));
        r.pane->refresh();
        r.prompter.answers = {Answer::Yes};
        menus.folderAction(1)->trigger();
        QVERIFY(!QFileInfo::exists(r.path("第一卷")));
        QCOMPARE(r.pane->saveFolder(), QDir::cleanPath(r.dir.path()) + "/");
    }

    void fileMenuRunsFromTheEventLoop()
    {
        Rig r;
        for (int i = 0; i < 5; ++i) {
            // Each file has leading spaces, a blank line and trailing spaces for the reformat to
            // change.
            common::writeAnsiFile(r.path(QStringLiteral("%1.txt").arg(i)), u"  甲\r\n\r\n乙  \r\n");
        }
        r.pane->refresh();
        r.window.setWindowTitle("base");
        QMainWindow menuHost;
        MainMenus table(&menuHost);
        FileMenus menus(r.pane, &r.prompter, &r.window, table);
        menus.setStatus(&r.status);
        QStringList names;
        // There are nine file commands, numbered 0 to 8.
        for (int i = 0; i < 9; ++i) {
            names << menus.fileAction(i)->objectName();
        }
        QCOMPARE(names.first(), QStringLiteral("menufile_0"));
        // Command 2 opens the rename submenu, whose commands are named menuname_N.
        QCOMPARE(menus.fileAction(2)->menu(), menus.renameMenu());
        QCOMPARE(menus.renameAction(6)->objectName(), QStringLiteral("menuname_6"));
        QCOMPARE(menus.fileAction(3)->statusTip(), QStringLiteral("按段落重排选项中选定项目批量整理当前目录中所有文本文件"));

        // One Yes for the ok-cancel box that command 3 shows before it starts.
        r.prompter.answers = {Answer::Yes};
        QSignalSpy done(&menus, &FileMenus::batchFinished);
        menus.fileAction(3)->trigger();
        QCOMPARE(r.prompter.boxes.value(0), (ScriptedPrompter::Box{"ok-cancel", common::Prompter::Icon::Information}));
        // Started, not finished: the steps come from the event loop.
        QVERIFY(menus.isBusy());
        QVERIFY(r.status.progressVisible);
        // The progress bar counts one step per file, five here.
        QCOMPARE(r.status.progressMaximum, 5);
        QVERIFY(r.window.windowTitle().endsWith(QStringLiteral(" - 正在整理当前目录中所有文本文件，请稍候...")));
        // While the batch is busy, command 4 is disabled and the title carries a suffix; both
        // return when batchFinished fires.
        QVERIFY(!menus.fileAction(4)->isEnabled());
        QVERIFY(done.wait(5000));
        QVERIFY(!r.status.progressVisible);
        QCOMPARE(r.window.windowTitle(), QStringLiteral("base"));
        QVERIFY(menus.fileAction(4)->isEnabled());
        // The two leading spaces of each file have become four.
        QVERIFY(common::readAnsiFile(r.path("4.txt"))->startsWith(QStringLiteral("    甲")));
    }

    void servesTheTableItems()
    {
        QMainWindow window;
        auto *pane = new FilePane(&window);
        ScriptedPrompter p;
        auto *table = new MainMenus(&window);
        auto *files = new FileMenus(pane, &p, &window, *table);
        // Each name must appear once under the window, so no action is registered twice.
        for (const char *name : {"menudir_1", "menufile_2", "menufile_8", "menuname_0", "menuname_6"}) {
            QCOMPARE(window.findChildren<QAction *>(name).size(), 1);
        }
        QCOMPARE(window.findChildren<QMenu *>("menufile").size(), 1);
        QCOMPARE(table->menu(Menu::File), files->fileMenu());
        QCOMPARE(table->menu(Menu::Folder), files->folderMenu());
        // The table's items are FileMenus' own actions: FileTypes is file command 8 and
        // RenameDigitsChinese is rename command 3.
        QCOMPARE(table->action(Item::FileTypes), files->fileAction(8));
        QCOMPARE(table->action(Item::RenameDigitsChinese), files->renameAction(3));
        QCOMPARE(files->fileAction(2)->menu(), files->renameMenu());
        // The file commands, then a separator and the four book commands.
        QCOMPARE(files->fileMenu()->actions().size(), 14);
        // Counting from 0, the last of the book commands is menufile_13.
        QCOMPARE(table->action(Item::FileMakeEpub)->objectName(), QString("menufile_13"));
        QCOMPARE(table->action(Item::FileMakeEpub)->text(), QString("生成电子书(EPUB)"));
        QCOMPARE(files->renameMenu()->actions().size(), 7);
        // The table's item runs the file command.
        p.inputs = {QString("*.gif")};
        table->action(Item::FileTypes)->trigger();
        QCOMPARE(pane->pattern(), QStringLiteral("*.gif"));
    }

    void htmlWindowBatch()
    {
        Rig r;
        // Five files, 1.txt to 5.txt, each hold one line with their number; the third, at index 2,
        // is selected.
        for (int i = 1; i <= 5; ++i) {
            common::writeAnsiFile(r.path(QStringLiteral("%1.txt").arg(i)), QStringLiteral("第%1行").arg(i));
        }
        r.pane->refresh();
        r.pane->setSelectedIndex(2);
        Frmhtml w(r.pane, nullptr, &r.prompter);
        auto *text0 = w.findChild<QLineEdit *>("Text_0");
        // The window takes the pane's selected file as its source, the same name with .htm as its
        // target, and the bare name "3" in Text_2. CmdOk_1 stays disabled until a batch ends.
        QCOMPARE(text0->text(), r.pane->folder() + "3.txt");
        QCOMPARE(w.findChild<QLineEdit *>("Text_1")->text(), r.pane->folder() + "3.htm");
        QCOMPARE(w.findChild<QLineEdit *>("Text_2")->text(), QStringLiteral("3"));
        QVERIFY(!w.findChild<QPushButton *>("CmdOk_1")->isEnabled());
        QVERIFY(!w.findChild<QLineEdit *>("Text_9")->isEnabled());
        // Check_0 enables Text_9, and it is cleared again so the batch runs without it.
        w.findChild<QCheckBox *>("Check_0")->setChecked(true);
        QVERIFY(w.findChild<QLineEdit *>("Text_9")->isEnabled());
        w.findChild<QCheckBox *>("Check_0")->setChecked(false);

        auto *batch = w.findChild<QCheckBox *>("Check_1");
        batch->setChecked(true);
        QSignalSpy converted(&w, &Frmhtml::converted);
        // With Check_1 ticked, one click converts from the current file to the last, and the batch
        // ends by clearing the box.
        w.findChild<QPushButton *>("CmdOk_0")->click();
        QM_TRY_VERIFY_WITH_TIMEOUT(!batch->isChecked() && !w.isBatchRunning(), 5000);
        QCOMPARE(converted.size(), 4); // 3, 4, 5 and 5 once more
        // The batch starts at 3.txt, so 2.htm is never written.
        QVERIFY(!QFile::exists(r.path("2.htm")));
        for (int i = 3; i <= 5; ++i) {
            // Each page holds its line followed by <br>.
            QVERIFY(common::readAnsiFile(r.path(QStringLiteral("%1.htm").arg(i)))->contains(QStringLiteral("第%1行<br>").arg(i)));
        }
        // The end message shows once, when no next file is left.
        QCOMPARE(r.prompter.messages.count(QStringLiteral("可能已是最后一个文件或文件全部转换结束了!  ")), 1);
        QVERIFY(w.findChild<QPushButton *>("CmdOk_1")->isEnabled());
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - 文件转换完毕!")));
        // The pane's selection was never moved.
        QCOMPARE(r.pane->selectedIndex(), 2);

        // Stepping back past the first file leaves the boxes as they were.
        auto *up = w.findChild<QPushButton *>("Cmdfile_0");
        // Four steps back from 5.txt reach 1.txt; a fifth step shows the message and changes
        // nothing.
        for (int i = 0; i < 4; ++i) {
            up->click();
        }
        QCOMPARE(text0->text(), r.pane->folder() + "1.txt");
        up->click();
        QCOMPARE(r.prompter.messages.last(), QStringLiteral("可能已是最前一个文件了!  "));
        QCOMPARE(r.prompter.titles.last(), QStringLiteral("系统提示"));
        QCOMPARE(text0->text(), r.pane->folder() + "1.txt");

        // A blank path box is refused before anything is written.
        w.findChild<QLineEdit *>("Text_1")->setText("   ");
        // Text_1 holding only spaces counts as blank.
        w.findChild<QPushButton *>("CmdOk_0")->click();
        QCOMPARE(r.prompter.messages.last(), QStringLiteral("请输入网页文件名后再执行本操作!"));
    }
};

QTEST_MAIN(TestFilePane)
#include "tst_file_pane.moc"
