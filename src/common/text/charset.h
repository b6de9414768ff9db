#pragma once

#include <QByteArray>
#include <QString>

// Which charset a fetched page is written in, and its text. One detection serves every
// program, so a page decodes the same whichever way it was fetched.
namespace common {

// The codec for a charset name as HTML and MIME write it, compared without regard to case:
// "unicode" is UTF-16LE, the GB2312 and GBK families decode as their superset GB18030
// (pages labelled gb2312 commonly hold GBK characters), Big5 as Big5-HKSCS, US-ASCII and
// Latin-1 as windows-1252, as browsers read them. "" for an empty or unknown name.
QByteArray codecForCharset(const QString &name);

// Decodes content in the named charset; a leading byte order mark is not part of the text.
// "" on an invalid name.
QString EncodingConvertor(const QByteArray &content, const QString &encoding);

// The charset of a page.
struct PageCharset {
    QString name;       // as the page or the server names it, cleaned ("gb2312"); "" when guessed
    QByteArray codec;   // what the bytes are decoded with
    QString source;     // "bom", "header", "meta", "utf-8" or "fallback"
};

// The charset declared in the page ("charset=" followed by a name, quoted or not, in any
// letter case); the first declaration that names a known charset wins. "" when none does.
QString declaredCharset(const QByteArray &body);

// The charset to decode a page with, in the order browsers use: a byte order mark, else the
// Content-Type charset, else the page's declaration, else UTF-8 when the bytes are valid
// UTF-8, else GB18030. Names that no decoder knows are passed over.
PageCharset detectCharset(const QByteArray &body, const QByteArray &contentType);

// The page's text in the charset detectCharset finds; a byte order mark is not part of it.
QString decodePage(const QByteArray &body, const QByteArray &contentType = {});

// A whole text's bytes in the named decoder: nothing is kept back for a next call, and a
// sequence cut off at the end shows as U+FFFD. "" for an unknown decoder name.
QString decodeWhole(QByteArrayView bytes, const char *decoder);

} // namespace common
