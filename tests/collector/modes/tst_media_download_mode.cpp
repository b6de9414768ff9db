/*
 * Runs the file download mode through a MediaRig against one local server and checks which
 * addresses end up saved, which stay unchecked, and what the status bar and prompter report,
 * through a first run, a pause and a second run. It also checks the name-to-path function on
 * hostile names. Each test builds a DownloadWalk, keeps a raw pointer, hands ownership to the
 * driver as the mode's runner, and then watches its walkFinished signal, whose two arguments match
 * the success and failure counts shown in the status panel.
 */
#include "collector/modes/download_mode.h"
#include "collector/modes/media_names.h"
#include "media_rig.h"

#include <QSignalSpy>

using namespace quillmoss::engine;
using quillmoss::modes::DownloadWalk;

class TstMediaDownloadMode : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;

private Q_SLOTS:
    // One Response is reused for every route, so each field set for one file (omitContentLength,
    // dropAfter) is reset before the next route; otherwise later routes would inherit the missing
    // length or the cut-off.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        LocalHttpServer::Response r;
        r.contentType = "application/zip";
        r.body = blob(5000, 'a');
        m_server.route("/files/a.zip", r);
        r.body = blob(70000, 'b');
        r.omitContentLength = true;
        m_server.route("/files/b.zip", r);
        r.omitContentLength = false;
        r.body = blob(90000, 'd');
        // The body is 90000 bytes, but the transfer stops after 30000, so the download must count
        // as failed rather than be saved short.
        r.dropAfter = 30000;
        m_server.route("/files/dropped.zip", r);
        r.dropAfter = -1;
        r.body = "v2";
        m_server.route("/get.php?id=7", r);
        r.body = blob(100, 'c');
        m_server.route("/files/c.zip", r);
    }

    void walkSavesGoodFilesAndKeepsFailuresOpen()
    {
        MediaRig rig;
        // The pointer is taken before the move because the spy needs the object, which the driver
        // owns from the next line on.
        auto walk = std::make_unique<DownloadWalk>(rig.http);
        DownloadWalk *w = walk.get();
        rig.driver->setModeRunner(CollectionMode::FileDownload, std::move(walk));
        QSignalSpy done(w, &DownloadWalk::walkFinished);

        // Index 5 (c.zip) is pre-checked below; of the other six, missing.zip, the bare folder and
        // the cut-off file fail, and a.zip, b.zip and get.php succeed.
        for (const char *p : {"/files/a.zip", "/files/b.zip", "/files/missing.zip", "/files/dir/", "/files/dropped.zip",
                              "/files/c.zip", "/get.php?id=7"}) {
            rig.urls.append(m_server.url(p));
        }
        rig.urls.setChecked(5, true); // done in an earlier run: not fetched again
        // These older copies must survive the failed downloads of the same names untouched.
        rig.write("dropped.zip", "the earlier good file");
        rig.write("missing.zip", "an older copy");

        rig.driver->StartCollection(CollectionMode::FileDownload);
        QCOMPARE(rig.status.panel(4), QString("文件下载模式"));
        QVERIFY(done.wait(10000));
        // The spy reports {3, 3}: three saved and three failed, and the pre-checked c.zip counts
        // in neither.
        QCOMPARE(done.first(), (QList<QVariant>{3, 3}));

        QCOMPARE(rig.read("a.zip"), blob(5000, 'a'));
        QCOMPARE(rig.read("b.zip"), blob(70000, 'b'));
        QCOMPARE(rig.read("get.php?id=7"), QByteArray("v2")); // the query part stays in the name
        QCOMPARE(rig.read("dropped.zip"), QByteArray("the earlier good file"));
        QCOMPARE(rig.read("missing.zip"), QByteArray("an older copy"));
        QCOMPARE(rig.fileNames(), QStringList({"a.zip", "b.zip", "dropped.zip", "get.php?id=7", "missing.zip"}));
        QCOMPARE(m_server.hits("/files/c.zip"), 0);
        QCOMPARE(rig.checks(), (QList<bool>{true, true, false, false, false, true, true}));

        // No end message for a clean run, but a failure is never silent.
        QCOMPARE(rig.status.panel(3), QString("文件下载结束：成功3个，失败3个"));
        QCOMPARE(rig.prompter.messages, QStringList{"文件下载结束，有3个文件下载失败，其网址未打勾，可再次下载"});
        // The job stays running until the execute button is pressed.
        QVERIFY(rig.job.running);
        // The walk has reached the last entry, index 6, and waits there.
        QCOMPARE(rig.urls.currentIndex(), 6);
        rig.driver->PauseCollection();
        QVERIFY(!rig.job.running);

        // A second run fetches only what is still unchecked.
        const int aHits = m_server.hits("/files/a.zip");
        // Only indexes 2, 3 and 4 are still unchecked and all fail again, so the result is {0, 3}
        // and a.zip is not requested.
        rig.driver->StartCollection(CollectionMode::FileDownload);
        QVERIFY(done.wait(10000));
        QCOMPARE(m_server.hits("/files/a.zip"), aHits);
        QCOMPARE(done.last(), (QList<QVariant>{0, 3}));
    }

    void pauseDoesNotStopTheWalk()
    {
        MediaRig rig;
        auto walk = std::make_unique<DownloadWalk>(rig.http);
        DownloadWalk *w = walk.get();
        rig.driver->setModeRunner(CollectionMode::FileDownload, std::move(walk));
        QSignalSpy done(w, &DownloadWalk::walkFinished);
        rig.urls.append(m_server.url("/files/a.zip"));
        rig.urls.append(m_server.url("/files/b.zip"));
        rig.driver->StartCollection(CollectionMode::FileDownload);
        // Pausing only resets the job state; the walk still finishes both files and reports {2,
        // 0}, with no message because nothing failed.
        rig.driver->PauseCollection(); // the button returns to idle at once
        QVERIFY(!rig.job.running);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first(), (QList<QVariant>{2, 0}));
        QCOMPARE(rig.checks(), (QList<bool>{true, true}));
        QVERIFY(rig.prompter.messages.isEmpty());
        QVERIFY(!rig.job.running);
    }

    // An empty expected path means the name is refused. Each separator becomes "_" and control
    // characters are dropped, so "../../etc/passwd" turns into ".._.._etc_passwd" inside /save/.
    void namesNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a.zip" << "/save/a.zip";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("climbing") << "../../etc/passwd" << "/save/.._.._etc_passwd";
        QTest::newRow("absolute") << "/etc/passwd" << "/save/_etc_passwd";
        QTest::newRow("backslashes") << "..\\..\\x.png" << "/save/.._.._x.png";
        QTest::newRow("control chars") << QString("a\nb\x01.png") << "/save/ab.png";
        QTest::newRow("query kept") << "get.php?id=7" << "/save/get.php?id=7";
    }
    void namesNeverLeaveTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(quillmoss::modes::savePathIn("/save/", name), expected);
    }
};

QTEST_GUILESS_MAIN(TstMediaDownloadMode)
#include "tst_media_download_mode.moc"
