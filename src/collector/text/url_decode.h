#pragma once

#include <QString>
#include <QStringView>

// Decoding of percent-encoded query values, so that Chinese words in an address can be read
// and edited. Each function takes and returns a text and keeps no state.
namespace quillmoss::text {

using ValueDecoder = QString (*)(QStringView value);

// Decodes the value of every query parameter with the decoder; the part before "?" is kept.
QString DecodeUrlQuery(QStringView url, ValueDecoder decoder);

// "%HH%HH" pairs as one character of the ANSI code page (GBK), other characters copied.
QString DecodeGbkPairs(QStringView value);
// "%HH%HH%HH" UTF-8 triples as one character, other characters copied.
QString DecodeUtf8Triples(QStringView value);
// One "%HH%HH%HH" triple to its character.
QString Utf8TripleToChar(QStringView triple);

// Hex digits to binary digits without leading zeros; characters that are no hex digit are skipped.
QString HEX_to_BIN(QStringView hex);
// Binary digits to upper-case hex digits without leading zeros.
QString BIN_to_HEX(QStringView bin);

} // namespace quillmoss::text
