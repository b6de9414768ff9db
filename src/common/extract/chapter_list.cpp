/*
 * Finds the chapter list on a table-of-contents page and follows that table over its further
 * pages. Detector::run marks the visible nodes, collects a page chooser and the page's links
 * (noting a next-page link), and reads the title and author. chooseList then groups links by
 * ancestor path and address shape and picks the best-scoring group. run splits the chosen links
 * into runs at headings and container changes, drops repeated or "latest" runs, names volumes and
 * reverses a newest-first list. TocPager decides which page to read next, and joinChapterLists
 * merges the pages' lists in reading order.
 */
#include "common/extract/chapter_list.h"

#include "common/text/chapter_numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace common::extract {

namespace {

// Elements that are one entry of a list: their id and class differ from row to row (odd/even,
// the chapter's number), so they stay out of the path that groups links.
bool isItemTag(Tag t)
{
    switch (t) {
    case Tag::Li: case Tag::Dd: case Tag::Dt: case Tag::Td: case Tag::Th: case Tag::Tr: case Tag::Span:
    case Tag::P: case Tag::Other: case Tag::Br:
        return true;
    default:
        return false;
    }
}

// Containers that hold a list's entries, as opposed to the entries and inline elements.
bool isListContainer(Tag t)
{
    switch (t) {
    case Tag::Ul: case Tag::Ol: case Tag::Dl: case Tag::Table: case Tag::Tbody: case Tag::Div: case Tag::Section:
    case Tag::Article: case Tag::Main: case Tag::Nav: case Tag::Aside: case Tag::Body: case Tag::Center:
    case Tag::Form: case Tag::Fieldset: case Tag::Html: case Tag::Menu: case Tag::Details:
        return true;
    default:
        return false;
    }
}

// Elements that may hold a heading between a list's links.
bool mayBeHeading(Tag t)
{
    switch (t) {
    case Tag::Dt: case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6: case Tag::Th:
    case Tag::Caption: case Tag::Li: case Tag::Td: case Tag::Tr: case Tag::Div: case Tag::P: case Tag::Dd:
    case Tag::Span: case Tag::Other: case Tag::Summary: case Tag::Header:
        return true;
    default:
        return false;
    }
}

// Anchored at the start: an optional 正文, VIP or volume prefix, then a numbered chapter in Chinese
// or Latin form, one of the fixed front- or back-matter words, or a bare number of up to five
// digits followed by a separator or the end. For example, "第12章 x" and "12. x" match, while
// "2024年" does not.
const QRegularExpression &chapterTitlePattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:正文|VIP|vip|卷[一二三四五六七八九十\\d]+)?\\s*(?:"
        "第\\s*[0-9０-９〇○零一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]{1,12}\\s*[章回节節话話卷集篇部幕]"
        "|序章|序幕|序言|序|楔子|引子|引言|前言|番外|外传|尾声|终章|終章|后记|後記|完本感言|上架感言|大结局|"
        "(?:chapter|ch\\.?|episode)\\s*\\d+|\\d{1,5}(?:[\\s、.．:：_-]|$))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool readsAsChapterTitle(const QString &text)
{
    return text.size() <= 80 && chapterTitlePattern().match(text).hasMatch();
}

// Links that lead around the site or the table of contents itself, never to a chapter.
bool isNavigationText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^[\\[【《<(（]?\\s*(?:首页|网站首页|返回首页|上一页|下一页|上页|下页|前一页|后一页|尾页|末页|第一页|最后一页|"
        "目录|章节目录|返回目录|查看目录|书页|返回书页|返回书目|书目|返回|加入书架|放入书架|我的书架|书架|投推荐票|"
        "推荐本书|登录|注册|退出|排行榜|排行|书库|全本|完本|充值|签到|收藏本站|下载|txt下载|全文下载|在线阅读|"
        "开始阅读|点击阅读|立即阅读|最新章节|章节列表|展开全部|查看全部|更多|更多章节|显示全部章节|倒序|正序|"
        "next|previous|prev|home|index|contents|more|\\d+\\s*/\\s*\\d+|«|»|‹|›|<<|>>|<|>)\\s*[\\]】》>)）]?$"),
        QRegularExpression::CaseInsensitiveOption);
    // An empty text counts as navigation, so a link that shows no text never becomes a chapter.
    return text.isEmpty() || re.match(text).hasMatch();
}

bool isNextPageText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("下一页|下页|下一頁|^next(\\s+page)?\\b|^[>›»]+$|^后一页$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Only texts of 12 characters or fewer qualify, so a longer title that merely contains the
    // words is not taken for a next-page link.
    return text.size() <= 12 && re.match(text).hasMatch();
}

// The page's text a link or a heading shows: the visible text nodes of its subtree.
class Texts {
public:
    // Holds references only: the page and the visibility list must outlive it, and the list is
    // read at each call, so it may be filled after construction.
    Texts(const PageModel &page, const QList<bool> &visible) : m_page(page), m_visible(visible) {}

    QString of(qsizetype i) const
    {
        QString s;
        const qsizetype end = m_page.nodes.at(i).end;
        // Nodes are in document order, and end is one past a node's last descendant. A hidden node
        // makes k jump to that descendant, which skips its whole subtree. Gathering stops once the
        // text passes 400 characters.
        for (qsizetype k = i; k < end; ++k) {
            const PageNode &n = m_page.nodes.at(k);
            if (!m_visible.at(k)) {
                k = qMax<qsizetype>(k, n.end - 1);
                continue;
            }
            if (n.tag == Tag::Text) {
                s += m_page.texts.at(n.data);
                if (s.size() > 400) {
                    break;
                }
            } else if (n.tag == Tag::Br) {
                s += u' ';
            }
        }
        return s.simplified();
    }

private:
    const PageModel &m_page;
    const QList<bool> &m_visible;
};

// One usable link of the page, kept in document order.
struct Link {
    qint32 node = -1;
    QString url;   // absolute, no fragment
    QString text;
    QString shape; // scheme, host and path with every digit run as '#'
    QList<qint64> runs; // the digit runs of the path, in order
    bool chapterLike = false;
    // Id of the path from the root to the link's parent, set by chooseList; it stays -1 for links
    // that chooseList leaves out.
    int group = -1;
};

// Splits the path into its shape and its digit runs.
void shapeOf(const QUrl &url, Link &link)
{
    const QString path = url.path(QUrl::FullyEncoded) + (url.hasQuery() ? QStringLiteral("?") + url.query() : QString());
    QString shape = url.scheme() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(-1)) + QLatin1Char(' ');
    for (qsizetype i = 0; i < path.size();) {
        // Only ASCII digits start a run; other Unicode digits stay in the shape.
        if (path[i].isDigit() && path[i].unicode() < 128) {
            qsizetype j = i;
            while (j < path.size() && path[j].isDigit() && path[j].unicode() < 128) {
                ++j;
            }
            shape += u'#';
            // A run longer than 15 digits keeps its first 15, so the value fits in qint64.
            link.runs.append(QStringView(path).mid(i, qMin<qsizetype>(j - i, 15)).toLongLong());
            i = j;
        } else {
            shape += path[i];
            ++i;
        }
    }
    link.shape = shape;
}

