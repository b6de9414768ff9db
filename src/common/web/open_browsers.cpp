/*
 * Lists open browser tabs. The base class gives a deferred form of tabs(). The Chromium form asks
 * the local /json/list endpoint over HTTP, blocking or asynchronously, and parseTabList turns the
 * answer into BrowserTab entries.
 */
#include "common/web/open_browsers.h"

#include "common/net/http_client.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace common {

void OpenBrowsers::fetchTabs(QObject *context, std::function<void(const QList<BrowserTab> &)> done)
{
    QPointer<QObject> guard(context);
    // With no context the application object receives the call, and hadContext false lets done
    // always run.
    QObject *receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(0, receiver, [this, guard, hadContext = context != nullptr, done = std::move(done)] {
        // The guard is checked so that a context destroyed before the call skips done.
        if (!hadContext || guard) {
            done(tabs());
        }
    });
}

ChromiumOpenBrowsers::ChromiumOpenBrowsers(quint16 port, HttpClient *http, int timeoutMs)
    : m_port(port), m_timeoutMs(timeoutMs), m_http(http)
{
    // Without a shared client a private one is made; only that one is deleted in the destructor.
    if (!m_http) {
        m_ownHttp = new HttpClient;
        m_http = m_ownHttp;
    }
}

ChromiumOpenBrowsers::~ChromiumOpenBrowsers() { delete m_ownHttp; }

namespace {

HttpRequest listRequest(quint16 port, int timeoutMs)
{
    HttpRequest req;
    req.url = QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port));
    req.timeoutMs = timeoutMs;
    // Redirects are not followed, so the request stays on the local endpoint.
    req.followRedirects = false;
    return req;
}

} // namespace

QList<BrowserTab> ChromiumOpenBrowsers::tabs()
{
    const HttpResult r = m_http->getBlocking(listRequest(m_port, m_timeoutMs));
    return r.ok() ? parseTabList(r.body) : QList<BrowserTab>{};
}

void ChromiumOpenBrowsers::fetchTabs(QObject *context, std::function<void(const QList<BrowserTab> &)> done)
{
    // The client runs the callback against context; a failed request answers with an empty list.
    m_http->get(listRequest(m_port, m_timeoutMs), context, [done = std::move(done)](const HttpResult &r) {
        done(r.ok() ? parseTabList(r.body) : QList<BrowserTab>{});
    });
}

QList<BrowserTab> ChromiumOpenBrowsers::parseTabList(const QByteArray &json)
{
    QList<BrowserTab> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Anything but a JSON array, including an empty or broken body, gives an empty list.
    if (!doc.isArray()) {
        return out;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("type")).toString() != QLatin1String("page")) {
            continue;
        }
        BrowserTab tab;
        // A missing field reads as "".
        tab.url = o.value(QLatin1String("url")).toString();
        tab.title = o.value(QLatin1String("title")).toString();
        tab.webSocketDebuggerUrl = o.value(QLatin1String("webSocketDebuggerUrl")).toString();
        // A DevTools front-end shows as a page too, but it is not something the user browses.
        if (tab.url.isEmpty() || tab.url.startsWith(QLatin1String("devtools://"))) {
            continue;
        }
        out.append(tab);
    }
    return out;
}

} // namespace common
