#include "collector/modes/charset.h"

#include "common/charset.h"
#include "common/http_client.h"

#include <QStringDecoder>

namespace quillmoss::modes {

namespace {

bool isNameEnd(char c)
{
    switch (c) {
    case '"':
    case '\'':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case ';':
    case ',':
    case '>':
    case '/':
    case '<':
        return true;
    default:
        return false;
    }
}

QString cleanCharsetName(QStringView name)
{
    qsizetype a = 0;
    qsizetype b = name.size();
    auto junk = [](QChar c) { return c == u' ' || c == u'"' || c == u'\'' || c == u'\t' || c == QChar(0x3000); };
    while (a < b && junk(name[a])) {
        ++a;
    }
    while (b > a && junk(name[b - 1])) {
        --b;
    }
    return name.mid(a, b - a).toString().toLower();
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString s = dec(bytes);
    Q_UNUSED(s);
    return !dec.hasError();
}

} // namespace

QByteArray codecForCharset(const QString &name)
{
    const QString n = cleanCharsetName(name);
    if (n.isEmpty()) {
        return {};
    }
    for (QChar c : n) {
        // Charset names are plain ASCII words; anything else is no name at all.
        if (c.unicode() > 0x7e || c.unicode() < 0x21) {
            return {};
        }
    }
    if (n == u"utf-16le" || n == u"ucs-2") {
        return "UTF-16LE";
    }
    if (n == u"big5" || n == u"big5-hkscs" || n == u"cn-big5" || n == u"x-x-big5" || n == u"csbig5") {
        return "Big5-HKSCS";
    }
    if (n == u"us-ascii" || n == u"ascii" || n == u"iso-8859-1" || n == u"latin1" || n == u"l1") {
        // What browsers read these labels as; plain ASCII bytes decode the same.
        return "windows-1252";
    }
    // "unicode", the GB2312/GBK family and every other label the decoders know.
    return common::decoderForCharset(n.toLatin1());
}

QString EncodingConvertor(const QByteArray &content, const QString &encoding)
{
    const QByteArray codec = codecForCharset(encoding);
    if (codec.isEmpty()) {
        return {};
    }
    QStringDecoder dec(codec.constData());
    if (!dec.isValid()) {
        return {};
    }
    return dec(content);
}

QString declaredCharset(const QByteArray &body)
{
    // NUL bytes dropped, a UTF-16 page reads as ASCII too.
    QByteArray probe = body.toLower();
    probe.removeIf([](char c) { return c == '\0'; });
    static const QByteArray key("charset=");
    qsizetype at = 0;
    while ((at = probe.indexOf(key, at)) >= 0) {
        qsizetype p = at + key.size();
        while (p < probe.size() && (probe[p] == ' ' || probe[p] == '"' || probe[p] == '\'')) {
            ++p;
        }
        qsizetype e = p;
        while (e < probe.size() && !isNameEnd(probe[e])) {
            ++e;
        }
        const QString name = QString::fromLatin1(probe.mid(p, e - p));
        if (!codecForCharset(name).isEmpty()) {
            return name;
        }
        at = p;
    }
    return {};
}

PageCharset detectCharset(const QByteArray &body, const QByteArray &contentType)
{
    const QString declared = declaredCharset(body);
    if (!declared.isEmpty()) {
        return {declared, codecForCharset(declared), QStringLiteral("meta")};
    }
    const QString header = QString::fromLatin1(common::HttpClient::charsetOf(contentType)).toLower();
    const QByteArray headerCodec = codecForCharset(header);
    if (!headerCodec.isEmpty()) {
        return {header, headerCodec, QStringLiteral("header")};
    }
    if (body.startsWith("\xEF\xBB\xBF")) {
        return {QStringLiteral("utf-8"), "UTF-8", QStringLiteral("bom")};
    }
    if (body.startsWith("\xFF\xFE")) {
        return {QStringLiteral("utf-16le"), "UTF-16LE", QStringLiteral("bom")};
    }
    if (body.startsWith("\xFE\xFF")) {
        return {QStringLiteral("utf-16be"), "UTF-16BE", QStringLiteral("bom")};
    }
    if (isValidUtf8(body)) {
        return {QString(), "UTF-8", QStringLiteral("utf-8")};
    }
    return {QString(), "GB18030", QStringLiteral("fallback")};
}

QString ascii2gbk(const QString &asctxt)
{
    QString out;
    out.reserve(asctxt.size());
    const qsizetype n = asctxt.size();
    qsizetype p = 0;
    while (p < n) {
        const QChar c = asctxt[p];
        if (c == u'&' && p + 7 < n && asctxt[p + 1] == u'#' && asctxt[p + 7] == u';') {
            char32_t code = 0;
            bool digits = true;
            for (qsizetype i = p + 2; i <= p + 6; ++i) {
                const char16_t d = asctxt[i].unicode();
                if (d < u'0' || d > u'9') {
                    digits = false;
                    break;
                }
                code = code * 10 + (d - u'0');
            }
            // Five digits reach past U+FFFF: those name characters outside the basic plane.
            if (digits && code > 0 && !(code >= 0xD800 && code <= 0xDFFF)) {
                out += QString::fromUcs4(&code, 1);
                p += 8;
                continue;
            }
        }
        out += c;
        ++p;
    }
    return out;
}

} // namespace quillmoss::modes
