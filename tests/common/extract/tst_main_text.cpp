// The main-text engine without a browser: novel chapter pages of the common kinds, what
// hides text, titles, next-page links, and pages that must not break it.
#include "common/extract/html_model.h"
#include "common/extract/main_text.h"
#include "extract_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace common::extract;

namespace {

// Wraps a body fragment in a complete document whose title is the single letter T. Only the
// hidden-text rows use it; the title and byline rows pass bare fragments instead.
QString body(const QString &inner)
{
    return QStringLiteral("<html><head><title>T</title></head><body>") + inner + QStringLiteral("</body></html>");
}

// A paragraph long enough to count as text.
const QString kPara = QStringLiteral("这是一段足够长的正文内容，用来让引擎把它当作文章的一部分，而不是导航或者广告。它还有第二句话。");

} // namespace

// A data-driven QtTest suite. QtTest calls each slot once per row added by its _data slot. The
// slot reads that row's columns with QFETCH, using the names and types given to addColumn, so the
// names and types must match exactly.
class TestMainText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chapterPages_data();
    void chapterPages();
    void articlePages_data();
    void articlePages();
    void hiddenText_data();
    void hiddenText();
    void titles_data();
    void titles();
    void byline_data();
    void byline();
    void nextLinks();
    void badInput_data();
    void badInput();
};

// Each row names a fixture directory that holds page.html and its expected text. It also gives the
// expected title and the absolute address expected as the first next-page link.
void TestMainText::chapterPages_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    // QM_FIXTURES must expand to a string literal, because it is joined to "/extract/" by literal
    // concatenation inside QStringLiteral.
    const QString root = QStringLiteral(QM_FIXTURES "/extract/");
    QTest::newRow("GBK, br and nbsp indents, junk by class, style and font colour")
        << root + QStringLiteral("novel_br_gbk") << QStringLiteral("第二章 青叶草")
        << QStringLiteral("http://novel.example/book/12/3.html");
    QTest::newRow("UTF-8, p paragraphs, junk by visibility, font size and class colour")
        << root + QStringLiteral("novel_p_utf8") << QStringLiteral("第一章 落叶")
        << QStringLiteral("http://novel.example/read/88/1002.html");
}

void TestMainText::chapterPages()
{
    QFETCH(QString, dir);
    QFETCH(QString, title);
    QFETCH(QString, next);
    // Both rows use the same page address as the base for relative links. Each row's expected next
    // address is therefore what that fixture's link resolves to against this base.
    const MainText r = extractMainText(readFile(dir + QStringLiteral("/page.html")),
                                       QStringLiteral("http://novel.example/book/12/2.html"));
    // The text must match the expected file character for character, paragraph breaks included.
    QCOMPARE(r.text, expectedText(dir));
    QCOMPARE(r.title, title);
    // Checked first because calling first() on an empty list is undefined behaviour, not a test
    // failure.
    QVERIFY(!r.nextLinks.isEmpty());
    QCOMPARE(r.nextLinks.first().url, next);
}

