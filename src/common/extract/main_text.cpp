#include "common/extract/main_text.h"

#include "common/extract/html_model.h"
#include "common/extract/page_metadata.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace common::extract {

namespace {

bool isCjk(char16_t c)
{
    return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff)
        || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff);
}

bool isCjkPunctuation(char16_t c)
{
    switch (c) {
    case u'，': case u'。': case u'！': case u'？': case u'；': case u'：': case u'“': case u'”': case u'…':
    case u'、': case u'「': case u'」': case u'『': case u'』': case u'（': case u'）': case u'《': case u'》':
    case u'‘': case u'’':
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x3000) || c == QChar(0x00a0) || c == QChar(0xfeff) || c == QChar(0x200b);
}

// Text counts of a stretch of text: characters that are not blank, those that are CJK, and
// sentence punctuation (a Latin mark only where a word ends, so that numbers and addresses
// do not count).
struct Counts {
    qint32 chars = 0;
    qint32 cjk = 0;
    qint32 punct = 0;

    void add(const Counts &o)
    {
        chars += o.chars;
        cjk += o.cjk;
        punct += o.punct;
    }
    // CJK characters carry about twice the content of a Latin letter.
    qint32 weight() const { return chars + cjk; }
};

Counts countText(QStringView s)
{
    Counts c;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (isBlank(ch)) {
            continue;
        }
        ++c.chars;
        const char16_t u = ch.unicode();
        if (isCjk(u)) {
            ++c.cjk;
        } else if (isCjkPunctuation(u)) {
            ++c.punct;
        } else if (u == u',' || u == u'.' || u == u'!' || u == u'?' || u == u';') {
            if (i + 1 >= s.size() || isBlank(s[i + 1]) || s[i + 1] == u'"' || s[i + 1] == u')') {
                ++c.punct;
            }
        }
    }
    return c;
}

bool isBlock(Tag t)
{
    switch (t) {
    case Tag::Address: case Tag::Article: case Tag::Aside: case Tag::Blockquote: case Tag::Body: case Tag::Caption:
    case Tag::Center: case Tag::Dd: case Tag::Details: case Tag::Dialog: case Tag::Div: case Tag::Dl: case Tag::Dt:
    case Tag::Fieldset: case Tag::Figcaption: case Tag::Figure: case Tag::Footer: case Tag::Form: case Tag::H1:
    case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6: case Tag::Header: case Tag::Hr:
    case Tag::Html: case Tag::Li: case Tag::Main: case Tag::Menu: case Tag::Nav: case Tag::Ol: case Tag::P:
    case Tag::Pre: case Tag::Section: case Tag::Summary: case Tag::Table: case Tag::Tbody: case Tag::Td:
    case Tag::Tfoot: case Tag::Th: case Tag::Thead: case Tag::Tr: case Tag::Ul: case Tag::Select:
    case Tag::Textarea: case Tag::Option:
        return true;
    default:
        return false;
    }
}

bool isHeading(Tag t)
{
    return t >= Tag::H1 && t <= Tag::H6;
}

// A paragraph's own element; its score starts at the element around it.
bool isParagraphTag(Tag t)
{
    switch (t) {
    case Tag::P: case Tag::Pre: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6:
    case Tag::Td: case Tag::Th: case Tag::Li: case Tag::Dd: case Tag::Dt: case Tag::Blockquote:
    case Tag::Figcaption: case Tag::Caption:
        return true;
    default:
        return false;
    }
}

// Interface and embedded objects: never part of an article's text.
bool isWidget(Tag t)
{
    switch (t) {
    case Tag::Nav: case Tag::Aside: case Tag::Form: case Tag::Button: case Tag::Select: case Tag::Input:
    case Tag::Textarea: case Tag::Dialog: case Tag::Menu: case Tag::Iframe: case Tag::Object: case Tag::Embed:
        return true;
    default:
        return false;
    }
}

int tagBonus(Tag t)
{
    switch (t) {
    case Tag::Div: case Tag::Article: case Tag::Main:
        return 5;
    case Tag::Pre: case Tag::Td: case Tag::Blockquote: case Tag::Section:
        return 3;
    case Tag::Address: case Tag::Ol: case Tag::Ul: case Tag::Dl: case Tag::Dd: case Tag::Dt: case Tag::Li:
    case Tag::Form:
        return -3;
    case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6: case Tag::Th:
        return -5;
    default:
        return 0;
    }
}

