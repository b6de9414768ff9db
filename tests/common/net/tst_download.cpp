#include "common/net/download.h"
#include "common/net/http_client.h"
#include "local_http_server.h"
#include "web_wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace common;

namespace {

// Serves data; each read delivers at most the next cap (then unlimited), and records the
// sizes asked for.
class FakeSource final : public ByteSource {
public:
    FakeSource(QByteArray data, QList<qint64> caps = {}) : m_data(std::move(data)), m_caps(std::move(caps)) {}
    qint64 bytesAvailable() const override { return m_available < 0 ? m_data.size() - m_pos : m_available - m_pos; }
    qint64 read(char *buf, qint64 max) override
    {
        asked.append(max);
        if (failAt >= 0 && asked.size() - 1 == failAt) {
            return -1;
        }
        qint64 n = qMin(max, (m_available < 0 ? m_data.size() : m_available) - m_pos);
        if (!m_caps.isEmpty()) {
            n = qMin(n, m_caps.takeFirst());
        }
        memcpy(buf, m_data.constData() + m_pos, n);
        m_pos += n;
        return n;
    }
    void setAvailable(qint64 n) { m_available = n; }

    QList<qint64> asked;
    int failAt = -1;

private:
    QByteArray m_data;
    QList<qint64> m_caps;
    qint64 m_pos = 0;
    qint64 m_available = -1;
};

QByteArray pattern(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        b[i] = char((i * 7 + i / 256) & 0xFF);
    }
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TstMediaDownload : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;
    HttpClient m_http;

