#include "common/text/gb18030.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace common::gb18030 {

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;
constexpr int kTrails = 0xFE - 0x40 + 1;

// Both directions of the two-byte range. A character the converter would write otherwise than
// the pair it reads it from (a duplicate mapping) stays out of the encoding table.
class Tables {
public:
    Tables()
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
            return; // some pair is not one BMP character: everything goes to the converter
        }
        m_decode.resize(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_decode[size_t(i)] = text[i].unicode();
        }
        // 0x7F is no trail byte.
        for (int lead = 0; lead < kLeads; ++lead) {
            m_decode[size_t(lead * kTrails + (0x7F - 0x40))] = 0;
        }

        // Every character of the table once, written by the converter, kept where it gives
        // back the pair it was read from.
        m_encode.assign(0x10000, 0);
        QString chars;
        std::vector<quint16> pairs;
        for (size_t i = 0; i < m_decode.size(); ++i) {
            const char16_t u = m_decode[i];
            if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) || m_encode[u] != 0) {
                continue;
            }
            m_encode[u] = 1; // seen
            chars.append(QChar(u));
            pairs.push_back(quint16(((0x81 + i / kTrails) << 8) | (0x40 + i % kTrails)));
        }
        m_encode.assign(0x10000, 0);
        QStringEncoder enc("GB18030");
        const QByteArray bytes = enc.encode(chars);
        const bool allTwoBytes = !enc.hasError() && bytes.size() == chars.size() * 2;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            QByteArray one;
            if (allTwoBytes) {
                one = bytes.sliced(2 * i, 2);
            } else {
                // Some character is written otherwise: ask for each on its own.
                QStringEncoder single("GB18030");
                one = single.encode(QStringView(chars).sliced(i, 1));
                if (single.hasError() || one.size() != 2) {
                    continue;
                }
            }
            const quint16 written = quint16((uchar(one[0]) << 8) | uchar(one[1]));
            if (written == pairs[size_t(i)]) {
                m_encode[chars[i].unicode()] = written;
            }
        }
        m_canEncode = true;
    }

    bool canDecode() const { return !m_decode.empty(); }
    bool canEncode() const { return m_canEncode; }
    // 0 for an invalid pair.
    char16_t decode(uchar lead, uchar trail) const
    {
        return m_decode[size_t((lead - 0x81) * kTrails + (trail - 0x40))];
    }
    // 0 for a character the table does not write.
    quint16 encode(char16_t u) const { return m_encode[u]; }

private:
    std::vector<char16_t> m_decode;
    std::vector<quint16> m_encode;
    bool m_canEncode = false;
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

std::optional<QString> decodeTwoByte(QByteArrayView bytes)
{
    const Tables &table = tables();
    if (!table.canDecode()) {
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
        const char16_t u = table.decode(c, t);
        if (u == 0) {
            return std::nullopt;
        }
        *o++ = u;
        p += 2;
    }
    out.truncate(o - start);
    return out;
}

std::optional<QByteArray> encodeTwoByte(QStringView text)
{
    const Tables &table = tables();
    if (!table.canEncode()) {
        return std::nullopt;
    }
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *o = out.data();
    char *start = o;
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u < 0x80) {
            *o++ = char(u);
            continue;
        }
        const quint16 pair = table.encode(u);
        if (pair == 0) {
            return std::nullopt;
        }
        *o++ = char(pair >> 8);
        *o++ = char(pair & 0xFF);
    }
    out.truncate(o - start);
    return out;
}

QByteArray encode(QStringView text)
{
    if (auto fast = encodeTwoByte(text)) {
        return *fast;
    }
    QStringEncoder enc("GB18030");
    return enc.encode(text);
}

} // namespace common::gb18030
