// What the window's wiring must carry, in the shipped window with the real browser: the table
// mode's output file, the download walk's progress bar, and pages that try to open pop-ups.
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/window/main_shell.h"
#include "common/text/ansi_file.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "web_wait.h"
#include "window_rig.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineScript>

using namespace quillmoss::shell;

// All tests share one LocalHttpServer, m_site; initTestCase registers every page and route before
// any test runs.
class TstShellWiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        // One header row and one data row; the data cell 雪中 is what the table test looks for in
        // the editor.
        m_site.page("/table.html", "<html><head><meta charset=\"utf-8\"></head><body><table><tr><td>书名</td><td>作者</td></tr>"
                                   "<tr><td>雪中</td><td>甲</td></tr></table></body></html>");
        // This page calls window.open when it loads, and the alert page calls alert, confirm and
        // prompt from its head.
        m_site.page("/opener.html", "<html><head><title>opener</title></head>"
                                    "<body onload=\"window.open('/table.html')\">page</body></html>");
        m_site.page("/alert.html", "<html><head><title>alert</title><script>alert('hi');confirm('ok?');"
                                   "prompt('name');</script></head><body>page</body></html>");
        // Three 100-byte files filled with 'b', 'c' and 'd' for i from 1 to 3, each response held
        // for 150 ms.
        for (int i = 1; i <= 3; ++i) {
            LocalHttpServer::Response r;
            r.contentType = "application/octet-stream";
            r.body = QByteArray(100, char('a' + i));
            r.delayMs = 150;
            m_site.route(QString("/files/%1.bin").arg(i), r);
        }
    }

    // After a table run, "保存" writes the editor's text to the table file, not to the file
    // saved before the run.
    void saveAfterATableRunGoesToTheTableFile()
    {
        WindowRig rig(nullptr, false);
        // Writes old.txt, refreshes the file list and selects row 0 so that the first save goes to
        // old.txt; the saved text gains a CRLF, so 旧文 is read back as 旧文\r\n.
        QVERIFY(common::writeAnsiFile(rig.dir.filePath("old.txt"), QString("旧\r\n")));
        rig.w->context().files->refresh();
        rig.find<QListWidget>("File1")->setCurrentRow(0);
        rig.w->editor().setText("旧文");
        rig.item(Item::TextSave)->trigger();
        QCOMPARE(common::readAnsiFile(rig.dir.filePath("old.txt")).value(), QString("旧文\r\n"));

        QVERIFY(loadAndWait(rig.w->web(), m_site.url("/table.html")));
        rig.item(Item::ModeTables)->trigger();
        // The table file's full name is not fixed, so the test waits up to 20 s for any file
        // matching table*.txt.
        QVERIFY(waitUntil([&] { return !QDir(rig.dir.path()).entryList({"table*.txt"}).isEmpty(); }, 20000));
        const QString table = rig.dir.filePath(QDir(rig.dir.path()).entryList({"table*.txt"}).first());
        QVERIFY(rig.w->editor().text().contains("雪中"));

        rig.w->editor().setText("改过");
        rig.item(Item::TextSave)->trigger();
        QCOMPARE(common::readAnsiFile(table).value(), QString("改过\r\n"));
        // old.txt still holds the earlier save, so the second save went only to the table file.
        QCOMPARE(common::readAnsiFile(rig.dir.filePath("old.txt")).value(), QString("旧文\r\n"));
    }

    void fileDownloadShowsItsProgressDuringTheWholeWalk()
    {
        WindowRig rig(nullptr, false);
        for (int i = 1; i <= 3; ++i) {
            rig.w->urls().append(m_site.url(QString("/files/%1.bin").arg(i)));
        }
        auto *bar = rig.find<QProgressBar>("PBar1");
        QList<bool> shownAtEntry;
        // Each currentChanged queues a zero-delay check, so the bar is sampled after the change
        // has been handled, once per URL; three URLs give three samples.
        connect(&rig.w->urls(), &quillmoss::tasks::UrlList::currentChanged, bar,
                [&] { QTimer::singleShot(0, bar, [&] { shownAtEntry << !bar->isHidden(); }); });
        rig.item(Item::ModeDownload)->trigger();
        // The end of the walk is detected from the prefix of panel 3's text.
        QVERIFY(waitUntil([&] { return rig.find<QLabel>("StBar_3")->text().startsWith("文件下载结束"); }));
        QCOMPARE(QDir(rig.dir.path()).entryList({"*.bin"}).size(), 3);
        QCOMPARE(shownAtEntry, QList<bool>({true, true, true}));
        QVERIFY(bar->isHidden()); // and gone once the walk is over
    }

    // Our view opens no other window and shows no script dialog; option 6 takes the page's
    // means to try away.
    void pagesOpenNoPopupWindows()
    {
        WindowRig rig;
        QStringList popups;
        QTimer watch;
        // Every 50 ms, records and closes any visible top-level widget other than the main window
        // and menus, so a pop-up cannot hide behind a later check.
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w != rig.w.get() && !qobject_cast<QMenu *>(w)) {
                    popups << w->windowTitle() + "|" + w->metaObject()->className();
                    w->close();
                }
            }
        });
        watch.start(50);
        for (const char *page : {"/opener.html", "/alert.html"}) {
            QVERIFY(loadAndWait(rig.w->web(), m_site.url(page)));
            // The condition never holds, so this simply waits 400 ms to give the page time to try
            // its pop-ups.
            waitUntil([] { return false; }, 400);
            QCOMPARE(rig.w->web().location(), m_site.url(page));
        }
        QCOMPARE(popups, QStringList());

        rig.item(Item::OptClosePopups)->trigger();
        // The empty entry checks the page already loaded without reloading it; alert.html is then
        // loaded again to check that the option also holds on a fresh load.
        for (const char *page : {"", "/alert.html"}) {
            if (*page) {
                QVERIFY(loadAndWait(rig.w->web(), m_site.url(page)));
            }
            QString type;
            rig.w->web().page()->runJavaScript("typeof window.open + typeof window.alert", QWebEngineScript::MainWorld,
                                               [&](const QVariant &v) { type = v.toString(); });
            QVERIFY(waitUntil([&] { return !type.isEmpty(); }));
            // typeof gives function for a function but object for null, so objectobject shows that
            // neither name is a callable function any more.
            QCOMPARE(type, QString("objectobject")); // both null
        }
    }

private:
    LocalHttpServer m_site;
};

QTEST_MAIN(TstShellWiring)
#include "tst_shell_wiring.moc"
