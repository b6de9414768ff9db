// A login in the browser lasts from one run to the next, and the program's own HTTP requests
// (the professional mode, the downloads) carry its cookies, to the hosts that set them only.
// A run of the program is a process of its own: this test starts itself again for the runs
// before and after the one it checks, on the same profile folder.
#include "collector/modes/http_fetch.h"
#include "collector/modes/professional.h"
#include "collector/shell/menus/internet_options.h"
#include "collector_rig.h"
#include "common/app/collection_record.h"
#include "common/net/download.h"
#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "common/webengine/browser_profile.h"
#include "common/webengine/profile_cookie_jar.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "user_folders.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

using common::BrowserProfile;
using namespace quillmoss::engine;
using quillmoss::modes::ProfessionalRunner;

namespace {

constexpr QFile::Permissions kUserOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kUserOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
const QByteArray kMemberPage = QString::fromUtf8("<html><head><title>会员</title></head><body><!--s-->会员章节<!--e--></body></html>").toUtf8();

// The permissions of a file for everyone (Qt's bits for the user running us aside).
QFile::Permissions permissionsOf(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

bool hasCookie(const QSignalSpy &spy, const QByteArray &name)
{
    for (const QList<QVariant> &args : spy) {
        if (args.at(0).value<QNetworkCookie>().name() == name) {
            return true;
        }
    }
    return false;
}

// Waits for the store to report a cookie of that name.
bool waitForCookie(QSignalSpy &spy, const QByteArray &name)
{
    while (!hasCookie(spy, name)) {
        if (!spy.wait(15000)) {
            return false;
        }
    }
    return true;
}

// The body text of url in the browser.
QString browse(common::WebView &view, const QString &url)
{
    QSignalSpy loads(&view, &common::WebView::documentComplete);
    view.navigate(url);
    // The top-level document's complete event.
    bool loaded = false;
    while (!loaded) {
        for (const QList<QVariant> &args : loads) {
            loaded = loaded || args.at(0).toBool();
        }
        if (!loaded && !loads.wait(20000)) {
            return QStringLiteral("<no page>");
        }
    }
    common::PageSnapshot snap;
    bool captured = false;
    QEventLoop loop;
    view.capture({}, [&](const common::PageSnapshot &s) {
        snap = s;
        captured = true;
        loop.quit();
    });
    if (!captured) {
        loop.exec();
    }
    return snap.bodyText;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Waits until the program's copy of the cookies holds text: it is written shortly after
// each change.
bool copyHolds(const QString &file, const QByteArray &text)
{
    QSignalSpy saves(qobject_cast<common::ProfileCookieJar *>(common::HttpClient::sharedCookieJar()),
                     &common::ProfileCookieJar::saved);
    while (!readFile(file).contains(text)) {
        if (!saves.wait(5000)) {
            return false;
        }
    }
    return true;
}

quillmoss::modes::FetchedPage fetch(common::HttpClient &http, const QString &url)
{
    quillmoss::modes::FetchedPage page;
    QEventLoop loop;
    quillmoss::modes::fetchPage(http, url, {}, nullptr, [&](const quillmoss::modes::FetchedPage &p) {
        page = p;
        loop.quit();
    });
    loop.exec();
    return page;
}


// The professional mode over the given addresses, saving into the rig's folder.
struct ProfessionalRig : CollectorRig {
    ProfessionalRunner *runner = nullptr;

    ProfessionalRig()
    {
        auto r = std::make_unique<ProfessionalRunner>();
        runner = r.get();
        driver->setModeRunner(CollectionMode::ProfessionalArticles, std::move(r));
        settings.setText(CollectionSettings::Text::TextStart, "<!--s-->");
        settings.setText(CollectionSettings::Text::TextEnd, "<!--e-->");
    }
    bool run()
    {
        QSignalSpy stopped(runner, &ProfessionalRunner::walkStopped);
        driver->StartCollection(CollectionMode::ProfessionalArticles);
        return stopped.wait(15000);
    }
};

} // namespace

class TstBrowserLogin : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;

    static QByteArray cookieOf(const LocalHttpServer::Request &r) { return r.headers.value("cookie"); }
    // The latest request for path (the browser asks for its icons in between).
    LocalHttpServer::Request lastAsked(const QString &path) const
    {
        for (qsizetype i = m_server.requests().size() - 1; i >= 0; --i) {
            if (m_server.requests().at(i).path == path) {
                return m_server.requests().at(i);
            }
        }
        return {};
    }

    // Runs this test program as a run of its own, for childRun's step, on folder.
    bool runChild(const QString &step, const QString &folder)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QM_LOGIN_STEP", step);
        env.insert("QM_LOGIN_FOLDER", folder);
        env.insert("QM_LOGIN_SERVER", m_server.url(""));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"childRun"});
        if (!child.waitForStarted()) {
            return false;
        }
        // The server answers from this process's event loop.
        QSignalSpy exited(&child, &QProcess::finished);
        if (!exited.wait(120000)) {
            child.kill();
            child.waitForFinished();
            return false;
        }
        const QByteArray out = child.readAllStandardOutput();
        const bool passed = child.exitCode() == 0 && out.contains("PASS   : TstBrowserLogin::childRun()");
        if (!passed) {
            qWarning("%s", out.constData());
        }
        return passed;
    }

