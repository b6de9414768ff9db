#pragma once

// Two small proxies on 127.0.0.1 for tests: an HTTP proxy (requests in absolute form and
// CONNECT) and a SOCKS5 proxy, each with an optional user and password. Whatever host a
// request names, the proxy connects to 127.0.0.1 on the port asked for: so a test names a
// host that exists nowhere ("novel.test") and only a connection through the proxy reaches
// the test's server.
#include <QByteArray>
#include <QtEndian>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

class TestProxy : public QObject {
public:
    enum class Kind { Http, Socks5 };

    explicit TestProxy(Kind kind, QByteArray user = {}, QByteArray password = {})
        : m_kind(kind), m_user(std::move(user)), m_password(std::move(password))
    {
        // With no proxy for the listening socket, a proxy set application-wide by a test does not
        // apply to it.
        m_server.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                accept(s);
            }
        });
    }
    // With no port given, the system picks any free port.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    // The proxy as --proxy takes it, with the login when it has one.
    QString address() const
    {
        const QString login = m_user.isEmpty() ? QString() : QString::fromUtf8(m_user + ':' + m_password + '@');
        return (m_kind == Kind::Http ? QStringLiteral("http://") : QStringLiteral("socks5://")) + login +
               QStringLiteral("127.0.0.1:%1").arg(port());
    }

    QStringList hosts;     // "host:port" of every connection made through the proxy
    int refusedLogins = 0; // requests turned away for a missing or wrong login

