#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A small HTTP/1.0 server on 127.0.0.1 for tests: fixed routes, optional slow answers,
// redirects, missing Content-Length, and any bytes (GBK pages included).
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool omitContentLength = false;
        int delayMs = 0;
        // Close the connection after reading the request, without any answer.
        bool closeWithoutAnswer = false;
        // Keep the connection open and never answer.
        bool neverAnswer = false;
        // >= 0: only this many body bytes go out before the connection closes (a transfer
        // broken mid-body; the headers still announce the whole body).
        qsizetype dropAfter = -1;
        // > 0: the headers go out at once, then the body one byte every trickleMs (a server
        // that never quite stops sending).
        int trickleMs = 0;
    };
    struct Request {
        QByteArray method;
        QString path; // with query
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };

    explicit LocalHttpServer(QObject *parent = nullptr);
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const; // "http://127.0.0.1:port" + path
    // An address on 127.0.0.1 where nobody listens (a port that was free a moment ago): its
    // connection is refused at once.
    static QString refusedUrl(const QString &path);

    void route(const QString &path, const Response &response) { m_routes.insert(path, response); }
    void page(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/html")
    {
        Response r;
        r.body = body;
        r.contentType = contentType;
        route(path, r);
    }
    void redirect(const QString &path, const QString &to);
    // Called for paths without a route; the default answers 404.
    void setFallback(std::function<Response(const Request &)> fn) { m_fallback = std::move(fn); }

    const QList<Request> &requests() const { return m_requests; }
    int hits(const QString &path) const;

private:
    void onConnection();
    void answer(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QList<Request> m_requests;
    std::function<Response(const Request &)> m_fallback;
};