QString directoryOf(const QString &url)
{
    const qsizetype q = url.indexOf(u'?');
    const QString noQuery = q >= 0 ? url.left(q) : url;
    return noQuery.left(noQuery.lastIndexOf(u'/') + 1);
}

QString withoutFragment(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

const QRegularExpression &latestHint()
{
    // Matches a word in an id or class that is bounded by -, _, a space or the ends.
    static const QRegularExpression re(QStringLiteral("(^|[-_ ])(new|newest|latest|lastest|last|zuixin|recent|update|updates|newchapters?)([-_ ]|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// True when, after quote marks, spaces, colons and the book's title are removed, the heading is
// empty or one of the fixed words for a whole list, or when it mentions 最新 anywhere. Such a
// heading names no volume.
bool isGenericHeading(QString text, const QString &bookTitle)
{
    static const QRegularExpression marks(QStringLiteral("[《》<>「」\\s:：]"));
    text.remove(marks);
    if (!bookTitle.isEmpty()) {
        text.remove(bookTitle);
    }
    static const QRegularExpression re(QStringLiteral(
        "^(?:正文|正文卷|正文部分|章节|章节目录|章节列表|目录|全部章节|所有章节|全文|最新章节|最新章节列表|作品目录|"
        "小说目录|在线阅读|全文阅读|列表|点击阅读|开始阅读)?$"));
    return re.match(text).hasMatch() || text.contains(QStringLiteral("最新"));
}

bool readsAsVolume(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:第\\s*[0-9０-９〇○零一二两三四五六七八九十百千万]{1,8}\\s*[卷部集篇册]|卷[0-9一二三四五六七八九十]+|"
        "(?:volume|vol\\.?|book)\\s*\\d+|作品相关|番外|外传|上卷|中卷|下卷|上部|下部|上篇|中篇|下篇|终卷|终章卷)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

QString cleanBookTitle(QString t)
{
    t = t.simplified();
    static const QRegularExpression wrap(QStringLiteral("^《(.+)》$"));
    static const QRegularExpression tail(QStringLiteral(
        "(?:最新章节(?:列表)?|全部章节|章节目录|章节列表|目录|全文阅读|全文免费阅读|免费阅读|在线阅读|无弹窗|全集|"
        "txt下载|小说|正文)$"));
    // Up to four rounds, each unwrapping 《》 and cutting one trailing word, stopping when a round
    // changes nothing. For example, "《X》最新章节" loses the suffix in round one and the brackets in
    // round two.
    for (int round = 0; round < 4; ++round) {
        const QString before = t;
        if (auto m = wrap.match(t); m.hasMatch()) {
            t = m.captured(1).trimmed();
        }
        t.remove(tail);
        t = t.trimmed();
        if (t == before) {
            break;
        }
    }
    return t;
}

// One detection over one page; run fills the members in the order it calls the steps.
class Detector {
public:
    Detector(const PageModel &page, const QString &address)
        : m_page(page), m_n(page.nodes.size()), m_texts(page, m_visible)
    {
        // An empty address falls back to the page's own URL. A <base href> resolved against it
        // becomes the base for relative links, while m_self stays the page's address.
        m_self = QUrl(address.isEmpty() ? page.url : address);
        m_base = m_page.baseHref.isEmpty() ? m_self : m_self.resolved(QUrl(m_page.baseHref));
    }

    ChapterList run();

private:
    void computeVisibility();
    void collectLinks();
    void collectPageChooser();
    int groupOf(qint32 node);
    QList<qsizetype> chooseList();
    qsizetype countIn(const QList<qint32> &sorted, qint32 from, qint32 to) const;
    void readTitleAndAuthor(ChapterList &out) const;

    const PageModel &m_page;
    const qsizetype m_n;
    QList<bool> m_visible;
    Texts m_texts;
    QUrl m_self;
    QUrl m_base;
    QString m_selfKey;
    QString m_selfShape;
    QList<Link> m_links;
    QSet<QString> m_tocPages; // this page and the other pages of its table of contents
    // Addresses from the first visible <select> whose options give two or more pages on this host.
    QStringList m_chooser;
    // The first next-page link on this host, found by rel=next or by its text.
    QString m_next;
    // Group id for each node; -2 means not computed yet.
    QList<qint32> m_groupOfNode;
    // Maps (parent group, token) pairs to dense ids.
    QHash<QPair<qint32, QString>, qint32> m_groupIds;
};

// Each parent comes before its children in nodes, so its flag is ready. A node is visible only if
// its parent is, it is not hidden by style, and it is not head, script, style, template, noscript
// or title.
void Detector::computeVisibility()
{
    m_visible.resize(m_n);
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        const bool parentVisible = node.parent < 0 || m_visible.at(node.parent);
        bool own = !(node.hidden & HiddenByStyle);
        switch (node.tag) {
        case Tag::Head: case Tag::Script: case Tag::Style: case Tag::Template: case Tag::Noscript: case Tag::Title:
            own = false;
            break;
        default:
            break;
        }
        m_visible[i] = parentVisible && own;
    }
}

void Detector::collectLinks()
{
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if (node.tag != Tag::A || !m_visible.at(i)) {
            continue;
        }
        const auto a = m_page.attrsOf(i);
        // A link without an href, or one that points into this page by fragment alone, is no
        // chapter.
        if (!a || a->href.isEmpty() || a->href.startsWith(u'#')) {
            continue;
        }
        // Relative hrefs resolve against the base, so a <base href> on the page is honoured.
        const QUrl target = m_base.resolved(QUrl(a->href));
        const QString scheme = target.scheme().toLower();
        if (!target.isValid() || target.isRelative()
            || (scheme != u"http" && scheme != u"https" && scheme != u"file")) {
            continue; // javascript:, mailto: and the like
        }
        Link link;
        link.node = qint32(i);
        link.url = withoutFragment(target);
        link.text = m_texts.of(i);
        // rel may list several words, and next counts in any letter case.
        const bool relNext = a->rel.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("next"), Qt::CaseInsensitive);
        // The next link is recorded before the navigation filter below, which usually drops it
        // from the candidates, since 下一页 reads as navigation.
        if ((relNext || isNextPageText(link.text)) && link.url != m_selfKey && m_next.isEmpty()
            && target.host() == m_self.host()) {
            m_next = link.url;
        }
        if (link.url == m_selfKey || isNavigationText(link.text)) {
            continue;
        }
        shapeOf(target, link);
        link.chapterLike = readsAsChapterTitle(link.text);
        m_links.append(std::move(link));
    }
    // The next page belongs to this table of contents, so chooseList will not take links to it as
    // chapters.
    if (!m_next.isEmpty()) {
        m_tocPages.insert(m_next);
    }
}

void Detector::collectPageChooser()
{
    // Only the first select that yields pages is used.
    for (qsizetype i = 0; i < m_n && m_chooser.isEmpty(); ++i) {
        if (m_page.nodes.at(i).tag != Tag::Select || !m_visible.at(i)) {
            continue;
        }
        QStringList pages;
        for (qsizetype k = i + 1; k < m_page.nodes.at(i).end; ++k) {
            if (m_page.nodes.at(k).tag != Tag::Option) {
                continue;
            }
            const auto a = m_page.attrsOf(k);
            if (!a || a->href.trimmed().isEmpty() || a->href.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive)) {
                continue;
            }
            const QUrl target = m_base.resolved(QUrl(a->href.trimmed()));
            // Only same-host pages count; each address is kept once, in the order first seen.
            if (!target.isValid() || target.isRelative() || target.host() != m_self.host()) {
                continue;
            }
            const QString url = withoutFragment(target);
            if (!pages.contains(url)) {
                pages.append(url);
            }
        }
        // A chooser of pages: several addresses of the same shape as each other.
        if (pages.size() >= 2) {
            m_chooser = pages;
        }
    }
    for (const QString &p : std::as_const(m_chooser)) {
        m_tocPages.insert(p);
    }
}

int Detector::groupOf(qint32 node)
{
    // The id of the path from the root to node, node included; iterative, as pages nest deep.
    QList<qint32> chain;
    // Climbs until a node already has an id, or past the root, collecting the chain. Ids are then
    // assigned from the top down, so each parent's id is ready.
    for (qint32 p = node; p >= 0 && m_groupOfNode.at(p) == -2; p = m_page.nodes.at(p).parent) {
        chain.append(p);
    }
    for (qsizetype c = chain.size(); c-- > 0;) {
        const qint32 e = chain.at(c);
        const PageNode &n = m_page.nodes.at(e);
        const qint32 parent = n.parent >= 0 ? m_groupOfNode.at(n.parent) : -1;
        QString token = QString::number(int(n.tag));
        // Item tags carry only their tag number, so rows that differ in id or class share a group;
        // containers add their id and class.
        if (!isItemTag(n.tag)) {
            if (const auto a = m_page.attrsOf(e)) {
                token += u'#' + a->id + u'.' + a->className;
            }
        }
        const auto key = qMakePair(parent, token);
        auto it = m_groupIds.constFind(key);
        if (it == m_groupIds.constEnd()) {
            // New ids are numbered in order of first appearance: 0, 1, 2 and so on.
            it = m_groupIds.insert(key, qint32(m_groupIds.size()));
        }
        m_groupOfNode[e] = *it;
    }
    return node >= 0 ? m_groupOfNode.at(node) : -1;
}

qsizetype Detector::countIn(const QList<qint32> &sorted, qint32 from, qint32 to) const
{
    // The number of sorted entries in [from, to); with to as node from's end, that is the count
    // inside from's subtree.
    return std::lower_bound(sorted.cbegin(), sorted.cend(), to) - std::lower_bound(sorted.cbegin(), sorted.cend(), from);
}

// One set of links with the same group and shape, considered as the chapter list.
struct Candidate {
    QList<qsizetype> members; // indexes into m_links, document order
    QString shape;
    int chapterLike = 0;
    bool inFolder = false;
    bool scattered = false; // a number before the last differs from link to link: many books
    double score = 0;
};

// Whether the links' digit runs before the last one mostly differ: one link each to many books.
bool scatteredRuns(const QList<Link> &links, const QList<qsizetype> &members)
{
    // Fewer than three links never count as scattered.
    if (members.size() < 3) {
        return false;
    }
    const qsizetype runs = links.at(members.first()).runs.size();
    // The last run is skipped, since it changes from chapter to chapter. For example, with runs
    // (5,1), (9,2) and (7,3), the first position's most common value occurs once, and 1*2 < 3, so
    // the links are scattered.
    for (qsizetype r = 0; r + 1 < runs; ++r) {
        QHash<qint64, int> counts;
        int best = 0;
        for (qsizetype m : members) {
            best = qMax(best, ++counts[links.at(m).runs.value(r)]);
        }
        if (best * 2 < int(members.size())) {
            return true;
        }
    }
    return false;
}

// The links of one shape, less those whose digit run where most agree (the book's number) says
// otherwise.
QList<qsizetype> agreeingMembers(const QList<Link> &links, const QList<qsizetype> &members, const QUrl &self)
{
    if (members.size() < 2) {
        return members;
    }
    const qsizetype runs = links.at(members.first()).runs.size();
    QList<qsizetype> kept = members;
    const QString selfPath = self.path();
    // For each run position, links whose value differs from the most common one are dropped. This
    // happens only when that value is shared by at least 60% of the links, or by at least two when
    // its digits appear in this page's path. A position where all links agree, or where no value
    // repeats, changes nothing. For example, 12 on nine of ten links drops the tenth.
    for (qsizetype r = 0; r < runs; ++r) {
        QHash<qint64, int> counts;
        for (qsizetype m : std::as_const(kept)) {
            ++counts[links.at(m).runs.value(r)];
        }
        qint64 mode = 0;
        int best = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > best) {
                best = it.value();
                mode = it.key();
            }
        }
        const bool inPage = selfPath.contains(QString::number(mode));
        if (counts.size() < 2 || (best * 10 < int(kept.size()) * 6 && !(inPage && best >= 2)) || best < 2) {
            continue;
        }
        QList<qsizetype> next;
        for (qsizetype m : std::as_const(kept)) {
            if (links.at(m).runs.value(r) == mode) {
                next.append(m);
            }
        }
        kept = next;
    }
    return kept;
}

