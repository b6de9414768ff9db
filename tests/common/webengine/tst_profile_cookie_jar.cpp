// The program's own copy of the browser profile's cookies: read back by a fresh jar with the
// cookie rules intact, handed to the browser's store, and written for the user alone.
#include "common/webengine/profile_cookie_jar.h"

#include "user_folders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using common::ProfileCookieJar;

namespace {

QByteArray namesFor(const ProfileCookieJar &jar, const QString &url)
{
    QList<QByteArray> names;
    for (const QNetworkCookie &c : jar.cookiesForUrl(QUrl(url))) {
        names.append(c.name());
    }
    std::sort(names.begin(), names.end());
    return names.join(' ');
}

// A line of the file as the jar writes it.
QByteArray line(const QByteArray &name, const QString &domain, const QString &path, const QDateTime &expires,
                 bool secure = false)
{
    QNetworkCookie c(name, "v");
    c.setDomain(domain);
    c.setPath(path);
    c.setExpirationDate(expires);
    c.setSecure(secure);
    return c.toRawForm(QNetworkCookie::Full) + '\n';
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Waits for the store to report a cookie of that name.
bool waitFor(QSignalSpy &spy, const QByteArray &name)
{
    for (int seen = 0;; ++seen) {
        if (seen == spy.size() && !spy.wait(15000)) {
            return false;
        }
        if (spy.at(seen).at(0).value<QNetworkCookie>().name() == name) {
            return true;
        }
    }
}

// The browser opens a profile's cookie store with its first page.
bool openStore(QWebEnginePage &page)
{
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl("about:blank"));
    return loaded.wait(15000);
}

} // namespace

class TstProfileCookieJar : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

public:
    static void initMain() { useTemporaryUserFolders(); }

private Q_SLOTS:
    void init()
    {
        m_file = m_dir.filePath("Cookies-http");
        QFile::remove(m_file);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(line("host", "127.0.0.1", "/", now.addDays(30)) + line("members", "127.0.0.1", "/members", now.addDays(30))
                + line("safe", "127.0.0.1", "/", now.addDays(30), true) + line("session", "127.0.0.1", "/", {})
                + line("wide", ".example.com", "/", now.addDays(30)) + line("gone", "127.0.0.1", "/", now.addDays(-1))
                + "\xff\xfe garbage without a domain\n"
                  "nodomain=7; path=/\n");
    }

    void fileKeepsTheCookieRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("names");
        QTest::newRow("host") << "http://127.0.0.1:8080/a" << QByteArray("host session");
        QTest::newRow("path") << "http://127.0.0.1/members/1" << QByteArray("host members session");
        QTest::newRow("secure") << "https://127.0.0.1/" << QByteArray("host safe session");
        QTest::newRow("other host") << "http://localhost/members/1" << QByteArray();
        QTest::newRow("domain") << "http://www.example.com/" << QByteArray("wide");
        QTest::newRow("domain itself") << "http://example.com/" << QByteArray("wide");
        QTest::newRow("not the domain") << "http://example.org/" << QByteArray();
    }
    // Read at start, and again after the jar wrote it out: expired cookies and lines that hold
    // no cookie of ours are dropped, the rest keeps its host, path and secure flag.
    void fileKeepsTheCookieRules()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, names);
        QWebEngineProfile profile; // in memory
        {
            ProfileCookieJar jar(profile.cookieStore(), m_file);
            QCOMPARE(namesFor(jar, url), names);
            QVERIFY(jar.save());
            QCOMPARE(QFileInfo(m_file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
        QVERIFY(!readAll(m_file).contains("gone"));
        ProfileCookieJar again(profile.cookieStore(), m_file);
        QCOMPARE(namesFor(again, url), names);
    }

    // The browser's store gets them too, each for its own host.
    void storeGetsTheCookies()
    {
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QVERIFY(openStore(page));
        QSignalSpy added(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded);
        ProfileCookieJar jar(profile.cookieStore(), m_file);
        for (const char *name : {"host", "members", "safe", "session", "wide"}) {
            QVERIFY2(waitFor(added, name), name);
        }
        QHash<QByteArray, QString> domains;
        for (const QList<QVariant> &args : added) {
            const auto c = args.at(0).value<QNetworkCookie>();
            domains.insert(c.name(), c.domain());
        }
        QCOMPARE(domains.size(), 5);
        QCOMPARE(domains.value("host"), QString("127.0.0.1"));
        QCOMPARE(domains.value("session"), QString("127.0.0.1"));
        QCOMPARE(domains.value("wide"), QString(".example.com"));
        QVERIFY(!domains.contains("gone"));
    }

    // An answer's cookie: into the jar, the store and the file; an expired one leaves all three.
    void answersSetAndRemoveCookies()
    {
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QVERIFY(openStore(page));
        QSignalSpy added(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removed(profile.cookieStore(), &QWebEngineCookieStore::cookieRemoved);
        ProfileCookieJar jar(profile.cookieStore(), m_file);
        QSignalSpy saves(&jar, &ProfileCookieJar::saved);
        // The jar writes its file by itself shortly after each change.
        const auto holds = [&](const QByteArray &text, bool wanted) {
            while (readAll(m_file).contains(text) != wanted) {
                if (!saves.wait(5000)) {
                    return false;
                }
            }
            return true;
        };
        const QUrl site("http://127.0.0.1/login");
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("new=8; Max-Age=600; Path=/"), site));
        // Another site's domain is refused, as the browser refuses it.
        QVERIFY(!jar.setCookiesFromUrl(QNetworkCookie::parseCookies("evil=9; Domain=example.com"), site));
        QCOMPARE(namesFor(jar, "http://127.0.0.1/"), QByteArray("host new session"));
        QVERIFY(waitFor(added, "new"));
        QVERIFY(holds("new=8", true));
        QCOMPARE(saves.first().at(0).toBool(), true);
        QVERIFY(!readAll(m_file).contains("evil"));

        jar.setCookiesFromUrl(QNetworkCookie::parseCookies("host=0; Max-Age=0; Path=/"), site);
        QCOMPARE(namesFor(jar, "http://127.0.0.1/"), QByteArray("new session"));
        QVERIFY(waitFor(removed, "host"));
        QVERIFY(holds("host=", false));
        QVERIFY(readAll(m_file).contains("new=8"));
    }
};

QTEST_MAIN(TstProfileCookieJar)
#include "tst_profile_cookie_jar.moc"
