#include "common/text/text_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <vector>

namespace common {

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// GB18030's two-byte range decoded once by the system converter into a table, so that the
// common case (ASCII and two-byte characters) needs no converter call per file. Chapters are
// read by the thousand, and the converter's per-byte cost dominated that.
class TwoByteTable {
public:
    TwoByteTable()
    {
        QByteArray all;
        all.reserve(kLeads * kTrails * 2);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                all.append(char(lead));
                all.append(char(trail == 0x7F ? 0x40 : trail));
            }
        }
        QStringDecoder dec("GB18030");
        const QString text = dec.decode(all);
        if (dec.hasError() || text.size() != kLeads * kTrails) {
            return; // some pair is not one BMP character: every file then goes to the converter
        }
        m_map.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_map[size_t(i)] = text[i].unicode();
        }
        // 0x7F is no trail byte.
        for (int lead = 0; lead < kLeads; ++lead) {
            m_map[size_t(lead * kTrails + (0x7F - 0x40))] = 0;
        }
    }
    bool ready() const { return !m_map.empty(); }
    // 0 for an invalid pair.
    char16_t at(uchar lead, uchar trail) const { return m_map[size_t((lead - 0x81) * kTrails + (trail - 0x40))]; }

private:
    static constexpr int kLeads = 0xFE - 0x81 + 1;
    static constexpr int kTrails = 0xFE - 0x40 + 1;
    std::vector<char16_t> m_map;
};

const TwoByteTable &twoByteTable()
{
    static const TwoByteTable table;
    return table;
}

// The table path: nullopt when the bytes hold a four-byte sequence or anything invalid, which
// the converter then decides.
std::optional<QString> decodeGbFast(QByteArrayView bytes)
{
    const TwoByteTable &table = twoByteTable();
    if (!table.ready()) {
        return std::nullopt;
    }
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const auto *end = p + bytes.size();
    char16_t *start = o;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
            continue;
        }
        if (c == 0x80 || c == 0xFF || p + 1 >= end) {
            return std::nullopt;
        }
        const uchar t = p[1];
        if (t < 0x40 || t == 0xFF) {
            return std::nullopt;
        }
        const char16_t u = table.at(c, t);
        if (u == 0) {
            return std::nullopt;
        }
        *o++ = u;
        p += 2;
    }
    out.truncate(o - start);
    return out;
}

std::optional<QString> decodeGb(QByteArrayView bytes)
{
    if (auto fast = decodeGbFast(bytes)) {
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
    case TextEncoding::Gb18030: {
        QStringEncoder enc("GB18030");
        return enc.encode(text);
    }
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
