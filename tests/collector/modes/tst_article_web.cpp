// One-page articles in the real browser with both text markers empty: the main-text engine
// saves the chapter text only, from a GBK page and a UTF-8 page of the usual novel-site kinds.
#include "collector/engine/article_handlers.h"
#include "collector/engine/collection_driver.h"
#include "common/ansi_file.h"
#include "common/web/web_engine_page_view.h"
#include "extract_fixtures.h"
#include "local_http_server.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;

namespace {

struct WebRig {
    QTemporaryDir dir;
    PlainEditorBuffer editor;
    quillmoss::tasks::UrlList urls;
    MemorySettings settings;
    CollectionJob job;
    MemoryStatus status;
    FixedFolder files{dir.path()};
    common::WebEnginePageView web;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2009, 3, 7), QTime(10, 0))};
    FixedRandom random{{0.5}};
    std::unique_ptr<CollectionDriver> driver;

    WebRig()
    {
        CollectorContext ctx{&editor, &urls, &settings, &job, &status, &files, &web, &prompter, &clock, &random};
        driver = std::make_unique<CollectionDriver>(ctx);
        installArticleHandlers(*driver);
    }
    QString read(const QString &name) const { return common::readAnsiFile(dir.filePath(name)).value_or("<none>"); }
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
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        QVERIFY(QTest::qWaitFor([&] { return !rig.job.running; }, 60000));
        const QStringList files = withoutRecord(QDir(rig.dir.path()).entryList(QDir::Files, QDir::Name));
        QCOMPARE(files.size(), 2);
        QCOMPARE(rig.read(files.at(0)), expectedText(root + "novel_br_gbk") + "\r\n");
        QCOMPARE(rig.read(files.at(1)), expectedText(root + "novel_p_utf8") + "\r\n");
    }
};

QTEST_MAIN(TstArticleWeb)
#include "tst_article_web.moc"
