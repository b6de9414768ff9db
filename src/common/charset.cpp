/*
 * Picks the decoder for a fetched page's bytes and decodes them. detectPageCharset tries its
 * sources in a fixed order: byte order mark, the Content-Type charset, the first usable <meta>
 * charset, then a UTF-8 validity check with GB18030 as the last choice. Each label it finds passes
 * through decoderForCharset, which folds the GB family into GB18030 and rejects names
 * QStringDecoder cannot use.
 */
#include "common/charset.h"

#include "common/http_client.h"

#include <QStringDecoder>

namespace common {

namespace {

// Only this many leading bytes are searched for <meta>, so a declaration further into the page is
// ignored.
constexpr qsizetype kMetaScanLimit = 64 * 1024;

QByteArray bomCharset(const QByteArray &body)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        return "UTF-8";
    }
    if (body.startsWith("\xFF\xFE")) {
        return "UTF-16LE";
    }
    if (body.startsWith("\xFE\xFF")) {
        return "UTF-16BE";
    }
    return {};
}

// The first <meta> that names a known charset, in either form:
// <meta charset="utf-8"> or <meta http-equiv=Content-Type content="text/html; charset=gbk">.
QByteArray metaCharset(const QByteArray &body)
{
    const QByteArray head = body.left(kMetaScanLimit).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        const qsizetype end = head.indexOf('>', at);
        const QByteArray tag = head.mid(at, end < 0 ? -1 : end - at);
        // Stepping past "<meta" before any continue keeps the next indexOf from finding the same
        // tag again.
        at += 5;
        qsizetype cs = tag.indexOf("charset");
        if (cs < 0) {
            continue;
        }
        cs += 7;
        while (cs < tag.size() && (tag[cs] == ' ' || tag[cs] == '=')) {
            ++cs;
        }
        while (cs < tag.size() && (tag[cs] == '"' || tag[cs] == '\'')) {
            ++cs;
        }
        qsizetype stop = cs;
        while (stop < tag.size() && !QByteArrayView(" \"';/>\t\r\n").contains(tag[stop])) {
            ++stop;
        }
        // An unknown name does not end the search; a later <meta> may still name a usable charset.
        const QByteArray decoder = decoderForCharset(tag.mid(cs, stop - cs));
        if (!decoder.isEmpty()) {
            return decoder;
        }
    }
    return {};
}

bool isValidUtf8(const QByteArray &body)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = d.decode(body);
    Q_UNUSED(text);
    return !d.hasError();
}

} // namespace

QByteArray decoderForCharset(const QByteArray &label)
{
    const QByteArray l = label.trimmed().toLower();
    if (l.isEmpty()) {
        return {};
    }
    if (l == "gb2312" || l == "gbk" || l == "gb18030" || l == "gb_2312-80" || l == "x-gbk" || l == "cp936" ||
        l == "windows-936" || l == "chinese" || l == "csgb2312") {
        return "GB18030";
    }
    if (l == "utf8" || l == "utf-8") {
        return "UTF-8";
    }
    if (l == "unicode") {
        return "UTF-16LE";
    }
    // Any other label is returned in lower case, but only when QStringDecoder accepts the name.
    if (QStringDecoder(l.constData()).isValid()) {
        return l;
    }
    return {};
}

QByteArray detectPageCharset(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray cs = bomCharset(body);
    if (cs.isEmpty()) {
        cs = decoderForCharset(HttpClient::charsetOf(contentType));
    }
    if (cs.isEmpty()) {
        cs = metaCharset(body);
    }
    if (cs.isEmpty()) {
        cs = isValidUtf8(body) ? QByteArray("UTF-8") : QByteArray("GB18030");
    }
    return cs;
}

QString decodePage(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray cs = detectPageCharset(body, contentType);
    QStringDecoder d(cs.constData(), QStringDecoder::Flag::Stateless);
    if (!d.isValid()) {
        // If the chosen name still gives no valid decoder, GB18030 is used, the same as for bytes
        // that are not UTF-8.
        d = QStringDecoder("GB18030", QStringDecoder::Flag::Stateless);
    }
    QString text = d.decode(body);
    // A UTF-8 or UTF-16 mark decodes to U+FEFF; it is removed so the text starts with the page's
    // first character.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace common
