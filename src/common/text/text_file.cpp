/*
 * Reads and writes saved text in UTF-8, with or without a byte order mark, or in GB18030.
 * decodeText tries the UTF-8 mark first, then a strict UTF-8 check, and only then GB18030, which
 * goes through the two-byte table before the converter. The TextEncoding recorded on reading lets
 * encodeAs write the file back in the same form.
 */
#include "common/text/text_file.h"

#include "common/text/gb18030.h"

#include <QFile>
#include <QStringDecoder>


namespace common {

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// The table answers only when every byte is ASCII or a valid two-byte pair; anything else, such as
// a four-byte sequence, is retried by the full converter, and a converter error gives nullopt.
std::optional<QString> decodeGb(QByteArrayView bytes)
{
    if (auto fast = gb18030::decodeTwoByte(bytes)) {
        return fast;
    }
    QStringDecoder dec("GB18030");
    QString text = dec.decode(bytes);
    if (dec.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    // Stops at the first fault: a GB18030 file fails within its first characters.
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        char32_t cp = 0;
        // Leads 0x80 to 0xC1 (continuation bytes or overlong two-byte starts) and 0xF5 to 0xFF
        // fail at once in the else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // With p at the lead byte, end - p must exceed n, so a sequence cut off at the end of the
        // bytes fails.
        if (end - p <= n) {
            return false;
        }
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += n + 1;
    }
    return true;
}

std::optional<QString> decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Gb18030) {
        return decodeGb(bytes);
    }
    // Utf8 and Utf8Bom both land here; the strict check comes first because fromUtf8 would replace
    // faulty bytes with U+FFFD instead of reporting them.
    if (!isValidUtf8(bytes)) {
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

std::optional<DecodedText> decodeText(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom)) {
        auto text = decodeAs(bytes.sliced(kUtf8Bom.size()), TextEncoding::Utf8);
        if (!text) {
            return std::nullopt;
        }
        return DecodedText{*text, TextEncoding::Utf8Bom};
    }
    // Valid UTF-8 wins over GB18030, so pure ASCII reads as Utf8.
    if (isValidUtf8(bytes)) {
        return DecodedText{QString::fromUtf8(bytes), TextEncoding::Utf8};
    }
    auto text = decodeGb(bytes);
    if (!text) {
        return std::nullopt;
    }
    return DecodedText{*text, TextEncoding::Gb18030};
}

QByteArray encodeAs(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gb18030:
        return gb18030::encode(text);
    case TextEncoding::Utf8Bom:
        return kUtf8Bom.toByteArray() + text.toUtf8();
    case TextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

std::optional<DecodedText> readTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return decodeText(f.readAll());
}

} // namespace common
