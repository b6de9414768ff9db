#pragma once

#include "common/extract/page_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// Who wrote a page and when, as far as the page says so.
//
// The page's own declarations come first: the <meta> names that publishing systems, Open
// Graph (articles and the novel sites' og:novel:*), Dublin Core and schema.org use for an
// author and a publication date. Where they are missing, the lines a reader sees around the
// headline are read: a byline ("作者：…", "文／…", "By …") and a date in the common Chinese and
// English forms. Only the lines next to the headline count, so the date in a site's top bar
// or a list of other articles never passes for the article's.
namespace common::extract {

// A date as "YYYY-MM-DD", or "YYYY-MM-DD HH:MM" when the time is given; "" when the text
// holds no plausible date.
QString dateIn(QStringView text);
// The name after a byline's label ("作者：天蚕土豆  更新时间…" gives "天蚕土豆"); "" when the
// line is no byline.
QString authorIn(QStringView line);

QString authorFromMeta(const QList<MetaEntry> &meta);
QString dateFromMeta(const QList<MetaEntry> &meta);

struct Byline {
    QString author;
    QString date;
};

// The byline among the lines around the headline: lines[headline] is the headline itself
// (-1 when the page has none, and then only the meta declarations count).
Byline bylineOf(const QList<MetaEntry> &meta, const QStringList &lines, qsizetype headline);

} // namespace common::extract
