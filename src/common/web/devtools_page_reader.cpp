/*
 * Reads one browser tab through its DevTools WebSocket. read opens a socket and sends one
 * Runtime.evaluate with kExpression once connected. Messages are ignored until the one carrying
 * the call's id. The answer is parsed into PageContent. Every ending goes through finish: the
 * answer, disconnection, a socket error, or the single-shot timer. finish tears the socket down
 * and hands done its result once.
 */
#include "common/web/devtools_page_reader.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

namespace common {

namespace {

// Lines of innerText come with LF; the collector's texts use CR LF.
const QString kExpression = QStringLiteral(
    "JSON.stringify({body: document.body ? document.body.innerText.replace(/\\r?\\n/g, '\\r\\n') : null,"
    " links: Array.prototype.map.call(document.getElementsByTagName('a'), function (a) {"
    " return a.href || ''; })})");

} // namespace

DevToolsPageReader::DevToolsPageReader(QObject *parent) : QObject(parent)
{
    // The timer is single-shot: when it fires, finish ends the read with a failed result.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish({}); });
}

DevToolsPageReader::~DevToolsPageReader()
{
    if (m_socket) {
        // Signals are cut before abort, so the abort cannot call finish while the object is being
        // destroyed; a pending done is not called.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
}

bool DevToolsPageReader::isLocalSocket(const QUrl &url)
{
    if (url.scheme() != u"ws") {
        return false;
    }
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress addr(host);
    return !addr.isNull() && addr.isLoopback();
}

PageContent DevToolsPageReader::parseEvaluateAnswer(const QByteArray &message, int id)
{
    PageContent c;
    const QJsonObject o = QJsonDocument::fromJson(message).object();
    // A missing id reads as -1, which never equals an id from read, since those start at 1.
    if (o.value(QLatin1String("id")).toInt(-1) != id || o.contains(QLatin1String("error"))) {
        return c;
    }
    const QJsonObject result = o.value(QLatin1String("result")).toObject();
    if (result.contains(QLatin1String("exceptionDetails"))) {
        return c;
    }
    const QJsonValue value = result.value(QLatin1String("result")).toObject().value(QLatin1String("value"));
    // With returnByValue the JSON.stringify result arrives as a string, which is parsed a second
    // time below.
    if (!value.isString()) {
        return c;
    }
    const QJsonObject page = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    const QJsonValue body = page.value(QLatin1String("body"));
    if (!body.isString()) {
        return c; // no document body
    }
    c.ok = true;
    c.bodyText = body.toString();
    for (const QJsonValue &l : page.value(QLatin1String("links")).toArray()) {
        // A link that is not a string becomes "".
        c.links.append(l.toString());
    }
    return c;
}

void DevToolsPageReader::read(const QUrl &webSocketUrl, Done done, int timeoutMs)
{
    if (m_socket) {
        // A read under way gets its failed result first, before m_done is replaced.
        finish({});
    }
    if (!isLocalSocket(webSocketUrl)) {
        // A refused URL still answers from the event loop, never inside read; m_done is left
        // untouched.
        QTimer::singleShot(0, this, [d = std::move(done)] { d({}); });
        return;
    }
    m_done = std::move(done);
    // Each read gets a new id, which the lambdas capture, so an answer to an earlier call cannot
    // end this one.
    ++m_id;
    const int id = m_id;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, [this, id] {
        const QJsonObject params{{QStringLiteral("expression"), kExpression},
                                 {QStringLiteral("returnByValue"), true}};
        const QJsonObject call{{QStringLiteral("id"), id},
                               {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                               {QStringLiteral("params"), params}};
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this, id](const QString &message) {
        const QByteArray bytes = message.toUtf8();
        // Events of the tab may come first; only the answer with our id ends the read.
        if (QJsonDocument::fromJson(bytes).object().value(QLatin1String("id")).toInt(-1) != id) {
            return;
        }
        finish(parseEvaluateAnswer(bytes, id));
    });
    connect(m_socket, &QWebSocket::disconnected, this, [this] { finish({}); });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) { finish({}); });
    // The timer starts before open, so the time to connect counts toward timeoutMs.
    m_timer->start(timeoutMs);
    m_socket->open(webSocketUrl);
}

void DevToolsPageReader::finish(const PageContent &content)
{
    m_timer->stop();
    if (m_socket) {
        QWebSocket *s = m_socket;
        // m_socket is cleared and its signals cut before abort, so signals raised by the abort do
        // not come back into finish.
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        // deleteLater, because finish often runs inside one of this socket's own signal handlers.
        s->deleteLater();
    }
    if (m_done) {
        Done done = std::move(m_done);
        // m_done is emptied before done runs: a later timer or socket signal then finds nothing to
        // call, and done may start a new read.
        m_done = nullptr;
        done(content);
    }
}

} // namespace common
