#pragma once

#include <QByteArrayView>
#include <QString>

namespace common {

struct ImageSize {
    qint32 width = 0;
    qint32 height = 0;
    bool operator==(const ImageSize &) const = default;
};

// Pixel size of a PNG, GIF, JPEG or BMP file from its header bytes; 0 and 0 for a file that
// cannot be read, is of another kind or ends before the size fields. Never fails.
ImageSize ReadImageSize(const QString &path);
// The same on bytes in memory (the whole file, or at least its head).
ImageSize ReadImageSize(QByteArrayView data);

} // namespace common
