// The main-text engine on the real browser's page model: the same chapter pages as without a
// browser give the same text, and what only computed style can tell is also left out.
#include "common/extract/main_text.h"
#include "common/webengine/web_engine_page_view.h"
#include "extract_fixtures.h"
#include "local_http_server.h"
#include "web_wait.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace common::extract;

namespace {

// Captures the live page's model without its body text. That model goes to the extractMainText
// overload that takes one, so the result comes from what the browser built, not from parsing
// bytes.
MainText extractShown(common::WebView &view)
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.pageModel = true;
    const common::PageSnapshot snap = captureNow(view, spec);
    return extractMainText(snap.pageModel);
}

} // namespace

// One local HTTP server serves every test. Each test registers its page under its own path, and a
// fresh view loads it from there.
class TestMainTextWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chapterPages_data();
    void chapterPages();
    void articlePages_data();
    void articlePages();
    void computedStyleHides();
    void veiledArticleShows();
    void savedPages_data();
    void savedPages();
    void declarations();
    void deepNesting();

private:
    LocalHttpServer m_server;
};

// If this fails, QtTest skips every other test, none of which can load a page without the server.
void TestMainTextWeb::initTestCase()
{
    QVERIFY(m_server.start());
}

// Unlike the parser suite, this one also checks author and date. The GBK row expects neither.
void TestMainTextWeb::chapterPages_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("date");
    const QString root = QStringLiteral(QM_FIXTURES "/extract/");
    QTest::newRow("GBK, br and nbsp indents") << root + QStringLiteral("novel_br_gbk") << QStringLiteral("第二章 青叶草")
                                              << QString() << QString();
    QTest::newRow("UTF-8, p paragraphs") << root + QStringLiteral("novel_p_utf8") << QStringLiteral("第一章 落叶")
                                         << QStringLiteral("江南雨") << QStringLiteral("2026-01-02");
}

void TestMainTextWeb::chapterPages()
{
    QFETCH(QString, dir);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, date);
    // The served path is the fixture directory's last name plus .html, for example
    // /novel_br_gbk.html, so each row gets its own page on the shared server.
    const QString path = QStringLiteral("/") + QFileInfo(dir).fileName() + QStringLiteral(".html");
    m_server.page(path, readFile(dir + QStringLiteral("/page.html")));
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(path)));
    const MainText r = extractShown(view);
    // This is the same expected file the parser suite compares against, so both paths must agree.
    QCOMPARE(r.text, expectedText(dir));
    QCOMPARE(r.title, title);
    QCOMPARE(r.author, author);
    QCOMPARE(r.date, date);
    QVERIFY(!r.nextLinks.isEmpty());
    // Only a prefix is checked: the first next link must point into this server, whose root
    // address comes from m_server.
    QVERIFY(r.nextLinks.first().url.startsWith(m_server.url(QStringLiteral("/"))));
}

// Same fixtures as the parser suite's article rows. The title column is left out because only text
// is compared here.
void TestMainTextWeb::articlePages_data()
{
    QTest::addColumn<QString>("dir");
    const QString root = QStringLiteral(QM_FIXTURES "/extract/");
    QTest::newRow("frame lines around a news text") << root + QStringLiteral("news_frame_lines");
    QTest::newRow("old table layout, GBK") << root + QStringLiteral("table_layout_legal_gbk");
    QTest::newRow("a blog post under a long discussion") << root + QStringLiteral("blog_long_comments");
    QTest::newRow("particulars above a notice, credit and copyright below") << root + QStringLiteral("notice_table_and_tail");
    QTest::newRow("a subtitle and a site line above the date stamp") << root + QStringLiteral("news_subtitle_stamp");
    QTest::newRow("a column followed by teasers of more stories") << root + QStringLiteral("column_more_stories");
    QTest::newRow("reprint notices and a trackback line under the text") << root + QStringLiteral("reprint_notice_tail");
    QTest::newRow("a chapter's page bar and site lines under the text") << root + QStringLiteral("chapter_nav_tail");
    QTest::newRow("a chapter's heading and stamps inside the text block") << root + QStringLiteral("chapter_stamp_head");
    QTest::newRow("a short news text beside a stream of teasers") << root + QStringLiteral("article_above_stream");
    QTest::newRow("a chapter's text wrapped in an anchor that runs a script") << root + QStringLiteral("text_in_script_link");
    QTest::newRow("an article's numbered notes at its end") << root + QStringLiteral("article_with_notes");
    QTest::newRow("a gallery of many slides inside the article") << root + QStringLiteral("article_with_gallery");
    QTest::newRow("a list of fixes, each a sentence with links") << root + QStringLiteral("notes_list_with_links");
    QTest::newRow("frame lines in traditional characters") << root + QStringLiteral("frame_lines_traditional");
    QTest::newRow("a question for a headline, counts and trackback lines") << root + QStringLiteral("blog_counts_trackback");
    QTest::newRow("a notice's title over three lines") << root + QStringLiteral("notice_split_title");
    QTest::newRow("a chart drawn in markup") << root + QStringLiteral("article_with_chart");
    QTest::newRow("reading time, a numeric date, counts and an alert offer") << root + QStringLiteral("english_meta_lines");
    QTest::newRow("short sentences that begin with a button's word") << root + QStringLiteral("sentences_like_buttons");
    QTest::newRow("a table of particulars with linked values") << root + QStringLiteral("article_data_table");
    QTest::newRow("a paid partner's offers under the text") << root + QStringLiteral("sponsored_tail");
    QTest::newRow("the writer's bio under the text") << root + QStringLiteral("writer_bio_tail");
    QTest::newRow("a bare chapter number and a notice to read on a phone") << root + QStringLiteral("chapter_number_device_notice");
    QTest::newRow("a headline and its subtitles in the text block") << root + QStringLiteral("headline_subtitles");
    QTest::newRow("formulas in MathML") << root + QStringLiteral("article_with_math");
}