QList<qsizetype> Detector::chooseList()
{
    // Every node's group starts as not computed.
    m_groupOfNode.fill(-2, m_n);
    QHash<QPair<int, QString>, QList<qsizetype>> byGroupShape;
    QList<QPair<int, QString>> order;
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        Link &l = m_links[i];
        // Pages of this table of contents: listed as such, or of its own address's shape.
        if (m_tocPages.contains(l.url) || l.shape == m_selfShape) {
            continue;
        }
        // Grouped by the path to the link's parent, so the sibling rows of one list share a group.
        l.group = groupOf(m_page.nodes.at(l.node).parent);
        const auto key = qMakePair(l.group, l.shape);
        auto it = byGroupShape.find(key);
        if (it == byGroupShape.end()) {
            order.append(key);
            it = byGroupShape.insert(key, {});
        }
        it->append(i);
    }
    const QString selfDir = directoryOf(m_self.toString());
    QString bookNumber;
    static const QRegularExpression digits(QStringLiteral("\\d{3,}"));
    // For example, the path /book/12345/index.html gives 12345.
    for (auto it = digits.globalMatch(m_self.path()); it.hasNext();) {
        bookNumber = it.next().captured(0); // the last long number of the address names the book
    }
    QList<Candidate> candidates;
    for (const auto &key : std::as_const(order)) {
        Candidate c;
        c.shape = key.second;
        c.members = agreeingMembers(m_links, byGroupShape.value(key), m_self);
        for (qsizetype m : std::as_const(c.members)) {
            c.chapterLike += m_links.at(m).chapterLike ? 1 : 0;
        }
        const QString &first = m_links.at(c.members.first()).url;
        // In the book's folder: under the page's number when its address has one, else below
        // the page's folder.
        c.inFolder = bookNumber.isEmpty() ? directoryOf(first).startsWith(selfDir)
                                          : QUrl(first).path().contains(bookNumber);
        c.scattered = scatteredRuns(m_links, c.members);
        const auto s = double(c.members.size());
        // Each chapter-like link weighs 3 and any other 0.5, plus 1 per link when the group is in
        // the book's folder; a scattered group keeps a fifth. For example, 20 links with 18
        // chapter-like, in the folder: 54 + 1 + 20 = 75.
        c.score = (3.0 * c.chapterLike + (s - c.chapterLike) * 0.5 + (c.inFolder ? s : 0.0)) * (c.scattered ? 0.2 : 1.0);
        // A group qualifies when at least one link reads as a chapter and either a third of its
        // links or three of them do, or when it is in the folder with eight links or more.
        const bool enough = (c.chapterLike >= 1 && (c.chapterLike * 3 >= c.members.size() || c.chapterLike >= 3))
            || (c.inFolder && c.members.size() >= 8);
        if (enough) {
            candidates.append(std::move(c));
        }
    }
    if (candidates.isEmpty()) {
        return {};
    }
    // On equal scores the first candidate wins, which is the group met earliest in the page.
    const auto best = std::max_element(candidates.cbegin(), candidates.cend(),
                                       [](const Candidate &a, const Candidate &b) { return a.score < b.score; });
    // Other groups of the same shape and book join: the same list split over several containers.
    QList<qsizetype> chosen;
    const qint64 bestBook = m_links.at(best->members.first()).runs.value(0, -1);
    for (const Candidate &c : std::as_const(candidates)) {
        if (&c == &*best) {
            chosen += c.members;
            continue;
        }
        // Other groups join only with the same shape, at least two links, and at least half of
        // them reading as chapters.
        if (c.shape != best->shape || c.members.size() < 2 || c.chapterLike * 2 < c.members.size()) {
            continue;
        }
        // Same book: the run where the best group's members agree agrees here too.
        bool agrees = true;
        const Link &l0 = m_links.at(c.members.first());
        const Link &b0 = m_links.at(best->members.first());
        // For each run before the last where all of the best group's links share one value, the
        // other group's first link must share it too.
        for (qsizetype r = 0; r < b0.runs.size() && r + 1 < b0.runs.size(); ++r) {
            bool bestConstant = std::all_of(best->members.cbegin(), best->members.cend(),
                                            [&](qsizetype m) { return m_links.at(m).runs.value(r) == b0.runs.at(r); });
            if (bestConstant && best->members.size() >= 2 && l0.runs.value(r) != b0.runs.at(r)) {
                agrees = false;
            }
        }
        Q_UNUSED(bestBook);
        if (agrees) {
            chosen += c.members;
        }
    }
    // Entries of the same lists in the same folder whose address has another shape but whose
    // text reads as a chapter (序言 at x1.html beside 101.html).
    QSet<int> groups;
    QSet<qsizetype> in;
    for (qsizetype m : std::as_const(chosen)) {
        groups.insert(m_links.at(m).group);
        in.insert(m);
    }
    const QString dir = directoryOf(m_links.at(best->members.first()).url);
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        const Link &l = m_links.at(i);
        if (!in.contains(i) && l.chapterLike && l.group >= 0 && groups.contains(l.group) && directoryOf(l.url) == dir
            && !m_tocPages.contains(l.url) && l.shape != m_selfShape) {
            chosen.append(i);
        }
    }
    // m_links is in document order, so sorting the indexes puts the joined groups back in page
    // order.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void Detector::readTitleAndAuthor(ChapterList &out) const
{
    // The heading that the page's title names too, else the first one, else the title.
    QString firstH1;
    // Stops at the first visible h1 whose cleaned text occurs in the page title; the first h1 is
    // kept as a fallback.
    for (qsizetype i = 0; i < m_n && out.bookTitle.isEmpty(); ++i) {
        if (m_page.nodes.at(i).tag == Tag::H1 && m_visible.at(i)) {
            const QString h = cleanBookTitle(m_texts.of(i));
            if (firstH1.isEmpty()) {
                firstH1 = h;
            }
            if (!h.isEmpty() && m_page.title.contains(h)) {
                out.bookTitle = h;
            }
        }
    }
    if (out.bookTitle.isEmpty()) {
        out.bookTitle = firstH1;
    }
    // With no heading, or one over 40 characters, the first part of the page title, split at
    // dashes, bars, underscores and commas, is used instead.
    if (out.bookTitle.isEmpty() || out.bookTitle.size() > 40) {
        static const QRegularExpression separators(QStringLiteral("\\s*[-_|｜,，—]\\s*"));
        const QStringList parts = m_page.title.split(separators, Qt::SkipEmptyParts);
        out.bookTitle = parts.isEmpty() ? QString() : cleanBookTitle(parts.first());
    }
    // Captures what follows 作者 and a colon up to the first space or separator; the capture is
    // empty when the name sits in a following element.
    static const QRegularExpression author(QStringLiteral("作\\s*者\\s*[:：]\\s*([^\\s|/,，。;；]*)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if (node.tag != Tag::Text || !m_visible.at(i)) {
            continue;
        }
        const QString &t = m_page.texts.at(node.data);
        if (!t.contains(u'作')) {
            continue;
        }
        const auto m = author.match(t);
        if (!m.hasMatch()) {
            continue;
        }
        QString name = m.captured(1).trimmed();
        // Looks only at the next five nodes and takes the first word of the first visible text.
        if (name.isEmpty()) {
            // "作者：<a>名字</a>": the name is the next text.
            for (qsizetype k = i + 1; k < m_n && k < i + 6; ++k) {
                if (m_page.nodes.at(k).tag == Tag::Text && m_visible.at(k)) {
                    name = m_page.texts.at(m_page.nodes.at(k).data).simplified().section(u' ', 0, 0);
                    break;
                }
            }
        }
        // A name over 30 characters is skipped, and the search goes on to later texts.
        if (!name.isEmpty() && name.size() <= 30) {
            out.author = name;
            break;
        }
    }
}

