/*
 * Converts between text and the GB18030 ANSI code page, and reads and writes whole files in it.
 * Writes go through QSaveFile, so a failed write leaves any existing file unchanged.
 */
#include "common/ansi_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace common {

namespace {
constexpr const char *kAnsiCodec = "GB18030";
}

QByteArray toAnsi(QStringView text)
{
    QStringEncoder enc(kAnsiCodec);
    return enc.encode(text);
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder dec(kAnsiCodec);
    return dec.decode(bytes);
}

qsizetype ansiWidth(QStringView text)
{
    // Pure ASCII is the common case and needs no encoder.
    qsizetype n = 0;
    // For ASCII text the width is the character count. The first non-ASCII character sends the
    // whole text through the encoder, and the result is the encoded byte length.
    for (QChar c : text) {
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
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool writeAnsiFile(const QString &path, QStringView text) { return writeFileAtomic(path, toAnsi(text)); }

} // namespace common
