#pragma once

#include <QNetworkCookieJar>

namespace common {

// The program's cookie jars keep Secure cookies to secure answers: an answer over plain http
// can neither set a Secure cookie nor set, replace or remove a cookie of the same name where a
// Secure one already applies (same name, overlapping domain and path). Qt's own jar allows
// both, and the program's https requests would then send what a plain-http page chose.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // Whether an answer from url may set, replace or remove cookie (already normalised).
    static bool mayChangeSecure(const QNetworkCookie &cookie, const QUrl &url, const QList<QNetworkCookie> &held);

protected:
    bool validateCookie(const QNetworkCookie &cookie, const QUrl &url) const override;
};

} // namespace common