struct Run {
    QList<qsizetype> members; // indexes into the chosen links
    QString heading;
    // Set when the run's heading or an ancestor's id or class marks it as the latest chapters.
    bool latest = false;
};

// Chapter numbers of a list, for telling its direction: from the titles when most have one,
// else from the last digit run of the addresses.
QList<std::optional<std::pair<qint64, qint64>>> orderKeys(const QList<ChapterLink> &list)
{
    // Keys compare by volume first, then by number.
    QList<std::optional<std::pair<qint64, qint64>>> keys;
    int fromTitles = 0;
    for (const ChapterLink &c : list) {
        const auto n = common::chapterNumberInText(c.text);
        keys.append(n ? std::optional(std::pair(n->volume, n->number)) : std::nullopt);
        fromTitles += n ? 1 : 0;
    }
    // Title numbers are used when at least half of the titles, and at least two, carry one.
    if (fromTitles * 2 >= list.size() && fromTitles >= 2) {
        return keys;
    }
    keys.clear();
    // The last digit run of the path, cut to 15 digits.
    static const QRegularExpression lastNumber(QStringLiteral("(\\d+)(?!.*\\d)"));
    for (const ChapterLink &c : list) {
        const auto m = lastNumber.match(QUrl(c.url).path());
        keys.append(m.hasMatch() ? std::optional(std::pair(qint64(0), m.captured(1).left(15).toLongLong()))
                                 : std::nullopt);
    }
    return keys;
}