public:
    static void initMain() { useTemporaryUserFolders(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        LocalHttpServer::Response login;
        login.body = "<html><body>ok<script>document.cookie='seen=yes; max-age=3600; path=/';</script></body></html>";
        // A login that lasts, and one for the session only: the profile keeps both.
        login.headers = {{"Set-Cookie", "login=abc123; Max-Age=3600; Path=/; HttpOnly"},
                         {"Set-Cookie", "visit=s1; Path=/"}};
        m_server.route("/login", login);
        m_server.page("/shelf", "<html><body><script>document.write(document.cookie);</script></body></html>");
        LocalHttpServer::Response later;
        later.body = "set";
        later.headers = {{"Set-Cookie", "later=1; Max-Age=3600; Path=/"}};
        m_server.route("/later", later);
        // A gate that lets readers through with a cookie and a redirect.
        LocalHttpServer::Response gate;
        gate.status = 302;
        gate.headers = {{"Set-Cookie", "pass=1; Path=/"}, {"Location", "/inside"}};
        m_server.route("/gate", gate);
        // Pages for members only: 200 with the login cookie, 403 without.
        m_server.setFallback([](const LocalHttpServer::Request &r) {
            LocalHttpServer::Response out;
            const bool member = cookieOf(r).contains("login=abc123");
            out.status = member ? 200 : 403;
            if (r.path == "/book/1.html") {
                out.contentType = "text/html; charset=utf-8";
                out.body = member ? kMemberPage : "forbidden";
            } else if (r.path == "/inside") {
                out.status = cookieOf(r).contains("pass=1") ? 200 : 403;
            } else if (r.path == "/book/1.zip") {
                out.contentType = "application/zip";
                out.body = member ? QByteArray(5000, 'z') : "forbidden";
            } else {
                out.status = 404;
            }
            return out;
        });
    }

    void cleanup() { BrowserProfile::close(); }

    // A run of the program before or after the one the test below checks; it starts them.
    void childRun()
    {
        const QString step = qEnvironmentVariable("QM_LOGIN_STEP");
        if (step.isEmpty()) {
            QSKIP("a run started by loginLastsAndReachesTheHttpRequests");
        }
        const QString server = qEnvironmentVariable("QM_LOGIN_SERVER");
        QWebEngineProfile *profile = BrowserProfile::open("tst-login", qEnvironmentVariable("QM_LOGIN_FOLDER"));
        QSignalSpy added(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
        {
            common::WebEnginePageView view;
            QCOMPARE(view.page()->profile(), profile);
            if (step == "login") {
                // The user logs in in the browser pane and quits.
                QVERIFY(browse(view, server + "/login").contains("ok"));
                QVERIFY(waitForCookie(added, "login"));
                QVERIFY(waitForCookie(added, "seen"));
                QVERIFY(waitForCookie(added, "visit"));
            } else {
                // After "清除登录信息": no login in the browser, nor in the program's requests.
                QCOMPARE(browse(view, server + "/book/1.html"), QString("forbidden"));
                common::HttpClient http;
                QCOMPARE(fetch(http, server + "/book/1.html").result.status, 403);
            }
        }
        BrowserProfile::close();
        QVERIFY(!BrowserProfile::current());
    }

    void loginLastsAndReachesTheHttpRequests()
    {
        QTemporaryDir home;
        const QString folder = home.path() + "/browser";
        const QString ourCopy = BrowserProfile::cookieFileIn(folder);

        // First run: the login.
        QVERIFY(runChild("login", folder));
        QCOMPARE(permissionsOf(folder), kUserOnlyFolder);
        QVERIFY2(QFileInfo::exists(folder + "/Cookies"), qPrintable(QDir(folder).entryList().join(' ')));
        QCOMPARE(permissionsOf(folder + "/Cookies"), kUserOnlyFile);
        QCOMPARE(permissionsOf(ourCopy), kUserOnlyFile);

        // This run, same folder: the login is still there, for the browser and for the
        // program's own requests.
        QWebEngineProfile *profile = BrowserProfile::open("tst-login", folder);
        QCOMPARE(BrowserProfile::open("other", home.path() + "/other"), profile); // one per program
        {
            common::WebEnginePageView view;
            QCOMPARE(view.page()->profile(), profile);
            const QString shelf = browse(view, m_server.url("/shelf"));
            QVERIFY2(shelf.contains("seen=yes") && shelf.contains("visit=s1"), qPrintable(shelf));
            QCOMPARE(browse(view, m_server.url("/book/1.html")), QString::fromUtf8("会员章节"));

            // The professional mode reads the members' page; the collection record holds no cookie.
            {
                ProfessionalRig rig;
                rig.urls.append(m_server.url("/book/1.html"));
                QVERIFY(rig.run());
                QCOMPARE(common::readAnsiFile(rig.path("会员.txt")).value_or("<none>"), QString::fromUtf8("会员章节\r\n"));
                const QByteArray record = readFile(rig.path(common::collectionRecordName()));
                QVERIFY(record != "<missing>");
                QVERIFY(!record.contains("abc123"));
            }
            const LocalHttpServer::Request asked = lastAsked("/book/1.html");
            QVERIFY(cookieOf(asked).contains("login=abc123"));
            QVERIFY(cookieOf(asked).contains("visit=s1"));
            // The browser's user agent, where the mode names none.
            QCOMPARE(asked.headers.value("user-agent"), profile->httpUserAgent().toLatin1());

            // A download that needs the login; the download facility keeps its own agent.
            common::HttpClient http;
            QTemporaryDir saveTo;
            std::unique_ptr<common::Download> download(
                common::Download::toFile(http, m_server.url("/book/1.zip"), saveTo.path() + "/1.zip"));
            QSignalSpy downloaded(download.get(), &common::Download::finished);
            QVERIFY(downloaded.wait(15000));
            QVERIFY2(download->result().ok, qPrintable(download->result().error));
            QCOMPARE(QFileInfo(saveTo.path() + "/1.zip").size(), 5000);
            QCOMPARE(lastAsked("/book/1.zip").headers.value("user-agent"), common::downloadAgent());

            // Another host gets none of them.
            QString elsewhere = m_server.url("/book/1.html");
            elsewhere.replace("127.0.0.1", "localhost");
            QCOMPARE(fetch(http, elsewhere).result.status, 403);
            QVERIFY(lastAsked("/book/1.html").headers.value("host").startsWith("localhost:"));
            QCOMPARE(cookieOf(lastAsked("/book/1.html")), QByteArray());

            // A cookie that an answer sets goes into the profile, for the browser too, and into
            // the program's copy.
            QSignalSpy fromHttp(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
            QCOMPARE(fetch(http, m_server.url("/later")).result.status, 200);
            QVERIFY(waitForCookie(fromHttp, "later"));
            QVERIFY(browse(view, m_server.url("/shelf")).contains("later=1"));
            QVERIFY(copyHolds(ourCopy, "later=1"));
            // The cookie of a redirect goes along to where it leads.
            QCOMPARE(fetch(http, m_server.url("/gate")).result.status, 200);
            QCOMPARE(permissionsOf(ourCopy), kUserOnlyFile);

            // "清除登录信息" in the Internet options.
            quillmoss::shell::InternetOptions dialog(profile);
            auto *clear = dialog.findChild<QPushButton *>("Cmdlogin");
            QVERIFY(clear);
            QCOMPARE(clear->text(), QString::fromUtf8("清除登录信息"));
            QSignalSpy removed(profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved);
            clear->click();
            QCOMPARE(fetch(http, m_server.url("/book/1.html")).result.status, 403);
            QCOMPARE(cookieOf(lastAsked("/book/1.html")), QByteArray());
            QVERIFY(waitForCookie(removed, "login"));
            QVERIFY(!readFile(ourCopy).contains("abc123"));
            QCOMPARE(browse(view, m_server.url("/book/1.html")), QString("forbidden"));
        }
        // And the next run has none either.
        BrowserProfile::close();
        QVERIFY(runChild("loggedOut", folder));
    }

    // Without a folder, the profile lies in the per-user data folder, under its own name.
    void profileOfItsOwn()
    {
        QWebEngineProfile *profile = BrowserProfile::open("tst-own");
        QCOMPARE(profile->storageName(), QString("tst-own"));
        QVERIFY(!profile->isOffTheRecord());
        QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
        QCOMPARE(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
        const QString folder = profile->persistentStoragePath();
        QCOMPARE(folder, BrowserProfile::defaultFolder("tst-own"));
        QVERIFY2(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + '/'),
                 qPrintable(folder));
        QVERIFY(folder.contains("tst-own"));
        QCOMPARE(permissionsOf(folder), kUserOnlyFolder);

        // "清除Cookie(&K)" clears the requests' cookies and the program's copy with the browser's.
        common::HttpClient http;
        QCOMPARE(fetch(http, m_server.url("/later")).result.status, 200);
        QVERIFY(copyHolds(BrowserProfile::cookieFileIn(folder), "later=1"));
        quillmoss::shell::InternetOptions dialog(profile);
        auto *clear = dialog.findChild<QPushButton *>("Cmdcookie");
        QVERIFY(clear);
        clear->click();
        QVERIFY(common::HttpClient::sharedCookieJar()->cookiesForUrl(QUrl(m_server.url("/"))).isEmpty());
        QVERIFY(!readFile(BrowserProfile::cookieFileIn(folder)).contains("later"));
    }
};

QTEST_MAIN(TstBrowserLogin)
#include "tst_browser_login.moc"
