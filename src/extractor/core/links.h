#pragma once

#include "common/web/web_view.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tendril::core {

// The base path of an address, one segment per element, the first one carrying the scheme
// and host ("http://host/b/c.html" gives "http://host", "b").
QStringList SplitBasePath(const QString &url);

// An absolute address for href against the base segments. Climbs one level for "../" only;
// the result is at most 1024 characters. An http or https address is kept as it is; one
// that begins "//" takes the scheme of the base.
QString ResolveLink(const QString &href, const QStringList &baseSegments);

// The fast engine shows each page from a local copy, so the browser resolves the page's
// relative links against that copy's folder. This gives the relative form back ("2.html",
// "../2.html", "/2.html") for ResolveLink; any other address is returned unchanged.
QString unresolveLocalCopyLink(const QString &href, const QString &copyFolder);

// Where the fast engine goes for a next-page link: an http or https address (any letter
// case) as it stands, uncut; a link into the local copy or a relative one resolved against
// the base segments.
QString nextPageAddress(const QString &href, const QStringList &baseSegments, const QString &copyFolder);

// The first link whose HTML or text holds name; -1 when none does or name is empty.
qsizetype findNextLink(const QList<common::LinkInfo> &links, const QString &name);

// The address without its fragment: the page it names.
QString pageKey(const QString &url);

// "file:///" and the path with "\" turned into "/"; a path that already starts at the root
// gets "file://" only.
QString fileAddress(const QString &path);

} // namespace tendril::core
