// Collection through a proxy: the browser modes and the professional mode reach a site by a
// name that only the local HTTP or SOCKS5 proxy knows, and a proxy that is not there fails
// the entry with a message instead of holding the run.
#include "collector/engine/article_handlers.h"
#include "collector/modes/professional.h"
#include "collector_rig.h"
#include "common/net/proxy_settings.h"
#include "local_http_server.h"
#include "test_proxies.h"
#include "web_collector_rig.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillmoss::engine;
using common::ProxySettings;

namespace {

// The body text sits between the two markers that useMarkers sets, so a collected file holds only
// the middle run that throughTheProxy looks for. The navigation paragraph lies outside the markers
// and is left out.
const QByteArray kPage = "<html><head><meta charset=\"utf-8\"><title>第一章</title></head><body><p>导航</p>"
                         "<p>正文开始穿过代理的正文正文结束</p></body></html>";

// Sets the text start and end markers that the article handlers cut by. Both rigs call it, so the
// one page yields the same text in either mode.
void useMarkers(MemorySettings &settings)
{
    settings.setText(CollectionSettings::Text::TextStart, QStringLiteral("正文开始"));
    settings.setText(CollectionSettings::Text::TextEnd, QStringLiteral("正文结束"));
}

// Rig for the professional mode. It keeps a raw pointer to the runner it hands to the driver, so
// run can still wait on that runner's signal after the driver owns it.
struct ProRig : CollectorRig {
    quillmoss::modes::ProfessionalRunner *runner = nullptr;
    ProRig()
    {
        auto r = std::make_unique<quillmoss::modes::ProfessionalRunner>();
        // The pointer has to be taken before std::move hands ownership to the driver, because r is
        // empty after the move.
        runner = r.get();
        // Timeouts of 5000 ms keep a fetch that goes nowhere well inside the 20000 ms that run
        // waits.
        runner->setTimeouts({5000, 5000});
        driver->setModeRunner(CollectionMode::ProfessionalArticles, std::move(r));
        useMarkers(settings);
        // With no retries, one failed fetch fails the entry at once, which deadProxyFailsTheEntry
        // counts on.
        policy.retries = 0;
    }
    // Returns whether walkStopped came within 20 seconds. The spy is made before StartCollection,
    // so a stop signalled while the start is still running is not missed.
    bool run()
    {
        QSignalSpy stopped(runner, &quillmoss::modes::ProfessionalRunner::walkStopped);
        driver->StartCollection(CollectionMode::ProfessionalArticles);
        return stopped.wait(20000);
    }
};

// Rig for the browser modes. installArticleHandlers gives the driver the page handlers that the
// OnePageArticles run needs.
struct WebRig : WebCollectorRig {
    WebRig()
    {
        installArticleHandlers(*driver);
        useMarkers(settings);
        // The browser takes a changed proxy from its next request on: the first one after the
        // change may still go the old way, which a retry covers as it does in a run.
        policy.retries = 1;
        // A 10 ms base keeps the one retry short, so each row stays well inside its wait.
        policy.retryBaseMs = 10;
    }
};

// Takes only the port of LocalHttpServer::refusedUrl("/") and puts it under the given scheme on
// 127.0.0.1. The same port thus serves both the http and the socks5 rows.
QString deadProxy(const QString &scheme)
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(QUrl(LocalHttpServer::refusedUrl("/")).port());
}

} // namespace

class TstProxyCollection : public QObject {
    Q_OBJECT

