/*
 * Finds a page's author and publication date. Meta entries are tried first, in a fixed order of
 * keys; then short lines near the headline fill whatever is still empty. bylineOf ties these
 * together, while dateIn and authorIn read single strings, so the same parsers serve both meta
 * content and page lines. Dates always come out as "YYYY-MM-DD", with " HH:MM" added when a valid
 * time was found.
 */
#include "common/extract/page_metadata.h"

#include <QDate>
#include <QRegularExpression>

namespace common::extract {

namespace {

// How far from the headline a byline may stand, in lines.
constexpr qsizetype kBefore = 2;
constexpr qsizetype kAfter = 6;
// Longer than this a name is a sentence, not a byline.
constexpr qsizetype kMaxNameChars = 40;

// Returns "" for a year outside 1900–2200 or an impossible day such as February 30. The time is
// appended only when an hour was captured and both parts are in range: (2024, 3, 5, "9", "07")
// gives "2024-03-05 09:07", while hour "25" keeps just the date.
QString dateOf(int y, int m, int d, const QString &hour, const QString &minute)
{
    if (y < 1900 || y > 2200 || !QDate::isValid(y, m, d)) {
        return {};
    }
    QString out = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    if (!hour.isEmpty()) {
        const int h = hour.toInt();
        const int mi = minute.toInt();
        if (h < 24 && mi < 60) {
            out += QStringLiteral(" %1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0'));
        }
    }
    return out;
}

// Compares only the first three letters, lowercased, so "March", "Mar" and "mar" all give 3; a
// word that names no month gives 0.
int monthOf(QStringView name)
{
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(months.indexOf(name.left(3).toString().toLower())) + 1;
}

// The name after a label, up to what follows it on the same line (another field, a date, a
// separator).
QString nameAfter(QStringView rest)
{
    // The name ends at the first of these: two spaces, a separator or bracket, another field's
    // label (after spaces or before a colon), or the start of a year. So "张三 发布时间：2024-01-01"
    // gives "张三".
    static const QRegularExpression end(
        QStringLiteral("\\s{2,}|[|｜丨/／·•,，;；\\[\\]【】()（）]|\\s+(?:发布|更新|时间|日期|来源|字数|点击|阅读|类别|分类|状态)|"
                       "(?:发布|更新|时间|日期|来源|字数|点击|阅读|类别|分类|状态)[：:]|\\d{4}\\s*[-/.年]"));
    QString name = rest.toString().trimmed();
    const QRegularExpressionMatch m = end.match(name);
    if (m.hasMatch()) {
        name.truncate(m.capturedStart());
    }
    name = name.trimmed();
    // Nothing left, or more than kMaxNameChars, means no name.
    if (name.isEmpty() || name.size() > kMaxNameChars) {
        return {};
    }
    return name;
}

} // namespace

QString dateIn(QStringView text)
{
    // Matches a four-digit year, month and day joined by -, /, . or 年/月, with an optional 日 and an
    // optional HH:MM (optionally after T). The lookarounds stop digits of a longer number from
    // counting. Only the first match is used: if it is not a valid date the result is "" and the
    // English forms are not tried.
    static const QRegularExpression numeric(QStringLiteral(
        "(?<!\\d)(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})(?!\\d)\\s*日?(?:\\s*T?\\s*(\\d{1,2})[:：](\\d{2}))?"));
    const QRegularExpressionMatch m = numeric.match(text);
    if (m.hasMatch()) {
        return dateOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4), m.captured(5));
    }
    // "March 5, 2024", "Mar. 5 2024", "5 March 2024".
    static const QRegularExpression monthFirst(
        QStringLiteral("\\b([A-Z][a-z]{2,8})\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})\\b"));
    static const QRegularExpression dayFirst(QStringLiteral("\\b(\\d{1,2})\\s+([A-Z][a-z]{2,8})\\.?,?\\s+(\\d{4})\\b"));
    QRegularExpressionMatch e = monthFirst.match(text);
    // The capitalised word must be a month by its prefix, so "Monday 5 2024" is rejected here.
    if (e.hasMatch() && monthOf(e.capturedView(1)) > 0) {
        return dateOf(e.captured(3).toInt(), monthOf(e.capturedView(1)), e.captured(2).toInt(), {}, {});
    }
    e = dayFirst.match(text);
    if (e.hasMatch() && monthOf(e.capturedView(2)) > 0) {
        return dateOf(e.captured(3).toInt(), monthOf(e.capturedView(2)), e.captured(1).toInt(), {}, {});
    }
    return {};
}

