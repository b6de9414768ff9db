/*
 * Issues GETs through one QNetworkAccessManager per client, while the shared cookie jar, default
 * user agent and body limit are process-wide globals read by every client. makeRequest turns an
 * HttpRequest into a QNetworkRequest; get and getBlocking send it, arm a connect timer and the
 * body and total-time limits, and turn the finished reply into an HttpResult through resultOf.
 * When a limit stops a reply, the reason is stored as dynamic properties on the reply itself, so
 * the static stopReason and resultOf can read it back later without any client state.
 */
#include "common/net/http_client.h"

#include "common/net/cookie_jar.h"
#include "common/net/proxy_settings.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace common {

namespace {

// A QPointer turns null when the shared jar is destroyed, so ClientCookieJar falls back to its own
// cookies instead of using a dangling jar.
QPointer<QNetworkCookieJar> g_sharedJar;
QByteArray g_defaultAgent;
qint64 g_bodyLimit = HttpClient::kDefaultBodyLimit;
// These property names go on the reply object, so the limit state lives and dies with the reply.
const char *const kBodyLimit = "qm_bodyLimit";
const char *const kStopReason = "qm_stopReason";
const char *const kStopTimedOut = "qm_stopTimedOut";

// The first reason wins: if the size limit has already stopped a reply, a later total-time timeout
// returns here and leaves the recorded reason and timedOut flag untouched.
void stopReply(QNetworkReply *reply, const QString &why, bool timedOut)
{
    if (reply->property(kStopReason).isValid()) {
        return;
    }
    // A reply that has just finished keeps the reason too: its body is not handed on.
    reply->setProperty(kStopReason, why);
    reply->setProperty(kStopTimedOut, timedOut);
    if (!reply->isFinished()) {
        reply->abort();
    }
}

// Whole mebibytes from 1 MiB up, truncated by integer division: 64*1024*1024 shows 64, and
// 1,500,000 shows 1. Below 1 MiB the exact byte count is shown.
QString tooLarge(qint64 limit)
{
    return limit >= 1024 * 1024 ? QStringLiteral("内容超过 %1 MB，已停止接收").arg(limit / (1024 * 1024))
                                : QStringLiteral("内容超过 %1 字节，已停止接收").arg(limit);
}

// Each manager owns one of these: it hands every question on to the shared jar while there
// is one, and keeps the cookies of its own answers otherwise.
class ClientCookieJar final : public CookieJar {
public:
    using CookieJar::CookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override
    {
        return g_sharedJar ? g_sharedJar->cookiesForUrl(url) : CookieJar::cookiesForUrl(url);
    }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override
    {
        return g_sharedJar ? g_sharedJar->setCookiesFromUrl(cookies, url)
                           : CookieJar::setCookiesFromUrl(cookies, url);
    }
};

} // namespace

// This manager-wide redirect policy is overridden per request by makeRequest. The manager takes
// ownership of the jar and the proxy factory.
HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_manager.setCookieJar(new ClientCookieJar(&m_manager));
    m_manager.setProxyFactory(new ProgramProxyFactory);
}

void HttpClient::shareCookieJar(QNetworkCookieJar *jar)
{
    g_sharedJar = jar;
}

QNetworkCookieJar *HttpClient::sharedCookieJar()
{
    return g_sharedJar;
}

void HttpClient::setDefaultUserAgent(const QByteArray &agent)
{
    g_defaultAgent = agent;
}

void HttpClient::setBodyLimit(qint64 bytes)
{
    // Negative values clamp to 0, which armLimits and bodyFits treat as having no limit.
    g_bodyLimit = qMax<qint64>(0, bytes);
}

qint64 HttpClient::bodyLimit()
{
    return g_bodyLimit;
}

qint64 HttpClient::bodyLimitOf(const HttpRequest &request)
{
    // Any negative value selects the program's limit. 0 passes through and means there is no
    // limit.
    return request.maxBodyBytes < 0 ? g_bodyLimit : request.maxBodyBytes;
}

