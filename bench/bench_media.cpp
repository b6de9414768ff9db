// File download throughput against curl, in the same run, from the same local server:
// one 1 GB file (streamed from a generated file on disk, never held in memory by either
// side) and 1,000 small files. Also the peak memory of the large download.
#include "collector/engine/collection_driver.h"
#include "collector/modes/download_mode.h"
#include "common/net/download.h"
#include "common/net/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace quillmoss;

namespace {

// One GiB, written as 1,024 blocks of 1 MiB by main; the check after each of our large downloads
// requires the saved file to be exactly this size.
constexpr qint64 kBigSize = qint64(1) << 30;
constexpr int kSmallCount = 1000;
constexpr int kSmallSize = 16 * 1024;

// An HTTP/1.0 server on its own thread: /big.bin streams the file in 256 KB pieces, refilled
// as the socket drains; /small/N.bin answers from memory.
class StreamingServer : public QTcpServer {
public:
    // Every small answer sends the same 16,384 bytes of 's', built once here, so the small files
    // cost the server no reads from disk.
    StreamingServer(QString bigPath) : m_bigPath(std::move(bigPath)), m_small(kSmallSize, 's') {}

protected:
    // This runs on the server thread, since the server is moved there before it listens. Each
    // connection collects request bytes in its own heap buffer, which the disconnected handler
    // deletes.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        auto *head = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, head] {
            delete head;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            head->append(socket->readAll());
            // Nothing is answered until the blank line that ends the header has arrived. The
            // "answered" property stops a second reply if more bytes come in after it.
            if (!head->contains("\r\n\r\n") || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            // For "GET /big.bin HTTP/1.0" the second space-separated field is "/big.bin". A
            // request with no space yields an empty path and gets the small answer.
            const QByteArray path = head->split(' ').value(1);
            if (path == "/big.bin") {
                // The file is parented to the socket, so it is deleted together with the socket.
                auto *file = new QFile(m_bigPath, socket);
                file->open(QIODevice::ReadOnly);
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(file->size()) + "\r\nConnection: close\r\n\r\n");
                // This keeps roughly 1 MiB queued in the socket and never the whole file. Reads of
                // 256 KB are added while less than 1 MiB is pending, so at most about 1.25 MiB is
                // buffered. The socket closes only once the file is read to the end and the queue
                // is empty.
                auto refill = [socket, file] {
                    while (socket->bytesToWrite() < (1 << 20) && !file->atEnd()) {
                        socket->write(file->read(256 * 1024));
                    }
                    if (file->atEnd() && socket->bytesToWrite() == 0) {
                        socket->disconnectFromHost();
                    }
                };
                // Each bytesWritten tops the queue up again. The direct call below starts the
                // stream at once.
                connect(socket, &QTcpSocket::bytesWritten, socket, refill);
                refill();
            } else {
                // Any path other than /big.bin gets the small body, whatever N is.
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(m_small.size()) + "\r\nConnection: close\r\n\r\n" + m_small);
                // disconnectFromHost waits until the pending reply has been written before it
                // closes.
                socket->disconnectFromHost();
            }
        });
    }

private:
    QString m_bigPath;
    QByteArray m_small;
};

// Reads the kernel's high-water mark of resident memory, in kB. For "VmHWM:   12345 kB" it returns
// 12345. It returns -1 if the line is absent.
qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Writing "5" to clear_refs resets the high-water mark to the current resident size on Linux. If
// the file cannot be opened, nothing is reset.
void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

// Runs the FileDownload mode over urls into folder; returns seconds.
double runWalk(const QStringList &urls, const QString &folder, int *saved)
{
    engine::PlainEditorBuffer editor;
    tasks::UrlList list;
    for (const QString &u : urls) {
        list.append(u);
    }
    engine::MemorySettings settings;
    engine::CollectionJob job;
    engine::MemoryStatus status;
    engine::FixedFolder files(folder);
    engine::CollectorContext ctx{&editor, &list, &settings, &job, &status, &files, nullptr, nullptr, nullptr, nullptr};
    engine::CollectionDriver driver(ctx);
    common::HttpClient http;
    // The raw pointer is taken before the move, because walk is empty afterwards; it is only used
    // to connect the finished signal.
    auto walk = std::make_unique<modes::DownloadWalk>(http);
    modes::DownloadWalk *w = walk.get();
    driver.setModeRunner(engine::CollectionMode::FileDownload, std::move(walk));
    bool done = false;
    // The first argument is the count of saved files. The loop below spins the event loop until
    // this handler sets done.
    QObject::connect(w, &modes::DownloadWalk::walkFinished, [&](int s, int) {
        *saved = s;
        done = true;
    });
    QElapsedTimer t;
    t.start();
    driver.StartCollection(engine::CollectionMode::FileDownload);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return t.nsecsElapsed() / 1e9;
}

