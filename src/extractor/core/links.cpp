/*
 * Turns hrefs into absolute addresses. SplitBasePath breaks a page address into segments, with the
 * scheme and host on the first, and ResolveLink joins an href onto those segments.
 * unresolveLocalCopyLink first strips the local copy's file: folder from links the browser
 * resolved against it, and nextPageAddress chains the two steps for the fast engine.
 */
#include "extractor/core/links.h"

#include "common/net/web_address.h"

#include <QDir>
#include <QUrl>

namespace tendril::core {

namespace {

QString trimHalfWidth(const QString &s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    // Only U+0020 is stripped; tabs, line breaks and full-width spaces stay.
    while (a < b && s[a] == QChar(u' ')) {
        ++a;
    }
    while (b > a && s[b - 1] == QChar(u' ')) {
        --b;
    }
    return s.mid(a, b - a);
}

constexpr qsizetype kMaxAddress = 1024;

} // namespace

QStringList SplitBasePath(const QString &url)
{
    QString u = trimHalfWidth(url);
    QString scheme;
    if (u.startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) {
        const qsizetype at = u.indexOf(QStringLiteral("://"));
        if (at >= 0) {
            scheme = u.left(at + 3);
            u = u.mid(at + 3);
        }
    }
    if (u.endsWith(QChar(u'/'))) {
        u.chop(1);
    }
    QStringList segments = u.split(QChar(u'/'));
    if (segments.size() > 1 && segments.last().contains(QChar(u'.'))) {
        segments.removeLast();
    }
    segments.first().prepend(scheme);
    return segments;
}

QString ResolveLink(const QString &href, const QStringList &baseSegments)
{
    const QString h = trimHalfWidth(href);
    auto prefix = [&](qsizetype count) {
        QString out;
        for (qsizetype i = 0; i < count && i < baseSegments.size(); ++i) {
            out += baseSegments.at(i);
            out += QChar(u'/');
        }
        return out;
    };
    QString out;
    if (h.startsWith(QStringLiteral("./"))) {
        out = prefix(baseSegments.size()) + h.mid(2);
    } else if (h.startsWith(QStringLiteral("../"))) {
        out = prefix(baseSegments.size() - 1) + h.mid(3);
    } else if (h.startsWith(QStringLiteral("//"))) {
        const QString first = baseSegments.isEmpty() ? QString() : baseSegments.first();
        const qsizetype colon = first.indexOf(QStringLiteral("://"));
        out = (colon < 0 ? QStringLiteral("http:") : first.left(colon + 1)) + h;
    } else if (h.startsWith(QChar(u'/'))) {
        out = prefix(1) + h.mid(1);
    } else if (common::isWebAddress(h)) {
        out = h;
    } else {
        out = prefix(baseSegments.size()) + h;
    }
    return out.left(kMaxAddress);
}

QString unresolveLocalCopyLink(const QString &href, const QString &copyFolder)
{
    if (!href.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        return href;
    }
    auto folderUrl = [](const QString &folder) {
        QString s = QUrl::fromLocalFile(QDir::cleanPath(folder)).toString(QUrl::FullyEncoded);
        if (!s.endsWith(QChar(u'/'))) {
            s += QChar(u'/');
        }
        return s;
    };
    const QString here = folderUrl(copyFolder);
    if (href.startsWith(here)) {
        return href.mid(here.size());
    }
    QDir parent(copyFolder);
    if (parent.cdUp()) {
        const QString up = folderUrl(parent.absolutePath());
        if (up != QStringLiteral("file:///") && href.startsWith(up)) {
            return QStringLiteral("../") + href.mid(up.size());
        }
    }
    // Anything else was written from the root of the site.
    const QUrl u(href);
    QString rest = u.path(QUrl::FullyEncoded);
    if (u.hasQuery()) {
        rest += QChar(u'?') + u.query(QUrl::FullyEncoded);
    }
    if (u.hasFragment()) {
        rest += QChar(u'#') + u.fragment(QUrl::FullyEncoded);
    }
    return rest.isEmpty() ? QStringLiteral("/") : rest;
}

QString nextPageAddress(const QString &href, const QStringList &baseSegments, const QString &copyFolder)
{
    const QString h = trimHalfWidth(href);
    if (common::isWebAddress(h)) {
        return h;
    }
    return ResolveLink(unresolveLocalCopyLink(h, copyFolder), baseSegments);
}

qsizetype findNextLink(const QList<common::LinkInfo> &links, const QString &name)
{
    if (name.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        const common::LinkInfo &l = links.at(i);
        if (l.innerHTML.contains(name) || l.innerText.contains(name)) {
            return i;
        }
    }
    return -1;
}

QString pageKey(const QString &url)
{
    // Cuts at the first "#", so "a.html#p2" and "a.html" count as one page.
    const qsizetype hash = url.indexOf(QChar(u'#'));
    return hash < 0 ? url : url.left(hash);
}

QString fileAddress(const QString &path)
{
    QString p = path;
    p.replace(QChar(u'\\'), QChar(u'/'));
    return p.startsWith(QChar(u'/')) ? QStringLiteral("file://") + p : QStringLiteral("file:///") + p;
}

} // namespace tendril::core
