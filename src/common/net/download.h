#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;

// The download facility: the bytes behind a URL, fetched afresh and read in fixed-size
// chunks, either into memory or streamed into a file that replaces its target only once the
// whole body has arrived. A failed download (no connection, a broken transfer, an HTTP
// error status) writes nothing.
namespace common {

class HttpClient;
class PartFile;

// The user agent text of every download.
QByteArray downloadAgent();

// Bytes asked for per read: 2048 for -1, otherwise the value but at least 1024.
int downloadChunkSize(int chunk);

// Where the reads come from: a network reply, or a test's fake.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 bytesAvailable() const = 0;
    // Up to max bytes into buf; the count delivered, -1 on a read error.
    virtual qint64 read(char *buf, qint64 max) = 0;
};

// The read plan of one download. With a known length: reads of the chunk size, the last one
// the remainder, until the length is reached. With an unknown length: reads of the chunk size
// until a read delivers nothing; a short read that delivers something makes every later read
// ask for that shorter size.
class ChunkedReader {
public:
    using Sink = std::function<bool(QByteArrayView)>;

    ChunkedReader(qint64 total, int chunk);

    // Reads while a whole request can be met (or, once atEnd, whatever is left), handing the
    // bytes to sink. Returns false on a read error or when the sink refuses the bytes.
    bool pump(ByteSource &source, bool atEnd, const Sink &sink);

    qint64 nextRequest() const;
    bool finished() const { return m_finished; }
    // Finished with every byte the length promised (always true for an unknown length).
    bool complete() const { return m_finished && (m_total < 0 || m_received == m_total); }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    int size() const { return m_size; }

private:
    qint64 m_total;
    int m_size;
    qint64 m_received = 0;
    bool m_finished = false;
    QByteArray m_buffer;
};

struct DownloadResult {
    bool ok = false;
    int status = 0;     // HTTP status, 0 without an answer
    qint64 bytes = 0;   // body bytes received
    QString error;      // "" when ok
    int retryAfterSec = 0; // the server's Retry-After, 0 when none
};

// One download. Delivers finished() once, from the event loop; abort() ends it quietly
// (nothing written, no signal).
class Download final : public QObject {
    Q_OBJECT
public:
    // Streams the body into path (through a temporary file in the same folder).
    static Download *toFile(HttpClient &http, const QString &url, const QString &path, int chunk = -1,
                            QObject *parent = nullptr);
    // Keeps the body in memory (small files only: up to HttpClient::bodyLimit(), within its
    // total time limit); take it with bytes().
    static Download *toMemory(HttpClient &http, const QString &url, int chunk = -1, QObject *parent = nullptr);
    ~Download() override;

    void abort();
    const QByteArray &bytes() const { return m_bytes; }
    const DownloadResult &result() const { return m_result; }

Q_SIGNALS:
    void finished(const common::DownloadResult &result);

private:
    Download(HttpClient &http, const QString &url, const QString &path, int chunk, QObject *parent);
    void start();
    void onReadyRead();
    void onFinished();
    // Hands the chunk reader what the reply holds (atEnd: the body is complete); false after
    // a failed read or write, already reported through fail().
    bool pumpReply(QNetworkReply *reply, bool atEnd);
    void fail(const QString &error);
    bool write(QByteArrayView data);

    HttpClient &m_http;
    QString m_url;
    QString m_path; // "" for memory
    int m_chunk;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<PartFile> m_file;
    std::unique_ptr<ChunkedReader> m_reader;
    QByteArray m_bytes;
    DownloadResult m_result;
    bool m_done = false;
};

// The bytes behind url (chunk -1 for the usual reads); done gets the result and the bytes
// (empty on failure) once, unless context is gone by then.
void DownloadBytes(HttpClient &http, const QString &url, int chunk, QObject *context,
                   std::function<void(const DownloadResult &, const QByteArray &)> done);

// Replaces the file at path with exactly bytes (an empty array gives an empty file), through
// a temporary file, so that a failure leaves the old file as it was.
bool SaveBytes(const QByteArray &bytes, const QString &path);

} // namespace common