bool fallsMostly(const QList<ChapterLink> &list)
{
    const auto keys = orderKeys(list);
    int up = 0;
    int down = 0;
    std::optional<std::pair<qint64, qint64>> prev;
    for (const auto &k : keys) {
        if (!k) {
            continue;
        }
        if (prev) {
            if (*k > *prev) {
                ++up;
            } else if (*k < *prev) {
                ++down;
            }
        }
        prev = k;
    }
    // Only neighbouring keys are compared, and missing ones are skipped. For example, 5,4,3,6
    // gives two falls and one rise, and 2 > 2 is false, so the order stays; 5,4,3,2 is reversed.
    return down > 0 && down > 2 * up;
}

ChapterList Detector::run()
{
    ChapterList out;
    // The page's own address, without its fragment, counts as a table-of-contents page.
    m_selfKey = withoutFragment(m_self);
    m_tocPages.insert(m_selfKey);
    {
        Link self;
        shapeOf(m_self, self);
        // An address without digits has no pages of its shape.
        m_selfShape = self.runs.isEmpty() ? QString() : self.shape;
    }
    // Each later step reads m_visible, so visibility must be computed first.
    computeVisibility();
    collectPageChooser();
    collectLinks();
    readTitleAndAuthor(out);
    out.pages = m_chooser;
    out.nextPage = m_next;

    const QList<qsizetype> chosen = chooseList();
    if (chosen.isEmpty()) {
        out.error = noChapterListMessage();
        return out;
    }
    QList<qint32> positions;
    positions.reserve(chosen.size());
    for (qsizetype c : chosen) {
        positions.append(m_links.at(c).node);
    }
    QList<qint32> allLinks;
    for (qsizetype i = 0; i < m_n; ++i) {
        if (m_page.nodes.at(i).tag == Tag::A) {
            allLinks.append(qint32(i));
        }
    }
    // The smallest element around every chosen link.
    qint32 lca = m_page.nodes.at(positions.first()).parent;
    while (lca >= 0 && m_page.nodes.at(lca).end <= positions.last()) {
        lca = m_page.nodes.at(lca).parent;
    }
    const qint32 scopeFrom = lca >= 0 ? lca : 0;
    const qint32 scopeTo = lca >= 0 ? m_page.nodes.at(lca).end : qint32(m_n);
    // The list container of a link: the nearest container holding two chosen links or more.
    const auto containerOf = [&](qint32 node) {
        qint32 p = m_page.nodes.at(node).parent;
        while (p >= 0 && p != lca
               && !(isListContainer(m_page.nodes.at(p).tag) && countIn(positions, p, m_page.nodes.at(p).end) >= 2)) {
            p = m_page.nodes.at(p).parent;
        }
        return p;
    };
    // Headings: short visible texts in the list's scope, in elements without links that sit
    // beside the list's entries rather than inside one.
    struct Heading {
        qint32 node;
        QString text;
        bool headingTag;
    };
    QList<Heading> headings;
    for (qint32 i = scopeFrom + 1; i < scopeTo; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if (!m_visible.at(i)) {
            // A hidden element's whole subtree is skipped.
            i = qMax(i, node.end - 1);
            continue;
        }
        // An element that contains any link, chosen or not, is never a heading.
        if (!mayBeHeading(node.tag) || countIn(allLinks, i, node.end) > 0) {
            continue;
        }
        qint32 p = node.parent;
        // Finds the nearest ancestor that holds a chosen link.
        while (p >= 0 && countIn(positions, p, m_page.nodes.at(p).end) == 0) {
            p = m_page.nodes.at(p).parent;
        }
        if (p < 0 || countIn(positions, p, m_page.nodes.at(p).end) < 2) {
            i = node.end - 1; // inside one entry: its date, its word count
            continue;
        }
        // A heading element inside (a volume's box with its title and a count) names it.
        qint32 titled = i;
        for (qint32 k = i + 1; k < node.end; ++k) {
            const Tag t = m_page.nodes.at(k).tag;
            if (m_visible.at(k) && ((t >= Tag::H1 && t <= Tag::H6) || t == Tag::Dt || t == Tag::Caption || t == Tag::Th)) {
                titled = k;
                break;
            }
        }
        const QString text = m_texts.of(titled);
        // A text without any letter, such as a date, count or punctuation, is no heading.
        static const QRegularExpression wordy(QStringLiteral("[\\p{L}]"));
        if (!text.isEmpty() && wordy.match(text).hasMatch()) {
            const Tag t = m_page.nodes.at(titled).tag;
            const bool headingTag = (t >= Tag::H1 && t <= Tag::H6) || t == Tag::Dt || t == Tag::Caption || t == Tag::Th;
            headings.append({i, text, headingTag});
        }
        // The heading's subtree is not searched again.
        i = node.end - 1;
    }

    // Runs of the list: a new run at each heading and at each change of list container.
    QList<Run> runs;
    qsizetype h = 0;
    QString heading;
    qint32 prevContainer = -2;
    for (qsizetype k = 0; k < chosen.size(); ++k) {
        const qint32 node = positions.at(k);
        // Of several texts between two links, a heading element's, else the first.
        bool newHeading = false;
        bool tagged = false;
        // All headings before this link are used up. For example, a plain date line followed by an
        // h3 gives the h3, since a heading tag replaces plain text; a third plain text would not
        // replace it.
        while (h < headings.size() && headings.at(h).node < node) {
            if (!newHeading || (!tagged && headings.at(h).headingTag)) {
                heading = headings.at(h).text;
                tagged = headings.at(h).headingTag;
            }
            newHeading = true;
            ++h;
        }
        const qint32 container = containerOf(node);
        // Each link index k belongs to exactly one run, and members hold indexes into chosen and
        // positions.
        if (runs.isEmpty() || newHeading || container != prevContainer) {
            Run r;
            r.heading = heading;
            // Named as the latest chapters by its heading or by a container up to the scope.
            r.latest = heading.contains(QStringLiteral("最新"));
            // Walks the ancestors up to the scope; item tags are passed over, since their classes
            // vary by row.
            for (qint32 p = m_page.nodes.at(node).parent; p >= 0 && p != lca && !r.latest; p = m_page.nodes.at(p).parent) {
                if (const auto a = isItemTag(m_page.nodes.at(p).tag) ? std::optional<AttrsRef>() : m_page.attrsOf(p)) {
                    r.latest = latestHint().match(a->id).hasMatch() || latestHint().match(a->className).hasMatch();
                }
            }
            runs.append(r);
        }
        runs.last().members.append(k);
        prevContainer = container;
    }
    // A run that repeats the chapters of other runs, or that is named as the latest, goes when
    // a larger run stays.
    QHash<QString, int> urlCount;
    // Counts each address over all runs, so an address shown in two runs counts as repeated.
    for (qsizetype c : chosen) {
        ++urlCount[m_links.at(c).url];
    }
    qsizetype largest = 0;
    for (const Run &r : std::as_const(runs)) {
        largest = qMax(largest, r.members.size());
    }
    QList<ChapterLink> list;
    QSet<QString> seen;
    for (const Run &r : std::as_const(runs)) {
        int repeated = 0;
        for (qsizetype k : r.members) {
            repeated += urlCount.value(m_links.at(chosen.at(k)).url) > 1 ? 1 : 0;
        }
        const bool mostlyRepeated = repeated * 10 >= r.members.size() * 6;
        // When there is more than one run, a run is dropped if another run is at least its size
        // and either it is marked latest and smaller than the largest, or at least 60% of its
        // addresses repeat and it is no larger than the largest. Its counts go down so that the
        // remaining copies no longer count as repeats.
        if (runs.size() > 1 && ((r.latest && r.members.size() < largest) || (mostlyRepeated && r.members.size() <= largest))) {
            bool otherStays = false;
            for (const Run &o : std::as_const(runs)) {
                otherStays = otherStays || (&o != &r && o.members.size() >= r.members.size());
            }
            if (otherStays) {
                for (qsizetype k : r.members) {
                    --urlCount[m_links.at(chosen.at(k)).url];
                }
                continue;
            }
        }
        for (qsizetype k : r.members) {
            const Link &l = m_links.at(chosen.at(k));
            // Within the kept runs, each address is listed once, at its first place.
            if (seen.contains(l.url)) {
                continue;
            }
            seen.insert(l.url);
            list.append({l.url, l.text, r.heading});
        }
    }

    // Volume names: headings that read as volumes, or any when there are two or more.
    QSet<QString> distinct;
    QHash<QString, QString> named; // heading -> volume name, once per heading
    for (ChapterLink &c : list) {
        auto it = named.constFind(c.volume);
        if (it == named.constEnd()) {
            QString v = c.volume;
            // A heading that starts with 《bookTitle》 loses that prefix.
            if (!out.bookTitle.isEmpty() && v.startsWith(QStringLiteral("《") + out.bookTitle + QStringLiteral("》"))) {
                v = v.mid(out.bookTitle.size() + 2).trimmed();
            }
            // Headings over 40 characters and generic headings become empty volume names.
            it = named.insert(c.volume, v.size() > 40 || isGenericHeading(v, out.bookTitle) ? QString() : v);
        }
        c.volume = *it;
        if (!c.volume.isEmpty()) {
            distinct.insert(c.volume);
        }
    }
    // With fewer than two distinct names, only those that read as volumes, such as 第一卷, stay; so a
    // lone heading over the whole list names no volume.
    if (distinct.size() < 2) {
        for (ChapterLink &c : list) {
            if (!readsAsVolume(c.volume)) {
                c.volume.clear();
            }
        }
    }
    if (fallsMostly(list)) {
        std::reverse(list.begin(), list.end());
        out.newestFirst = true;
    }
    out.chapters = list;
    // A chooser or next link that leads to a chapter is no page of the table of contents.
    if (seen.contains(out.nextPage)) {
        out.nextPage.clear();
    }
    return out;
}

