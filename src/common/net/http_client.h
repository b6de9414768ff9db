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
class QNetworkReply;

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
    // The largest body kept in memory; a longer answer stops and fails. -1: the program's
    // limit (HttpClient::setBodyLimit), 0: none.
    qint64 maxBodyBytes = -1;
    // Limit of the whole fetch, first byte to last, however steadily the bytes trickle in;
    // -1: HttpClient::kDefaultTotalTimeoutMs, 0: none.
    int totalTimeoutMs = -1;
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

    static constexpr qint64 kDefaultBodyLimit = 64LL * 1024 * 1024;
    static constexpr int kDefaultTotalTimeoutMs = 5 * 60 * 1000;
    // The program's limit for bodies kept in memory (pages, pictures read for their size);
    // 0: none. Downloads streamed to disk have none.
    static void setBodyLimit(qint64 bytes);
    static qint64 bodyLimit();
    // Stops reply once its body passes maxBodyBytes (or announces more) or totalTimeoutMs has
    // passed (0: no such limit); stopReason then tells why.
    static void armLimits(QNetworkReply *reply, qint64 maxBodyBytes, int totalTimeoutMs);
    // The limits of request once -1 is read as the program's.
    static qint64 bodyLimitOf(const HttpRequest &request);
    static int totalTimeoutOf(const HttpRequest &request);
    // Whether size bytes of body stay within the limit armLimits gave reply; when not, the
    // reply is stopped (if still running) and stopReason says why.
    static bool bodyFits(QNetworkReply *reply, qint64 size);
    // Why armLimits stopped reply, "" when it did not; timedOut tells a time limit apart.
    static QString stopReason(const QNetworkReply *reply, bool *timedOut = nullptr);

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
