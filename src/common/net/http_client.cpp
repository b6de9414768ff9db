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

QPointer<QNetworkCookieJar> g_sharedJar;
QByteArray g_defaultAgent;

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

QNetworkRequest HttpClient::makeRequest(const HttpRequest &request) const
{
    QNetworkRequest req(request.url);
    const QByteArray agent = request.userAgent.isEmpty() ? g_defaultAgent : request.userAgent;
    if (!agent.isEmpty()) {
        req.setHeader(QNetworkRequest::UserAgentHeader, agent);
    }
    if (request.timeoutMs > 0) {
        req.setTransferTimeout(request.timeoutMs);
    }
    if (request.noCache) {
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        req.setRawHeader("Cache-Control", "no-cache");
    }
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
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
    r.connected = r.status > 0;
    // An aborted reply (a time-out) is closed and has nothing to read.
    r.body = reply->isOpen() ? reply->readAll() : QByteArray();
    r.contentType = reply->rawHeader("Content-Type");
    r.finalUrl = reply->url();
    r.retryAfterSec = HttpClient::retryAfterSeconds(reply->rawHeader("Retry-After"));
    const auto err = reply->error();
    r.timedOut = err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError;
    // An HTTP error status (404, 500 ...) is still an answer with a body; ok() tells it apart.
    // Below ContentAccessDenied the errors are network-level: the transfer itself failed.
    if (err != QNetworkReply::NoError && !(r.connected && err >= QNetworkReply::ContentAccessDenied)) {
        const QString proxy = proxyFailureMessage(err, reply->request().url(), reply->errorString());
        r.error = proxy.isEmpty() ? reply->errorString() : proxy;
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
    QObject::connect(reply, &QNetworkReply::requestSent, timer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
    timer->start(connectTimeoutMs);
}

} // namespace

void HttpClient::get(const HttpRequest &request, QObject *context, Done done)
{
    QNetworkReply *reply = m_manager.get(makeRequest(request));
    armConnectTimeout(reply, request.connectTimeoutMs);
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, context, done = std::move(done)] {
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
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    HttpResult r = resultOf(reply);
    reply->deleteLater();
    return r;
}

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
