#include "common/webengine/profile_cookie_jar.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QWebEngineCookieStore>

namespace common {

namespace {

// Changes wait this long for the ones that come with them, so that a page that sets many
// cookies costs one write.
constexpr int kSaveDelayMs = 300;

// Session cookies count as well: the profile keeps them from one run to the next.
bool lasting(const QNetworkCookie &cookie, const QDateTime &now)
{
    return cookie.isSessionCookie() || cookie.expirationDate() > now;
}

} // namespace

ProfileCookieJar::ProfileCookieJar(QWebEngineCookieStore *store, const QString &file, Changes changes, QObject *parent)
    : CookieJar(parent), m_store(store), m_file(file), m_changes(changes), m_saveTimer(new QTimer(this))
{
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &ProfileCookieJar::save);
    load();
    if (!m_store) {
        return;
    }
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &c) { insertCookie(c); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &c) { deleteCookie(c); });
    for (const QNetworkCookie &cookie : allCookies()) {
        QNetworkCookie forStore = cookie;
        // A cookie without a leading dot is its host's alone: the store pins it to the origin.
        if (!cookie.domain().startsWith(QLatin1Char('.'))) {
            forStore.setDomain(QString());
        }
        m_store->setCookie(forStore, originOf(cookie));
    }
}

ProfileCookieJar::~ProfileCookieJar()
{
    if (m_saveTimer->isActive()) {
        save();
    }
}

QUrl ProfileCookieJar::originOf(const QNetworkCookie &cookie)
{
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.'))) {
        host.remove(0, 1);
    }
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    return origin;
}

void ProfileCookieJar::load()
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly)) {
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> kept;
    for (const QByteArray &line : f.readAll().split('\n')) {
        for (const QNetworkCookie &c : QNetworkCookie::parseCookies(line)) {
            // Each line was written with its domain; one without is no cookie of ours.
            if (lasting(c, now) && !c.domain().isEmpty() && !c.name().isEmpty()) {
                kept.append(c);
            }
        }
    }
    setAllCookies(kept);
}

bool ProfileCookieJar::save()
{
    m_saveTimer->stop();
    if (m_changes == Changes::KeepFile) {
        return false;
    }
    QByteArray out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie &c : allCookies()) {
        if (lasting(c, now)) {
            out += c.toRawForm(QNetworkCookie::Full) + '\n';
        }
    }
    QSaveFile f(m_file);
    // User-only before any byte goes in.
    bool ok = f.open(QIODevice::WriteOnly) && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (ok) {
        f.write(out);
        ok = f.commit();
    } else {
        f.cancelWriting();
    }
    Q_EMIT saved(ok);
    return ok;
}

void ProfileCookieJar::saveLater()
{
    if (m_changes == Changes::SaveToFile && !m_saveTimer->isActive()) {
        m_saveTimer->start();
    }
}

bool ProfileCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    const bool done = CookieJar::insertCookie(cookie);
    saveLater();
    return done;
}

bool ProfileCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    const bool done = CookieJar::deleteCookie(cookie);
    if (done) {
        saveLater();
    }
    return done;
}

void ProfileCookieJar::clear()
{
    setAllCookies({});
    save();
}

bool ProfileCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // Into the jar at once, for the next request of the same transfer (a redirect after a
    // login); into the store for the browser.
    const bool added = CookieJar::setCookiesFromUrl(cookies, url);
    if (!m_store) {
        return added;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie &cookie : cookies) {
        QNetworkCookie normal = cookie;
        normal.normalize(url);
        if (!validateCookie(normal, url)) {
            continue;
        }
        // As the answer wrote it: the store applies the browser's own rules to the rest.
        if (!lasting(cookie, now)) {
            m_store->deleteCookie(cookie, url);
        } else {
            m_store->setCookie(cookie, url);
        }
    }
    return added;
}

} // namespace common