QString authorIn(QStringView line)
{
    // The label must open the line or follow a space or a bar, so a label buried inside a word
    // does not count.
    static const QRegularExpression chinese(QStringLiteral("(?:^|\\s|[|｜丨])(?:作\\s*者|撰\\s*文|文\\s*[／/]|作者名)\\s*[：:]?\\s*"));
    static const QRegularExpression english(
        QStringLiteral("^(?:by|written by|author[:：])\\s+(.+)$"), QRegularExpression::CaseInsensitiveOption);
    // Whitespace is collapsed first; a line still over 120 characters is prose, not a byline.
    const QString t = line.toString().simplified();
    if (t.size() > 120) {
        return {};
    }
    QRegularExpressionMatch m = chinese.match(t);
    if (m.hasMatch()) {
        return nameAfter(QStringView(t).mid(m.capturedEnd()));
    }
    m = english.match(t);
    if (m.hasMatch()) {
        QString name = nameAfter(m.capturedView(1));
        // "By the way …" is a sentence: a name is a few words, each capitalised.
        static const QRegularExpression person(QStringLiteral("^[A-Z][\\w'.-]*(?:\\s+(?:and\\s+)?[A-Z][\\w'.-]*){0,4}$"));
        return person.match(name).hasMatch() ? name : QString();
    }
    return {};
}

QString authorFromMeta(const QList<MetaEntry> &meta)
{
    // The outer loop runs over keys, so an earlier key wins wherever it stands in the page. Keys
    // are compared exactly.
    static const QStringList keys = {QStringLiteral("og:novel:author"), QStringLiteral("author"),
                                     QStringLiteral("article:author"), QStringLiteral("og:article:author"),
                                     QStringLiteral("book:author"), QStringLiteral("dc.creator"),
                                     QStringLiteral("dcterms.creator"), QStringLiteral("byl"),
                                     QStringLiteral("parsely-author"), QStringLiteral("sailthru.author")};
    for (const QString &key : keys) {
        for (const MetaEntry &e : meta) {
            if (e.key != key || e.content.isEmpty()) {
                continue;
            }
            QString name = e.content;
            // A profile address names nobody a reader would know.
            if (name.startsWith(QStringLiteral("http://")) || name.startsWith(QStringLiteral("https://"))) {
                continue;
            }
            // Strips a leading "By " so that "By Jane Doe" yields "Jane Doe".
            if (name.startsWith(QStringLiteral("By "), Qt::CaseInsensitive)) {
                name = name.mid(3).trimmed();
            }
            if (!name.isEmpty() && name.size() <= kMaxNameChars) {
                return name;
            }
        }
    }
    return {};
}

QString dateFromMeta(const QList<MetaEntry> &meta)
{
    // Same priority rule as for authors. An entry whose content holds no parseable date is
    // skipped, and later entries and keys are still tried.
    static const QStringList keys = {
        QStringLiteral("article:published_time"), QStringLiteral("og:article:published_time"),
        QStringLiteral("datepublished"), QStringLiteral("pubdate"), QStringLiteral("publishdate"),
        QStringLiteral("publish-date"), QStringLiteral("publication_date"), QStringLiteral("dc.date.issued"),
        QStringLiteral("dcterms.issued"), QStringLiteral("dc.date"), QStringLiteral("dcterms.date"),
        QStringLiteral("parsely-pub-date"), QStringLiteral("sailthru.date"), QStringLiteral("og:release_date"),
        QStringLiteral("date")};
    for (const QString &key : keys) {
        for (const MetaEntry &e : meta) {
            if (e.key == key) {
                const QString d = dateIn(e.content);
                if (!d.isEmpty()) {
                    return d;
                }
            }
        }
    }
    return {};
}

Byline bylineOf(const QList<MetaEntry> &meta, const QStringList &lines, qsizetype headline)
{
    // Meta values come first; lines are read only to fill a field that is still empty.
    Byline b{authorFromMeta(meta), dateFromMeta(meta)};
    // A headline index out of range (such as -1 for none) leaves the meta values alone.
    if (headline < 0 || headline >= lines.size()) {
        return b;
    }
    const qsizetype from = std::max<qsizetype>(0, headline - kBefore);
    const qsizetype to = std::min(lines.size(), headline + kAfter + 1);
    // Nearest first: after the headline, then before it.
    QList<qsizetype> order;
    for (qsizetype i = headline + 1; i < to; ++i) {
        order.append(i);
    }
    for (qsizetype i = headline - 1; i >= from; --i) {
        order.append(i);
    }
    for (qsizetype i : order) {
        const QString &line = lines.at(i);
        // A long line is the text itself: a date inside a sentence is not the page's.
        if (line.size() > 120) {
            continue;
        }
        // Each field takes the first value found in nearest-first order; a later line never
        // replaces it.
        if (b.author.isEmpty()) {
            b.author = authorIn(line);
        }
        if (b.date.isEmpty()) {
            b.date = dateIn(line);
        }
    }
    return b;
}

} // namespace common::extract