// Same fixture layout as chapterPages, but only text and title are checked. Each row's name says
// what surrounds the real text and must be left out of it.
void TestMainText::articlePages_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("title");
    const QString root = QStringLiteral(QM_FIXTURES "/extract/");
    QTest::newRow("source, date, views, share bar, editor, related list, copyright and address lines")
        << root + QStringLiteral("news_frame_lines") << QStringLiteral("县里新修的水渠通水了");
    QTest::newRow("old table layout, long legal text beside a navigation column, GBK")
        << root + QStringLiteral("table_layout_legal_gbk") << QStringLiteral("某某县农村饮水工程管理办法");
    QTest::newRow("a rule, an inline style and a desktop media rule show again what a rule hid")
        << root + QStringLiteral("css_shown_again") << QStringLiteral("第五章 夜渡");
    QTest::newRow("a table of particulars above a notice, an editor's credit and a copyright notice below")
        << root + QStringLiteral("notice_table_and_tail") << QStringLiteral("青川县人民政府关于加强冬春季森林防火工作的通告");
    QTest::newRow("a subtitle and a site line above the date stamp")
        << root + QStringLiteral("news_subtitle_stamp") << QStringLiteral("凝心聚力谱新篇");
    QTest::newRow("a column followed by teasers of more stories")
        << root + QStringLiteral("column_more_stories") << QStringLiteral("The town without a bridge");
    QTest::newRow("reprint notices and a trackback line under the text")
        << root + QStringLiteral("reprint_notice_tail") << QStringLiteral("驱逐舰支队开展海上综合演练");
    QTest::newRow("a chapter's page bar, key hints, the site's address and a reprint line under the text")
        << root + QStringLiteral("chapter_nav_tail") << QStringLiteral("第一章 网吧里的高手");
    QTest::newRow("a chapter's heading and its created and updated stamps inside the text block")
        << root + QStringLiteral("chapter_stamp_head") << QStringLiteral("冰原之上");
    QTest::newRow("a short news text beside a stream of teasers that outscores it")
        << root + QStringLiteral("article_above_stream") << QStringLiteral("老石桥修缮后重新通车");
    QTest::newRow("a chapter's text wrapped in an anchor that runs a script")
        << root + QStringLiteral("text_in_script_link") << QStringLiteral("第三章 还书");
    QTest::newRow("an article's numbered notes at its end")
        << root + QStringLiteral("article_with_notes") << QStringLiteral("Valley Mill");
    QTest::newRow("a gallery of many slides inside the article, longer than its text")
        << root + QStringLiteral("article_with_gallery") << QStringLiteral("Boat owners told to prepare for storm");
    QTest::newRow("a list of fixes, each a sentence naming a person and an issue by links")
        << root + QStringLiteral("notes_list_with_links") << QStringLiteral("Editor notes: weeks 14 and 15");
    QTest::newRow("source, views, editor, further reading and reprint lines in traditional characters")
        << root + QStringLiteral("frame_lines_traditional") << QStringLiteral("海濱長廊翻新後重開");
    QTest::newRow("a headline asking a question, a stamp, and read counts, trackback and comment count lines")
        << root + QStringLiteral("blog_counts_trackback") << QStringLiteral("老周的随笔");
    QTest::newRow("a notice's long title set over three lines above its text")
        << root + QStringLiteral("notice_split_title")
        << QStringLiteral("清河县人民政府关于禁止在清河水库除险加固工程征占地范围内新建建筑物的通告");
    QTest::newRow("a chart drawn in markup between two paragraphs")
        << root + QStringLiteral("article_with_chart") << QStringLiteral("A wet spring fills the reservoir");
    QTest::newRow("reading time, a numeric date, a share count and a news alert offer")
        << root + QStringLiteral("english_meta_lines") << QStringLiteral("The last video shop closes");
    QTest::newRow("short sentences that begin with a button's word (print, related, email)")
        << root + QStringLiteral("sentences_like_buttons") << QStringLiteral("Readers still buy papers, survey finds");
    QTest::newRow("a table of particulars with linked values above the text")
        << root + QStringLiteral("article_data_table") << QStringLiteral("Alder Bridge");
    QTest::newRow("a paid partner's offers under the text")
        << root + QStringLiteral("sponsored_tail") << QStringLiteral("Mortgage rates fall again");
    QTest::newRow("the writer's bio under the text")
        << root + QStringLiteral("writer_bio_tail") << QStringLiteral("Island ferries stopped until Monday");
    QTest::newRow("a bare chapter number above a chapter and a notice to read on a phone below it")
        << root + QStringLiteral("chapter_number_device_notice") << QStringLiteral("第３章 歸途中的雨夜");
    QTest::newRow("a headline and its two subtitles at the top of the text block")
        << root + QStringLiteral("headline_subtitles") << QStringLiteral("全市秋季植树活动启动");
    QTest::newRow("formulas in MathML, one kept for screen readers beside drawn glyphs")
        << root + QStringLiteral("article_with_math") << QStringLiteral("Solving a quadratic");
    QTest::newRow("a blog post under a discussion twice its length")
        << root + QStringLiteral("blog_long_comments") << QStringLiteral("旧电脑清灰记");
}

void TestMainText::articlePages()
{
    QFETCH(QString, dir);
    QFETCH(QString, title);
    // The address only resolves links, so every row shares one.
    const MainText r = extractMainText(readFile(dir + QStringLiteral("/page.html")), QStringLiteral("http://news.example/a/1.html"));
    QCOMPARE(r.text, expectedText(dir));
    QCOMPARE(r.title, title);
}

