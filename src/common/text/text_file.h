#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Saved text files come in the ANSI code page (read as GB18030) or in UTF-8, with or without a
// byte order mark. These read them without guessing wrong and write them back in the same form.
namespace common {

enum class TextEncoding { Utf8Bom, Utf8, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The text of a file's bytes: UTF-8 after a byte order mark or when the bytes are valid UTF-8,
// else GB18030. nullopt when the bytes are valid in neither (a binary or foreign file).
std::optional<DecodedText> decodeText(QByteArrayView bytes);
// Bytes known to be in the given encoding (a byte order mark is not expected); nullopt when
// they are not valid in it.
std::optional<QString> decodeAs(QByteArrayView bytes, TextEncoding encoding);
// The bytes of text in the encoding, with the byte order mark for Utf8Bom.
QByteArray encodeAs(QStringView text, TextEncoding encoding);

bool isValidUtf8(QByteArrayView bytes);

// The whole file decoded; nullopt when it cannot be read or decoded.
std::optional<DecodedText> readTextFile(const QString &path);

} // namespace common