int HttpClient::totalTimeoutOf(const HttpRequest &request)
{
    return request.totalTimeoutMs < 0 ? kDefaultTotalTimeoutMs : request.totalTimeoutMs;
}

// Each connection uses the reply as its context and the timer is the reply's child, so nothing
// outlives the reply. Both limits stop it through stopReply.
void HttpClient::armLimits(QNetworkReply *reply, qint64 maxBodyBytes, int totalTimeoutMs)
{
    if (maxBodyBytes > 0) {
        reply->setProperty(kBodyLimit, maxBodyBytes);
        // An announced length says it before a byte arrives; a body without one is counted.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBodyBytes] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBodyBytes) {
                stopReply(reply, tooLarge(maxBodyBytes), false);
            }
        });
        // With a limit of 1000 bytes, a progress report of 1200 received bytes stops the reply
        // even when no length was announced.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBodyBytes](qint64 received, qint64) {
            if (received > maxBodyBytes) {
                stopReply(reply, tooLarge(maxBodyBytes), false);
            }
        });
    }
    if (totalTimeoutMs > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reply, totalTimeoutMs] {
            // The limit is shown in seconds as a fraction: 300000 ms shows 300, and 1500 ms shows
            // 1.5.
            stopReply(reply, QStringLiteral("%1 秒内没有接收完，已停止").arg(totalTimeoutMs / 1000.0), true);
        });
        timer->start(totalTimeoutMs);
    }
}

bool HttpClient::bodyFits(QNetworkReply *reply, qint64 size)
{
    // A reply that armLimits never saw has no property, so toLongLong gives 0 and every size fits.
    const qint64 limit = reply->property(kBodyLimit).toLongLong();
    if (limit > 0 && size > limit) {
        stopReply(reply, tooLarge(limit), false);
        return false;
    }
    return true;
}

QString HttpClient::stopReason(const QNetworkReply *reply, bool *timedOut)
{
    if (timedOut) {
        *timedOut = reply->property(kStopTimedOut).toBool();
    }
    return reply->property(kStopReason).toString();
}

QNetworkRequest HttpClient::makeRequest(const HttpRequest &request) const
{
    QNetworkRequest req(request.url);
    // Precedence: the request's own agent, then the program default. If both are empty, no header
    // is set here.
    const QByteArray agent = request.userAgent.isEmpty() ? g_defaultAgent : request.userAgent;
    if (!agent.isEmpty()) {
        req.setHeader(QNetworkRequest::UserAgentHeader, agent);
    }
    // With 0 or less, no transfer timeout is set by this code.
    if (request.timeoutMs > 0) {
        req.setTransferTimeout(request.timeoutMs);
    }
    // The attribute bypasses the local cache, and the header asks caches along the way to
    // revalidate.
    if (request.noCache) {
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        req.setRawHeader("Cache-Control", "no-cache");
    }
    // ManualRedirectPolicy hands a 3xx back as the answer, with its status.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    // Raw headers are set last, so they can replace the agent or the Cache-Control header set
    // above.
    for (const auto &h : request.headers) {
        req.setRawHeader(h.first, h.second);
    }
    return req;
}

