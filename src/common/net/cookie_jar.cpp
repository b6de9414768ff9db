/*
 * Adds a check to Qt's cookie validation that keeps plain-http answers from touching Secure
 * cookies. validateCookie runs Qt's own check first and then mayChangeSecure against all cookies
 * the jar holds.
 */
#include "common/net/cookie_jar.h"

#include <QNetworkCookie>
#include <QUrl>

namespace common {

namespace {

bool secureScheme(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("https") || s == QLatin1String("wss");
}

QString bareDomain(QString domain)
{
    while (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
    }
    return domain.toLower();
}

// One domain is the other or lies within it.
bool domainsOverlap(const QString &a, const QString &b)
{
    const QString x = bareDomain(a);
    const QString y = bareDomain(b);
    // Leading dots and case are ignored, and a suffix must start at a dot: "a.example.com"
    // overlaps ".example.com", but "notexample.com" does not overlap "example.com".
    return x == y || x.endsWith(QLatin1Char('.') + y) || y.endsWith(QLatin1Char('.') + x);
}

bool pathsOverlap(const QString &a, const QString &b)
{
    const QString x = a.isEmpty() ? QStringLiteral("/") : a;
    const QString y = b.isEmpty() ? QStringLiteral("/") : b;
    // An empty path counts as "/"; this is a plain prefix test, so "/a" and "/ab" overlap.
    return x.startsWith(y) || y.startsWith(x);
}

} // namespace

bool CookieJar::mayChangeSecure(const QNetworkCookie &cookie, const QUrl &url, const QList<QNetworkCookie> &held)
{
    if (secureScheme(url)) {
        // An answer over https or wss may set any cookie.
        return true;
    }
    if (cookie.isSecure()) {
        return false;
    }
    for (const QNetworkCookie &c : held) {
        if (c.isSecure() && c.name() == cookie.name() && domainsOverlap(c.domain(), cookie.domain()) &&
            pathsOverlap(c.path(), cookie.path())) {
            return false;
        }
    }
    return true;
}

bool CookieJar::validateCookie(const QNetworkCookie &cookie, const QUrl &url) const
{
    return QNetworkCookieJar::validateCookie(cookie, url) && mayChangeSecure(cookie, url, allCookies());
}

} // namespace common