void TestMainText::hiddenText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // Splits kPara after its 20th character. withJunk puts the markup under test between the two
    // halves inside one div. An expected value of kPara therefore means the inserted text vanished
    // and the halves rejoined with nothing between them.
    const QString p1 = kPara.left(20);
    const QString p2 = kPara.mid(20);
    const auto withJunk = [&](const QString &junk) { return body(QStringLiteral("<div>") + p1 + junk + p2 + QStringLiteral("</div>")); };
    QTest::newRow("inline display none") << withJunk(QStringLiteral("<span style=\"display: none\">乱码</span>")) << kPara;
    QTest::newRow("hidden attribute") << withJunk(QStringLiteral("<span hidden>乱码</span>")) << kPara;
    QTest::newRow("aria-hidden") << withJunk(QStringLiteral("<span aria-hidden=\"true\">乱码</span>")) << kPara;
    // The TeX annotation is dropped and only the mi survives, with a space before it in the
    // expected text.
    QTest::newRow("a formula's TeX source beside its MathML")
        << withJunk(QStringLiteral("<math><semantics><mi>x</mi><annotation encoding=\"application/x-tex\">x^2</annotation>"
                                   "</semantics></math>"))
        << p1 + QStringLiteral(" x") + p2;
    QTest::newRow("opacity 0") << withJunk(QStringLiteral("<i style=\"opacity:0\">乱码</i>")) << kPara;
    QTest::newRow("off-screen") << withJunk(QStringLiteral("<i style=\"position:absolute;left:-9999px\">乱码</i>")) << kPara;
    // The selector list matches the element through its second selector, .junk, which is one of
    // the element's two classes.
    QTest::newRow("class rule in a style block")
        << QStringLiteral("<style>p.x, .junk{display:none}</style>") + withJunk(QStringLiteral("<b class=\"a junk\">乱码</b>"))
        << kPara;
    // The compound .a.junk matches even though junk appears twice in the class attribute. The
    // b.junk rule only sets a colour and hides nothing.
    QTest::newRow("rule of two classes, one named twice on the element")
        << QStringLiteral("<style>.a.junk{display:none} b.junk{color:red}</style>")
               + withJunk(QStringLiteral("<b class=\"junk a junk\">乱码</b>"))
        << kPara;
    // A selector with a descendant combinator is not applied on this path, so the text it names
    // stays. The browser suite covers such rules through computed style.
    QTest::newRow("rule with a combinator is not ours")
        << QStringLiteral("<style>div .keep{display:none}</style>") + withJunk(QStringLiteral("<b class=\"keep\">字</b>"))
        << p1 + QStringLiteral("字") + p2;
    // A white font with no background declared anywhere counts as invisible. The next row shows
    // that a dark ancestor background keeps the same font.
    QTest::newRow("white on white") << withJunk(QStringLiteral("<font color=\"#fff\">乱码</font>")) << kPara;
    QTest::newRow("white on black stays")
        << body(QStringLiteral("<div style=\"background:#000\">") + p1 + QStringLiteral("<font color=\"#fff\">字</font>") + p2
                + QStringLiteral("</div>"))
        << p1 + QStringLiteral("字") + p2;
    // A zero font size on the div drops its own text. The paragraph's explicit size makes
    // everything inside it count again.
    QTest::newRow("font size 0 on a row, cells reset it")
        << body(QStringLiteral("<div style=\"font-size:0\">乱码<p style=\"font-size:16px\">") + kPara + QStringLiteral("</p></div>"))
        << kPara;
    // A rule hiding the html element itself is ignored. If it were honoured, the whole document
    // would yield no text.
    QTest::newRow("hidden document guard lifted by script")
        << QStringLiteral("<html><head><style>html{display:none}</style></head><body><p>") + kPara
               + QStringLiteral("</p></body></html>")
        << kPara;
    // An article kept hidden until a script shows it: the script did not run here.
    const QString three = QStringLiteral("<p>%1</p><p>%1</p><p>%1</p>").arg(kPara);
    // Two navigation links give the page a competing block, so the engine must still pick the
    // content div.
    const QString nav = QStringLiteral("<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/a\">排行</a></div>");
    // The veiled div holds the only real text, so its visibility:hidden is overridden. The
    // display:none span inside it is still dropped, and the three paragraphs are joined by CRLF.
    QTest::newRow("veil of visibility over the article")
        << QStringLiteral("<style>#content{visibility:hidden}</style>") + body(nav + QStringLiteral("<div id=\"content\">") + three
                                                                               + QStringLiteral("<span class=\"j\" style=\"display:none\">乱码</span></div>"))
        << QStringList(3, kPara).join(QStringLiteral("\r\n"));
    // Here the visible content div is longer than the display:none block beside it. The hidden
    // block is not taken as the article, so its text, extra word included, stays out.
    QTest::newRow("hidden block beside a longer article stays hidden")
        << body(nav + QStringLiteral("<div id=\"content\">") + three + QStringLiteral("</div><div style=\"display:none\"><p>")
                + kPara + QStringLiteral("隐藏</p></div>"))
        << QStringList(3, kPara).join(QStringLiteral("\r\n"));
    // Unstyled inline elements add their text in place, with no separator.
    QTest::newRow("span and font text that is visible stays")
        << withJunk(QStringLiteral("<span>真</span><font>字</font>")) << p1 + QStringLiteral("真字") + p2;
}

