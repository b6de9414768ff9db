// One-page articles in the real browser with both text markers empty: the main-text engine
// saves the chapter text only, from a GBK page and a UTF-8 page of the usual novel-site kinds.
#include "collector/engine/article_handlers.h"
#include "extract_fixtures.h"
#include "local_http_server.h"
#include "web_collector_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace quillmoss::engine;

namespace {

struct WebRig : WebCollectorRig {
    WebRig() { installArticleHandlers(*driver); }
};

} // namespace

class TstArticleWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageArticlesWithoutMarkers()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QString root = QM_FIXTURES "/extract/";
        server.page("/gbk.html", readFile(root + "novel_br_gbk/page.html"));
        server.page("/utf8.html", readFile(root + "novel_p_utf8/page.html"));
        WebRig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.urls.append(server.url("/gbk.html"));
        rig.urls.append(server.url("/utf8.html"));
        QVERIFY(rig.run(CollectionMode::OnePageArticles, 60000));
        const QStringList files = rig.fileNames();
        QCOMPARE(files.size(), 2);
        QCOMPARE(rig.read(files.at(0)), expectedText(root + "novel_br_gbk") + "\r\n");
        QCOMPARE(rig.read(files.at(1)), expectedText(root + "novel_p_utf8") + "\r\n");
    }

    // A run started while the view's first blank page is still loading, as a window opened
    // with a task does: the blank page's end is no end of the run's page.
    void runStartedDuringTheBlankPage()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QString root = QM_FIXTURES "/extract/";
        server.page("/gbk.html", readFile(root + "novel_br_gbk/page.html"));
        WebRig rig;
        rig.web.navigate("about:blank");
        QSignalSpy done(&rig.web, &common::WebView::documentComplete);
        waitUntil([&] { return rig.web.isBusy() || !done.isEmpty(); }, 10000);
        rig.urls.append(server.url("/gbk.html"));
        // Well below the page time-out (60 s): a lost completion would wait for that.
        QVERIFY(rig.run(CollectionMode::OnePageArticles, 20000));
        QCOMPARE(rig.fileNames().size(), 1);
        QCOMPARE(rig.read(rig.fileNames().at(0)), expectedText(root + "novel_br_gbk") + "\r\n");
        QCOMPARE(rig.job.failedCount, 0);
    }
};

QTEST_MAIN(TstArticleWeb)
#include "tst_article_web.moc"
