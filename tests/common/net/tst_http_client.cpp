// The HTTP client against a local server: which cookies an answer may leave in the jar, and
// the limits of a body kept in memory and of a fetch's whole time.
#include "common/net/cookie_jar.h"
#include "common/net/download.h"
#include "common/net/http_client.h"
#include "local_http_server.h"

#include <QFileInfo>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace common;

namespace {

QByteArray cookieText(QNetworkCookieJar *jar, const QString &url)
{
    QByteArrayList parts;
    for (const QNetworkCookie &c : jar->cookiesForUrl(QUrl(url))) {
        parts.append(c.name() + '=' + c.value());
    }
    std::sort(parts.begin(), parts.end());
    return parts.join(' ');
}

} // namespace

class TstHttpClient : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void cleanup()
    {
        HttpClient::shareCookieJar(nullptr);
        HttpClient::setBodyLimit(HttpClient::kDefaultBodyLimit);
    }

    // With a limit of 1000 bytes: a page past it fails (announced or counted), one at it
    // passes, a trickle past the whole-fetch time fails as a time-out, a picture read into
    // memory has the limit and a file streamed to disk has none.
    void bodyAndTimeLimits_data()
    {
        QTest::addColumn<QString>("how"); // get, memory, file
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<QString>("error"); // "" for success
        QTest::newRow("announced length past the limit") << "get" << 5000 << true << 0 << "内容超过 1000 字节";
        QTest::newRow("counted body past the limit") << "get" << 5000 << false << 0 << "内容超过 1000 字节";
        QTest::newRow("body at the limit") << "get" << 1000 << false << 0 << "";
        QTest::newRow("trickle past the whole-fetch time") << "get" << 100 << true << 100 << "秒内没有接收完";
        QTest::newRow("picture into memory past the limit") << "memory" << 5000 << false << 0 << "内容超过 1000 字节";
        QTest::newRow("file to disk past the limit") << "file" << 5000 << true << 0 << "";
    }
    void bodyAndTimeLimits()
    {
        QFETCH(QString, how);
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(int, trickleMs);
        QFETCH(QString, error);
        HttpClient::setBodyLimit(1000);
        LocalHttpServer::Response r;
        r.body = QByteArray(size, 'x');
        r.omitContentLength = !announced;
        r.trickleMs = trickleMs;
        m_server.route("/limits", r);
        HttpClient http;
        if (how == "get") {
            HttpRequest req;
            req.url = QUrl(m_server.url("/limits"));
            req.totalTimeoutMs = 1000;
            const HttpResult result = http.getBlocking(req);
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
            QCOMPARE(result.ok(), error.isEmpty());
            QCOMPARE(result.body.size(), error.isEmpty() ? size : 0);
            QCOMPARE(result.timedOut, trickleMs > 0);
            return;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("big.bin");
        Download *d = how == "file" ? Download::toFile(http, m_server.url("/limits"), path)
                                    : Download::toMemory(http, m_server.url("/limits"));
        QSignalSpy done(d, &Download::finished);
        QVERIFY(done.wait(10000));
        const DownloadResult result = d->result();
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(result.ok, error.isEmpty());
        QCOMPARE(QFileInfo(path).size(), how == "file" ? size : 0);
        delete d;
    }

    // A plain-http answer never sets a Secure cookie, nor replaces or removes one that an https
    // answer set; other cookies it sets as usual. Both the client's own jar and a shared one.
    void secureCookiesStayWithHttps_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QByteArray>("setCookie");
        QTest::addColumn<QByteArray>("httpsSees");
        QTest::addColumn<QByteArray>("httpSees");
        for (const bool shared : {false, true}) {
            const char *jar = shared ? "shared jar" : "own jar";
            QTest::addRow("%s: Secure cookie from http", jar)
                << shared << QByteArray("evil=1; Secure; Path=/") << QByteArray("sid=good") << QByteArray();
            QTest::addRow("%s: plain cookie replacing a Secure one", jar)
                << shared << QByteArray("sid=evil; Path=/") << QByteArray("sid=good") << QByteArray();
            QTest::addRow("%s: Secure cookie replacing a Secure one", jar)
                << shared << QByteArray("sid=evil; Secure; Path=/") << QByteArray("sid=good") << QByteArray();
            QTest::addRow("%s: removing a Secure one", jar)
                << shared << QByteArray("sid=; Max-Age=0; Path=/") << QByteArray("sid=good") << QByteArray();
            QTest::addRow("%s: a deeper path of a Secure one", jar)
                << shared << QByteArray("sid=evil; Path=/book") << QByteArray("sid=good") << QByteArray();
            QTest::addRow("%s: another name", jar)
                << shared << QByteArray("lang=zh; Path=/") << QByteArray("lang=zh sid=good") << QByteArray("lang=zh");
        }
    }
    void secureCookiesStayWithHttps()
    {
        QFETCH(bool, shared);
        QFETCH(QByteArray, setCookie);
        QFETCH(QByteArray, httpsSees);
        QFETCH(QByteArray, httpSees);
        HttpClient http;
        CookieJar sharedJar;
        if (shared) {
            HttpClient::shareCookieJar(&sharedJar);
        }
        QNetworkCookieJar *jar = shared ? static_cast<QNetworkCookieJar *>(&sharedJar) : http.manager()->cookieJar();
        // What an https login left.
        const QString secureSite = QStringLiteral("https://127.0.0.1/book/1.html");
        QVERIFY(jar->setCookiesFromUrl(QNetworkCookie::parseCookies("sid=good; Secure; Path=/"), QUrl(secureSite)));

        LocalHttpServer::Response r;
        r.body = "<html><body>x</body></html>";
        r.headers = {{"Set-Cookie", setCookie}};
        m_server.route("/set", r);
        HttpRequest req;
        req.url = QUrl(m_server.url("/set"));
        const HttpResult result = http.getBlocking(req);
        QVERIFY2(result.ok(), qPrintable(result.error));

        QCOMPARE(cookieText(jar, secureSite), httpsSees);
        QCOMPARE(cookieText(jar, m_server.url("/book/1.html")), httpSees);
    }
};

QTEST_GUILESS_MAIN(TstHttpClient)
#include "tst_http_client.moc"
