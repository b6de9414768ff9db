#pragma once

#include "common/extract/page_model.h"

#include <QByteArray>
#include <QString>

// The page model from HTML without a browser: the page is parsed as a stream (libxml2's HTML
// parser) and read as a browser reads it where the two differ (see html_model.cpp).
namespace common::extract {

// Bytes in the page's charset (byte order mark, <meta> declaration, else UTF-8 when valid,
// else GB18030); invalid sequences become U+FFFD.
PageModel modelFromHtml(const QByteArray &bytes, const QString &url);
PageModel modelFromHtml(const QString &html, const QString &url);

} // namespace common::extract
