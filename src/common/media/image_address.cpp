/*
 * Finds the address of a picture behind lazy-loading markup. firstImageAttributes pulls the
 * attributes of the first <img> out of an HTML fragment with regular expressions, and
 * pictureAddress picks among srcset, the lazy data attributes and src. droppedPictureAddress joins
 * the two for a drag and drop, resolving against the dropped address and keeping the dropped text
 * unless the result is an http or https address.
 */
#include "common/media/image_address.h"

#include <QRegularExpression>

namespace common {

namespace {

bool isRealAddress(const QString &v)
{
    // Trimmed, and a data: or javascript: address in any letter case counts as none, so a
    // placeholder in a lazy attribute is passed over.
    const QString t = v.trimmed();
    return !t.isEmpty() && !t.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)
        && !t.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

QString absolute(const QString &v, const QUrl &base)
{
    const QUrl u(v.trimmed());
    // Without a valid base the address stays as written, possibly relative.
    return (base.isValid() ? base.resolved(u) : u).toString();
}

} // namespace

QString largestSrcsetCandidate(const QString &srcset)
{
    QString best;
    double bestWidth = -1;
    double bestDensity = -1;
    // "a.jpg 480w, b.jpg 800w" or "a.jpg, b.jpg 2x": an address, then an optional descriptor.
    const QStringList candidates = srcset.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &c : candidates) {
        const QStringList parts = c.simplified().split(QLatin1Char(' '));
        const QString url = parts.value(0);
        if (!isRealAddress(url)) {
            continue;
        }
        const QString d = parts.value(1);
        bool ok = false;
        // The descriptor's last letter is cut before parsing, so "800w" reads 800 and "2x" reads
        // 2; a bare address counts as density 1, and a descriptor that does not parse drops its
        // candidate.
        const double value = d.isEmpty() ? 1.0 : d.left(d.size() - 1).toDouble(&ok);
        if (!d.isEmpty() && !ok) {
            continue;
        }
        if (d.endsWith(QLatin1Char('w'))) {
            if (value > bestWidth) {
                bestWidth = value;
                best = url;
            }
        } else if (bestWidth < 0 && value > bestDensity) {
            bestDensity = value;
            best = url;
        }
    }
    return best;
}

QString pictureAddress(const QHash<QString, QString> &attributes, const QUrl &base)
{
    const QString fromSet = largestSrcsetCandidate(attributes.value(QStringLiteral("srcset")));
    if (!fromSet.isEmpty()) {
        return absolute(fromSet, base);
    }
    for (const char *name : kLazyImageAttributes) {
        const QString v = attributes.value(QLatin1String(name));
        if (isRealAddress(v)) {
            return absolute(v, base);
        }
    }
    const QString src = attributes.value(QStringLiteral("src"));
    // src is the last resort and only needs to be non-blank.
    return src.trimmed().isEmpty() ? QString() : absolute(src, base);
}

QHash<QString, QString> firstImageAttributes(const QString &html)
{
    QHash<QString, QString> out;
    static const QRegularExpression img(QStringLiteral(R"re(<img\b([^>]*)>)re"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    if (!m.hasMatch()) {
        return out;
    }
    // A value is taken double-quoted, single-quoted or unquoted; a name without "=" is not
    // matched.
    static const QRegularExpression attr(QStringLiteral(R"re(([\w:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    auto it = attr.globalMatch(m.captured(1));
    while (it.hasNext()) {
        const QRegularExpressionMatch a = it.next();
        QString value = a.captured(2);
        // Only one of the three value groups takes part in a match; the others give null strings.
        if (value.isNull()) {
            value = a.captured(3);
        }
        if (value.isNull()) {
            value = a.captured(4);
        }
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // A repeated attribute name keeps its last value.
        out.insert(a.captured(1).toLower(), value);
    }
    return out;
}

QString droppedPictureAddress(const QString &text, const QString &html)
{
    if (html.isEmpty()) {
        return text;
    }
    // The dropped text serves as the base, so a relative srcset or data-src address becomes
    // absolute against it.
    const QString real = pictureAddress(firstImageAttributes(html), QUrl(text));
    const bool web = real.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                     || real.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return web ? real : text;
}

} // namespace common
