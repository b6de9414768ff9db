#pragma once

#include "common/extract/page_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The main text of a page: the article or chapter a reader came for, without menus, lists of
// links, comments, ads and hidden junk.
namespace common::extract {

struct NextLink {
    QString url;  // absolute
    QString text; // the link's visible text
    bool relNext = false; // marked rel="next" by the page itself
};

struct MainText {
    QString title; // the page title without the site's name and the like
    QString text;  // one paragraph per line, lines joined by CR LF; "" when the page has none
    QList<NextLink> nextLinks; // the page's next-page links, the likeliest first
};

// HTML bytes in any charset (byte order mark, <meta> declaration, else UTF-8 when valid,
// else GB18030) and the page's address (for relative links). Never fails: a page without
// text gives an empty text.
MainText extractMainText(const QByteArray &html, const QString &url);
MainText extractMainText(const QString &html, const QString &url);
// A page model captured from the browser or parsed before.
MainText extractMainText(const PageModel &page);

} // namespace common::extract