private:
    // Either side may close and be deleted while the other still reports: both are guarded.
    struct Conn {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray buffer;
        int stage = 0; // SOCKS5: 0 greeting, 1 login, 2 request; both: 3 piping
    };
    using ConnPtr = std::shared_ptr<Conn>;

    void accept(QTcpSocket *client)
    {
        auto c = std::make_shared<Conn>();
        c->client = client;
        // Parenting to the proxy deletes a still-open client together with the proxy.
        client->setParent(this);
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, c] {
            c->buffer += c->client->readAll();
            // While piping, bytes go straight to the server once it is connected; before that they
            // stay in the buffer, and the connected handler sends them after forward.
            if (c->stage == 3) {
                // (Until the server's connection is up the bytes wait, behind what goes first.)
                if (c->upstream && c->upstream->state() == QAbstractSocket::ConnectedState) {
                    c->upstream->write(c->buffer);
                    c->buffer.clear();
                }
                return;
            }
            // Until piping starts, every read re-parses the whole buffer, so a handshake split
            // across reads is handled once the rest arrives.
            m_kind == Kind::Http ? onHttp(c) : onSocks(c);
        });
        // A client closing also closes the server side. The captured Conn stays alive as long as
        // any handler holds it.
        QObject::connect(client, &QTcpSocket::disconnected, this, [c, client] {
            if (c->upstream) {
                c->upstream->disconnectFromHost();
            }
            client->deleteLater();
        });
    }

    void refuse(const ConnPtr &c, const QByteArray &answer)
    {
        // This counts every refusal, including a SOCKS5 greeting that offers no acceptable method.
        ++refusedLogins;
        c->client->write(answer);
        c->client->disconnectFromHost();
    }

    // Connects to 127.0.0.1:port and pipes both ways; then sends first to the client and
    // forward to the server.
    void connectUpstream(const ConnPtr &c, const QString &host, quint16 port, const QByteArray &first,
                         const QByteArray &forward)
    {
        hosts.append(QStringLiteral("%1:%2").arg(host).arg(port));
        // Setting stage 3 before connecting sends later client bytes to the buffer, not back
        // through the handshake parsers.
        c->stage = 3;
        c->upstream = new QTcpSocket(this);
        c->upstream->setProxy(QNetworkProxy::NoProxy);
        QTcpSocket *up = c->upstream;
        // If the client has already gone, the new server connection is dropped. Otherwise first,
        // the CONNECT or SOCKS5 success reply, goes to the client before any server bytes.
        QObject::connect(up, &QTcpSocket::connected, this, [c, up, first, forward] {
            if (!c->client) {
                up->disconnectFromHost();
                return;
            }
            c->client->write(first);
            up->write(forward + c->buffer);
            c->buffer.clear();
        });
        QObject::connect(up, &QTcpSocket::readyRead, this, [c, up] {
            const QByteArray bytes = up->readAll();
            if (c->client) {
                c->client->write(bytes);
            }
        });
        // Any last bytes from the server are flushed to the client before the client is closed.
        QObject::connect(up, &QTcpSocket::disconnected, this, [c, up] {
            const QByteArray bytes = up->readAll();
            if (c->client) {
                c->client->write(bytes);
                c->client->disconnectFromHost();
            }
            up->deleteLater();
        });
        // Only errors before the connection is up close the client here; after that, the
        // disconnected handler does it.
        QObject::connect(up, &QTcpSocket::errorOccurred, this, [c, up](QAbstractSocket::SocketError) {
            if (up->state() != QAbstractSocket::ConnectedState && c->client) {
                c->client->disconnectFromHost();
            }
        });
        // The requested host is only recorded; the connection always goes to loopback.
        up->connectToHost(QHostAddress::LocalHost, port);
    }

    bool loginOk(const QByteArray &user, const QByteArray &password) const
    {
        // A proxy without a user accepts any login, including none.
        return m_user.isEmpty() || (user == m_user && password == m_password);
    }

    void onHttp(const ConnPtr &c)
    {
        const qsizetype end = c->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // Only the head is removed; any bytes after it stay buffered and follow forward to the
        // server.
        QList<QByteArray> lines = c->buffer.left(end).split('\n');
        c->buffer.remove(0, end + 4);
        const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
        QByteArray login;
        QByteArray headers;
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            if (name == "proxy-authorization") {
                const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
                // The scheme word is skipped and the rest base64-decoded, so "Basic dTpw" gives
                // "u:p".
                login = QByteArray::fromBase64(value.mid(value.indexOf(' ') + 1));
            } else if (name != "proxy-connection" && name != "connection") {
                headers += line + "\r\n";
            }
        }
        const qsizetype colon = login.indexOf(':');
        // A login without a colon is taken whole as the user with an empty password, since
        // left(-1) returns everything.
        if (!loginOk(login.left(colon), colon < 0 ? QByteArray() : login.mid(colon + 1))) {
            refuse(c, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        const QByteArray method = first.value(0);
        if (method == "CONNECT") {
            const QByteArray target = first.value(1);
            // The last colon splits off the port, so "novel.test:8080" gives host "novel.test" and
            // port 8080.
            const qsizetype at = target.lastIndexOf(':');
            connectUpstream(c, QString::fromLatin1(target.left(at)), quint16(target.mid(at + 1).toUInt()),
                            "HTTP/1.1 200 Connection established\r\n\r\n", {});
            return;
        }
        const QUrl url(QString::fromLatin1(first.value(1)));
        const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1() +
                                (url.hasQuery() ? '?' + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
        connectUpstream(c, url.host(), quint16(url.port(80)), {},
                        method + ' ' + (path.isEmpty() ? QByteArray("/") : path) + ' ' + first.value(2) + "\r\n" + headers +
                            "Connection: close\r\n\r\n");
    }

    void onSocks(const ConnPtr &c)
    {
        QByteArray &b = c->buffer;
        if (c->stage == 0) {
            // The greeting is a version byte, a method count, and that many method bytes; parsing
            // waits until all have arrived.
            if (b.size() < 2 || b.size() < 2 + quint8(b[1])) {
                return;
            }
            const QByteArray methods = b.mid(2, quint8(b[1]));
            b.remove(0, 2 + quint8(b[1]));
            // Method 0x00 is no authentication and 0x02 is user and password; only the one
            // matching this proxy's setup is accepted.
            const char wanted = m_user.isEmpty() ? 0x00 : 0x02;
            if (!methods.contains(wanted)) {
                refuse(c, QByteArray("\x05\xff", 2));
                return;
            }
            c->client->write(QByteArray("\x05", 1) + wanted);
            // The stage checks are separate ifs, so a buffer holding several steps is worked
            // through in one call.
            c->stage = wanted == 0x02 ? 1 : 2;
        }
        if (c->stage == 1) {
            // Login sub-negotiation is a version byte, the user length, the user, the password
            // length, then the password.
            if (b.size() < 2 || b.size() < 3 + quint8(b[1]) || b.size() < 3 + quint8(b[1]) + quint8(b[2 + quint8(b[1])])) {
                return;
            }
            const int ulen = quint8(b[1]);
            const int plen = quint8(b[2 + ulen]);
            const bool ok = loginOk(b.mid(2, ulen), b.mid(3 + ulen, plen));
            b.remove(0, 3 + ulen + plen);
            if (!ok) {
                refuse(c, QByteArray("\x01\x01", 2));
                return;
            }
            c->client->write(QByteArray("\x01\x00", 2));
            c->stage = 2;
        }
        if (c->stage == 2) {
            if (b.size() < 5) {
                return;
            }
            // The address type sits at byte 3: 1 is IPv4, 3 is a domain name with its length at
            // byte 4, 4 is IPv6.
            const int type = quint8(b[3]);
            // For example, a domain of "novel.test" (10 bytes) gives addressLength 11, so the
            // request needs 4 + 11 + 2 = 17 bytes.
            const int addressLength = type == 1 ? 4 : type == 4 ? 16 : 1 + quint8(b[4]);
            if (b.size() < 4 + addressLength + 2) {
                return;
            }
            QString host;
            if (type == 3) {
                host = QString::fromLatin1(b.mid(5, quint8(b[4])));
            } else if (type == 1) {
                host = QHostAddress(qFromBigEndian<quint32>(b.constData() + 4)).toString();
            } else {
                host = QHostAddress(reinterpret_cast<const quint8 *>(b.constData() + 4)).toString();
            }
            // The port follows the address as two big-endian bytes.
            const quint16 port = quint16((quint8(b[4 + addressLength]) << 8) | quint8(b[5 + addressLength]));
            b.remove(0, 4 + addressLength + 2);
            // The success reply gives an IPv4 bound address and port of all zeros.
            connectUpstream(c, host, port, QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10), {});
        }
    }

    Kind m_kind;
    QByteArray m_user;
    QByteArray m_password;
    QTcpServer m_server;
};
