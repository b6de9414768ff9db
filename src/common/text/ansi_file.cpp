/*
 * Converts text to and from GB18030 and writes whole files so that readers see either the old or
 * the complete new content. Synced writes go through QSaveFile, while Batch writes go to a
 * randomly named hidden temporary file beside the target, which is then renamed over it. A later
 * syncFolder or syncFolderLater call flushes the file system holding that folder.
 */
#include "common/text/ansi_file.h"

#include "common/text/charset.h"
#include "common/text/gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThreadPool>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {
// Codec name handed to decodeWhole when reading; encoding goes through gb18030::encode instead.
constexpr const char *kAnsiCodec = "GB18030";
}

QByteArray toAnsi(QStringView text)
{
    return gb18030::encode(text);
}

QString fromAnsi(const QByteArray &bytes) { return decodeWhole(bytes, kAnsiCodec); }

qsizetype ansiWidth(QStringView text)
{
    // Pure ASCII is the common case and needs no encoder.
    qsizetype n = 0;
    for (QChar c : text) {
        // At the first non-ASCII character the whole text is encoded and its byte length returned;
        // for example, "a中" gives 3.
        if (c.unicode() >= 0x80) {
            return toAnsi(text).size();
        }
        ++n;
    }
    return n;
}

std::optional<QString> readAnsiFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return fromAnsi(f.readAll());
}

bool writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A short write cancels, so any existing file stays untouched.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool writeAnsiFile(const QString &path, QStringView text) { return writeFileAtomic(path, toAnsi(text)); }

bool writeFileAtomic(const QString &path, const QByteArray &bytes, WriteMode mode)
{
    if (mode == WriteMode::Synced) {
        return writeFileAtomic(path, bytes);
    }
    const QFileInfo target(path);
    if (target.isDir()) {
        return false;
    }
    // A named temporary file beside the target, renamed over it once complete. (An unnamed
    // O_TMPFILE costs the file system far more per file on long batch runs.)
    QFile tmp;
    // NewOnly refuses an existing name, so a collision retries with a fresh random base-36 suffix,
    // up to 16 attempts.
    for (int attempt = 0; attempt < 16 && !tmp.isOpen(); ++attempt) {
        tmp.setFileName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                        QString::number(QRandomGenerator::global()->generate64(), 36));
        tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!tmp.isOpen()) {
        return false;
    }
    const bool written = tmp.write(bytes) == bytes.size() && tmp.flush();
    tmp.close();
    // A new file is readable and writable by its owner and readable by group and others; an
    // existing file keeps its own permissions.
    const QFile::Permissions perms = target.exists() ? QFile::permissions(path)
                                                     : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // rename(2) replaces the target in one step, which QFile::rename refuses to do.
    if (!written || tmp.error() != QFile::NoError || !tmp.setPermissions(perms) ||
        std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        // Any failure deletes the temporary file and leaves the target as it was.
        tmp.remove();
        return false;
    }
    return true;
}

bool writeAnsiFile(const QString &path, QStringView text, WriteMode mode)
{
    return writeFileAtomic(path, toAnsi(text), mode);
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // syncfs flushes the whole file system that holds folder, not just that folder.
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolderLater(const QString &folder)
{
    if (!folder.isEmpty()) {
        // The lambda captures folder by value, so the pooled task owns its own copy.
        QThreadPool::globalInstance()->start([folder] { syncFolder(folder); });
    }
}

} // namespace common
