#include "common/media/image_size.h"

#include <QFile>

#include <limits>

namespace common {

namespace {

// Bytes by 1-based position; past the end reads as 0.
struct Bytes {
    QByteArrayView d;
    int at(qint64 n) const { return (n >= 1 && n <= d.size()) ? quint8(d[n - 1]) : 0; }
    bool has(qint64 n) const { return n <= d.size(); }
    quint16 be16(qint64 n) const { return quint16(at(n) << 8 | at(n + 1)); }
    quint16 le16(qint64 n) const { return quint16(at(n + 1) << 8 | at(n)); }
    quint32 be32(qint64 n) const { return quint32(be16(n)) << 16 | be16(n + 2); }
    qint32 le32(qint64 n) const { return qint32(quint32(le16(n + 2)) << 16 | le16(n)); }
};

ImageSize jpegSize(const Bytes &b)
{
    const qint64 len = b.d.size();
    qint64 p = 3;
    while (p <= len) {
        const int b1 = b.at(p);
        const int b2 = b.at(p + 1);
        ++p;
        if (b1 != 0xFF || b2 == 0xFF) {
            continue; // no marker here: fill bytes or stray data
        }
        // p is at the marker code; a frame header holds code, length, precision, height, width.
        if (b2 >= 0xC0 && b2 <= 0xC3) {
            if (!b.has(p + 7)) {
                return {};
            }
            return {b.be16(p + 6), b.be16(p + 4)};
        }
        // Skip the segment: its length counts the two length bytes, so this lands on the next FF.
        p += b.be16(p + 1) + 1;
        if (p >= len) {
            break;
        }
    }
    return {};
}

} // namespace

ImageSize ReadImageSize(QByteArrayView data)
{
    const Bytes b{data};
    if (b.at(1) == 0x89 && b.at(2) == 'P' && b.at(3) == 'N' && b.at(4) == 'G') {
        // The header chunk's big-endian 32-bit width and height.
        if (!b.has(24)) {
            return {};
        }
        return {qint32(b.be32(17) & 0x7FFFFFFF), qint32(b.be32(21) & 0x7FFFFFFF)};
    }
    if (b.at(1) == 'G' && b.at(2) == 'I' && b.at(3) == 'F' && b.at(4) == '8') {
        if (!b.has(10)) {
            return {};
        }
        return {b.le16(7), b.le16(9)};
    }
    if (b.at(1) == 0xFF && b.at(2) == 0xD8 && b.at(3) == 0xFF) {
        return jpegSize(b);
    }
    if (b.at(1) == 'B' && b.at(2) == 'M') {
        // Little-endian 32-bit width and height; a negative height marks a top-down bitmap.
        if (!b.has(26)) {
            return {};
        }
        const qint32 w = b.le32(19);
        const qint32 h = b.le32(23);
        if (w < 0 || w == std::numeric_limits<qint32>::min() || h == std::numeric_limits<qint32>::min()) {
            return {};
        }
        return {w, h < 0 ? -h : h};
    }
    return {};
}

ImageSize ReadImageSize(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4) {
        return {};
    }
    // Mapped, so that a JPEG with a large metadata block before its frame costs no copy.
    if (const uchar *m = f.map(0, f.size())) {
        return ReadImageSize(QByteArrayView(m, f.size()));
    }
    return ReadImageSize(QByteArrayView(f.readAll()));
}

} // namespace common
