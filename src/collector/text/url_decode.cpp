/*
 * Rebuilds a URL with each query parameter's value passed through a decoder, and supplies two such
 * decoders. DecodeGbkPairs reads "%HH%HH" as a two-byte code of the ANSI code page.
 * DecodeUtf8Triples turns each "%HH%HH%HH" into bits with HEX_to_BIN, drops the UTF-8 marker bits,
 * and turns the rest back into a code with BIN_to_HEX. Both hex and binary helpers drop leading
 * zeros from their results.
 */
#include "collector/text/url_decode.h"

#include "common/text/ansi_file.h"

#include <QList>
#include <QStringList>

namespace quillmoss::text {

namespace {

// Returns the value of one hex digit of either case, or -1 for any other character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

// The byte of two hex digits; a digit that is not hex counts as 0 and a missing one as well,
// so that a malformed group still yields one character instead of failing.
int hexByte(QStringView s, qsizetype at)
{
    int v = 0;
    for (qsizetype i = at; i < at + 2; ++i) {
        const int d = i < s.size() ? hexValue(s[i]) : -1;
        v = v * 16 + (d < 0 ? 0 : d);
    }
    return v;
}

// A string of zeros only yields an empty string, not "0".
QString stripLeadingZeros(QString s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'0') {
        ++i;
    }
    return s.mid(i);
}

// One character of the ANSI code page for a code: two bytes from 256 on, one below.
QString ansiChar(int code)
{
    QByteArray bytes;
    // A code of 256 or more is split into high byte then low byte: 0xB0A1 gives the bytes B0 and
    // A1.
    if (code >= 256) {
        bytes.append(char(code >> 8));
    }
    bytes.append(char(code & 0xFF));
    // One code gives one character, also when its bytes are no valid GBK sequence.
    return common::fromAnsi(bytes).left(1);
}

} // namespace

QString DecodeUrlQuery(QStringView url, ValueDecoder decoder)
{
    QString result;
    QStringView query = url;
    // Without "?", the whole input is treated as the query and nothing is kept in front of it.
    const qsizetype q = url.indexOf(u'?');
    if (q >= 0) {
        result = url.left(q + 1).toString();
        query = url.mid(q + 1);
    }
    const auto params = query.split(u'&');
    for (qsizetype k = 0; k < params.size(); ++k) {
        const QStringView param = params[k];
        const bool last = k == params.size() - 1;
        const qsizetype eq = param.indexOf(u'=');
        // A parameter without "=" is copied unchanged, and the "&" between parameters is put back.
        if (eq < 0) {
            result += param;
            if (!last) {
                result += u'&';
            }
            continue;
        }
        result += param.left(eq);
        result += u'=';
        QStringView value = param.mid(eq + 1);
        // Only the text up to a second "=" counts as the value; the rest of that parameter is
        // dropped.
        const qsizetype eq2 = value.indexOf(u'=');
        if (eq2 >= 0) {
            value = value.left(eq2);
        }
        if (!last) {
            result += decoder(value);
            result += u'&';
        } else if (!value.isEmpty()) {
            const QString d = decoder(value);
            const qsizetype h1 = d.indexOf(u'#');
            if (h1 >= 0) {
                const qsizetype h2 = d.indexOf(u'#', h1 + 1);
                result += QStringView(d).left(h1);
                result += u'#';
                result += QStringView(d).mid(h1 + 1, h2 < 0 ? -1 : h2 - h1 - 1);
            } else {
                result += d;
            }
        }
    }
    return result;
}

QString DecodeGbkPairs(QStringView value)
{
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] != u'%') {
            out += value[i];
            ++i;
            continue;
        }
        // Each "%" starts a six-character group. The digits at offsets 1–2 give the high byte and
        // those at 4–5 the low byte, so "%B0%A1" gives 0xB0A1. The character at offset 3 is not
        // checked, and missing digits count as zero.
        const int code = hexByte(value, i + 1) * 256 + hexByte(value, i + 4);
        out += ansiChar(code);
        i += 6;
    }
    return out;
}

QString DecodeUtf8Triples(QStringView value)
{
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        // A "%" needs eight more characters to start a nine-character triple; a shorter tail is
        // copied as it stands.
        if (value[i] == u'%' && value.size() - i - 1 >= 8) {
            out += Utf8TripleToChar(value.mid(i, 9));
            i += 9;
        } else {
            out += value[i];
            ++i;
        }
    }
    return out;
}

QString Utf8TripleToChar(QStringView triple)
{
    // For "%E4%B8%AD", the pairs become 11100100, 10111000 and 10101101. The lead byte's payload
    // is 0100, and the continuations add 111000 and 101101. That gives hex 4E2D, four digits, so
    // the result is QChar(0x4E2D).
    const auto pairs = triple.mid(triple.startsWith(u'%') ? 1 : 0).split(u'%');
    QStringList bins;
    for (const QStringView p : pairs) {
        bins.append(HEX_to_BIN(p));
    }
    if (bins.isEmpty() || bins.first().isEmpty()) {
        return QString();
    }
    // k is the 1-based position of the first "0" of the lead byte: the count of leading ones + 1.
    const qsizetype zero = bins.first().indexOf(u'0');
    if (zero < 0) {
        return QString(); // a lead byte of ones only starts no sequence
    }
    // Only k - 2 continuation bytes are read, each with its leading "10" removed; extra pairs are
    // ignored.
    const qsizetype k = zero + 1;
    QString payload = bins.first().mid(k);
    for (qsizetype n = 1; n <= k - 2 && n < bins.size(); ++n) {
        payload += bins[n].mid(2);
    }
    const QString h = BIN_to_HEX(payload);
    bool ok = false;
    const uint code = h.toUInt(&ok, 16);
    if (!ok) {
        return QString();
    }
    // Four hex digits give the UTF-16 unit directly. A code below 0x1000, which has fewer digits
    // after zero stripping, goes through the ANSI code page instead, using its low 16 bits.
    if (h.size() == 4) {
        return QString(QChar(char16_t(code)));
    }
    return ansiChar(int(code & 0xFFFF));
}

QString HEX_to_BIN(QStringView hex)
{
    static const char *const nibbles[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                            "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
    QString out;
    out.reserve(hex.size() * 4);
    // Characters that are not hex digits are skipped, so "A-1" yields the bits of A1, 10100001.
    for (const QChar c : hex) {
        const int v = hexValue(c);
        if (v >= 0) {
            out += QLatin1String(nibbles[v]);
        }
    }
    return stripLeadingZeros(out);
}

QString BIN_to_HEX(QStringView bin)
{
    // Left-padding with zeros to a multiple of four aligns the groups: "101" becomes "0101" and
    // gives "5". A group holding any other character is dropped.
    QString padded = QString(int((4 - bin.size() % 4) % 4), u'0') + bin.toString();
    QString out;
    for (qsizetype i = 0; i + 4 <= padded.size(); i += 4) {
        int v = 0;
        bool ok = true;
        for (qsizetype j = i; j < i + 4; ++j) {
            if (padded[j] != u'0' && padded[j] != u'1') {
                ok = false;
                break;
            }
            v = v * 2 + (padded[j] == u'1' ? 1 : 0);
        }
        if (ok) {
            out += QChar(u"0123456789ABCDEF"[v]);
        }
    }
    return stripLeadingZeros(out);
}

} // namespace quillmoss::text