// Runs each row through the QString overload and compares only the extracted text.
void TestMainText::hiddenText()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(extractMainText(html, QStringLiteral("http://x.example/")).text, expected);
}

// Bare fragments without html or body elements must work. The title is cut at a separator: the
// first row keeps the first segment, the second keeps the segment that matches the h1. Inner
// whitespace is collapsed, and the h1 is used when there is no title element.
void TestMainText::titles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");
    QTest::newRow("site names cut")
        << QStringLiteral("<title>第十章 归来_某某传_某某小说网</title><p>x</p>") << QStringLiteral("第十章 归来");
    QTest::newRow("heading inside the title")
        << QStringLiteral("<title>News | A long headline here</title><h1>A long headline here</h1>")
        << QStringLiteral("A long headline here");
    QTest::newRow("no separator") << QStringLiteral("<title>  Plain   title </title>") << QStringLiteral("Plain title");
    QTest::newRow("no title: the h1") << QStringLiteral("<h1>Only heading</h1><p>x</p>") << QStringLiteral("Only heading");
    // With neither a title nor a heading, the title is a null QString.
    QTest::newRow("none") << QStringLiteral("<p>x</p>") << QString();
}

void TestMainText::titles()
{
    QFETCH(QString, html);
    QFETCH(QString, title);
    QCOMPARE(extractMainText(html, QStringLiteral("http://x.example/")).title, title);
}

