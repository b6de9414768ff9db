#pragma once

// A local site for the collection benchmarks: 1,000 pages of about 10 KB of GBK text (or pages
// of the benchmark's own), served over plain HTTP/1.0 from a thread of its own, and curl over
// the same addresses.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

namespace bench {

inline constexpr int kEntries = 1000;

inline QByteArray makePage(int n)
{
    QString text;
    int i = 0;
    while (text.size() < 5650) { // about 10 KB in GBK
        text += QStringLiteral("第%1段：天下大势，分久必合，合久必分。<br>").arg(++i);
    }
    const QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                        "charset=gb2312\"><title>第%1章</title></head><body><div>导航</div>"
                                        "<!--s-->%2<!--e--></body></html>")
                             .arg(n)
                             .arg(text);
    QStringEncoder enc("GB18030");
    return enc(html);
}

// A plain HTTP/1.0 server on its own thread, so that a blocking client in the main thread
// (curl) is served too, and the browser's pages are served while the main thread is busy.
// Page i is at url(i); without pages of its own it serves kEntries pages of makePage.
class ServerThread {
public:
    explicit ServerThread(QList<QByteArray> pages = {}) : m_pages(std::move(pages))
    {
        if (m_pages.isEmpty()) {
            for (int i = 0; i < kEntries; ++i) {
                m_pages.append(makePage(i + 1));
            }
        }
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        while (m_port.load() == 0) {
            QThread::msleep(5);
        }
    }
    ~ServerThread()
    {
        m_thread->quit();
        m_thread->wait();
    }
    QString url(int i) const { return QStringLiteral("http://127.0.0.1:%1/p/%2").arg(m_port.load()).arg(i); }
    qint64 pageBytes() const { return m_pages.value(0).size(); }
    // Requests served so far, and those of them for no page of the site.
    int requests() const { return m_requests.load(); }
    int strayRequests() const { return m_strayRequests.load(); }

private:
    void serve()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray buf = s->property("buf").toByteArray() + s->readAll();
                    s->setProperty("buf", buf);
                    if (!buf.contains("\r\n\r\n") || s->property("done").toBool()) {
                        return;
                    }
                    s->setProperty("done", true);
                    ++m_requests;
                    const QByteArray path = buf.split(' ').value(1);
                    bool page = path.startsWith("/p/");
                    const int n = path.mid(3).toInt(&page);
                    page = page && n >= 0 && n < m_pages.size();
                    if (!page) {
                        ++m_strayRequests; // a favicon, say
                    }
                    const QByteArray body = page ? m_pages.at(n) : QByteArray("not found");
                    QByteArray out = (page ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found")
                        + QByteArray("\r\nContent-Type: text/html\r\nContent-Length: ")
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    s->write(out);
                    s->disconnectFromHost();
                });
            }
        });
        m_port = server.serverPort();
        QEventLoop loop;
        loop.exec();
    }

    QList<QByteArray> m_pages;
    std::unique_ptr<QThread> m_thread;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_strayRequests{0};
};

// One curl process over every address: the network's own pace for the same run.
inline double runCurlOneProcess(ServerThread &server, const QString &curl)
{
    QStringList args{QStringLiteral("-s")};
    for (int i = 0; i < kEntries; ++i) {
        args << server.url(i) << QStringLiteral("-o") << QStringLiteral("/dev/null");
    }
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(curl, args);
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

} // namespace bench
