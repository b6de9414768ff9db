#pragma once

#include "common/extract/page_model.h"

#include <QByteArray>
#include <QString>

// The page model from HTML without a browser, through a full HTML5 parser (gumbo).
namespace common::extract {

// Bytes in the page's charset (byte order mark, <meta> declaration, else UTF-8 when valid,
// else GB18030); invalid sequences become U+FFFD.
PageModel modelFromHtml(const QByteArray &bytes, const QString &url);
PageModel modelFromHtml(const QString &html, const QString &url);

} // namespace common::extract