// Expected dates are numeric, year first, with month and day padded to two digits. Hours and
// minutes follow in some rows and are dropped in others, such as the written English date.
void TestMainText::byline_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("date");
    // Three long paragraphs give each page a clear article block after the byline lines.
    const QString text = QStringLiteral("<p>%1</p><p>%1</p><p>%1</p>").arg(kPara);
    QTest::newRow("chapter info line under the heading")
        << QStringLiteral("<h1>第一章 落叶</h1><div>作者：江南雨 字数：356 更新时间：2026-01-02</div>") + text
        << QStringLiteral("江南雨") << QStringLiteral("2026-01-02");
    // The reporter line does not fill the author. The date keeps its time and leaves out the view
    // count beside it.
    QTest::newRow("news source line with a time, reporter is no author")
        << QStringLiteral("<title>水渠通水了_地方新闻_某某网</title><h2>水渠通水了</h2><div>来源：某某日报 | 发布时间：2025-03-18 09:30 | 浏览次数：1024</div>"
                          "<p>记者 王小明</p>") + text
        << QString() << QStringLiteral("2025-03-18 09:30");
    // Meta declarations beat both the body line and the generic name=author meta; the novel author
    // property wins. Its outer spaces are trimmed while the inner space stays. The timestamp's T
    // becomes a space and its seconds and offset are dropped, not converted, so the hour stays as
    // written.
    QTest::newRow("declarations win over the lines")
        << QStringLiteral("<head><title>第三章 风起_书名_站名</title><meta property=\"og:novel:author\" content=\"  南山 客 \">"
                          "<meta property=\"article:published_time\" content=\"2024-05-01T08:00:00+08:00\">"
                          "<meta name=\"author\" content=\"站长\"></head><h1>第三章 风起</h1><p>作者：别人 2020-01-01</p>") + text
        << QStringLiteral("南山 客") << QStringLiteral("2024-05-01 08:00");
    // The By prefix is removed from the name. A date whose month is written as a word becomes
    // numeric, and its time is not kept.
    QTest::newRow("English byline and a written date")
        << QStringLiteral("<h1>The river is back</h1><p>By Jane Doe</p><p>Updated March 5, 2024, 10:00</p>") + text
        << QStringLiteral("Jane Doe") << QStringLiteral("2024-03-05");
    // An author declaration that is an address is rejected, and a sentence that begins with By is
    // not a byline, so both fields stay null.
    QTest::newRow("a profile address and a sentence are no names")
        << QStringLiteral("<head><meta property=\"article:author\" content=\"https://social.example/jd\"></head>"
                          "<h1>Plain news</h1><p>By the way, this is the first line of it.</p>") + text
        << QString() << QString();
    // A date in the top bar, above the navigation and the heading, is not taken as the article's
    // date, so both fields stay empty.
    QTest::newRow("the top bar's date is not the article's")
        << QStringLiteral("<div>2026年12月13日 星期日</div><div><a href=\"/\">首页</a></div><div><a href=\"/a\">新闻</a></div>"
                          "<div><a href=\"/b\">体育</a></div><h1>没有日期的文章</h1>") + text
        << QString() << QString();
    // The label before the full-width slash marks a byline. The Chinese date becomes numeric with
    // month and day padded.
    QTest::newRow("Chinese date, slash byline")
        << QStringLiteral("<h1>春天的信</h1><p>文／林小满　2023年4月9日</p>") + text
        << QStringLiteral("林小满") << QStringLiteral("2023-04-09");
    // A month and day out of range make the date invalid. No date is reported, rather than a
    // corrected one.
    QTest::newRow("impossible date")
        << QStringLiteral("<h1>一篇文章</h1><p>发布时间：2024-13-45</p>") + text << QString() << QString();
    // With no heading, only declarations apply. By is stripped from the meta author, and a slash
    // date with single-digit parts is padded.
    QTest::newRow("no heading: declarations only")
        << QStringLiteral("<head><meta name=\"author\" content=\"By Sam Lee\"><meta name=\"date\" content=\"2022/7/8\"></head>")
               + text
        << QStringLiteral("Sam Lee") << QStringLiteral("2022-07-08");
}

void TestMainText::byline()
{
    QFETCH(QString, html);
    QFETCH(QString, author);
    QFETCH(QString, date);
    const MainText r = extractMainText(html, QStringLiteral("http://x.example/"));
    QCOMPARE(r.author, author);
    QCOMPARE(r.date, date);
}

void TestMainText::nextLinks()
{
    const QString html = QStringLiteral(
        "<html><head><base href=\"http://x.example/book/\"><link rel=\"next\" href=\"p3.html\"></head><body>"
        "<a href=\"p1.html\">上一页</a><a href=\"index.html\">目录</a><a href=\"p3.html\">下一页</a>"
        "<a href=\"c9.html\">下一章</a><a href=\"/en/2\">Next »</a><a href=\"/nextgen\">Nextgen phones</a>"
        "<a href=\"javascript:go()\">下一节</a><a style=\"display:none\" href=\"trap.html\">下一页</a>"
        // Addresses that do not parse are no links.
        "<a href=\"http://[x\">下一页</a><a href=\"http://a b.example/\">下一章</a>"
        "<a href=\"/long\">下一页的故事会更加精彩请大家继续关注本站的所有小说作品以及作者的其他作品</a></body></html>");
    // Excluded: the previous and index links, a word that merely starts with Next, a script
    // address, a hidden anchor, the two addresses that do not parse, and an anchor whose text runs
    // far past the next-page word.
    const MainText r = extractMainText(html, QStringLiteral("http://x.example/book/p2.html"));
    QStringList urls;
    for (const NextLink &l : r.nextLinks) {
        urls.append(l.url);
    }
    // The base element, not the page address, resolves relative links. The rel=next link and the
    // anchor to the same page merge into one entry listed first, and the rest follow in document
    // order. The root-relative link keeps the base's host but loses its path.
    QCOMPARE(urls, QStringList({QStringLiteral("http://x.example/book/p3.html"), QStringLiteral("http://x.example/book/c9.html"),
                                QStringLiteral("http://x.example/en/2")}));
    // relNext marks the address that a link rel=next also declared. The second entry comes from an
    // anchor alone and carries that anchor's text.
    QVERIFY(r.nextLinks.first().relNext);
    QVERIFY(!r.nextLinks.at(1).relNext);
    QCOMPARE(r.nextLinks.at(1).text, QStringLiteral("下一章"));
}

