#include "common/app/collection_record.h"

#include "common/text/text_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

constexpr QByteArrayView kBom("\xEF\xBB\xBF");
constexpr int kFields = 6;

QString field(QString s)
{
    for (QChar &c : s) {
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return s;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // One write(2) in O_APPEND mode places the whole line at the end in one step; a short
    // write (a full disk) is not retried, as a second write could land after another run's.
    ssize_t n;
    do {
        n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    } while (n < 0 && errno == EINTR);
    return n == bytes.size();
}

} // namespace

QString collectionRecordName() { return QStringLiteral("采集记录.tsv"); }

QString collectionRecordPath(const QString &folder) { return QDir(folder).filePath(collectionRecordName()); }

QByteArray formatRecordLine(const RecordEntry &e)
{
    QDateTime t = e.time.isValid() ? e.time : QDateTime::currentDateTime();
    t = t.toOffsetFromUtc(t.offsetFromUtc());
    const QStringList fields{t.toString(Qt::ISODate), field(e.mode),           field(e.source),
                             field(e.fileName),       QString::number(e.characters), QString::fromLatin1(e.sha256)};
    return fields.join(u'\t').toUtf8() + '\n';
}

std::optional<RecordEntry> parseRecordLine(QStringView line)
{
    while (line.startsWith(QChar(0xFEFF))) {
        line = line.mid(1); // the file's mark, or a second one from two runs creating it at once
    }
    if (line.endsWith(u'\r')) {
        line.chop(1);
    }
    const auto parts = line.split(u'\t');
    if (parts.size() != kFields) {
        return std::nullopt;
    }
    RecordEntry e;
    e.time = QDateTime::fromString(parts[0].toString(), Qt::ISODate);
    bool ok = false;
    e.characters = parts[4].toLongLong(&ok);
    const QByteArray hash = parts[5].toLatin1();
    if (!e.time.isValid() || !ok || hash.size() != 64 || parts[3].isEmpty()) {
        return std::nullopt;
    }
    e.mode = parts[1].toString();
    e.source = parts[2].toString();
    e.fileName = parts[3].toString();
    e.sha256 = hash;
    return e;
}

bool appendRecordLine(const QString &folder, const RecordEntry &entry)
{
    const QByteArray path = QFile::encodeName(collectionRecordPath(folder));
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    QByteArray line = formatRecordLine(entry);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (end == 0) {
        line.prepend(kBom.data(), kBom.size());
    } else if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last != '\n') {
        line.prepend('\n'); // close a line a crash left open, so that this one stays whole
    }
    const bool ok = writeAll(fd, line);
    ::close(fd);
    return ok;
}

namespace {

RecordEntry entryFor(const QString &savedPath, const QString &mode, const QString &source)
{
    RecordEntry e;
    e.time = QDateTime::currentDateTime();
    e.mode = mode;
    e.source = source;
    e.fileName = QFileInfo(savedPath).fileName();
    return e;
}

} // namespace

bool recordSavedFile(const QString &savedPath, const QString &mode, const QString &source)
{
    QFile f(savedPath);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    return recordSavedBytes(savedPath, f.readAll(), mode, source);
}

bool recordSavedBytes(const QString &savedPath, const QByteArray &bytes, const QString &mode, const QString &source)
{
    RecordEntry e = entryFor(savedPath, mode, source);
    const auto text = decodeText(bytes);
    e.characters = text ? text->text.size() : bytes.size();
    e.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return appendRecordLine(QFileInfo(savedPath).absolutePath(), e);
}

struct GrowingFileRecord::Growth {
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 bytes = 0;
    qint64 characters = 0;
    std::optional<TextEncoding> encoding; // how the whole file decodes; none: not as text
};

GrowingFileRecord::GrowingFileRecord() = default;
GrowingFileRecord::~GrowingFileRecord() = default;

bool GrowingFileRecord::recordAppend(const QString &savedPath, QByteArrayView appended, const QString &mode,
                                     const QString &source)
{
    const QString key = QFileInfo(savedPath).absoluteFilePath();
    std::shared_ptr<Growth> &g = m_files[key];
    const qint64 size = QFileInfo(savedPath).size();
    std::optional<QString> chunk;
    if (g && g->encoding && size == g->bytes + appended.size()) {
        chunk = decodeAs(appended, *g->encoding);
    }
    if (chunk) {
        g->hash.addData(appended);
        g->bytes += appended.size();
        g->characters += chunk->size();
    } else {
        // The first append of this run, or the file is not what the last append left.
        QFile f(savedPath);
        if (!f.open(QIODevice::ReadOnly)) {
            m_files.remove(key);
            return false;
        }
        const QByteArray bytes = f.readAll();
        g = std::make_shared<Growth>();
        g->hash.addData(bytes);
        g->bytes = bytes.size();
        const auto text = decodeText(bytes);
        g->characters = text ? text->text.size() : bytes.size();
        if (text) {
            g->encoding = text->encoding;
        }
    }
    RecordEntry e = entryFor(savedPath, mode, source);
    e.characters = g->characters;
    e.sha256 = g->hash.result().toHex();
    return appendRecordLine(QFileInfo(savedPath).absolutePath(), e);
}

QList<RecordEntry> readCollectionRecord(const QString &folder)
{
    QList<RecordEntry> out;
    QFile f(collectionRecordPath(folder));
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    const QByteArray bytes = f.readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            break; // no line end: a line cut short by a crash
        }
        const QByteArrayView raw(bytes.constData() + start, nl - start);
        start = nl + 1;
        if (!isValidUtf8(raw)) {
            continue;
        }
        if (auto e = parseRecordLine(QString::fromUtf8(raw))) {
            out.append(*e);
        }
    }
    return out;
}

namespace {

// What one folder's record says so far: the newest file per source, and how far it was read.
struct RecordIndex {
    qint64 readTo = 0;
    QByteArray head; // the record's first bytes, to notice a record replaced by another
    QHash<QString, QString> newest;
};

} // namespace

QString lastRecordedFile(const QString &folder, const QString &source)
{
    if (source.isEmpty()) {
        return {};
    }
    // A long run looks up every entry it saves: re-reading the whole record each time would
    // make the run quadratic in its length.
    static QMutex mutex;
    static QHash<QString, RecordIndex> indexes;
    const QMutexLocker lock(&mutex);
    const QString key = QFileInfo(folder).absoluteFilePath();
    QFile f(collectionRecordPath(folder));
    if (!f.open(QIODevice::ReadOnly)) {
        indexes.remove(key);
        return {};
    }
    RecordIndex &index = indexes[key];
    constexpr qsizetype kHead = 64;
    const QByteArray head = f.read(kHead);
    if (f.size() < index.readTo || !head.startsWith(index.head)) {
        index = RecordIndex();
    }
    if (index.head.size() < kHead) {
        index.head = head;
    }
    if (f.size() > index.readTo && f.seek(index.readTo)) {
        const QByteArray bytes = f.readAll();
        const qsizetype end = bytes.lastIndexOf('\n') + 1; // a line still being written waits
        qsizetype start = 0;
        while (start < end) {
            const qsizetype nl = bytes.indexOf('\n', start);
            const QByteArrayView raw(bytes.constData() + start, nl - start);
            start = nl + 1;
            if (!isValidUtf8(raw)) {
                continue;
            }
            if (auto e = parseRecordLine(QString::fromUtf8(raw))) {
                index.newest.insert(e->source, e->fileName);
            }
        }
        index.readTo += end;
    }
    return index.newest.value(source);
}

} // namespace common
