/*
 * Serves canned HTTP/1.0 answers on a loopback port for tests. Each accepted socket gathers bytes
 * until the blank line that ends the request head. answer then parses the request line and
 * headers, logs the request in m_requests, and picks a response: the route for the exact path
 * (query included), else the fallback, else a 404 page. The response's flags decide how it goes
 * out: closed unanswered, left hanging, trickled byte by byte, cut short, delayed, or sent whole
 * and then closed.
 */
#include "local_http_server.h"

#include <memory>

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

// Port 0 lets the system pick a free port; port() reads back the one chosen once listening
// succeeds.
bool LocalHttpServer::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QString LocalHttpServer::refusedUrl(const QString &path)
{
    QTcpServer probe;
    // The probe takes a free ephemeral port and closes at once, so nothing listens on the port
    // returned.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

void LocalHttpServer::redirect(const QString &path, const QString &to)
{
    Response r;
    r.status = 302;
    r.headers.append({"Location", to.toUtf8()});
    route(path, r);
}

int LocalHttpServer::hits(const QString &path) const
{
    int n = 0;
    for (const Request &r : m_requests) {
        // An exact comparison, so "/a" and "/a?x=1" count as different paths.
        if (r.path == path) {
            ++n;
        }
    }
    return n;
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each connection has its own heap buffer, which lives until the disconnected handler
        // frees it.
        auto *buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // The "answered" property stops a second answer when more bytes, such as a request
            // body, arrive after the head; those bytes are never parsed.
            if (end < 0 || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            // The head passed on excludes the "\r\n\r\n" that ends it.
            answer(socket, buffer->left(end));
        });
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    Request req;
    // For example, "GET /a?b=1 HTTP/1.1" gives method "GET" and path "/a?b=1"; missing parts come
    // out empty through value().
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = QString::fromUtf8(first.value(1));
    for (int i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines with no header name; a repeated name keeps its last value.
        if (colon > 0) {
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    m_requests.append(req);

    Response r;
    if (m_routes.contains(req.path)) {
        r = m_routes.value(req.path);
    } else if (m_fallback) {
        r = m_fallback(req);
    } else {
        r.status = 404;
        r.body = "<html><body>not found</body></html>";
    }

    // closeWithoutAnswer wins over neverAnswer when both are set.
    if (r.closeWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    if (r.neverAnswer) {
        return;
    }
    // The reason phrase is only "OK" or "Error", so 302 goes out as "302 OK" and 404 as "404
    // Error".
    QByteArray out = "HTTP/1.0 " + QByteArray::number(r.status) + (r.status < 400 ? " OK" : " Error") + "\r\n";
    out += "Content-Type: " + r.contentType + "\r\n";
    if (!r.omitContentLength) {
        // The length is the full body size, even when dropAfter later cuts the body short.
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    }
    for (const auto &h : r.headers) {
        out += h.first + ": " + h.second + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    // Trickling ignores delayMs and dropAfter; a HEAD request skips it and gets the headers alone.
    if (r.trickleMs > 0 && req.method != "HEAD") {
        socket->write(out);
        auto *timer = new QTimer(socket);
        // The shared counter keeps the position between timeouts. The timer is a child of the
        // socket, so it goes away with it.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = r.body] {
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(r.trickleMs);
        return;
    }
    if (req.method != "HEAD") {
        // A dropAfter larger than the body sends the whole body.
        out += r.dropAfter >= 0 ? r.body.left(r.dropAfter) : r.body;
    }
    auto send = [socket, out] {
        socket->write(out);
        socket->disconnectFromHost();
    };
    if (r.delayMs > 0) {
        // With the socket as context, send never runs if the socket is destroyed before the delay
        // ends.
        QTimer::singleShot(r.delayMs, socket, send);
    } else {
        send();
    }
}
