// The proxy setting: its addresses, the environment, the stored file, and plain HTTP requests
// and downloads through a local HTTP and SOCKS5 proxy.
#include "common/net/download.h"
#include "common/net/http_client.h"
#include "common/net/proxy_settings.h"
#include "local_http_server.h"
#include "test_proxies.h"
#include "user_folders.h"
#include "web_wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using common::ProxySettings;

namespace {

common::HttpResult fetch(const QString &url)
{
    common::HttpClient http;
    common::HttpRequest request;
    request.url = QUrl(url);
    request.timeoutMs = 10000;
    return http.getBlocking(request);
}

using Env = QList<QPair<QByteArray, QByteArray>>;

// Sets environment variables for one scope and puts the old values back.
struct Environment {
    Env saved;
    explicit Environment(const Env &values)
    {
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        for (const auto &[name, value] : values) {
            qputenv(name.constData(), value);
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : saved) {
            value.isNull() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
        }
    }
};

} // namespace

class TstProxySettings : public QObject {
    Q_OBJECT

    LocalHttpServer m_site;
    QString m_page; // the site's page under a name only the proxies know

public:
    static void initMain() { useTemporaryUserFolders(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.page("/a.htm", "<p>through</p>");
        m_page = QStringLiteral("http://novel.test:%1/a.htm").arg(m_site.port());
    }
    void cleanup() { common::applyProxySettings({}); }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // "" for a refused text
        QTest::addColumn<QString>("password");
        QTest::newRow("none") << "none" << "none" << "";
        QTest::newRow("empty") << "" << "none" << "";
        QTest::newRow("system") << "System" << "system" << "";
        QTest::newRow("bare host") << "proxy.lan" << "http://proxy.lan:8080" << "";
        QTest::newRow("http") << "http://10.0.0.1:3128" << "http://10.0.0.1:3128" << "";
        QTest::newRow("socks5 default port") << "socks5://p.lan" << "socks5://p.lan:1080" << "";
        QTest::newRow("socks5h") << "socks5h://p.lan:9050" << "socks5://p.lan:9050" << "";
        QTest::newRow("login") << "http://me:p%40ss@p.lan:81" << "http://me@p.lan:81" << "p@ss";
        QTest::newRow("https proxy") << "https://p.lan" << "" << "";
        QTest::newRow("socks4") << "socks4://p.lan" << "" << "";
        QTest::newRow("path") << "http://p.lan/x" << "" << "";
        QTest::newRow("no host") << "http://:80" << "" << "";
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QString, password);
        QString error;
        const std::optional<ProxySettings> s = ProxySettings::fromText(text, &error);
        if (address.isEmpty()) {
            QVERIFY(!s);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->address(), address);
        QCOMPARE(s->password, password);
    }

    void environment_data()
    {
        QTest::addColumn<Env>("env");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy"); // "host:port", "" for none
        QTest::newRow("none set") << Env{} << "http://a.com/" << "";
        QTest::newRow("http") << Env{{"http_proxy", "http://h:1"}} << "http://a.com/" << "h:1";
        QTest::newRow("http not for https") << Env{{"http_proxy", "http://h:1"}} << "https://a.com/" << "";
        QTest::newRow("https") << Env{{"https_proxy", "s:2"}, {"http_proxy", "h:1"}} << "https://a.com/" << "s:2";
        QTest::newRow("all") << Env{{"all_proxy", "socks5://x:3"}} << "https://a.com/" << "x:3";
        QTest::newRow("http before all") << Env{{"all_proxy", "x:3"}, {"http_proxy", "h:1"}} << "http://a.com/" << "h:1";
        QTest::newRow("no_proxy domain") << Env{{"http_proxy", "h:1"}, {"no_proxy", "b.org, .a.com"}} << "http://w.a.com/" << "";
        QTest::newRow("no_proxy exact") << Env{{"http_proxy", "h:1"}, {"no_proxy", "a.com:80"}} << "http://a.com/" << "";
        QTest::newRow("no_proxy other") << Env{{"http_proxy", "h:1"}, {"no_proxy", "a.com"}} << "http://ba.com/" << "h:1";
        QTest::newRow("no_proxy star") << Env{{"http_proxy", "h:1"}, {"NO_PROXY", "*"}} << "http://a.com/" << "";
    }
    void environment()
    {
        QFETCH(Env, env);
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        Environment scope(env);
        const std::optional<QNetworkProxy> p = common::environmentProxyFor(QUrl(url));
        QCOMPARE(p ? QStringLiteral("%1:%2").arg(p->hostName()).arg(p->port()) : QString(), proxy);
    }

    // The command lines: --proxy first, then the environment, then the stored setting.
    void commandLineChoice()
    {
        Environment clean(Env{});
        ProxySettings stored = *ProxySettings::fromText("socks5://stored:1");
        QVERIFY(common::saveProxySettings(stored));
        QStringList args{"prog", "run", "--proxy", "http://given:2", "x"};
        QString error;
        QCOMPARE(common::takeProxyOption(args, &error)->address(), QString("http://given:2"));
        QCOMPARE(args, QStringList({"prog", "run", "x"}));
        args = QStringList{"prog", "--proxy=none"};
        QCOMPARE(common::takeProxyOption(args, &error)->mode, ProxySettings::Mode::None);
        args = QStringList{"prog"};
        QCOMPARE(common::takeProxyOption(args, &error)->address(), QString("socks5://stored:1"));
        {
            Environment env(Env{{"http_proxy", "h:1"}});
            QCOMPARE(common::takeProxyOption(args, &error)->mode, ProxySettings::Mode::System);
        }
        args = QStringList{"prog", "--proxy"};
        QVERIFY(!common::takeProxyOption(args, &error));
        QVERIFY(error.contains("--proxy"));
        args = QStringList{"prog", "--proxy", "ftp://x"};
        QVERIFY(!common::takeProxyOption(args, &error));
    }

    // Kept for the next start in a file that its owner alone can read; a stored password with
    // any characters comes back as it was.
    void storedForTheNextStart()
    {
        QFile::remove(common::proxySettingsFile());
        QCOMPARE(common::loadProxySettings(), ProxySettings());
        ProxySettings s = *ProxySettings::fromText("socks5://me@p.lan:1081");
        s.password = QStringLiteral("p=a%s\"s\n密码");
        QVERIFY(common::saveProxySettings(s));
        QCOMPARE(common::loadProxySettings(), s);
        QCOMPARE(QFile::permissions(common::proxySettingsFile()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QFile f(common::proxySettingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("p.lan:1081")); // fields of their own, not an address
        QVERIFY(common::saveProxySettings(ProxySettings()));
        QCOMPARE(common::loadProxySettings(), ProxySettings());
    }

    void requestsGoThroughTheProxy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("login");
        QTest::newRow("http") << int(TestProxy::Kind::Http) << false;
        QTest::newRow("http, login") << int(TestProxy::Kind::Http) << true;
        QTest::newRow("socks5") << int(TestProxy::Kind::Socks5) << false;
        QTest::newRow("socks5, login") << int(TestProxy::Kind::Socks5) << true;
    }
    void requestsGoThroughTheProxy()
    {
        QFETCH(int, kind);
        QFETCH(bool, login);
        TestProxy proxy(TestProxy::Kind(kind), login ? "reader" : "", login ? "s3cret:x" : "");
        QVERIFY(proxy.start());

        // Without the proxy the name reaches nothing.
        QVERIFY(!fetch(m_page).ok());
        common::applyProxySettings(*ProxySettings::fromText(proxy.address()));
        const common::HttpResult r = fetch(m_page);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.body, QByteArray("<p>through</p>"));
        QVERIFY(proxy.hosts.contains(QStringLiteral("novel.test:%1").arg(m_site.port())));
        // This machine's own addresses never go through it.
        const qsizetype before = proxy.hosts.size();
        QVERIFY(fetch(m_site.url("/a.htm")).ok());
        QCOMPARE(proxy.hosts.size(), before);

        // Downloads take the same road.
        QTemporaryDir dir;
        common::HttpClient http;
        common::Download *d = common::Download::toFile(http, m_page, dir.filePath("a.htm"), -1, &http);
        QSignalSpy finished(d, &common::Download::finished);
        QVERIFY(finished.wait(10000));
        QFile saved(dir.filePath("a.htm"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("<p>through</p>"));

        if (login) {
            // A wrong password: a failed request that says why, at once.
            ProxySettings wrong = *ProxySettings::fromText(proxy.address());
            wrong.password = "nope";
            common::applyProxySettings(wrong);
            const common::HttpResult refused = fetch(m_page);
            QVERIFY(!refused.ok());
            QVERIFY2(refused.error.contains(QStringLiteral("代理服务器")), qPrintable(refused.error));
            QVERIFY(proxy.refusedLogins > 0);
        }
    }

    // A proxy that is not there fails the request with a clear message, not a wait.
    void deadProxyFails_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http") << "http";
        QTest::newRow("socks5") << "socks5";
    }
    void deadProxyFails()
    {
        QFETCH(QString, scheme);
        const QUrl dead(LocalHttpServer::refusedUrl("/"));
        common::applyProxySettings(*ProxySettings::fromText(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(dead.port())));
        const common::HttpResult r = fetch(m_page);
        QVERIFY(!r.ok());
        QVERIFY(!r.timedOut);
        QVERIFY2(r.error.contains(QStringLiteral("代理服务器")), qPrintable(r.error));
    }

    // The system's setting follows the environment, no_proxy included.
    void systemFollowsTheEnvironment()
    {
        TestProxy proxy(TestProxy::Kind::Http);
        QVERIFY(proxy.start());
        ProxySettings system;
        system.mode = ProxySettings::Mode::System;
        common::applyProxySettings(system);
        {
            Environment env(Env{{"http_proxy", proxy.address().toLatin1()}});
            QVERIFY(fetch(m_page).ok());
        }
        {
            Environment env(Env{{"http_proxy", proxy.address().toLatin1()}, {"no_proxy", "novel.test"}});
            QVERIFY(!fetch(m_page).ok());
        }
        QCOMPARE(proxy.hosts.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstProxySettings)
#include "tst_proxy_settings.moc"
