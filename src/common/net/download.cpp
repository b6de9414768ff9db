#include "common/net/download.h"

#include "common/net/http_client.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace common {

QByteArray downloadAgent() { return QByteArrayLiteral("Microsoft Internet Explorer 6.0"); }

int downloadChunkSize(int chunk) { return chunk == -1 ? 2048 : qMax(chunk, 1024); }

ChunkedReader::ChunkedReader(qint64 total, int chunk) : m_total(total < 0 ? -1 : total), m_size(downloadChunkSize(chunk))
{
    m_finished = m_total == 0;
}

qint64 ChunkedReader::nextRequest() const
{
    if (m_finished) {
        return 0;
    }
    return m_total < 0 ? m_size : qMin<qint64>(m_size, m_total - m_received);
}

bool ChunkedReader::pump(ByteSource &source, bool atEnd, const Sink &sink)
{
    while (!m_finished) {
        const qint64 want = nextRequest();
        if (want <= 0) {
            m_finished = true;
            break;
        }
        // Ask only for what can be met in full; a short read is then the real end of the body.
        if (!atEnd && source.bytesAvailable() < want) {
            break;
        }
        if (m_buffer.size() < want) {
            m_buffer.resize(want);
        }
        const qint64 got = source.read(m_buffer.data(), want);
        if (got < 0) {
            m_finished = true;
            return false;
        }
        if (got == 0) {
            m_finished = true;
            break;
        }
        if (m_total < 0 && got < want) {
            m_size = int(got);
        }
        m_received += got;
        if (m_total >= 0 && m_received >= m_total) {
            m_finished = true;
        }
        if (!sink(QByteArrayView(m_buffer.constData(), got))) {
            m_finished = true;
            return false;
        }
    }
    return true;
}

