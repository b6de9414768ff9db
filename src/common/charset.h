#pragma once

#include <QByteArray>
#include <QString>

// Which charset a fetched page is written in, and its text.
namespace common {

// The decoder name for a charset label, letter case ignored; the GB2312/GBK family maps to its
// superset GB18030. "" for an empty or unknown label.
QByteArray decoderForCharset(const QByteArray &label);

// The charset of a page: a byte order mark, else the Content-Type charset, else a <meta>
// declaration (charset=name, quoted or not), else UTF-8 when the bytes are valid UTF-8,
// else GB18030. Always a usable decoder name.
QByteArray detectPageCharset(const QByteArray &body, const QByteArray &contentType = {});

// The page's text in its charset; a byte order mark is not part of the text.
QString decodePage(const QByteArray &body, const QByteArray &contentType = {});

} // namespace common