const QRegularExpression &positiveHint()
{
    static const QRegularExpression re(
        QStringLiteral("article|body|content|entry|main|page|post|text|blog|story|chapter|read|txt|novel|"
                       "zhengwen|detail|neirong|prose"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &negativeHint()
{
    static const QRegularExpression re(
        QStringLiteral("(^|[-_ ])(ad|ads|advert|hid|tags?|meta|bio)([-_ ]|$)|banner|combx|comment|contact|foot|"
                       "masthead|media|outbrain|promo|related|scroll|share|sharing|shoutbox|sidebar|skyscraper|"
                       "sponsor|shopping|widget|nav|recommend|menu|breadcrumb|social|popup|modal|cookie|"
                       "subscribe|newsletter|login|pager|pagination|copyright|disclaimer|byline|author|"
                       "toolbar|tuijian|pinglun|guanggao|hot-?list|rank"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Regions that hold no article, skipped when scoring on the first try. Notes and references
// are among them but are no junk: inside the chosen article they stay (negativeHint leaves
// them out).
const QRegularExpression &unlikelyHint()
{
    static const QRegularExpression re(
        QStringLiteral("comment|sidebar|footer|recommend|related|social|banner|nav|menu|breadcrumb|"
                       "popup|modal|cookie|sponsor|(^|[-_ ])ads?([-_ ]|$)|advert|pinglun|tuijian|guanggao|"
                       "rank|hot-?list|disqus|remark|footnote|reflist|references"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The name of a page's discussion as a whole (not of one comment's text).
const QRegularExpression &commentsName()
{
    static const QRegularExpression re(
        QStringLiteral("^(comments|comment-?list|commentlist|comments-?area|comment-?wrap|pinglun|replies)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &likelyHint()
{
    static const QRegularExpression re(QStringLiteral("and|article|body|column|content|main|shadow|chapter|txt"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// How a line at the edge of the chosen text reads: part of the text, a short line that says
// little either way, or a line that frames the article rather than belongs to it: by what it
// says (a source, an editor, a date, the headline again) or by being mostly links.
enum class EdgeKind { Content, Weak, Frame, Links };

// Lines about the article: where and when it appeared, who edited it, how often it was read,
// share and print buttons, copyright, licence and contact lines, headings of lists of further
// articles, chapter navigation. Matched only in short lines: a sentence that names a source
// is text.
const QRegularExpression &frameWords()
{
    static const QRegularExpression re(
        QStringLiteral("(来源|稿源|出处|发布时间|发布日期|发表时间|发表日期|发稿时间|更新时间|发布|更新|创建|浏览次数|阅读次数|点击数|"
                       "点击量|点击次数|浏览量|阅读量|访问量|阅读|浏览|点击|字号|字体|责任编辑|责编|编辑|审核|审校|校对|"
                       "选稿|关键字|关键词|标签|原标题|发布于|发表于|分享到|分享至|分享)\\s*[:：]|"
                       "分享到|分享至|打印本页|打印本文|打印此文|关闭窗口|收藏本文|加入收藏|返回顶部|回到顶部|返回首页|"
                       "我来说两句|发表评论|我要评论|网友评论|扫一扫|扫码|二维码|相关阅读|相关新闻|相关文章|相关报道|"
                       "相关链接|推荐阅读|热门推荐|延伸阅读|精彩推荐|上一篇|下一篇|上一章|下一章|上一页|下一页|返回目录|"
                       "章节目录|加入书签|投推荐票|章节错误|点此举报|返回搜狐|版权所有|版权声明|免责声明|保留所有权利|"
                       "未经授权|不得转载|禁止转载|转载请|商业转载|转载申请|侵权行为|违法和不良信息|举报电话|备案号|ICP|邮编|"
                       "邮政编码|联系电话|联系我们|引用该篇文章|引用通告|注明出处|请勿转载|未经书面授权|"
                       "已被阅读|已阅读|(阅读|浏览|点击|检视次数)\\s*\\d+\\s*次|\\d+\\s*(次阅读|次浏览|人阅读|人浏览)|"
                       "已有\\s*\\d+\\s*[件条]评论|\\d+\\s*条评论|trackback|电脑端|手机端阅读|请使用手机|客户端阅读|"
                       "^第\\s*[0-9０-９一二三四五六七八九十百千零〇]+\\s*[章节回卷]$|"
                       "copyright|©|all rights reserved"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &englishFrameLine()
{
    static const QRegularExpression re(
        // Buttons and headings that make the whole line; labels and stamps that begin one.
        QStringLiteral("^(share( this)?|tweet|email|print|advertisement|related( (articles|posts|stories|content|links))?|"
                       "read more|comments?|view comments|follow us|sign up|subscribe|trackback|"
                       "\\d[\\d,.]*k?\\s+(shares?|comments?|views|likes|reads)|\\d+\\s+min(ute)?s?\\s+read)\\s*[:.!]?$|"
                       "^(more from|\\d+ comments?|leave a (comment|reply)|tags?:|filed under|follow us on|sign up for|"
                       "subscribe to|posted (on|by|in)|published|updated|last updated|trackback|check out more|"
                       "get .{0,40}alerts|sponsored|paid (partner|content|post)|partner (offers|content)|"
                       "powered by|promoted by)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A date or a time, as bylines and stamps write them.
const QRegularExpression &dateWords()
{
    static const QRegularExpression re(
        QStringLiteral("\\d{4}\\s*[-/.年]\\s*\\d{1,2}\\s*[-/.月]\\s*\\d{1,2}|\\d{1,2}:\\d{2}|\\b\\d{1,2}/\\d{1,2}/\\d{4}\\b|"
                       "\\b(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\\.?\\s+\\d{1,2}(st|nd|rd|th)?,?\\s+\\d{4}|"
                       "\\b\\d{1,2}\\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\\.?\\s+\\d{4}"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A print edition named as the source: 《某某日报》（2024年05月20日 03版）.
const QRegularExpression &printSource()
{
    static const QRegularExpression re(QStringLiteral("^[（(]?《[^》]{1,20}》\\s*[（(]\\s*\\d{4}\\s*年"));
    return re;
}

// The line with traditional characters read as simplified ones, for the words that frame a text
// (來源, 發佈時間, 責任編輯, 版權所有…): pages from Hong Kong and Taiwan write them so.
QString foldTraditional(const QString &t)
{
    static const QHash<char16_t, char16_t> simple = [] {
        QHash<char16_t, char16_t> h;
        const QStringView pairs = u"來来發发佈布時时間间瀏浏覽览閱阅讀读點点擊击數数號号體体責责編编輯辑審审對对關关鍵键詞词標标籤签題题於于頁页閉闭頂顶說说兩两評评論论網网掃扫碼码維维聞闻報报導导鏈链薦荐熱热門门節节錄录書书錯错誤误舉举權权聲声轉转載载請请註注處处經经違违電电話话備备郵邮繫系聯联們们機机訪访問问記记續续訊讯條条檢检視视單单據据線线務务應应屬属為为與与個个這这並并從从廣广告告產产";
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            h.insert(pairs[i].unicode(), pairs[i + 1].unicode());
        }
        return h;
    }();
    QString out = t;
    for (QChar &c : out) {
        if (const auto it = simple.constFind(c.unicode()); it != simple.cend()) {
            c = QChar(*it);
        }
    }
    return out;
}

// A line a site puts into a chapter's text to be remembered by: its address with a word that
// asks the reader to come back (the address alone may be the story's own).
bool isSiteLine(const QString &t, qint32 chars)
{
    static const QRegularExpression address(
        QStringLiteral("(https?://|www\\.|\\bm\\.)[a-z0-9-]+\\.|[a-z0-9-]+\\.(com|net|org|cn|cc|la|info|me|tw|co|io|xyz|top|vip|in)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plea(
        QStringLiteral("本站|网址|地址|最新章节|最快更新|记住|记好|手机阅读|手机版|手机用户|本文来自|请访问|请到|无广告|首发|"
                       "百度搜索|收藏本|书友|免费阅读|全文阅读|阅读地址|关注|更多内容|更多精彩"));
    return chars <= 80 && address.match(t).hasMatch() && plea.match(foldTraditional(t)).hasMatch();
}

bool endsSentence(QStringView t)
{
    while (!t.isEmpty() && (t.back() == u'”' || t.back() == u'"' || t.back() == u'’' || t.back() == u')'
                            || t.back() == u'）' || t.back() == u'」')) {
        t.chop(1);
    }
    return !t.isEmpty() && (t.back() == u'。' || t.back() == u'！' || t.back() == u'？' || t.back() == u'.'
                            || t.back() == u'!' || t.back() == u'?' || t.back() == u'…');
}

// Text outside links, around a hidden block, below which the page shows no article of its own.
constexpr qint64 kVeiledPageTextChars = 1000;

struct Options {
    bool skipUnlikely = true;
    bool classWeights = true;
    bool cleanConditionally = true;
};

struct Line {
    QString text;
    qint32 container = -1; // the innermost block element around the line's first text
    Counts counts;
    qint32 linkChars = 0;
    qint32 scriptLinkChars = 0; // of linkChars, those in anchors that lead to a script, not a page
};

class Engine {
public:
    explicit Engine(const PageModel &page);
    MainText run();

private:
    void computeVisibility();
    QList<bool> revealedHiding() const;
    void computeCounts();
    int classWeight(qsizetype i) const;
    double linkDensity(qsizetype i) const;
    QList<Line> lines(qsizetype from, qsizetype to, const QList<bool> *skip, bool withText = true) const;
    QString attempt(const Options &o);
    QList<bool> junkIn(const QList<qsizetype> &roots, const Options &o, const QString &title) const;
    EdgeKind edgeKind(const Line &l) const;
    void trimEdges(QList<Line> &ls) const;
    QString cleanTitle() const;
    QList<NextLink> nextLinks() const;
    Byline byline() const;
    QString textOf(qsizetype i) const;
    qsizetype headlineElement() const;
    bool isSlideshow(qsizetype i) const;
    bool isHeadlineLine(const Line &l) const;
    void dropLabelRuns(QList<Line> &ls) const;
    bool isProseList(qsizetype i) const;
    bool isDataTable(qsizetype i) const;
    bool inDataTable(qsizetype container, QHash<qsizetype, bool> &judged) const;
    qsizetype nearerToHeadline(qsizetype top, double best, const QList<double> &score,
                               const QList<double> &content, const QList<bool> &scored) const;

    const PageModel &m_page;
    qsizetype m_n;
    qsizetype m_body = -1;
    QList<bool> m_visible;
    QList<bool> m_inLink;
    QList<bool> m_inScriptLink; // inside an anchor whose address is "javascript:"
    QList<Counts> m_counts;
    QList<qint32> m_linkChars;
    QList<qint32> m_imgs;
    QString m_title;
    qsizetype m_headline = -1; // the h1 that is the page's title, when there is one
};

Engine::Engine(const PageModel &page) : m_page(page), m_n(page.nodes.size()) {}

QList<bool> Engine::revealedHiding() const
{
    // The text each element holds, seen or not (scripts, styles and the like never count),
    // and how much of it is outside links (m_inLink is known by now).
    QList<qint64> chars(m_n, 0);
    QList<qint64> plain(m_n, 0);
    for (qsizetype i = m_n - 1; i >= 0; --i) {
        const PageNode &node = m_page.nodes.at(i);
        if (node.tag >= Tag::Audio) {
            chars[i] = 0;
            plain[i] = 0;
        } else if (node.tag == Tag::Text) {
            chars[i] = m_page.texts.at(node.data).size();
            plain[i] = m_inLink.at(i) ? 0 : chars.at(i);
        }
        if (node.parent >= 0) {
            chars[node.parent] += chars.at(i);
            plain[node.parent] += plain.at(i);
        }
    }
    QList<bool> revealed(m_n, false);
    const qint64 total = m_n > 0 ? chars.at(0) : 0;
    const qint64 totalPlain = m_n > 0 ? plain.at(0) : 0;
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        // An element hidden by style that holds most of the page's text, while what is left
        // around it is menus and a few lines, is what the reader came for: kept back until a
        // script that did not run (or has not yet) shows it. Hidden text beside a visible
        // article stays hidden: tabs, slides, a second version.
        if ((node.hidden & HiddenByStyle) && node.tag < Tag::Audio && node.tag != Tag::Head
            && chars.at(i) > 2 * (total - chars.at(i)) && totalPlain - plain.at(i) < kVeiledPageTextChars) {
            revealed[i] = true;
        }
    }
    return revealed;
}

void Engine::computeVisibility()
{
    m_visible.resize(m_n);
    m_inLink.resize(m_n);
    m_inScriptLink.resize(m_n);
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        m_inLink[i] = node.tag == Tag::A || (node.parent >= 0 && m_inLink.at(node.parent));
        bool scriptLink = false;
        if (node.tag == Tag::A) {
            const auto a = m_page.attrsOf(i);
            scriptLink = a && a->href.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive);
        }
        m_inScriptLink[i] = scriptLink || (node.parent >= 0 && m_inScriptLink.at(node.parent));
    }
    const QList<bool> revealed = revealedHiding();
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        const bool parentVisible = node.parent < 0 || m_visible.at(node.parent);
        // A hidden document or body is a guard that the page's scripts lift (against framing,
        // or until its fonts arrive): the reader sees the page.
        const bool guard = node.tag == Tag::Html || node.tag == Tag::Body || revealed.at(i);
        m_visible[i] = parentVisible && (guard || !(node.hidden & HiddenByStyle)) && node.tag < Tag::Audio;
        if (m_body < 0 && node.tag == Tag::Body) {
            m_body = i;
        }
    }
    // Text too small to read, or coloured like its background, is junk; but when much of the
    // page would go that way, it is more likely a background we could not see, so it stays.
    computeCounts();
    qint64 colourHidden = 0;
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if (node.tag == Tag::Text && node.parent >= 0 && m_visible.at(i)
            && (m_page.nodes.at(node.parent).hidden & HiddenByColour)) {
            colourHidden += m_counts.at(i).chars;
        }
    }
    const bool colourCounts = colourHidden * 4 < m_counts.at(m_body >= 0 ? m_body : 0).chars;
    const quint8 textHiding = HiddenTinyText | (colourCounts ? HiddenByColour : 0);
    bool changed = false;
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if (node.tag == Tag::Text && node.parent >= 0 && m_visible.at(i)
            && (m_page.nodes.at(node.parent).hidden & textHiding)) {
            m_visible[i] = false;
            changed = true;
        }
    }
    if (changed) {
        computeCounts();
    }
}

void Engine::computeCounts()
{
    m_counts.fill(Counts(), m_n);
    m_linkChars.fill(0, m_n);
    m_imgs.fill(0, m_n);
    for (qsizetype i = m_n - 1; i >= 0; --i) {
        const PageNode &node = m_page.nodes.at(i);
        if (!m_visible.at(i)) {
            continue;
        }
        if (node.tag == Tag::Text) {
            m_counts[i] = countText(m_page.texts.at(node.data));
            if (m_inLink.at(i)) {
                m_linkChars[i] = m_counts[i].chars;
            }
        } else if (node.tag == Tag::Img) {
            m_imgs[i] = 1;
        }
        if (node.parent >= 0) {
            m_counts[node.parent].add(m_counts.at(i));
            m_linkChars[node.parent] += m_linkChars.at(i);
            m_imgs[node.parent] += m_imgs.at(i);
        }
    }
}

int Engine::classWeight(qsizetype i) const
{
    const auto a = m_page.attrsOf(i);
    if (!a) {
        return 0;
    }
    // Word by word, a negative hint outweighs a positive one in the same word
    // ("relatedposts", "comment-content"); each side counts once per attribute.
    // An id of three words or more is an anchor made from a heading ("sharing-with-a-team"),
    // not a name of the layout.
    static const QRegularExpression slug(QStringLiteral("^[^-_]+([-_][^-_]+){2,}$"));
    const bool idIsName = !slug.match(a->id).hasMatch();
    int w = 0;
    for (const QString *s : {&a->className, &a->id}) {
        if (s == &a->id && !idIsName) {
            continue;
        }
        bool negative = false;
        bool positive = false;
        for (QStringView word : QStringView(*s).split(u' ', Qt::SkipEmptyParts)) {
            if (negativeHint().match(word.toString()).hasMatch()) {
                negative = true;
            } else if (positiveHint().match(word.toString()).hasMatch()) {
                positive = true;
            }
        }
        w += (positive ? 25 : 0) - (negative ? 25 : 0);
    }
    if (a->role == u"main" || a->role == u"article") {
        w += 25;
    } else if (a->role == u"navigation" || a->role == u"complementary" || a->role == u"contentinfo"
               || a->role == u"banner" || a->role == u"menu" || a->role == u"dialog") {
        w -= 25;
    }
    return w;
}

double Engine::linkDensity(qsizetype i) const
{
    const qint32 chars = m_counts.at(i).chars;
    return chars > 0 ? double(m_linkChars.at(i)) / chars : 0.0;
}

// The page's lines between from and to, blocks and <br> breaking lines; whitespace collapses as
// a browser shows it, except in <pre>. Elements marked in skip are left out.
QList<Line> Engine::lines(qsizetype from, qsizetype to, const QList<bool> *skip, bool withText) const
{
    QList<Line> out;
    Line cur;
    QString pending;          // the current line's text, whitespace collapsed
    bool pendingSpace = false; // a blank seen since the last character
    QList<qsizetype> open;     // elements entered, innermost last
    QList<qsizetype> blocks;   // the block elements among them
    qint32 preDepth = 0;
    qint32 mathDepth = 0;      // inside MathML, each symbol is a word of its own
    const auto flush = [&]() {
        // Blanks at the ends go, including no-break and ideographic spaces (indents).
        qsizetype b = 0;
        qsizetype e = pending.size();
        while (b < e && isBlank(pending[b])) {
            ++b;
        }
        while (e > b && isBlank(pending[e - 1])) {
            --e;
        }
        if (e > b) {
            if (withText) {
                // A copy of its own size: the buffer grew as the line was read.
                cur.text = QString(pending.constData() + b, e - b);
            }
            out.append(cur);
        }
        pending.resize(0);
        pendingSpace = false;
        cur = Line();
    };
    const auto closeUntil = [&](qsizetype i) {
        while (!open.isEmpty() && m_page.nodes.at(open.last()).end <= i) {
            const qsizetype e = open.takeLast();
            const Tag t = m_page.nodes.at(e).tag;
            if (t == Tag::Pre) {
                --preDepth;
            } else if (t == Tag::Math) {
                --mathDepth;
            }
            if (isBlock(t)) {
                blocks.removeLast();
                flush();
            }
        }
    };
    for (qsizetype i = from; i < to;) {
        closeUntil(i);
        const PageNode &node = m_page.nodes.at(i);
        if (!m_visible.at(i) || (skip && skip->at(i))) {
            if (isBlock(node.tag) && skip && skip->at(i)) {
                flush();
            }
            i = node.end > i ? node.end : i + 1;
            continue;
        }
        if (node.tag == Tag::Text) {
            const QString &t = m_page.texts.at(node.data);
            if (cur.container < 0 && !blocks.isEmpty()) {
                cur.container = qint32(blocks.last());
            }
            if (preDepth > 0) {
                const QStringList parts = t.split(u'\n');
                for (qsizetype p = 0; p < parts.size(); ++p) {
                    if (p > 0) {
                        flush();
                        cur.container = blocks.isEmpty() ? -1 : qint32(blocks.last());
                    }
                    pending += parts.at(p);
                }
            } else {
                for (const QChar c : t) {
                    if (c.isSpace() && c != QChar(0x3000) && c != QChar(0x00a0)) {
                        pendingSpace = true;
                        continue;
                    }
                    if (pendingSpace && !pending.isEmpty()) {
                        pending += u' ';
                    }
                    pendingSpace = false;
                    pending += c;
                }
            }
            cur.counts.add(m_counts.at(i));
            cur.linkChars += m_linkChars.at(i);
            if (m_inScriptLink.at(i)) {
                cur.scriptLinkChars += m_linkChars.at(i);
            }
            ++i;
            continue;
        }
        if (node.tag == Tag::Br) {
            flush();
        } else if (isBlock(node.tag)) {
            flush();
            blocks.append(i);
        } else if (node.tag == Tag::Img || node.tag == Tag::Input) {
            pendingSpace = true;
        }
        if (node.tag == Tag::Pre) {
            ++preDepth;
        } else if (node.tag == Tag::Math) {
            ++mathDepth;
        }
        if (mathDepth > 0) {
            pendingSpace = true;
        }
        open.append(i);
        ++i;
    }
    closeUntil(m_n + 1);
    flush();
    return out;
}

QString Engine::textOf(qsizetype i) const
{
    QStringList parts;
    for (const Line &l : lines(i, m_page.nodes.at(i).end, nullptr)) {
        parts.append(l.text);
    }
    return parts.join(u' ');
}

// Elements inside the chosen ones that a reader would not count as the article.
QList<bool> Engine::junkIn(const QList<qsizetype> &roots, const Options &o, const QString &title) const
{
    QList<bool> junk(m_n, false);
    qint32 total = 0;
    for (qsizetype r : roots) {
        total += m_counts.at(r).chars;
    }
    for (qsizetype r : roots) {
        const qsizetype end = m_page.nodes.at(r).end;
        for (qsizetype i = r + 1; i < end; ++i) {
            const PageNode &node = m_page.nodes.at(i);
            if (node.tag == Tag::Text || !m_visible.at(i)) {
                continue;
            }
            const Counts &c = m_counts.at(i);
            bool drop = isWidget(node.tag) || (o.skipUnlikely && isSlideshow(i));
            if (!drop && isHeading(node.tag)) {
                const QString t = textOf(i);
                drop = !t.isEmpty() && !title.isEmpty() && (title.contains(t) || t.contains(title));
            }
            if (!drop && o.cleanConditionally) {
                switch (node.tag) {
                // Containers only: an inline link inside a sentence is text.
                case Tag::Div: case Tag::Section: case Tag::Ul: case Tag::Ol: case Tag::Table: case Tag::Dl:
                case Tag::Header: case Tag::Footer: case Tag::Aside: case Tag::Figure: case Tag::Center: {
                    const int w = o.classWeights ? classWeight(i) : 0;
                    const double ld = linkDensity(i);
                    const bool large = c.chars * 2 > total;
                    if (w < 0 && !large) {
                        drop = true;
                    } else if (c.punct < 10 && c.chars > 0) {
                        // A table of data keeps its linked values unless it is nearly all links.
                        const bool data = isDataTable(i);
                        drop = (ld > (data ? 0.75 : 0.5)) || (w < 25 && ld > 0.25 && !large && !isProseList(i) && !data)
                            || (node.tag == Tag::Footer || node.tag == Tag::Header ? ld > 0.1 : false);
                    }
                    break;
                }
                case Tag::P: case Tag::Li: case Tag::Span:
                    // Paragraphs go by their hints alone.
                    drop = o.classWeights && classWeight(i) < 0 && c.chars * 2 <= total;
                    break;
                default:
                    break;
                }
            }
            if (drop) {
                junk[i] = true;
                i = node.end - 1;
            }
        }
    }
    return junk;
}

QString Engine::attempt(const Options &o)
{
    const qsizetype root = m_body >= 0 ? m_body : 0;
    if (m_n == 0) {
        return {};
    }
    QList<bool> unlikely(m_n, false);
    if (o.skipUnlikely) {
        for (qsizetype i = 0; i < m_n; ++i) {
            const PageNode &node = m_page.nodes.at(i);
            if (node.parent >= 0 && unlikely.at(node.parent)) {
                unlikely[i] = true;
                continue;
            }
            if (node.tag == Tag::Text || node.tag == Tag::Body || node.tag == Tag::Html || node.tag == Tag::Article
                || node.tag == Tag::Main) {
                continue;
            }
            bool u = node.tag == Tag::Nav || node.tag == Tag::Aside || node.tag == Tag::Footer;
            if (const auto a = m_page.attrsOf(i)) {
                const QString both = a->className + u' ' + a->id;
                if (unlikelyHint().match(both).hasMatch() && !likelyHint().match(both).hasMatch()) {
                    u = true;
                }
                if (a->role == u"navigation" || a->role == u"complementary" || a->role == u"contentinfo"
                    || a->role == u"dialog" || a->role == u"banner") {
                    u = true;
                }
            }
            // A region holding most of the page's text is the article, whatever its name; but
            // a region named as the comments is them, however long the discussion ran.
            bool comments = false;
            if (const auto a = m_page.attrsOf(i)) {
                comments = commentsName().match(a->id).hasMatch() || commentsName().match(a->className).hasMatch();
            }
            unlikely[i] = (u && (comments || m_counts.at(i).chars * 2 < m_counts.at(root).chars)) || isSlideshow(i);
        }
    }

    // Paragraph scores go to the element around each paragraph and, less, to its ancestors.
    QList<double> score(m_n, 0.0);
    QList<double> content(m_n, 0.0); // the paragraphs' part of the score, without hints
    QList<bool> scored(m_n, false);
    QList<Line> all = lines(root, m_page.nodes.at(root).end, o.skipUnlikely ? &unlikely : nullptr, false);
    for (const Line &l : all) {
        if (l.container < 0 || l.counts.weight() < 25) {
            continue;
        }
        qsizetype at = l.container;
        if (isParagraphTag(m_page.nodes.at(at).tag) && m_page.nodes.at(at).parent >= 0) {
            at = m_page.nodes.at(at).parent;
        }
        const double s = 1.0 + l.counts.punct + std::min(l.counts.weight() / 100, 3);
        for (int level = 0; at >= 0 && level < 5; ++level) {
            const Tag t = m_page.nodes.at(at).tag;
            if (t == Tag::Html) {
                break;
            }
            if (!scored.at(at)) {
                scored[at] = true;
                score[at] = tagBonus(t) + (o.classWeights ? classWeight(at) : 0);
            }
            const double part = level == 0 ? s : (level == 1 ? s / 2 : s / (level * 3));
            score[at] += part;
            content[at] += part;
            at = m_page.nodes.at(at).parent;
        }
    }
    qsizetype top = -1;
    double best = 0;
    for (qsizetype i = 0; i < m_n; ++i) {
        if (!scored.at(i)) {
            continue;
        }
        score[i] *= 1.0 - linkDensity(i);
        if (top < 0 || score.at(i) > best) {
            top = i;
            best = score.at(i);
        }
    }
    if (top < 0) {
        top = root;
    } else {
        // Several near-best candidates in one ancestor (rows of a table, sections of a long
        // text): the ancestor holding them is the article.
        QList<qsizetype> near;
        for (qsizetype i = 0; i < m_n; ++i) {
            if (i != top && scored.at(i) && score.at(i) >= best * 0.75) {
                near.append(i);
            }
        }
        if (near.size() >= 2) {
            for (qsizetype a = m_page.nodes.at(top).parent; a >= 0 && a != root; a = m_page.nodes.at(a).parent) {
                const qsizetype end = m_page.nodes.at(a).end;
                const auto inside = std::count_if(near.cbegin(), near.cend(), [&](qsizetype c) { return c > a && c < end; });
                if (inside >= 2) {
                    top = a;
                    best = std::max(best, scored.at(a) ? score.at(a) : best);
                    break;
                }
            }
        }
    }

    // On a page that lists other articles under its own, the list may outscore a short
    // article: the block that stands nearer to the page's headline is the article, and it
    // never grows to take in the list it won over.
    qsizetype displaced = -1;
    if (const qsizetype nearer = nearerToHeadline(top, best, score, content, scored); nearer >= 0) {
        displaced = top;
        top = nearer;
        best = score.at(nearer);
    }
    const auto holdsDisplaced = [&](qsizetype a) { return displaced >= a && displaced < m_page.nodes.at(a).end; };
    // A score that rises again on the way up says more of the article lies beside the best.
    if (top != root) {
        double last = best;
        for (qsizetype a = m_page.nodes.at(top).parent; a >= 0 && a != root && !holdsDisplaced(a);
             a = m_page.nodes.at(a).parent) {
            if (!scored.at(a)) {
                continue;
            }
            if (score.at(a) < best / 3) {
                break;
            }
            if (score.at(a) > last) {
                top = a;
                best = std::max(best, score.at(a));
                break;
            }
            last = score.at(a);
        }
    }
    // Wrappers around the best add nothing; the article's other parts may be siblings of
    // the outermost one.
    while (top != root && m_page.nodes.at(top).parent >= 0 && m_page.nodes.at(top).parent != root
           && !holdsDisplaced(m_page.nodes.at(top).parent)
           && m_counts.at(top).chars * 10 >= m_counts.at(m_page.nodes.at(top).parent).chars * 9) {
        top = m_page.nodes.at(top).parent;
    }
    if (qEnvironmentVariableIsSet("QM_EXTRACT_DEBUG")) {
        const auto a = m_page.attrsOf(top);
        qDebug("top %lld tag %d score %.1f class=%s id=%s", (long long)top, int(m_page.nodes.at(top).tag), best,
               a ? qPrintable(a->className) : "", a ? qPrintable(a->id) : "");
    }
    // A split article: siblings that score near the best, or read like paragraphs, join it.
    QList<qsizetype> chosen;
    const qint32 parent = m_page.nodes.at(top).parent;
    if (parent < 0 || top == root) {
        chosen.append(top);
    } else {
        const double threshold = std::max(10.0, best * 0.2);
        const auto ta = m_page.attrsOf(top);
        for (qsizetype s = parent + 1; s < m_page.nodes.at(parent).end; s = m_page.nodes.at(s).end) {
            const PageNode &sib = m_page.nodes.at(s);
            if (s == top) {
                chosen.append(s);
                continue;
            }
            if (sib.tag == Tag::Text || !m_visible.at(s) || (o.skipUnlikely && unlikely.at(s))
                || holdsDisplaced(s)) {
                continue;
            }
            double bonus = 0;
            const auto sa = m_page.attrsOf(s);
            if (ta && sa && !ta->className.isEmpty() && sa->className == ta->className) {
                bonus = best * 0.2;
            }
            // Hints alone do not bring a sibling in: its paragraphs must.
            bool join = scored.at(s) && content.at(s) * (1.0 - linkDensity(s)) + bonus >= threshold
                && score.at(s) + bonus >= threshold;
            if (!join && (sib.tag == Tag::P || sib.tag == Tag::Div)) {
                const Counts &c = m_counts.at(s);
                const double ld = linkDensity(s);
                if (c.weight() > 80 && ld < 0.25) {
                    join = true;
                } else if (c.chars > 0 && ld == 0 && c.punct > 0 && sib.tag == Tag::P) {
                    join = true;
                }
            }
            if (join) {
                chosen.append(s);
            }
        }
    }
    // The scores are done with: a large page's text is about to be held twice more.
    all = {};
    score = {};
    content = {};
    scored = {};
    unlikely = {};
    const QList<bool> junk = junkIn(chosen, o, m_title);
    QList<Line> kept;
    for (qsizetype c : chosen) {
        if (!junk.at(c)) {
            kept.append(lines(c, m_page.nodes.at(c).end, &junk));
        }
    }
    kept.removeIf([](const Line &l) { return isSiteLine(l.text, l.counts.chars); });
    dropLabelRuns(kept);
    trimEdges(kept);
    qint64 chars = 0;
    qint64 linkChars = 0;
    qsizetype size = 0;
    for (const Line &l : std::as_const(kept)) {
        chars += l.counts.chars;
        linkChars += l.linkChars - l.scriptLinkChars;
        size += l.text.size() + 2;
    }
    // An answer made mostly of links is a list of links, not a text; anchors that only run a
    // script lead nowhere (text wrapped in one for a click handler).
    if (linkChars * 2 > chars || kept.isEmpty()) {
        return {};
    }
    QString out;
    out.reserve(size);
    for (const Line &l : std::as_const(kept)) {
        if (!out.isEmpty()) {
            out += QLatin1String("\r\n");
        }
        out += l.text;
    }
    return out;
}

// A gallery or slide show with many slides (their captions, "1/50 …"): however long, it is not
// the article it stands in. Told by its name and the length of its captions: one photo's
// caption in a one-slide show is the article's.
bool Engine::isSlideshow(qsizetype i) const
{
    static const QRegularExpression name(
        QStringLiteral("(^|[-_ ])(gallery|galleries|slideshow|slide-show|carousel|slides)([-_ ]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto a = m_page.attrsOf(i);
    return a && m_counts.at(i).chars >= 1000 && m_page.nodes.at(i).tag != Tag::Body
        && (name.match(a->className).hasMatch() || name.match(a->id).hasMatch());
}

// A list whose items are sentences, each naming a link or two (a change log, notes of a week's
// work), rather than a list of links: its items run long beside the links in them.
bool Engine::isProseList(qsizetype i) const
{
    const PageNode &list = m_page.nodes.at(i);
    if (list.tag != Tag::Ul && list.tag != Tag::Ol) {
        return false;
    }
    qint32 items = 0;
    for (qsizetype k = i + 1; k < list.end; k = m_page.nodes.at(k).end > k ? m_page.nodes.at(k).end : k + 1) {
        if (m_page.nodes.at(k).tag == Tag::Li && m_counts.at(k).chars > 0) {
            ++items;
        }
    }
    const qint32 plain = m_counts.at(i).chars - m_linkChars.at(i);
    return items >= 2 && plain >= items * 40;
}

// A chart drawn with markup leaves its labels in the text: a long run of tiny lines ("$900",
// "600", "’17", "’18"…) outside any table. Such a run is no part of what a reader reads;
// a table's cells, a list's items, code and CJK lines (a poem's short lines) are left alone.
void Engine::dropLabelRuns(QList<Line> &ls) const
{
    constexpr qsizetype kRun = 8;
    const auto tiny = [&](const Line &l) {
        if (l.counts.chars > 8 || l.counts.cjk > 0 || l.counts.chars == 0) {
            return false;
        }
        const Tag t = l.container >= 0 ? m_page.nodes.at(l.container).tag : Tag::Other;
        return t != Tag::Td && t != Tag::Th && t != Tag::Li && t != Tag::Dd && t != Tag::Dt && t != Tag::Pre;
    };
    QList<bool> drop(ls.size(), false);
    bool any = false;
    for (qsizetype i = 0; i < ls.size();) {
        qsizetype j = i;
        while (j < ls.size() && tiny(ls.at(j))) {
            ++j;
        }
        if (j - i >= kRun) {
            for (qsizetype k = i; k < j; ++k) {
                drop[k] = true;
            }
            any = true;
        }
        i = j > i ? j : i + 1;
    }
    if (any) {
        qsizetype k = 0;
        ls.removeIf([&](const Line &) { return drop.at(k++); });
    }
}

// A table of data (particulars in label and value rows, figures in columns) rather than a grid
// of links: most of its rows hold two cells or more, and it is not mostly links.
bool Engine::isDataTable(qsizetype i) const
{
    const PageNode &table = m_page.nodes.at(i);
    if (table.tag != Tag::Table) {
        return false;
    }
    qint32 rows = 0;
    qint32 fullRows = 0;
    for (qsizetype k = i + 1; k < table.end; ++k) {
        const PageNode &node = m_page.nodes.at(k);
        if (node.tag == Tag::Table) {
            k = node.end - 1; // a table inside is its own
            continue;
        }
        if (node.tag != Tag::Tr || !m_visible.at(k) || m_counts.at(k).chars == 0) {
            continue;
        }
        ++rows;
        qint32 cells = 0;
        for (qsizetype c = k + 1; c < node.end; c = m_page.nodes.at(c).end > c ? m_page.nodes.at(c).end : c + 1) {
            const Tag t = m_page.nodes.at(c).tag;
            if ((t == Tag::Td || t == Tag::Th) && m_counts.at(c).chars > 0) {
                ++cells;
            }
        }
        if (cells >= 2) {
            ++fullRows;
        }
    }
    return rows >= 3 && fullRows * 3 >= rows * 2;
}

// Whether a line's block is a cell of a table of data; judged keeps each table's verdict, as
// the lines of one table are asked about one by one.
bool Engine::inDataTable(qsizetype container, QHash<qsizetype, bool> &judged) const
{
    if (container < 0) {
        return false;
    }
    const Tag t = m_page.nodes.at(container).tag;
    if (t != Tag::Td && t != Tag::Th) {
        return false;
    }
    for (qsizetype a = m_page.nodes.at(container).parent; a >= 0; a = m_page.nodes.at(a).parent) {
        if (m_page.nodes.at(a).tag == Tag::Table) {
            const auto known = judged.constFind(a);
            return known != judged.cend() ? *known : *judged.insert(a, isDataTable(a));
        }
    }
    return false;
}

qsizetype Engine::headlineElement() const
{
    if (m_title.isEmpty()) {
        return -1;
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_n; ++i) {
        if (m_page.nodes.at(i).tag != Tag::H1 || !m_visible.at(i)) {
            continue;
        }
        const QString h = textOf(i).simplified();
        if (h == m_title || (h.contains(m_title) && h.size() <= m_title.size() + 20)) {
            if (found >= 0) {
                return -1; // the title twice: no telling which one heads the article
            }
            found = i;
        }
    }
    return found;
}

// The best block whose nearest common ancestor with the headline lies deeper than the
// chosen block's, when the chosen block lies apart from the headline and that block scores
// a fair part of it: a stream of teasers below a short article outscores it, but lies further
// from the headline than the article's own paragraphs. -1 when the chosen block stands.
qsizetype Engine::nearerToHeadline(qsizetype top, double best, const QList<double> &score,
                                   const QList<double> &content, const QList<bool> &scored) const
{
    if (m_headline < 0 || (top <= m_headline && m_headline < m_page.nodes.at(top).end)) {
        return -1;
    }
    // The headline's ancestors and their depths (the document's root at 0).
    QHash<qsizetype, int> depthOf;
    QList<qsizetype> chain;
    for (qsizetype a = m_headline; a >= 0; a = m_page.nodes.at(a).parent) {
        chain.prepend(a);
    }
    for (qsizetype d = 0; d < chain.size(); ++d) {
        depthOf.insert(chain.at(d), int(d));
    }
    const auto meetDepth = [&](qsizetype i) {
        for (qsizetype a = i; a >= 0; a = m_page.nodes.at(a).parent) {
            if (const auto it = depthOf.constFind(a); it != depthOf.cend()) {
                return *it;
            }
        }
        return -1;
    };
    const int topMeets = meetDepth(top);
    qsizetype alt = -1;
    for (qsizetype i = 0; i < m_n; ++i) {
        if (!scored.at(i) || score.at(i) < best * 0.25 || content.at(i) < 10 || (alt >= 0 && score.at(i) <= score.at(alt))) {
            continue;
        }
        if (meetDepth(i) > topMeets) {
            alt = i;
        }
    }
    return alt;
}

bool Engine::isHeadlineLine(const Line &l) const
{
    return !m_title.isEmpty() && l.counts.chars > 0 && l.counts.chars <= 120
        && (m_title.contains(l.text) ? l.text.size() * 2 >= m_title.size()
                                     : l.text.contains(m_title) && l.text.size() <= m_title.size() + 20);
}

EdgeKind Engine::edgeKind(const Line &l) const
{
    const qint32 chars = l.counts.chars;
    if (chars == 0) {
        return EdgeKind::Weak;
    }
    // Mostly links: further reading, a breadcrumb, a row of tags, chapter navigation.
    if (l.linkChars * 2 > chars) {
        return EdgeKind::Links;
    }
    // The headline repeated above the text.
    if (isHeadlineLine(l)) {
        return EdgeKind::Frame;
    }
    const bool sentence = endsSentence(l.text);
    // An editor's credit in brackets: （某某网编辑 张三）.
    static const QRegularExpression editorCredit(QStringLiteral("^[（(][^）)]{0,16}(编辑|责编|校对)[^）)]{0,12}[）)]$"));
    if (chars <= 100
        && (frameWords().match(foldTraditional(l.text)).hasMatch() || printSource().match(l.text).hasMatch()
            || editorCredit.match(l.text).hasMatch())) {
        return EdgeKind::Frame;
    }
    // A label in a table of particulars (索引号：, 发文机关：): the table is about the text.
    if (chars <= 8 && (l.text.endsWith(u'：') || l.text.endsWith(u':')) && l.container >= 0) {
        const Tag t = m_page.nodes.at(l.container).tag;
        if (t == Tag::Td || t == Tag::Th || t == Tag::Dt) {
            return EdgeKind::Frame;
        }
    }
    if (chars <= 60 && englishFrameLine().match(l.text).hasMatch()) {
        return EdgeKind::Frame;
    }
    if (chars <= 40 && !sentence && dateWords().match(l.text).hasMatch()) {
        return EdgeKind::Frame;
    }
    if (!sentence && l.counts.weight() < 24) {
        return EdgeKind::Weak;
    }
    return EdgeKind::Content;
}

// Boilerplate at the edges of the chosen text. At the head, everything up to the last framing
// line before the first line of text goes; at the tail, everything from the first framing line
// after the last line of text. Short lines between text and frame stay (a subtitle, a byline,
// "（完）"). A region at either end where framing lines are more than half of all lines (a list
// of further articles, each with its date) goes from its outermost framing line on, text-like
// lines in it too, when that line frames by what it says (a row of links may be a list of
// sub-headings) and lies in that half of the text.
void Engine::trimEdges(QList<Line> &ls) const
{
    const qsizetype n = ls.size();
    QList<EdgeKind> kind(n);
    QList<qint64> weightBefore(n + 1, 0);
    QList<qsizetype> framesBefore(n + 1, 0);
    bool anyContent = false;
    QHash<qsizetype, bool> dataTables;
    for (qsizetype i = 0; i < n; ++i) {
        kind[i] = edgeKind(ls.at(i));
        if (kind.at(i) == EdgeKind::Links && inDataTable(ls.at(i).container, dataTables)) {
            kind[i] = EdgeKind::Weak; // a linked value in a table of particulars is data
        }
        anyContent = anyContent || kind.at(i) == EdgeKind::Content;
        weightBefore[i + 1] = weightBefore.at(i) + ls.at(i).counts.weight();
        framesBefore[i + 1] = framesBefore.at(i) + (kind.at(i) >= EdgeKind::Frame ? 1 : 0);
    }
    if (!anyContent) {
        return;
    }
    // The headline set over several lines (a notice's long title in three): lines near the top
    // that together make up most of the title frame the text like the headline in one line.
    if (!m_title.isEmpty()) {
        const auto squeezed = [](const QString &t) {
            QString out;
            for (const QChar c : t) {
                if (!isBlank(c)) {
                    out += c;
                }
            }
            return out;
        };
        const QString title = squeezed(m_title);
        // Up to the first line that reads as a paragraph.
        qsizetype limit = 0;
        while (limit < n && !(kind.at(limit) == EdgeKind::Content && ls.at(limit).counts.weight() >= 100)) {
            ++limit;
        }
        for (qsizetype i = 0; i < limit; ++i) {
            QString joined;
            qsizetype j = i;
            for (; j < limit && j < i + 6; ++j) {
                const QString next = joined + squeezed(ls.at(j).text);
                if (!title.contains(next)) {
                    break;
                }
                joined = next;
            }
            if (j - i >= 2 && joined.size() * 2 >= title.size()) {
                for (qsizetype k = i; k < j; ++k) {
                    kind[k] = EdgeKind::Frame;
                }
                for (qsizetype k = 0; k < n; ++k) {
                    framesBefore[k + 1] = framesBefore.at(k) + (kind.at(k) >= EdgeKind::Frame ? 1 : 0);
                }
                break;
            }
        }
    }
    const qint64 half = weightBefore.at(n) / 2;
    // A chapter's page bar: 上一章 目录 下一章, or one end of it.
    static const QRegularExpression chapterNav(QStringLiteral("上一[章页].{0,20}下一[章页]|^上一[章页]|下一[章页]$"));
    // A bare date under the last lines is a letter's or a notice's signature date, part of
    // the text; a stamp above the body or in a list of articles has a label, a time or a link.
    static const QRegularExpression signatureDate(QStringLiteral("^\\d{4}\\s*年\\s*\\d{1,2}\\s*月\\s*\\d{1,2}\\s*日$"));
    for (qsizetype i = 1; i < n; ++i) {
        if (kind.at(i) == EdgeKind::Frame && weightBefore.at(i) >= half && kind.at(i - 1) <= EdgeKind::Weak
            && signatureDate.match(ls.at(i).text).hasMatch()) {
            kind[i] = EdgeKind::Weak;
            for (qsizetype j = i + 1; j <= n; ++j) {
                --framesBefore[j];
            }
        }
    }
    // The head goes up to the last framing line before the first paragraph: a line of text
    // that ends a sentence or runs long (a subtitle above the date stamp goes with it).
    qsizetype head = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A short question is a headline's ("谁来为…埋单？"), not a paragraph's.
        const QString &t = ls.at(i).text;
        const bool shortQuestion = ls.at(i).counts.weight() < 40 && (t.endsWith(u'？') || t.endsWith(u'?'));
        if (kind.at(i) == EdgeKind::Content && ((endsSentence(t) && !shortQuestion) || ls.at(i).counts.weight() >= 100)) {
            break;
        }
        if (kind.at(i) >= EdgeKind::Frame) {
            head = i + 1;
        }
    }
    // Right under the headline, up to three short lines that end no sentence are its subtitles
    // ("推动…取得新的重大突破" under "…座谈会强调") when the first paragraph follows them; a
    // byline stays.
    static const QRegularExpression byline(QStringLiteral("记者|作者|通讯员|撰文|文[/／:：]|图[/／:：]|^by\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (head > 0 && isHeadlineLine(ls.at(head - 1))) {
        qsizetype k = head;
        while (k < n && k < head + 3 && kind.at(k) != EdgeKind::Frame && ls.at(k).counts.weight() < 60
               && !endsSentence(ls.at(k).text)
               && !byline.match(ls.at(k).text).hasMatch()) {
            ++k;
        }
        if (k > head && k < n && kind.at(k) == EdgeKind::Content
            && (endsSentence(ls.at(k).text) || ls.at(k).counts.weight() >= 100)) {
            head = k;
        }
    }
    for (qsizetype i = head; i < n && weightBefore.at(i + 1) <= half; ++i) {
        if (kind.at(i) == EdgeKind::Frame && framesBefore.at(i + 1) * 2 > i + 1) {
            head = i + 1;
        }
    }
    qsizetype tail = n;
    // Lines that close an article: whatever follows them (the notice's text, the comments,
    // the next articles) is the site's, when the text before them is the larger part.
    static const QRegularExpression endMarker(
        QStringLiteral("^[\\[【(（]?\\s*(责任编辑|责编|编辑|反侵权公告|版权声明|免责声明|特别声明|郑重声明|声明|"
                       "转载请注明|发表评论|网友评论|我要评论|相关阅读|相关新闻|相关文章|相关报道|推荐阅读|延伸阅读|"
                       "热门推荐|精彩推荐|返回搜狐)"));
    static const QRegularExpression englishEndMarker(
        QStringLiteral("^(more stories|more from\\b.{0,30}|other .{0,20}columns|related (articles|stories|posts|content|coverage)|"
                       "you (may|might) also like|recommended for you|most (popular|read)|trending now|read next|"
                       "what to read next|\\d+ comments?|comments|leave a (comment|reply))$"),
        QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = head + 1; i < n; ++i) {
        const qint32 chars = ls.at(i).counts.chars;
        if (weightBefore.at(i) * 2 >= weightBefore.at(n)
            && ((chars <= 60 && (endMarker.match(foldTraditional(ls.at(i).text)).hasMatch()
                                 || chapterNav.match(foldTraditional(ls.at(i).text)).hasMatch()))
                || (chars <= 40 && englishEndMarker.match(ls.at(i).text.trimmed()).hasMatch()))) {
            tail = i;
            break;
        }
    }
    for (qsizetype i = tail; i > head && kind.at(i - 1) != EdgeKind::Content; --i) {
        if (kind.at(i - 1) >= EdgeKind::Frame) {
            tail = i - 1;
        }
    }
    const qsizetype end = tail;
    for (qsizetype i = tail - 1; i >= head && weightBefore.at(i) >= half; --i) {
        if (kind.at(i) == EdgeKind::Frame && (framesBefore.at(end) - framesBefore.at(i)) * 2 > end - i) {
            tail = i;
        }
    }
    if (qEnvironmentVariableIsSet("QM_EXTRACT_DEBUG")) {
        for (qsizetype i = 0; i < n; ++i) {
            qDebug("%c%c %s", "CWFL"[int(kind.at(i))], i < head || i >= tail ? '-' : ' ', qPrintable(ls.at(i).text.left(70)));
        }
    }
    bool contentLeft = false;
    for (qsizetype i = head; i < tail; ++i) {
        contentLeft = contentLeft || kind.at(i) == EdgeKind::Content;
    }
    if (contentLeft) {
        ls = ls.mid(head, tail - head);
    }
}

QString Engine::cleanTitle() const
{
    QString t = m_page.title.simplified();
    // The page's own heading, when the title holds it, is the title without the site's name.
    QString heading;
    for (qsizetype i = 0; i < m_n; ++i) {
        const Tag tag = m_page.nodes.at(i).tag;
        if ((tag == Tag::H1 || tag == Tag::H2) && m_visible.at(i)) {
            const QString h = textOf(i).simplified();
            if (t.isEmpty() && tag == Tag::H1 && !h.isEmpty()) {
                return h;
            }
            if (h.size() >= 2 && h.size() > heading.size() && t.contains(h, Qt::CaseInsensitive)
                && h.size() * 3 >= t.size()) {
                heading = h;
            }
        }
    }
    if (!heading.isEmpty()) {
        return heading;
    }
    // A hyphen between Chinese characters parts the title too ("某某座谈会-某某网").
    static const QRegularExpression separators(
        QStringLiteral("\\s+[-|–—:»·]\\s+|_|\\||｜|—|-{2,}|(?<=\\p{Han})\\s*-\\s*(?=\\p{Han})"));
    const QStringList parts = t.split(separators, Qt::SkipEmptyParts);
    if (parts.size() > 1) {
        const QString first = parts.first().trimmed();
        if (countText(first).weight() >= 6) {
            return first;
        }
    }
    return t;
}

QList<NextLink> Engine::nextLinks() const
{
    QList<NextLink> rel;
    QList<NextLink> named;
    const QUrl page(m_page.url);
    const QUrl base = m_page.baseHref.isEmpty() ? page : page.resolved(QUrl(m_page.baseHref));
    static const QRegularExpression latinNext(QStringLiteral("^next\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QStringList chineseNext = {QStringLiteral("下一页"), QStringLiteral("下一章"),
                                            QStringLiteral("下一节"), QStringLiteral("下页")};
    for (qsizetype i = 0; i < m_n; ++i) {
        const PageNode &node = m_page.nodes.at(i);
        if ((node.tag != Tag::A && node.tag != Tag::Link) || !(m_visible.at(i) || node.tag == Tag::Link)) {
            continue;
        }
        const auto a = m_page.attrsOf(i);
        if (!a || a->href.isEmpty() || a->href.startsWith(u'#')
            || a->href.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive)) {
            continue;
        }
        // An address that does not parse ("http://[x") or stays relative is no link to follow.
        const QUrl target = base.resolved(QUrl(a->href));
        if (!target.isValid() || target.isRelative()) {
            continue;
        }
        NextLink link;
        link.url = target.toString();
        link.relNext = a->rel.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("next"), Qt::CaseInsensitive);
        if (node.tag == Tag::A) {
            link.text = textOf(i).simplified();
        }
        if (link.relNext) {
            rel.append(link);
            continue;
        }
        if (node.tag != Tag::A || link.text.size() > 30) {
            continue;
        }
        bool isNext = latinNext.match(link.text).hasMatch();
        for (const QString &word : chineseNext) {
            isNext = isNext || link.text.contains(word);
        }
        if (isNext) {
            named.append(link);
        }
    }
    QList<NextLink> all = rel + named;
    QList<NextLink> unique;
    for (const NextLink &l : all) {
        const bool seen = std::any_of(unique.cbegin(), unique.cend(), [&](const NextLink &u) { return u.url == l.url; });
        if (!seen) {
            unique.append(l);
        }
    }
    return unique;
}

Byline Engine::byline() const
{
    // The headline as a heading element: the byline stands next to it.
    qsizetype heading = -1;
    for (qsizetype i = 0; i < m_n && heading < 0 && !m_title.isEmpty(); ++i) {
        const Tag tag = m_page.nodes.at(i).tag;
        if ((tag == Tag::H1 || tag == Tag::H2 || tag == Tag::H3) && m_visible.at(i)) {
            const QString h = textOf(i).simplified();
            if (h == m_title || (h.contains(m_title) && h.size() <= m_title.size() + 20)) {
                heading = i;
            }
        }
    }
    if (heading < 0) {
        return bylineOf(m_page.meta, {}, -1);
    }
    // A few hundred nodes either side hold the lines next to it, however long the page.
    const QList<Line> before = lines(std::max<qsizetype>(0, heading - 150), heading, nullptr);
    const QList<Line> after = lines(heading, std::min(m_n, heading + 600), nullptr);
    QStringList near;
    for (qsizetype i = std::max<qsizetype>(0, before.size() - 2); i < before.size(); ++i) {
        near.append(before.at(i).text);
    }
    const qsizetype headline = near.size();
    for (qsizetype i = 0; i < after.size() && i < 8; ++i) {
        near.append(after.at(i).text);
    }
    return bylineOf(m_page.meta, near, after.isEmpty() ? -1 : headline);
}

MainText Engine::run()
{
    MainText r;
    if (m_n == 0) {
        r.title = m_page.title.simplified();
        r.author = authorFromMeta(m_page.meta);
        r.date = dateFromMeta(m_page.meta);
        return r;
    }
    computeVisibility();
    m_title = cleanTitle();
    m_headline = headlineElement();
    r.title = m_title;
    r.nextLinks = nextLinks();
    const Byline by = byline();
    r.author = by.author;
    r.date = by.date;
    // When the first answer is short beside the page, the hints may have misled: try again
    // without them and keep the longest answer.
    const qint32 pageChars = m_counts.at(m_body >= 0 ? m_body : 0).chars;
    QString best = attempt(Options());
    const auto shortOf = [&](const QString &t) {
        const qint32 c = countText(t).weight();
        return c < 500 && c * 3 < pageChars;
    };
    if (shortOf(best)) {
        for (const Options &o : {Options{false, true, true}, Options{false, false, true}, Options{false, false, false}}) {
            const QString next = attempt(o);
            if (countText(next).chars > countText(best).chars) {
                best = next;
            }
            if (!shortOf(best)) {
                break;
            }
        }
    }
    r.text = best;
    return r;
}

} // namespace

MainText extractMainText(const PageModel &page)
{
    return Engine(page).run();
}

MainText extractMainText(const QByteArray &html, const QString &url)
{
    return extractMainText(modelFromHtml(html, url));
}

MainText extractMainText(const QString &html, const QString &url)
{
    return extractMainText(modelFromHtml(html, url));
}

} // namespace common::extract