QString dominantDirectory(const ChapterList &list)
{
    // The most common directory of the chapters. On a tie, the directory that reached the count
    // first stays; the result is empty for an empty list.
    QHash<QString, int> counts;
    QString best;
    for (const ChapterLink &c : list.chapters) {
        const int n = ++counts[directoryOf(c.url)];
        if (n > counts.value(best)) {
            best = directoryOf(c.url);
        }
    }
    return best;
}

bool sameBook(const ChapterList &first, const ChapterList &next)
{
    // A page with no list never belongs; otherwise equal non-empty titles decide, or else the same
    // main chapter folder.
    if (!next.found()) {
        return false;
    }
    if (!first.bookTitle.isEmpty() && first.bookTitle == next.bookTitle) {
        return true;
    }
    return dominantDirectory(first) == dominantDirectory(next);
}

} // namespace

QString noChapterListMessage() { return QStringLiteral("没有找到章节目录"); }

ChapterList detectChapterList(const PageModel &page, const QString &address)
{
    return Detector(page, address).run();
}

ChapterList joinChapterLists(const QList<ChapterList> &pages)
{
    ChapterList out;
    if (pages.isEmpty()) {
        out.error = noChapterListMessage();
        return out;
    }
    // Title, author, page list and direction come from the first page; later pages only fill an
    // empty title or author.
    out.bookTitle = pages.first().bookTitle;
    out.author = pages.first().author;
    out.pages = pages.first().pages;
    out.newestFirst = pages.first().newestFirst;
    QList<ChapterLink> all;
    QString carried;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // A newest-first book is read from its last page, so the joined list runs oldest first.
        const ChapterList &p = pages.at(out.newestFirst ? pages.size() - 1 - i : i);
        bool leading = true;
        for (ChapterLink c : p.chapters) {
            // Leading chapters without a volume take the last volume of the previous page, since a
            // volume may continue across pages. Once a chapter on this page has a volume, later
            // empty ones stay empty.
            if (leading && c.volume.isEmpty()) {
                c.volume = carried;
            } else {
                leading = false;
            }
            all.append(c);
        }
        if (!p.chapters.isEmpty()) {
            carried = all.last().volume;
        }
        if (out.bookTitle.isEmpty()) {
            out.bookTitle = p.bookTitle;
        }
        if (out.author.isEmpty()) {
            out.author = p.author;
        }
    }
    QHash<QString, int> count;
    for (const ChapterLink &c : std::as_const(all)) {
        ++count[c.url];
    }
    // Leading entries whose address occurs again later are skipped, and later duplicates are kept
    // once. For example, A,B,A,B,C gives A,B,C, taken from the later copies.
    qsizetype from = 0;
    while (from < all.size() && count.value(all.at(from).url) > 1) {
        --count[all.at(from).url];
        ++from;
    }
    QSet<QString> seen;
    for (qsizetype i = from; i < all.size(); ++i) {
        if (!seen.contains(all.at(i).url)) {
            seen.insert(all.at(i).url);
            out.chapters.append(all.at(i));
        }
    }
    if (out.chapters.isEmpty()) {
        out.error = noChapterListMessage();
    }
    return out;
}

