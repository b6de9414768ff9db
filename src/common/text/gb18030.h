#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// GB18030 for the common case, ASCII and the two-byte characters, by a table the system
// converter fills once: pages and chapters are decoded and encoded by the thousand, and the
// converter's per-character cost dominated that. Anything else (four-byte sequences, invalid
// bytes, characters outside the two-byte range) is left to the converter: the results are the
// converter's own.
namespace common::gb18030 {

// The text of bytes that are all ASCII or valid two-byte characters; nullopt otherwise.
std::optional<QString> decodeTwoByte(QByteArrayView bytes);
// The bytes of a text whose characters are all ASCII or two-byte characters; nullopt otherwise.
std::optional<QByteArray> encodeTwoByte(QStringView text);

// The converter's bytes for text, by the table where it can.
QByteArray encode(QStringView text);

} // namespace common::gb18030