// The same pages through the browser give the same text as without it.
void TestMainTextWeb::articlePages()
{
    QFETCH(QString, dir);
    const QString path = QStringLiteral("/") + QFileInfo(dir).fileName() + QStringLiteral(".html");
    m_server.page(path, readFile(dir + QStringLiteral("/page.html")));
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(path)));
    QCOMPARE(extractShown(view).text, expectedText(dir));
}

// Each paragraph is one sentence twice with junk between, hidden three ways. A rule with
// combinators, a bold colour equal to its class-set background, and an absolutely placed box
// clipped to nothing. The expected text is each doubled sentence with the junk gone, joined by
// CRLF.
void TestMainTextWeb::computedStyleHides()
{
    // Rules with combinators, an inherited colour on a class-set background, a clipped box:
    // only the rendered page tells these.
    const QString para = QStringLiteral("这是一段足够长的正文内容，用来让引擎把它当作文章的一部分。它还有第二句话，也很长。");
    const QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style>#c > p span.j{display:none} .dark{background:#123456}"
        " .dark b{color:#123456} .clip{position:absolute;clip:rect(0,0,0,0)}</style></head><body>"
        "<div id=\"c\"><p>%1<span class=\"j\">乱码一</span>%1</p>"
        "<p class=\"dark\">%1<b>乱码二</b>%1</p><p>%1<i class=\"clip\">乱码三</i>%1</p></div></body></html>")
                             .arg(para);
    // The content type names the charset, so the browser decodes the bytes as UTF-8.
    m_server.page(QStringLiteral("/computed.html"), html.toUtf8(), "text/html; charset=utf-8");
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(QStringLiteral("/computed.html"))));
    const MainText r = extractShown(view);
    QCOMPARE(r.text, QStringList(3, para + para).join(QStringLiteral("\r\n")));
}

// An article kept at visibility:hidden for a script that never shows it: the browser gives
// the same text as the parser, and the junk inside it stays out.
void TestMainTextWeb::veiledArticleShows()
{
    const QString para = QStringLiteral("这是一段足够长的正文内容，用来让引擎把它当作文章的一部分。它还有第二句话，也很长。");
    // The script waits for an event the page never dispatches, so the veil class stays on the
    // content div for the whole test.
    const QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style>.veil{visibility:hidden} .j{display:none}</style>"
        "<script>document.addEventListener('never-sent', function () { document.getElementById('c').className = ''; });"
        "</script></head><body><div><a href=\"/\">首页</a> <a href=\"/a\">排行</a></div>"
        "<div id=\"c\" class=\"veil\"><p>%1</p><p>%1<span class=\"j\">乱码</span></p><p>%1</p></div></body></html>")
                             .arg(para);
    m_server.page(QStringLiteral("/veil.html"), html.toUtf8(), "text/html; charset=utf-8");
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(QStringLiteral("/veil.html"))));
    const QString expected = QStringList(3, para).join(QStringLiteral("\r\n"));
    QCOMPARE(extractShown(view).text, expected);
    // The same bytes through the parser must give the same text as the browser.
    QCOMPARE(extractMainText(html.toUtf8(), m_server.url(QStringLiteral("/veil.html"))).text, expected);
}

