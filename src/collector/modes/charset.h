#pragma once

#include <QByteArray>
#include <QString>

// Bytes to text in a charset named as HTML and MIME name them, and finding the charset of a
// fetched page. Nothing here keeps state between calls.
namespace quillmoss::modes {

// The codec for a charset name, compared without regard to case: "unicode" is UTF-16LE, the
// GB2312 and GBK families decode as their superset GB18030 (pages labelled gb2312 commonly hold
// GBK characters). "" for an empty or unknown name.
QByteArray codecForCharset(const QString &name);

// Decodes content in the named charset; a leading byte order mark is not part of the text.
// "" on an invalid name.
QString EncodingConvertor(const QByteArray &content, const QString &encoding);

// The charset of a page.
struct PageCharset {
    QString name;       // as the page or the server names it, cleaned ("gb2312"); "" when guessed
    QByteArray codec;   // what the bytes are decoded with
    QString source;     // "meta", "header", "bom", "utf-8" or "fallback"
};

// The charset declared in the page ("charset=" followed by a name, quoted or not, in any
// letter case); the first declaration that names a known charset wins. "" when none does.
QString declaredCharset(const QByteArray &body);

// The charset to decode a page with: its declaration, else the Content-Type charset, else a
// byte order mark, else UTF-8 when the bytes are valid UTF-8, else GB18030.
PageCharset detectCharset(const QByteArray &body, const QByteArray &contentType);

// Turns decimal character references of five digits ("&#20013;") into the characters they name.
// Anything else, an "&" included, is copied as it is.
QString ascii2gbk(const QString &asctxt);

} // namespace quillmoss::modes
