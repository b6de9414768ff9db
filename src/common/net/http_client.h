#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkCookieJar;

// All plain HTTP of a program goes through one manager. A request value in, one finished
// result out; errors are values, never exceptions or dialogs.
namespace common {

struct HttpRequest {
    QUrl url;
    QByteArray userAgent; // "" for the program's default (its browser's)
    // Inactivity limit of the whole transfer (connect, send, receive); 0 = none.
    int timeoutMs = 30000;
    // Limit for reaching the server and sending the request; 0 = none.
    int connectTimeoutMs = 0;
    // Fetch afresh from the network instead of any cache.
    bool noCache = true;
    bool followRedirects = true;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct HttpResult {
    bool connected = false; // an HTTP answer arrived (any status)
    int status = 0;         // HTTP status, 0 without an answer
    QByteArray body;
    QByteArray contentType; // the Content-Type header as sent
    QUrl finalUrl;          // after redirects
    QString error;          // "" on success
    bool timedOut = false;
    int retryAfterSec = 0;  // the server's Retry-After in seconds, 0 when none
    // A usable page: an answer with a status below 400.
    bool ok() const { return connected && status > 0 && status < 400 && error.isEmpty(); }
};

class HttpClient final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HttpResult &)>;

    explicit HttpClient(QObject *parent = nullptr);

    // The cookies of every client of the program: requests take theirs from jar and answers
    // put theirs into it, by the usual cookie rules (host or domain, path, secure, expiry).
    // nullptr: each client keeps the cookies of its own answers. The jar stays its owner's.
    static void shareCookieJar(QNetworkCookieJar *jar);
    static QNetworkCookieJar *sharedCookieJar();
    // The user agent of a request that names none ("" for Qt's own).
    static void setDefaultUserAgent(const QByteArray &agent);

    // Asynchronous GET; done runs once, from the event loop, unless context is gone by then.
    void get(const HttpRequest &request, QObject *context, Done done);
    // Waits for the answer in a local event loop (the window keeps repainting).
    HttpResult getBlocking(const HttpRequest &request);

    QNetworkAccessManager *manager() { return &m_manager; }
    QNetworkRequest makeRequest(const HttpRequest &request) const;

    // The charset named in a Content-Type value ("text/html; charset=gbk" -> "gbk"), "" when none.
    static QByteArray charsetOf(const QByteArray &contentType);
    // A Retry-After value (seconds or an HTTP date) in seconds from now; 0 when absent or past.
    static int retryAfterSeconds(const QByteArray &value);

private:
    QNetworkAccessManager m_manager;
};

} // namespace common
