/*
 * Finds the further pages of one chapter that is split over several pages, and tidies the text
 * joined from them. pageLinks turns the page model's visible anchors into absolute links without
 * fragments. continuationPageNumber decides whether an address is a numbered page of the chapter's
 * address. chapterContinuation uses it to pick the next page to read, skipping pages already read
 * or refused. The remaining public functions clean the joined text of "chapter goes on" notices,
 * arrow lines, a repeated leading heading and page numbers in titles.
 */
#include "common/extract/chapter_pages.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace common::extract {

namespace {

// Pages are compared by this key, so "a#x" and "a" count as the same page.
QString keyOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString keyOf(const QString &address)
{
    return keyOf(QUrl(address));
}

bool hiddenTag(Tag t)
{
    switch (t) {
    case Tag::Head: case Tag::Script: case Tag::Style: case Tag::Template: case Tag::Noscript: case Tag::Title:
        return true;
    default:
        return false;
    }
}

// A node is visible only when its parent's entry, set earlier in this walk, is visible and the
// node is neither hidden by style nor one of the hidden tags.
QList<bool> visibility(const PageModel &page)
{
    QList<bool> visible(page.nodes.size());
    for (qsizetype i = 0; i < page.nodes.size(); ++i) {
        const PageNode &node = page.nodes.at(i);
        const bool parentVisible = node.parent < 0 || visible.at(node.parent);
        visible[i] = parentVisible && !(node.hidden & HiddenByStyle) && !hiddenTag(node.tag);
    }
    return visible;
}

// Links that name the next chapter or article: never a further page of this one.
bool namesNextChapter(const QString &text)
{
    // Example: "下一章" and "下章" both match, because 一 is optional.
    static const QRegularExpression re(
        QStringLiteral("下一?[章节節回篇卷]|后一[章节回篇]|next\\s+(chapter|article|post|episode)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

bool namesNextPage(const QString &text, const QString &userWord)
{
    // The pattern is anchored for English ("next", "next page") and for a lone run of arrows, so
    // "next" in the middle of a text does not count.
    static const QRegularExpression re(
        QStringLiteral("下一页|下页|下一頁|下頁|后一页|继续阅读|^next(\\s+page)?\\b|^[>›»]+$"),
        QRegularExpression::CaseInsensitiveOption);
    // The site's own next-page word is matched at any text length.
    if (!userWord.isEmpty() && text.contains(userWord)) {
        return true;
    }
    // The built-in words count only in short texts, so a long link text that merely mentions 下一页
    // is not taken as a next-page link.
    return text.size() <= 30 && re.match(text).hasMatch();
}

// The page-number parameters of a query.
bool isPageParameter(const QString &name)
{
    static const QStringList names = {QStringLiteral("page"),   QStringLiteral("p"),       QStringLiteral("pn"),
                                      QStringLiteral("pg"),     QStringLiteral("pageno"),  QStringLiteral("page_no"),
                                      QStringLiteral("pagenum"), QStringLiteral("pageindex"), QStringLiteral("part")};
    return names.contains(name.toLower());
}

int pageNumber(const QString &digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Page 1 is the chapter itself, so only 2 to 9999 count as further pages; 0 means no page.
    return ok && n >= 2 && n <= 9999 ? n : 0;
}

// A page number added as a query parameter to the same path: the queries differ in that
// parameter alone.
int queryPageNumber(const QUrl &chapter, const QUrl &address)
{
    // Example: chapter ?id=5, address ?id=5&page=3 gives 3. With address ?id=6&page=3 the changed
    // id is no page parameter, so the result is 0. Two new or changed parameters also give 0.
    const QList<QPair<QString, QString>> a = QUrlQuery(chapter).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> b = QUrlQuery(address).queryItems(QUrl::FullyDecoded);
    int found = 0;
    for (const auto &item : b) {
        if (a.contains(item)) {
            continue;
        }
        if (found || !isPageParameter(item.first)) {
            return 0;
        }
        found = pageNumber(item.second);
        if (!found) {
            return 0;
        }
    }
    // Nothing of the chapter's own query may go but a page parameter that named its first page
    // (?p=123 names a post, and ?p=124 is another one).
    for (const auto &item : a) {
        // Example: chapter ?id=5&page=1 and address ?id=5&page=2 give 2, because the dropped
        // page=1 named the first page.
        if (!b.contains(item)
            && (!isPageParameter(item.first) || (!item.second.isEmpty() && item.second != u"0" && item.second != u"1"))) {
            return 0;
        }
    }
    return found;
}

const QRegularExpression &noticePattern()
{
    static const QRegularExpression re(QStringLiteral(
        "本[章节節篇页頁]\\s*(?:尚|还)?\\s*未完|(?:点击|点|请)?(?:下一页|下页|下一頁)\\s*(?:继续|繼續)|请翻页|請翻頁|"
        "翻页继续"));
    return re;
}

// A notice glued to the end of a paragraph, in brackets or after the sentence's end:
// "……他走了。（本章未完，请翻页）".
const QRegularExpression &trailingNotice()
{
    // Either a bracketed notice or one following a sentence end, at most 24 further characters,
    // optional trailing arrows, and nothing after it up to the line's end.
    static const QRegularExpression re(QStringLiteral(
        "(?:\\s*[（(【\\[<《]\\s*%1[^（(【\\[）)】\\]]{0,24}[）)】\\]>》]|(?<=[。！？!?”」…])\\s*(?:-*>+)?\\s*%1[^（(【\\[）)】\\]]{0,24})"
        "\\s*(?:-*>+|[>»→]+)?\\s*$")
            .arg(QStringLiteral("(?:本[章节節篇]\\s*(?:尚|还)?\\s*未完|(?:请)?(?:点击|点)?下一页继续)")));
    return re;
}

// A line of arrows and dashes only: what is left of "-->>" navigation prompts.
bool onlyArrows(QStringView line)
{
    bool any = false;
    for (QChar c : line) {
        if (c.isSpace()) {
            continue;
        }
        if (c != u'-' && c != u'>' && c != u'»' && c != u'→' && c != u'》' && c != u'=' && c != u'—') {
            return false;
        }
        any = true;
    }
    // At least one arrow-like character is required, so a line of dashes alone, such as "———",
    // stays in the text.
    return any && (line.contains(u'>') || line.contains(u'»') || line.contains(u'→') || line.contains(u'》'));
}

// A page number in a title: "（2/3）", "(第2页)", "[2]" anywhere, "第2页" or " 2/3" at its end.
const QRegularExpression &pageNumberPattern()
{
    // Example: "第三章（2/3）", "第三章 第2页" and "第三章 2/3" all lose their page part.
    static const QRegularExpression re(QStringLiteral(
        "\\s*[（(\\[【]\\s*(?:第\\s*)?\\d{1,4}\\s*(?:/\\s*\\d{1,4}\\s*)?(?:页|頁)?\\s*[）)\\]】]"
        "|[\\s_-]*第\\s*\\d{1,4}\\s*(?:/\\s*\\d{1,4}\\s*)?(?:页|頁)\\s*$|\\s+\\d{1,4}\\s*/\\s*\\d{1,4}\\s*$"));
    return re;
}

bool isBlankOrPunctuation(QStringView line)
{
    return std::none_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Example: "第一章 风起（2/3）" gives "第一章风起", so one heading matches its other pages and its spacing
// variants.
QString headingKey(const QString &line)
{
    QString t = withoutPageNumber(line);
    t.remove(QRegularExpression(QStringLiteral("\\s+")));
    return t;
}

} // namespace

QList<PageLink> pageLinks(const PageModel &page)
{
    QList<PageLink> out;
    const QList<bool> visible = visibility(page);
    const QUrl self(page.url);
    // A base href is resolved against the page's own address before the links are resolved against
    // it.
    const QUrl base = page.baseHref.isEmpty() ? self : self.resolved(QUrl(page.baseHref));
    for (qsizetype i = 0; i < page.nodes.size(); ++i) {
        const PageNode &node = page.nodes.at(i);
        if (node.tag != Tag::A || !visible.at(i)) {
            continue;
        }
        const auto a = page.attrsOf(i);
        // Empty hrefs and links to anchors within the page are left out.
        if (!a || a->href.trimmed().isEmpty() || a->href.startsWith(u'#')) {
            continue;
        }
        const QUrl target = base.resolved(QUrl(a->href.trimmed()));
        const QString scheme = target.scheme().toLower();
        if (!target.isValid() || target.isRelative() || (scheme != u"http" && scheme != u"https" && scheme != u"file")) {
            continue; // javascript:, mailto: and the like
        }
        PageLink link;
        link.url = keyOf(target);
        QString text;
        // Nodes from i+1 up to node.end are the anchor's descendants; text under a hidden element
        // adds nothing.
        for (qsizetype j = i + 1; j < node.end; ++j) {
            const PageNode &inner = page.nodes.at(j);
            if (inner.tag == Tag::Text && visible.at(inner.parent) && inner.data >= 0) {
                text += page.texts.at(inner.data);
            }
        }
        link.text = text.simplified();
        // rel is split into its space-separated tokens, and "next" counts in any case.
        link.relNext = a->rel.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("next"), Qt::CaseInsensitive);
        out.append(link);
    }
    return out;
}

bool saysChapterGoesOn(QStringView text)
{
    return noticePattern().match(text).hasMatch();
}

bool saysChapterGoesOn(const PageModel &page)
{
    const QList<bool> visible = visibility(page);
    for (qsizetype i = 0; i < page.nodes.size(); ++i) {
        const PageNode &node = page.nodes.at(i);
        // A long text node is a paragraph of the story, which may well speak of pages.
        if (node.tag == Tag::Text && node.data >= 0 && visible.at(i) && page.texts.at(node.data).size() <= 80
            && saysChapterGoesOn(page.texts.at(node.data))) {
            return true;
        }
    }
    return false;
}

int continuationPageNumber(const QString &chapter, const QString &address)
{
    const QUrl a(chapter);
    const QUrl b(address);
    if (!a.isValid() || !b.isValid() || a.isRelative() || b.isRelative()
        || a.host().compare(b.host(), Qt::CaseInsensitive) != 0 || a.port() != b.port()) {
        return 0;
    }
    QString pathA = a.path(QUrl::FullyEncoded);
    QString pathB = b.path(QUrl::FullyEncoded);
    // Trailing slashes are cut, so "/12/" and "/12" count as one path and the query decides.
    while (pathA.endsWith(u'/')) {
        pathA.chop(1);
    }
    while (pathB.endsWith(u'/')) {
        pathB.chop(1);
    }
    if (pathA == pathB) {
        return queryPageNumber(a, b);
    }
    if (a.query(QUrl::FullyEncoded) != b.query(QUrl::FullyEncoded)) {
        return 0;
    }
    // The chapter's address without its extension, then a separator and the page number.
    const qsizetype slash = pathA.lastIndexOf(u'/');
    const qsizetype dot = pathA.lastIndexOf(u'.');
    const QString stem = dot > slash ? pathA.left(dot) : pathA;
    // A stem with nothing after its last slash, or an address that does not start with the stem,
    // is no page of this chapter.
    if (stem.size() <= slash + 1 || !pathB.startsWith(stem)) {
        return 0;
    }
    static const QRegularExpression tail(
        QStringLiteral("^(?:[_-]|/)(?:p|page[_-]?)?(\\d{1,4})(?:\\.[A-Za-z0-9]{1,6})?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(QStringView(pathB).mid(stem.size()));
    return m.hasMatch() ? pageNumber(m.captured(1)) : 0;
}

// Returns the first link in page order that has rel=next or a next-page text. Failing that, and
// only when the page says the chapter goes on, it returns the link with the lowest page number;
// otherwise it returns "".
QString chapterContinuation(const ChapterPagesState &state, const QList<PageLink> &links)
{
    QSet<QString> refused;
    for (const QString &r : state.read) {
        refused.insert(keyOf(r));
    }
    refused.insert(keyOf(state.chapter));
    for (const QString &r : state.notChapter) {
        refused.insert(keyOf(r));
    }
    QString best;
    int bestPage = 0;
    for (const PageLink &link : links) {
        const QString url = keyOf(link.url);
        // A link that names the next chapter is skipped even when its address has the shape of a
        // page.
        if (refused.contains(url) || namesNextChapter(link.text)) {
            continue;
        }
        const int page = continuationPageNumber(state.chapter, url);
        if (page == 0) {
            continue;
        }
        if (link.relNext || namesNextPage(link.text, state.nextPageWord)) {
            return url;
        }
        // The page's own word that the chapter goes on: its page links will do.
        if (state.pageSaysGoesOn && (bestPage == 0 || page < bestPage)) {
            best = url;
            bestPage = page;
        }
    }
    return best;
}

// The text is split on CRLF. Lines made only of arrows are dropped. A line holding a notice keeps
// whatever is left once a trailing notice is cut, if that still has letters or digits. Otherwise
// the line is dropped, unless it is longer than 60 characters, which marks a story paragraph that
// merely mentions the words.
QString withoutContinuationNotices(const QString &text)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList kept;
    for (QString line : lines) {
        if (onlyArrows(line)) {
            continue;
        }
        if (!saysChapterGoesOn(line)) {
            kept.append(line);
            continue;
        }
        // The paragraph a notice is glued to stays; a short line that is a notice goes whole.
        const qsizetype before = line.size();
        line.remove(trailingNotice());
        if (line.size() < before && !isBlankOrPunctuation(line)) {
            kept.append(line);
        } else if (line.trimmed().size() > 60) {
            kept.append(line);
        }
    }
    return kept.join(QStringLiteral("\r\n"));
}

// Only the first non-blank line is compared. When its key equals a title's key, it is removed
// together with the blank lines around it. Titles whose key is empty are ignored.
QString withoutRepeatedHeading(const QString &text, const QStringList &titles)
{
    QStringList keys;
    for (const QString &t : titles) {
        const QString k = headingKey(t);
        if (!k.isEmpty()) {
            keys.append(k);
        }
    }
    QStringList lines = text.split(QStringLiteral("\r\n"));
    qsizetype first = 0;
    while (first < lines.size() && lines.at(first).trimmed().isEmpty()) {
        ++first;
    }
    if (first < lines.size() && keys.contains(headingKey(lines.at(first)))) {
        lines.remove(0, first + 1);
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) {
            lines.removeFirst();
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString withoutPageNumber(const QString &title)
{
    QString t = title.trimmed();
    t.remove(pageNumberPattern());
    // If removing the page number leaves nothing, as with "（2）", the trimmed title is returned
    // unchanged.
    return t.isEmpty() ? title.trimmed() : t;
}

} // namespace common::extract