TocPager::TocPager(const QString &firstAddress, const ChapterList &first, int maxPages)
    : m_maxPages(maxPages), m_first(first)
{
    // With a chooser, pages are read in the chooser's order, with this page prepended if it is
    // missing; otherwise a chain of next links starts from this page.
    const QString self = withoutFragment(QUrl(firstAddress));
    m_seen.insert(self);
    if (!first.pages.isEmpty()) {
        m_chooser = true;
        m_order = first.pages;
        if (!m_order.contains(self)) {
            m_order.prepend(self);
        }
    } else {
        m_order = {self};
        m_next = first.nextPage;
    }
    // m_lists and m_read run parallel to m_order.
    m_lists.resize(m_order.size());
    m_read.fill(false, m_order.size());
    const qsizetype at = m_order.indexOf(self);
    m_lists[at] = first;
    m_read[at] = true;
}

QString TocPager::nextAddress() const
{
    int read = 0;
    for (bool r : m_read) {
        read += r ? 1 : 0;
    }
    // Stops once maxPages pages are read, the first page included.
    if (read >= m_maxPages) {
        return {};
    }
    // Returns the first unread chooser page, in order.
    if (m_chooser) {
        for (qsizetype i = 0; i < m_order.size(); ++i) {
            if (!m_read.at(i)) {
                return m_order.at(i);
            }
        }
        return {};
    }
    return m_next;
}