void TestMainText::badInput_data()
{
    // Bytes rather than a QString, so these rows also exercise the engine's charset decoding.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("contains"); // "" when the text must be empty

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blank") << QByteArray("   \r\n ") << QString();
    // Two hundred list items, each holding only a link, make a page with no text at all. It must
    // yield empty text, not the link labels.
    QString links;
    for (int i = 0; i < 200; ++i) {
        links += QStringLiteral("<li><a href=\"/c%1\">第%1章</a></li>").arg(i);
    }
    QTest::newRow("links only") << body(QStringLiteral("<ul>") + links + QStringLiteral("</ul>")).toUtf8() << QString();
    // Declared UTF-8 with broken sequences: they become U+FFFD, the rest stays.
    QByteArray invalid = QByteArray("<meta charset=\"utf-8\">") + body(QStringLiteral("<p>") + kPara + QStringLiteral("</p>")).toUtf8();
    // Six invalid bytes go right after the paragraph's opening tag, which is the first <p> in the
    // buffer. The explicit length takes exactly these six bytes. Only kPara's first eight
    // characters must survive them.
    invalid.insert(invalid.indexOf("<p>") + 3, QByteArray("\xff\xfe\xc3(\xe4\xb8", 6));
    QTest::newRow("invalid UTF-8") << invalid << kPara.left(8);
    // Each tag is nested ten thousand levels deep around a single paragraph. The engine must still
    // return it, and only its first eight characters are checked.
    for (const char *tag : {"div", "span", "b", "table"}) {
        const QByteArray open = QByteArray("<") + tag + ">";
        const QByteArray close = QByteArray("</") + tag + ">";
        QTest::newRow(qPrintable(QStringLiteral("%1 nested 10,000 deep").arg(QLatin1String(tag))))
            << QByteArray("<html><body>") + open.repeated(10000) + kPara.toUtf8() + close.repeated(10000)
                   + QByteArray("</body></html>")
            << kPara.left(8);
    }
    // About 20 MB: a long article among menus.
    QByteArray big = "<html><head><meta charset=\"utf-8\"><title>Big</title></head><body><div id=\"nav\">";
    // Two thousand navigation links form a link-heavy block ahead of the content.
    for (int i = 0; i < 2000; ++i) {
        big += "<a href=\"/x" + QByteArray::number(i) + "\">link</a> ";
    }
    big += "</div><div id=\"content\">";
    const QByteArray para = "<p>" + kPara.toUtf8() + "</p>\n";
    // Appends whole paragraphs until the buffer reaches 20 MiB (20,971,520 bytes). It stops at the
    // first size at or above that, so it ends slightly over.
    while (big.size() < 20 * 1024 * 1024) {
        big += para;
    }
    big += "</div></body></html>";
    // Only one full copy of kPara must appear in the result.
    QTest::newRow("20 MB page") << big << kPara;
}

void TestMainText::badInput()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, contains);
    const MainText r = extractMainText(html, QStringLiteral("http://x.example/"));
    // An empty expectation requires exactly empty text. Otherwise the text only has to contain the
    // expected piece, and a failure shows its first 200 characters.
    if (contains.isEmpty()) {
        QCOMPARE(r.text, QString());
    } else {
        QVERIFY2(r.text.contains(contains), qPrintable(r.text.left(200)));
    }
}

// The GUI-less main is enough because this suite never creates a browser view. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMainText)
#include "tst_main_text.moc"