namespace {

HttpResult resultOf(QNetworkReply *reply)
{
    HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transfer that failed before any answer has no status attribute, and toInt then gives 0.
    r.connected = r.status > 0;
    // An aborted reply (a time-out) is closed and has nothing to read.
    r.body = reply->isOpen() ? reply->readAll() : QByteArray();
    // This catches a body larger than the limit even if no progress signal stopped it. The reason
    // it records is picked up below and clears the body.
    HttpClient::bodyFits(reply, r.body.size());
    r.contentType = reply->rawHeader("Content-Type");
    r.finalUrl = reply->url();
    r.retryAfterSec = HttpClient::retryAfterSeconds(reply->rawHeader("Retry-After"));
    const auto err = reply->error();
    // OperationCanceledError also covers the abort from armConnectTimeout.
    r.timedOut = err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError;
    // An HTTP error status (404, 500 ...) is still an answer with a body; ok() tells it apart.
    // Below ContentAccessDenied the errors are network-level: the transfer itself failed.
    if (err != QNetworkReply::NoError && !(r.connected && err >= QNetworkReply::ContentAccessDenied)) {
        const QString proxy = proxyFailureMessage(err, reply->request().url(), reply->errorString());
        r.error = proxy.isEmpty() ? reply->errorString() : proxy;
    }
    bool limitTimedOut = false;
    // The stop reason is checked last so it replaces Qt's generic "canceled" text and drops any
    // partial body.
    if (const QString why = HttpClient::stopReason(reply, &limitTimedOut); !why.isEmpty()) {
        r.error = why;
        r.timedOut = limitTimedOut;
        r.body.clear();
    }
    return r;
}

// Aborts the reply when the request has not gone out within the connect limit (name lookup
// and connection); from then on the transfer limit of the request applies.
void armConnectTimeout(QNetworkReply *reply, int connectTimeoutMs)
{
    if (connectTimeoutMs <= 0) {
        return;
    }
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished()) {
            reply->abort();
        }
    });
    // Either signal shows that the server was reached, so the connect limit no longer applies.
    QObject::connect(reply, &QNetworkReply::requestSent, timer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
    timer->start(connectTimeoutMs);
}

} // namespace

void HttpClient::get(const HttpRequest &request, QObject *context, Done done)
{
    QNetworkReply *reply = m_manager.get(makeRequest(request));
    armConnectTimeout(reply, request.connectTimeoutMs);
    armLimits(reply, bodyLimitOf(request), totalTimeoutOf(request));
    // The raw context tells "no context given" (always deliver) apart from "context destroyed"
    // (the guard is null, so skip delivery).
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, context, done = std::move(done)] {
        // deleteLater keeps the reply valid for resultOf within this call.
        reply->deleteLater();
        if (context && !guard) {
            return;
        }
        done(resultOf(reply));
    });
}

HttpResult HttpClient::getBlocking(const HttpRequest &request)
{
    QNetworkReply *reply = m_manager.get(makeRequest(request));
    armConnectTimeout(reply, request.connectTimeoutMs);
    armLimits(reply, bodyLimitOf(request), totalTimeoutOf(request));
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its finished signal has already gone out, and exec would
    // wait for one that never comes.
    if (!reply->isFinished()) {
        loop.exec();
    }
    HttpResult r = resultOf(reply);
    reply->deleteLater();
    return r;
}

// The search runs on a lowercased copy but cuts from the original, so the name keeps its case. 8
// is the length of "charset=". For example, `text/html; Charset="UTF-8"; x` gives `UTF-8`.
QByteArray HttpClient::charsetOf(const QByteArray &contentType)
{
    const QByteArray lower = contentType.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0) {
        return {};
    }
    QByteArray cs = contentType.mid(at + 8);
    const qsizetype semi = cs.indexOf(';');
    if (semi >= 0) {
        cs.truncate(semi);
    }
    cs = cs.trimmed();
    while (!cs.isEmpty() && (cs.front() == '"' || cs.front() == '\'')) {
        cs.remove(0, 1);
    }
    while (!cs.isEmpty() && (cs.back() == '"' || cs.back() == '\'')) {
        cs.chop(1);
    }
    return cs.trimmed();
}

// "120" gives 120 and "-5" gives 0. An RFC 2822 date gives the seconds from now, or 0 if it is
// already past. Any other text gives 0.
int HttpClient::retryAfterSeconds(const QByteArray &value)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int seconds = v.toInt(&ok);
    if (ok) {
        return qMax(0, seconds);
    }
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(v), Qt::RFC2822Date);
    return when.isValid() ? int(qMax<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(when))) : 0;
}

} // namespace common
