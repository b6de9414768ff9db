/*
 * Checks reading the list of open tabs from a Chromium debugging port. A LocalHttpServer serves
 * /json/list, either from a fixture or from a chosen answer, and ChromiumOpenBrowsers is built on
 * its port. tabs() answers at once, while fetchTabs, given an HttpClient, answers through a
 * callback. A refused connection, a silent endpoint past the time-out and each malformed answer
 * give an empty list. The default port is 9222.
 */
#include "common/net/http_client.h"
#include "common/web/open_browsers.h"
#include "local_http_server.h"
#include "web_wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace common;

namespace {

// A /json/list answer as Chromium gives it: pages, a worker and a DevTools window.
QByteArray listFixture()
{
    QFile f(QStringLiteral(QM_FIXTURES "/tasks/browser_json_list.json"));
    // A fixture that cannot be opened gives empty bytes, and the tab counts then fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstOpenBrowsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsPageTabsInOrder()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        server.page("/json/list", listFixture(), "application/json; charset=UTF-8");
        ChromiumOpenBrowsers browsers(server.port());
        const QList<BrowserTab> tabs = browsers.tabs();
        QCOMPARE(tabs.size(), 2);
        QCOMPARE(tabs[0], (BrowserTab{"http://book.example/1.htm", "第一章 风起", "ws://127.0.0.1:9222/devtools/page/A"}));
        QCOMPARE(tabs[1].url, QString("https://book.example/index.htm"));
        // One tabs() call makes exactly one request.
        QCOMPARE(server.hits("/json/list"), 1);
    }

    void asynchronousFormGivesTheSame()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        server.page("/json/list", listFixture(), "application/json");
        HttpClient http;
        ChromiumOpenBrowsers browsers(server.port(), &http);
        QList<BrowserTab> got;
        bool called = false;
        browsers.fetchTabs(this, [&](const QList<BrowserTab> &tabs) {
            got = tabs;
            called = true;
        });
        QM_TRY_VERIFY(called);
        QCOMPARE(got.size(), 2);
    }

    void nothingAnsweringGivesEmptyList()
    {
        // A port that was just free: the connection is refused at once.
        quint16 port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        ChromiumOpenBrowsers browsers(port);
        QVERIFY(browsers.tabs().isEmpty());
    }

    void silentEndpointTimesOutQuickly()
    {
        // Accepts the connection but never answers.
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        // No HttpClient and a time-out of 300 ms, so the 5000 ms bound below leaves a wide margin.
        ChromiumOpenBrowsers browsers(mute.serverPort(), nullptr, 300);
        QElapsedTimer t;
        t.start();
        QVERIFY(browsers.tabs().isEmpty());
        QVERIFY2(t.elapsed() < 5000, "a silent endpoint must not hold the caller");
    }

    void badAnswersGiveEmptyList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << QByteArray("[]");
        QTest::newRow("not json") << 200 << QByteArray("<html>hello</html>");
        QTest::newRow("object not array") << 200 << QByteArray("{\"type\":\"page\",\"url\":\"http://x/\"}");
        // The length is given because the bytes hold a zero byte, where a plain C string would
        // end.
        QTest::newRow("garbage bytes") << 200 << QByteArray("\xff\xfe\x00[{", 5);
        // Even the lone object entry, which has no url, must yield no tab.
        QTest::newRow("entries not objects") << 200 << QByteArray("[1, \"a\", null, {\"type\":\"page\"}]");
    }
    void badAnswersGiveEmptyList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LocalHttpServer server;
        QVERIFY(server.start());
        LocalHttpServer::Response r;
        r.status = status;
        r.body = body;
        r.contentType = "application/json";
        // route, unlike page, also sets the status code along with the body and type.
        server.route("/json/list", r);
        ChromiumOpenBrowsers browsers(server.port());
        QVERIFY(browsers.tabs().isEmpty());
    }

    void defaultPortIsTheUsualOne() { QCOMPARE(ChromiumOpenBrowsers().port(), quint16(9222)); }
};

QTEST_GUILESS_MAIN(TstOpenBrowsers)
#include "tst_open_browsers.moc"
