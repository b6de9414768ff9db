// The HTTP client against a local server: which cookies an answer may leave in the jar.
#include "common/net/cookie_jar.h"
#include "common/net/http_client.h"
#include "local_http_server.h"

#include <QNetworkCookie>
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
    void cleanup() { HttpClient::shareCookieJar(nullptr); }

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
