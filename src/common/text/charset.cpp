#include "common/text/charset.h"

#include "common/net/http_client.h"
#include "common/text/gb18030.h"

#include <QStringDecoder>

namespace common {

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
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
    if (n == u"gb2312" || n == u"gbk" || n == u"gb18030" || n == u"gb_2312-80" || n == u"x-gbk" || n == u"cp936"
        || n == u"windows-936" || n == u"chinese" || n == u"csgb2312") {
        return "GB18030";
    }
    if (n == u"utf8" || n == u"utf-8") {
        return "UTF-8";
    }
    if (n == u"unicode" || n == u"utf-16le" || n == u"ucs-2") {
        return "UTF-16LE";
    }
    if (n == u"big5" || n == u"big5-hkscs" || n == u"cn-big5" || n == u"x-x-big5" || n == u"csbig5") {
        return "Big5-HKSCS";
    }
    if (n == u"us-ascii" || n == u"ascii" || n == u"iso-8859-1" || n == u"latin1" || n == u"l1") {
        // What browsers read these labels as; plain ASCII bytes decode the same.
        return "windows-1252";
    }
    const QByteArray label = n.toLatin1();
    if (QStringDecoder(label.constData()).isValid()) {
        return label;
    }
    return {};
}

QString EncodingConvertor(const QByteArray &content, const QString &encoding)
{
    const QByteArray codec = codecForCharset(encoding);
    if (codec.isEmpty()) {
        return {};
    }
    return decodeWhole(content, codec.constData());
}

QString declaredCharset(const QByteArray &body)
{
    // NUL bytes dropped, a UTF-16 page reads as ASCII too; ASCII letters in lower case. One
    // pass: every page fetched without the browser comes through here.
    QByteArray probe(body.size(), Qt::Uninitialized);
    char *out = probe.data();
    for (const char c : body) {
        *out = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        out += c != '\0';
    }
    probe.truncate(out - probe.constData());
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
        // Only a <meta> tag speaks for the page: a script's or a link's charset is its own.
        const qsizetype tag = probe.lastIndexOf('<', at);
        const bool inMeta = tag >= 0 && probe.mid(tag + 1, 4) == "meta" && probe.indexOf('>', tag) > at;
        if (inMeta && !codecForCharset(name).isEmpty()) {
            return name;
        }
        at = p;
    }
    return {};
}

PageCharset detectCharset(const QByteArray &body, const QByteArray &contentType)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        return {QStringLiteral("utf-8"), "UTF-8", QStringLiteral("bom")};
    }
    if (body.startsWith("\xFF\xFE")) {
        return {QStringLiteral("utf-16le"), "UTF-16LE", QStringLiteral("bom")};
    }
    if (body.startsWith("\xFE\xFF")) {
        return {QStringLiteral("utf-16be"), "UTF-16BE", QStringLiteral("bom")};
    }
    const QString header = QString::fromLatin1(HttpClient::charsetOf(contentType)).toLower();
    const QByteArray headerCodec = codecForCharset(header);
    if (!headerCodec.isEmpty()) {
        return {cleanCharsetName(header), headerCodec, QStringLiteral("header")};
    }
    const QString declared = declaredCharset(body);
    if (!declared.isEmpty()) {
        return {declared, codecForCharset(declared), QStringLiteral("meta")};
    }
    if (isValidUtf8(body)) {
        return {QString(), "UTF-8", QStringLiteral("utf-8")};
    }
    return {QString(), "GB18030", QStringLiteral("fallback")};
}

QString decodeWhole(QByteArrayView bytes, const char *decoder)
{
    if (qstrcmp(decoder, "GB18030") == 0) {
        if (auto fast = gb18030::decodeTwoByte(bytes)) {
            return *fast;
        }
    }
    QStringDecoder d(decoder, QStringDecoder::Flag::Stateless);
    if (!d.isValid()) {
        return {};
    }
    QStringDecoder probe(decoder, QStringDecoder::Flag::Stateless);
    if (QString(probe.decode(QByteArrayView("\n"))) != u"\n") {
        // UTF-16 and UTF-32: Qt's own decoders show a cut-off last unit, except when it is
        // all there is.
        QString text = d.decode(bytes);
        if (text.isEmpty() && !bytes.isEmpty() && bytes != "\xFF\xFE" && bytes != "\xFE\xFF") {
            text = QChar(QChar::ReplacementCharacter);
        }
        return text;
    }
    // The ICU-backed decoders keep a multi-byte sequence cut off at the end in their state,
    // even when stateless, so it would vanish unseen. A line break after the last byte closes
    // it (no charset takes it as a trail byte) and the cut shows as a replacement character.
    QByteArray closed;
    closed.reserve(bytes.size() + 1);
    closed.append(bytes);
    closed.append('\n');
    QString text = d.decode(closed);
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

QString decodePage(const QByteArray &body, const QByteArray &contentType)
{
    QString text = EncodingConvertor(body, QString::fromLatin1(detectCharset(body, contentType).codec));
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace common