void TocPager::addPage(const QString &address, const ChapterList &list)
{
    const QString key = withoutFragment(QUrl(address));
    m_seen.insert(key);
    // A chooser address not in the list is ignored. A page of another book is marked read with an
    // empty list, so result skips it.
    if (m_chooser) {
        const qsizetype at = m_order.indexOf(key);
        if (at >= 0) {
            m_read[at] = true;
            m_lists[at] = sameBook(m_first, list) ? list : ChapterList();
        }
        return;
    }
    // The chain continues only from a page of the same book whose next link is new; m_seen stops
    // loops.
    m_next.clear();
    if (!sameBook(m_first, list)) {
        return; // the chain has left the book: this page and what follows are not read
    }
    m_order.append(key);
    m_lists.append(list);
    m_read.append(true);
    if (!list.nextPage.isEmpty() && !m_seen.contains(list.nextPage)) {
        m_next = list.nextPage;
    }
}

ChapterList TocPager::result() const
{
    QList<ChapterList> read;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        // Only read pages that found a list are joined, in m_order's order.
        if (m_read.at(i) && m_lists.at(i).found()) {
            read.append(m_lists.at(i));
        }
    }
    ChapterList joined = joinChapterLists(read);
    if (joined.bookTitle.isEmpty()) {
        joined.bookTitle = m_first.bookTitle;
    }
    return joined;
}

} // namespace common::extract