    LocalHttpServer m_site;
    // Built once in initTestCase with the server's port. Every row fetches this same address, and
    // only through whatever proxy that row applied.
    QString m_page;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.page("/1.htm", kPage);
        m_page = QStringLiteral("http://novel.test:%1/1.htm").arg(m_site.port());
    }
    // Applies empty settings after each row, so the proxy one row set, alive or dead, does not
    // carry into the next row or test.
    void cleanup() { common::applyProxySettings({}); }

    // Kind is stored as an int column and cast back in throughTheProxy. The browser rows cover
    // HTTP with and without a login and SOCKS5 without one; the professional rows use a login with
    // both kinds.
    void throughTheProxy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("browser");
        QTest::newRow("browser, http") << int(TestProxy::Kind::Http) << false << true;
        QTest::newRow("browser, http, login") << int(TestProxy::Kind::Http) << true << true;
        QTest::newRow("browser, socks5") << int(TestProxy::Kind::Socks5) << false << true;
        QTest::newRow("professional, http, login") << int(TestProxy::Kind::Http) << true << false;
        QTest::newRow("professional, socks5, login") << int(TestProxy::Kind::Socks5) << true << false;
    }
    void throughTheProxy()
    {
        QFETCH(int, kind);
        QFETCH(bool, login);
        QFETCH(bool, browser);
        // Empty user and password strings give a proxy with no login. The login rows use a
        // password that holds a colon.
        TestProxy proxy(TestProxy::Kind(kind), login ? "reader" : "", login ? "pa:ss" : "");
        QVERIFY(proxy.start());
        // The address text of the running proxy is parsed and applied before the rig exists, so
        // the rig's very first request already goes through it.
        common::applyProxySettings(*ProxySettings::fromText(proxy.address()));
        QStringList files;
        QString text;
        if (browser) {
            WebRig rig;
            rig.urls.append(m_page);
            QVERIFY(rig.run(CollectionMode::OnePageArticles, 60000));
            // When the entry is not checked, QVERIFY2 prints the entry's failure text, which names
            // the cause.
            QVERIFY2(rig.urls.isChecked(0), qPrintable(rig.urls.failure(0)));
            files = rig.fileNames();
            text = rig.read(files.value(0));
        } else {
            ProRig rig;
            rig.urls.append(m_page);
            QVERIFY(rig.run());
            QVERIFY2(rig.urls.isChecked(0), qPrintable(rig.urls.failure(0)));
            files = rig.fileNames();
            // value_or gives an empty string when the file cannot be read, and that empty string
            // then fails the contains check below.
            text = common::readAnsiFile(rig.dir.filePath(files.value(0))).value_or(QString());
        }
        QCOMPARE(files.size(), 1);
        QVERIFY2(text.contains(QStringLiteral("穿过代理的正文")), qPrintable(text));
        // The proxy records each host and port it was asked for. Finding novel.test with the
        // site's port shows the request went through the proxy by that name.
        QVERIFY(proxy.hosts.contains(QStringLiteral("novel.test:%1").arg(m_site.port())));
    }

    void deadProxyFailsTheEntry_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("browser");
        QTest::newRow("browser, http") << "http" << true;
        QTest::newRow("browser, socks5") << "socks5" << true;
        QTest::newRow("professional, http") << "http" << false;
        QTest::newRow("professional, socks5") << "socks5" << false;
    }
    void deadProxyFailsTheEntry()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, browser);
        // The dead address is applied before the rig is built, as in throughTheProxy.
        common::applyProxySettings(*ProxySettings::fromText(deadProxy(scheme)));
        QString failure;
        if (browser) {
            WebRig rig;
            rig.urls.append(m_page);
            // The run must still end inside 30 seconds, with the entry left unchecked and no file
            // written.
            QVERIFY(rig.run(CollectionMode::OnePageArticles, 30000));
            QVERIFY(!rig.urls.isChecked(0));
            failure = rig.urls.failure(0);
            QVERIFY(rig.fileNames().isEmpty());
        } else {
            ProRig rig;
            rig.urls.append(m_page);
            QVERIFY(rig.run());
            QVERIFY(!rig.urls.isChecked(0));
            failure = rig.urls.failure(0);
        }
        // In both modes the failure text must name the proxy server, so the message says where the
        // fetch failed.
        QVERIFY2(failure.contains(QStringLiteral("代理服务器")), qPrintable(failure));
    }
};

QTEST_MAIN(TstProxyCollection)
#include "tst_proxy_collection.moc"