// The first three fixtures run twice, with page scripts off and then on; second-pass names get a
// suffix. Each row carries the page file, its expected text and the scripts flag.
void TestMainTextWeb::savedPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("scripts");
    const QString root = QStringLiteral(QM_FIXTURES "/extract/");
    for (const bool scripts : {false, true}) {
        const char *how = scripts ? ", page scripts on" : "";
        for (const auto &[name, dir] : {std::pair{"refresh and script send it away, GBK", "saved_redirect_gbk"},
                                        std::pair{"article shown only by a script", "script_revealed"},
                                        std::pair{"text in a box sized by percent", "overflow_box_beside_info"}}) {
            const QString d = root + QLatin1String(dir);
            QTest::addRow("%s%s", name, how) << d + QStringLiteral("/page.html") << expectedText(d) << scripts;
        }
    }
    // Our own chapter pages in the layouts of common novel sites, as saved.
    const QDir html(QStringLiteral(QM_FIXTURES "/extraction_novel/html"));
    // Each saved novel page has a ground-truth .txt with the same base name in a sibling
    // directory. It is trimmed and its line feeds become CRLF, matching the engine's paragraph
    // separator. These rows run with scripts off only.
    for (const QString &name : html.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        // QString(name) copies the const name before replace modifies it.
        QString gt = QString::fromUtf8(readFile(QStringLiteral(QM_FIXTURES "/extraction_novel/gt/") + QString(name).replace(
                                                    QStringLiteral(".html"), QStringLiteral(".txt"))));
        QTest::newRow(qPrintable(name)) << html.filePath(name) << gt.trimmed().replace(u'\n', QStringLiteral("\r\n")) << false;
    }
}

// A page saved on disk is read as it was saved, on both paths: it stays where it is whatever
// its refresh or scripts ask, in the charset it declares, and its text is the same whether
// the page's scripts run or not.
void TestMainTextWeb::savedPages()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(bool, scripts);
    common::WebEnginePageView view;
    bool loaded = false;
    // Only a top-level document completion sets loaded, and once set the flag stays true.
    connect(&view, &common::WebView::documentComplete, this, [&](bool top, const QString &) { loaded |= top; });
    view.openSavedFile(file, scripts);
    // Waits up to 20000 ms. The connection and the captured flag live only as long as view does.
    QVERIFY(waitUntil([&] { return loaded; }, 20000));
    const MainText shown = extractShown(view);
    // The view must still show the saved file, so neither a refresh nor a script moved it
    // elsewhere. No load error may have been recorded.
    QCOMPARE(view.location(), QUrl::fromLocalFile(file).toString());
    QCOMPARE(view.lastLoadError(), QString());
    QCOMPARE(shown.text, expected);
    // The parser reads the same file, with the file's URL as its address, and must give the same
    // text.
    QCOMPARE(extractMainText(readFile(file), QUrl::fromLocalFile(file).toString()).text, expected);
}

// The page's <meta> declarations reach the engine from the browser as from the parser.
void TestMainTextWeb::declarations()
{
    // Uses two declaration kinds the parser suite's byline rows do not: a novel author property
    // and an itemprop publication time.
    const QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>第三章 风起_书名_站名</title>"
        "<meta property=\"og:novel:author\" content=\"南山客\">"
        "<meta itemprop=\"datePublished\" content=\"2024-05-01T08:00:00+08:00\"></head><body><h1>第三章 风起</h1>"
        "<p>这是一段足够长的正文内容，用来让引擎把它当作文章的一部分。它还有第二句话，也很长。</p></body></html>");
    m_server.page(QStringLiteral("/meta.html"), html.toUtf8(), "text/html; charset=utf-8");
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(QStringLiteral("/meta.html"))));
    const MainText shown = extractShown(view);
    const MainText parsed = extractMainText(html.toUtf8(), m_server.url(QStringLiteral("/meta.html")));
    // The timestamp comes out as date, space, hours and minutes, with its seconds and offset
    // dropped.
    QCOMPARE(shown.author, QStringLiteral("南山客"));
    QCOMPARE(shown.date, QStringLiteral("2024-05-01 08:00"));
    QCOMPARE(parsed.author, shown.author);
    QCOMPARE(parsed.date, shown.date);
}

// Ten thousand nested divs loaded through the browser must still yield exactly the paragraph, with
// nothing added.
void TestMainTextWeb::deepNesting()
{
    const QByteArray para = QStringLiteral("深处的正文，一段足够长的文字，让它成为正文。还有一句话。").toUtf8();
    m_server.page(QStringLiteral("/deep.html"), "<html><head><meta charset=\"utf-8\"></head><body>"
                                                    + QByteArray("<div>").repeated(10000) + para
                                                    + QByteArray("</div>").repeated(10000) + "</body></html>");
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url(QStringLiteral("/deep.html"))));
    QCOMPARE(extractShown(view).text, QString::fromUtf8(para));
}

// QTEST_MAIN creates a GUI application object, which the parser suite does without. The moc
// include builds the meta-object for the Q_OBJECT class declared here.
QTEST_MAIN(TestMainTextWeb)
#include "tst_main_text_web.moc"