// The time includes starting the curl process. A failure is printed, but its time is still
// returned.
double runCurl(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0) {
        std::printf("curl failed: %s\n", curl.readAllStandardError().constData());
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--small" runs only the small files (for profiling).
    const bool smallOnly = app.arguments().contains(QStringLiteral("--small"));
    // The directory and everything in it, including the 1 GiB source, is removed when work goes
    // out of scope.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_media-XXXXXX"));
    const QString bigPath = work.filePath(QStringLiteral("source-big.bin"));
    if (!smallOnly) {
        QFile f(bigPath);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i) {
            block[i] = char(i * 31 + (i >> 9));
        }
        for (qint64 done = 0; done < kBigSize; done += block.size()) {
            // The first byte carries the block index, so neighbouring blocks differ; the third
            // block, at done = 2 MiB, gets 2.
            block[0] = char(done >> 20);
            f.write(block);
        }
    }
    QDir(work.path()).mkdir(QStringLiteral("ours"));
    QDir(work.path()).mkdir(QStringLiteral("curl"));
    const QString ours = work.filePath(QStringLiteral("ours"));
    const QString theirs = work.filePath(QStringLiteral("curl"));

    // The server needs a thread of its own because runCurl blocks the main thread while curl
    // downloads.
    QThread serverThread;
    auto *server = new StreamingServer(bigPath);
    server->moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    // The blocking call waits until listen has picked a free port, so port is set before base is
    // built from it.
    QMetaObject::invokeMethod(server, [&] {
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
    }, Qt::BlockingQueuedConnection);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // Large file. Each side runs twice; the better time counts (the first run warms the cache).
    double oursBig = 1e9;
    double curlBig = 1e9;
    qint64 peakKb = 0;
    const qint64 baseKb = peakRssKb();
    // In --small mode there are no rounds, and the large file was never written.
    for (int round = 0; round < (smallOnly ? 0 : 2); ++round) {
        // Old outputs are removed, so the size check measures this round's file.
        QFile::remove(ours + QStringLiteral("/big.bin"));
        QFile::remove(theirs + QStringLiteral("/big.bin"));
        // Alternate who goes first, so that neither always meets the other's unwritten pages.
        const auto curlRun = [&] {
            curlBig = qMin(curlBig, runCurl({QStringLiteral("-s"), QStringLiteral("-o"),
                                             theirs + QStringLiteral("/big.bin"), base + QStringLiteral("/big.bin")}));
        };
        if (round == 1) {
            curlRun();
        }
        // The peak is reset just before our download. The delta from before therefore counts only
        // the download, and the larger delta of the two rounds is kept.
        resetPeakRss();
        const qint64 before = peakRssKb();
        int saved = 0;
        oursBig = qMin(oursBig, runWalk({base + QStringLiteral("/big.bin")}, ours, &saved));
        peakKb = qMax(peakKb, peakRssKb() - before);
        if (saved != 1 || QFileInfo(ours + QStringLiteral("/big.bin")).size() != kBigSize) {
            std::printf("large download incomplete\n");
            return 1;
        }
        if (round == 0) {
            curlRun();
        }
    }
    const double mb = double(kBigSize) / (1 << 20);
    if (!smallOnly) {
    // The ratio is curl's time over ours. The goal of 0.8 means ours may take at most 1.25 times
    // as long.
    std::printf("large file 1 GiB: ours %.2f s (%.0f MiB/s), curl %.2f s (%.0f MiB/s), ratio %.2f (goal >= 0.8)\n",
                oursBig, mb / oursBig, curlBig, mb / curlBig, curlBig / oursBig);
    std::printf("large file peak memory: +%lld KiB over a process baseline of %lld KiB (goal < 100 MB)\n",
                peakKb, baseKb);
    }

    // Small files.
    QStringList urls;
    // One curl process fetches all 1,000 files through repeated -o/URL pairs, so curl's time
    // includes only one start-up.
    QStringList curlArgs{QStringLiteral("-s")};
    for (int i = 0; i < kSmallCount; ++i) {
        const QString name = QStringLiteral("%1.bin").arg(i);
        urls.append(base + QStringLiteral("/small/") + name);
        curlArgs << QStringLiteral("-o") << theirs + QStringLiteral("/") + name << base + QStringLiteral("/small/") + name;
    }
    int saved = 0;
    // Each side runs once here, ours first, and there is no best-of-two.
    const double oursSmall = runWalk(urls, ours, &saved);
    const double curlSmall = runCurl(curlArgs);
    std::printf("1,000 files of 16 KiB: ours %.2f s (%.0f files/s, %d saved), curl %.2f s (%.0f files/s), ratio %.2f\n",
                oursSmall, kSmallCount / oursSmall, saved, curlSmall, kSmallCount / curlSmall, curlSmall / oursSmall);

    // Each download's callback starts the next one, and reaching kSmallCount sets idle, which ends
    // the loop below.
    if (smallOnly) {
        // The same fetches without files, to tell network time from file time.
        common::HttpClient http;
        int i = 0;
        bool idle = false;
        QElapsedTimer t;
        t.start();
        std::function<void()> next = [&] {
            if (i == kSmallCount) {
                idle = true;
                return;
            }
            common::DownloadBytes(http, urls[i++], -1, nullptr, [&](const common::DownloadResult &, const QByteArray &) { next(); });
        };
        next();
        while (!idle) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        std::printf("1,000 files of 16 KiB into memory: %.2f s\n", t.nsecsElapsed() / 1e9);
    }

    // The server is deleted on its own thread, where its sockets live. The thread is then stopped
    // and joined before serverThread is destroyed.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