// A file written beside its target and renamed over it once complete, so that a broken
// download never touches the target. Unlike QSaveFile it does not force every file to the
// disk before the rename: that costs a disk round trip per file, which made batches of small
// files ten times slower, and a download can always be fetched again.
class PartFile {
public:
    explicit PartFile(const QString &target)
        : m_target(target),
          m_temp(QFileInfo(target).absolutePath() + QStringLiteral("/.quillmoss-XXXXXX.part"))
    {
    }
    bool open() { return m_temp.open(); }
    bool write(QByteArrayView data) { return m_temp.write(data.data(), data.size()) == data.size(); }
    bool commit()
    {
        if (!m_temp.flush()) {
            return false;
        }
        m_temp.close();
        const QByteArray from = QFile::encodeName(m_temp.fileName());
        const QByteArray to = QFile::encodeName(m_target);
        // rename(2) replaces the target in one step.
        if (::rename(from.constData(), to.constData()) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_temp.setAutoRemove(false);
        return true;
    }
    // The temporary file goes when this object does, unless committed.
    QString errorString() const { return m_error.isEmpty() ? m_temp.errorString() : m_error; }

private:
    QString m_target;
    QTemporaryFile m_temp;
    QString m_error;
};

namespace {

class ReplySource final : public ByteSource {
public:
    explicit ReplySource(QNetworkReply *reply) : m_reply(reply) {}
    qint64 bytesAvailable() const override { return m_reply->bytesAvailable(); }
    qint64 read(char *buf, qint64 max) override
    {
        const qint64 n = m_reply->read(buf, max);
        // A finished reply reports its drained end as -1; that is the end, not an error.
        if (n < 0 && m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError) {
            return 0;
        }
        return n;
    }

private:
    QNetworkReply *m_reply;
};

bool isHttp(const QNetworkReply *reply)
{
    const QString scheme = reply->url().scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

Download *Download::toFile(HttpClient &http, const QString &url, const QString &path, int chunk, QObject *parent)
{
    auto *d = new Download(http, url, path, chunk, parent);
    d->start();
    return d;
}

Download *Download::toMemory(HttpClient &http, const QString &url, int chunk, QObject *parent)
{
    auto *d = new Download(http, url, QString(), chunk, parent);
    d->start();
    return d;
}

Download::Download(HttpClient &http, const QString &url, const QString &path, int chunk, QObject *parent)
    : QObject(parent), m_http(http), m_url(url), m_path(path), m_chunk(chunk)
{
}

Download::~Download() { abort(); }

void Download::start()
{
    const QUrl url(m_url, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("invalid address")); });
        return;
    }
    if (!m_path.isEmpty()) {
        m_file = std::make_unique<PartFile>(m_path);
        if (!m_file->open()) {
            const QString why = m_file->errorString();
            QTimer::singleShot(0, this, [this, why] { fail(why); });
            return;
        }
    }
    HttpRequest req;
    req.url = url;
    req.userAgent = downloadAgent();
    req.noCache = true;
    // The file as the server holds it: no transparent decompression, so Content-Length
    // counts the bytes we read.
    req.headers.append({QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")});
    m_reply = m_http.manager()->get(m_http.makeRequest(req));
    // Bounds what waits in memory when the disk is slower than the network.
    m_reply->setReadBufferSize(qMax<qint64>(4 << 20, 4 * downloadChunkSize(m_chunk)));
    // A body kept in memory has the program's size limit and must end in time; a file on disk
    // may be as large and take as long as it is.
    if (m_path.isEmpty()) {
        HttpClient::armLimits(m_reply, HttpClient::bodyLimit(), HttpClient::kDefaultTotalTimeoutMs);
    }
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
}

bool Download::write(QByteArrayView data)
{
    if (m_file) {
        return m_file->write(data);
    }
    if (m_reply && !HttpClient::bodyFits(m_reply, m_bytes.size() + data.size())) {
        return false;
    }
    m_bytes.append(data);
    return true;
}

void Download::onReadyRead()
{
    if (m_done || !m_reply) {
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isHttp(m_reply) && (status < 200 || status >= 300)) {
        // An error page is never written; drain it so that it cannot stall the transfer,
        // and let onFinished report the failure.
        m_reply->readAll();
        return;
    }
    pumpReply(m_reply, false);
}

bool Download::pumpReply(QNetworkReply *reply, bool atEnd)
{
    if (!m_reader) {
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        m_reader = std::make_unique<ChunkedReader>(len.isValid() ? len.toLongLong() : -1, m_chunk);
    }
    ReplySource source(reply);
    if (!m_reader->pump(source, atEnd, [this](QByteArrayView d) { return write(d); })) {
        const QString why = HttpClient::stopReason(reply);
        fail(!why.isEmpty() ? why : m_file ? m_file->errorString() : QStringLiteral("read error"));
        return false;
    }
    return true;
}

void Download::onFinished()
{
    if (m_done || !m_reply) {
        return;
    }
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_result.status = status;
    m_result.retryAfterSec = HttpClient::retryAfterSeconds(reply->rawHeader("Retry-After"));
    if (const QString why = HttpClient::stopReason(reply); !why.isEmpty()) {
        fail(why);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("%1 (%2)").arg(reply->errorString()).arg(int(reply->error())));
        return;
    }
    if (isHttp(reply) && (status < 200 || status >= 300)) {
        fail(QStringLiteral("HTTP %1").arg(status));
        return;
    }
    if (!pumpReply(reply, true)) {
        return;
    }
    if (!m_reader->complete()) {
        fail(QStringLiteral("incomplete body: %1 of %2 bytes").arg(m_reader->received()).arg(m_reader->total()));
        return;
    }
    if (m_file && !m_file->commit()) {
        fail(m_file->errorString());
        return;
    }
    m_file.reset();
    m_done = true;
    m_result.ok = true;
    m_result.bytes = m_reader->received();
    m_reply = nullptr;
    reply->deleteLater();
    Q_EMIT finished(m_result);
}

void Download::fail(const QString &error)
{
    if (m_done) {
        return;
    }
    m_done = true;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        // A reply that carries an error already has ended its transfer.
        if (reply->error() == QNetworkReply::NoError) {
            reply->abort();
        }
        reply->deleteLater();
    }
    if (m_file) {
        m_file.reset(); // the temporary file goes; the target stays as it was
    }
    m_bytes.clear();
    m_result.ok = false;
    m_result.error = error;
    m_result.bytes = m_reader ? m_reader->received() : 0;
    Q_EMIT finished(m_result);
}

void Download::abort()
{
    if (m_done) {
        return;
    }
    m_done = true;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_file.reset();
}

void DownloadBytes(HttpClient &http, const QString &url, int chunk, QObject *context,
                   std::function<void(const DownloadResult &, const QByteArray &)> done)
{
    Download *d = Download::toMemory(http, url, chunk);
    QPointer<QObject> guard(context);
    QObject::connect(d, &Download::finished, d, [d, guard, context, done = std::move(done)](const DownloadResult &r) {
        d->deleteLater();
        if (context && !guard) {
            return;
        }
        done(r, d->bytes());
    });
}

bool SaveBytes(const QByteArray &bytes, const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace common