    DownloadResult fetchTo(const QString &url, const QString &path)
    {
        Download *d = Download::toFile(m_http, url, path);
        QSignalSpy spy(d, &Download::finished);
        if (!spy.wait(5000)) {
            return {false, -1, 0, "timeout"};
        }
        DownloadResult r = d->result();
        delete d;
        return r;
    }
    static QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    void chunkSize_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("size");
        QTest::newRow("default") << -1 << 2048;
        QTest::newRow("small raised") << 100 << 1024;
        QTest::newRow("zero raised") << 0 << 1024;
        QTest::newRow("large kept") << 4096 << 4096;
    }
    void chunkSize()
    {
        QFETCH(int, chunk);
        QFETCH(int, size);
        QCOMPARE(downloadChunkSize(chunk), size);
        // The reads asked for on a body of three chunks and a bit, length unknown.
        FakeSource src(pattern(size * 3 + 10));
        ChunkedReader reader(-1, chunk);
        QByteArray got;
        QVERIFY(reader.pump(src, true, [&](QByteArrayView d) { got.append(d); return true; }));
        QCOMPARE(src.asked, (QList<qint64>{size, size, size, size, 10}));
        QCOMPARE(got, pattern(size * 3 + 10));
    }

    void knownLengthReadsChunksThenRemainder()
    {
        FakeSource src(pattern(5000));
        ChunkedReader reader(5000, -1);
        QByteArray got;
        QVERIFY(reader.pump(src, true, [&](QByteArrayView d) { got.append(d); return true; }));
        QCOMPARE(src.asked, (QList<qint64>{2048, 2048, 904}));
        QVERIFY(reader.complete());
        QCOMPARE(got, pattern(5000));

        FakeSource none(QByteArray("ignored"));
        ChunkedReader zero(0, -1);
        QVERIFY(zero.pump(none, true, [](QByteArrayView) { return true; }));
        QVERIFY(none.asked.isEmpty());
        QVERIFY(zero.complete());
    }

    void shortReadShrinksLaterReads()
    {
        FakeSource src(pattern(7000), {10000, 1000});
        ChunkedReader reader(-1, -1);
        QByteArray got;
        QVERIFY(reader.pump(src, true, [&](QByteArrayView d) { got.append(d); return true; }));
        QCOMPARE(src.asked, (QList<qint64>{2048, 2048, 1000, 1000, 1000, 1000, 952}));
        QCOMPARE(got, pattern(7000));
        QVERIFY(reader.complete());
    }

    void waitsForWholeChunksUntilTheEnd()
    {
        FakeSource src(pattern(5000));
        src.setAvailable(3000);
        ChunkedReader reader(-1, -1);
        QByteArray got;
        const auto sink = [&](QByteArrayView d) { got.append(d); return true; };
        QVERIFY(reader.pump(src, false, sink));
        QCOMPARE(src.asked, QList<qint64>{2048});
        src.setAvailable(5000);
        QVERIFY(reader.pump(src, true, sink));
        QCOMPARE(src.asked, (QList<qint64>{2048, 2048, 2048, 904}));
        QCOMPARE(got, pattern(5000));
    }

    void brokenBodyIsIncompleteOrFailed()
    {
        // The length promised more than came.
        FakeSource shortSrc(pattern(3000));
        ChunkedReader reader(5000, -1);
        QVERIFY(reader.pump(shortSrc, true, [](QByteArrayView) { return true; }));
        QVERIFY(reader.finished());
        QVERIFY(!reader.complete());
        // A read error.
        FakeSource bad(pattern(5000));
        bad.failAt = 1;
        ChunkedReader r2(-1, -1);
        QVERIFY(!r2.pump(bad, true, [](QByteArrayView) { return true; }));
        // A sink that cannot write (disk full).
        FakeSource ok(pattern(5000));
        ChunkedReader r3(5000, -1);
        QVERIFY(!r3.pump(ok, true, [](QByteArrayView) { return false; }));
    }

    void downloadsIntoFile_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<int>("size");
        QTest::newRow("length 5000") << true << 5000;
        QTest::newRow("no length 5000") << false << 5000;
        QTest::newRow("no length 300k") << false << 300000;
        QTest::newRow("empty") << true << 0;
    }
    void downloadsIntoFile()
    {
        QFETCH(bool, withLength);
        QFETCH(int, size);
        LocalHttpServer::Response r;
        r.contentType = "application/octet-stream";
        r.body = pattern(size);
        r.omitContentLength = !withLength;
        const QString path = QStringLiteral("/f/%1-%2.bin").arg(withLength).arg(size);
        m_server.route(path, r);
        QTemporaryDir dir;
        const QString target = dir.filePath("out.bin");
        writeFile(target, QByteArray(size + 100, 'x')); // a longer old file is replaced whole
        const DownloadResult res = fetchTo(m_server.url(path), target);
        QVERIFY2(res.ok, qPrintable(res.error + QString::number(res.status)));
        QCOMPARE(res.status, 200);
        QCOMPARE(readFile(target), pattern(size));
        QCOMPARE(filesIn(dir.path()), QStringList{"out.bin"});
        const auto &req = m_server.requests().last();
        QCOMPARE(req.headers.value("user-agent"), QByteArray("Microsoft Internet Explorer 6.0"));
        QCOMPARE(req.headers.value("cache-control"), QByteArray("no-cache"));
    }

    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("404") << "404";
        QTest::newRow("500 with body") << "500";
        QTest::newRow("dropped mid-body") << "drop";
        QTest::newRow("cannot connect") << "refused";
        QTest::newRow("no such scheme") << "scheme";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, kind);
        QString url;
        if (kind == "404") {
            url = m_server.url("/nothing-here");
        } else if (kind == "500") {
            LocalHttpServer::Response r;
            r.status = 500;
            r.body = "<html>server error page</html>";
            m_server.route("/broken", r);
            url = m_server.url("/broken");
        } else if (kind == "drop") {
            LocalHttpServer::Response r;
            r.body = pattern(200000);
            r.dropAfter = 70000;
            m_server.route("/dropped", r);
            url = m_server.url("/dropped");
        } else if (kind == "refused") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            url = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(probe.serverPort());
            probe.close();
        } else {
            url = "nosuch://host/x.bin";
        }
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.bin");
        writeFile(target, "the earlier good file");
        const DownloadResult res = fetchTo(url, target);
        QVERIFY(!res.ok);
        QVERIFY(!res.error.isEmpty());
        QCOMPARE(readFile(target), QByteArray("the earlier good file"));
        QCOMPARE(filesIn(dir.path()), QStringList{"keep.bin"});

        // Without an earlier file nothing at all is left behind.
        const QString fresh = dir.filePath("fresh.bin");
        QVERIFY(!fetchTo(url, fresh).ok);
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(filesIn(dir.path()), QStringList{"keep.bin"});
    }

    void missingFolderFails()
    {
        m_server.page("/small", "abc");
        QTemporaryDir dir;
        const DownloadResult res = fetchTo(m_server.url("/small"), dir.filePath("no/such/dir/x.bin"));
        QVERIFY(!res.ok);
    }

    void bytesInMemoryAndSaved()
    {
        m_server.page("/mem", pattern(6000), "application/octet-stream");
        QByteArray got;
        DownloadResult result;
        bool called = false;
        DownloadBytes(m_http, m_server.url("/mem"), -1, this, [&](const DownloadResult &r, const QByteArray &b) {
            result = r;
            got = b;
            called = true;
        });
        QVERIFY(waitUntil([&] { return called; }, 5000));
        QVERIFY(result.ok);
        QCOMPARE(got, pattern(6000));

        called = false;
        DownloadBytes(m_http, m_server.url("/missing"), -1, this, [&](const DownloadResult &r, const QByteArray &b) {
            result = r;
            got = b;
            called = true;
        });
        QVERIFY(waitUntil([&] { return called; }, 5000));
        QVERIFY(!result.ok);
        QVERIFY(got.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath("s.bin");
        writeFile(path, "a much longer earlier content");
        QVERIFY(SaveBytes("short", path));
        QCOMPARE(readFile(path), QByteArray("short"));
        QVERIFY(SaveBytes(QByteArray(), path));
        QCOMPARE(QFileInfo(path).size(), 0);
        QVERIFY(!SaveBytes("x", dir.filePath("missing/s.bin")));
    }
};

QTEST_GUILESS_MAIN(TstMediaDownload)
#include "tst_download.moc"
