// The article page handlers over a fake web view: what they save, count and load.
#include "collector/engine/article_handlers.h"
#include "collector_rig.h"
#include "common/extract/html_model.h"
#include "common/text/ansi_file.h"
#include "common/text/markers.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using quillmoss::tasks::UrlList;

namespace {

// One fake page as the rig serves it. Title, body and links go straight into the snapshot. The
// html is parsed into a page model only when the capture asks for one; a url missing from the map
// is served as an empty Page.
struct Page {
    QString title;
    QString body;
    QList<common::LinkInfo> links;
    QString html; // the page model's source, when the handler asks for one
};

// Puts the same text in both of the link's last two fields, so each test needs to give a link's
// words only once.
common::LinkInfo lnk(const QString &href, const QString &text)
{
    return {href, text, text};
}

// The collector rig with the article handlers installed and a url-to-page map. The fake web view
// reads the map at capture time, and the lambda captures this, so pages a test adds after
// construction are still served.
struct Rig : CollectorRig {
    QHash<QString, Page> pages;

    Rig()
    {
        // Registers the article handlers on the rig's driver, so the collection runs below go
        // through them.
        installArticleHandlers(*driver);
        web.setPages([this](const QString &url, const common::CaptureSpec &spec) {
            const Page p = pages.value(url);
            common::PageSnapshot s;
            // Every snapshot is valid and has a body, even for an unknown url. A "no main text"
            // outcome therefore comes from the body's content, not from a failed load.
            s.valid = true;
            s.hasBody = true;
            s.title = p.title;
            s.bodyText = p.body;
            s.links = p.links;
            // Building the model only on request lets a test check, through captures, whether the
            // handler asked for one.
            if (spec.pageModel) {
                s.pageModel = common::extract::modelFromHtml(p.html, url);
            }
            return s;
        });
        // Default markers for every test; tests that want the main-text engine instead clear both
        // after construction.
        settings.setText(CollectionSettings::Text::TextStart, "【始】");
        settings.setText(CollectionSettings::Text::TextEnd, "【终】");
    }
    CollectorContext ctx() { return driver->context(); }
    // Starts the collection and waits up to 3000 ms for the job to stop. It returns false if the
    // job is still running then, so each QVERIFY of run also proves the run ended.
    bool run(CollectionMode mode)
    {
        driver->StartCollection(mode);
        return waitUntil([&] { return !job.running; }, 3000);
    }
    // Sorted names of the plain files in the output folder, passed through withoutRecord, so tests
    // compare only the saved articles.
    QStringList fileNames() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files, QDir::Name)); }
    QString file(const QString &name) const { return common::readAnsiFile(dir.filePath(name)).value_or("<none>"); }
};

} // namespace

class TstArticleHandlers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageArticlesSaveEachEntry();
    void onePageArticlesReflowAndJunk();
    void multiPageArticleIsSavedOnce();
    void multiPageFollowsLastLinkInFilterWhenNameEmpty();
    void pageByPageSavesEachPage();
    void pageByPageMergesIntoOneFile();
    void pageByPageFillsNextPageName_data();
    void pageByPageFillsNextPageName();
    void pageByPageDoesNotLoadWhenPaused();
    void testExtraction();
    void emptyMarkersCutTheMainText_data();
    void emptyMarkersCutTheMainText();
    void furtherPageFailsChapterKeepsItsPages_data();
    void furtherPageFailsChapterKeepsItsPages();
    void pageByPageJoinsAChaptersPages();
};

// Three entries in one-page mode. Page 1 keeps only what lies between 【始】 and 【终】, page 2 has no
// markers, and page 3 has two marked pieces.
void TstArticleHandlers::onePageArticlesSaveEachEntry()
{
    Rig r;
    r.pages["http://h/1"] = {"第一章", "　 页头【始】第一章正文【终】页脚 ", {}};
    r.pages["http://h/2"] = {"第二章", "没有标记的页", {}};
    // Two marked pieces on one page are joined with no separator, giving 甲乙.
    r.pages["http://h/3"] = {"第三章", "【始】甲【终】中【始】乙【终】", {}};
    for (const QString &u : {"http://h/1", "http://h/2", "http://h/3"}) {
        r.urls.append(u);
    }
    QVERIFY(r.run(CollectionMode::OnePageArticles));

    // The page without markers saves nothing: it is counted and reported, and stays unchecked
    // and marked for the next run.
    QCOMPARE(r.fileNames(), (QStringList{"第一章.txt", "第三章.txt"}));
    QCOMPARE(r.file("第一章.txt"), QString("第一章正文\r\n"));
    QCOMPARE(r.file("第三章.txt"), QString("甲乙\r\n"));
    // itemCount counts all three entries visited, while pageCount matches the two files written.
    QCOMPARE(r.job.itemCount, 3);
    QCOMPARE(r.job.pageCount, 2);
    QCOMPARE((QList<bool>{r.urls.isChecked(0), r.urls.isChecked(1), r.urls.isChecked(2)}),
             (QList<bool>{true, false, true}));
    QCOMPARE(r.urls.failure(1), QString("未找到正文"));
    QCOMPARE(r.editor.text(), QString());
    QCOMPARE(r.prompter.messages, QStringList{"信息采集结束，共采集到信息：3条，1 个网页未找到正文    "});
    // Without RemoveJunk the capture asks for no tags to be emptied.
    QCOMPARE(r.web.captures.first().emptyTags, QStringList{});
}

// RemoveJunk and reflow on: the capture empties font tags, and the file holds what ReflowText
// makes of the marked span. Checking that this differs from the raw span means the test cannot
// pass without reflowing.
void TstArticleHandlers::onePageArticlesReflowAndJunk()
{
    Rig r;
    r.settings.setFlag(CollectionSettings::Flag::RemoveJunk, true);
    common::ReflowOptions o;
    o.reflowAfterCollect = true;
    r.settings.setReflowOptions(o);
    r.pages["http://h/1"] = {"章", "【始】第一行\r\n\r\n  第二行【终】", {}};
    r.urls.append("http://h/1");
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    QCOMPARE(r.web.captures.first().emptyTags, QStringList{"font"});
    const QString expected = common::ReflowText(QString("第一行\r\n\r\n  第二行"), o, common::kCollectorMarker);
    QVERIFY(expected != QString("第一行\r\n\r\n  第二行"));
    QCOMPARE(r.file("章.txt"), expected + "\r\n");
}

// The /a/ filter rejects the off-site 下一页 on page 1, and the bold-wrapped 下一页 on page 2 still
// counts. So the walk is a/1, a/2, a/3 and ends at 上一页; b/1 is then a separate one-page article.
void TstArticleHandlers::multiPageArticleIsSavedOnce()
{
    Rig r;
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.settings.setText(CollectionSettings::Text::LinkFilter, "/a/");
    r.pages["http://h/a/1"] = {"文章", "【始】一【终】", {lnk("http://h/a/2", "下一页"), lnk("http://x/2", "下一页")}};
    r.pages["http://h/a/2"] = {"文章", "【始】二【终】", {lnk("http://h/a/3", "<b>下一页</b>")}};
    r.pages["http://h/a/3"] = {"文章", "【始】三【终】", {lnk("http://h/a/1", "上一页")}};
    r.pages["http://h/b/1"] = {"另一篇", "【始】独页【终】", {}};
    r.urls.append("http://h/a/1");
    r.urls.append("http://h/b/1");
    r.editor.setText("前文");
    QVERIFY(r.run(CollectionMode::MultiPageArticles));
    QCOMPARE(r.web.navigations, (QStringList{"http://h/a/1", "http://h/a/2", "http://h/a/3", "http://h/b/1"}));
    // Text left in the editor opens the first article; pieces join without separators.
    QCOMPARE(r.file("文章.txt"), QString("前文一二三\r\n"));
    QCOMPARE(r.file("另一篇.txt"), QString("独页\r\n"));
    // Four pages were loaded in all, and itemCount follows them.
    QCOMPARE(r.job.itemCount, 4);
    QCOMPARE(r.job.pageCount, 1);
    QCOMPARE(r.prompter.messages, QStringList{"信息采集结束，共采集到信息：2条    "});
}

// With no next-page name set, the walk follows the last link that passes the filter. That is a/3,
// not a/2, and never the off-filter z link.
void TstArticleHandlers::multiPageFollowsLastLinkInFilterWhenNameEmpty()
{
    Rig r;
    r.settings.setText(CollectionSettings::Text::LinkFilter, "/a/");
    r.settings.setStartAddress("http://h/a/1");
    r.pages["http://h/a/1"] = {"t", "【始】一【终】", {lnk("http://h/a/2", "x"), lnk("http://h/a/3", "y"), lnk("http://z/", "z")}};
    r.pages["http://h/a/3"] = {"t", "【始】三【终】", {}};
    // Empty list: the address box is the one article.
    QVERIFY(r.run(CollectionMode::MultiPageArticles));
    QCOMPARE(r.web.navigations, (QStringList{"http://h/a/1", "http://h/a/3"}));
    QCOMPARE(r.file("t.txt"), QString("一三\r\n"));
    // No list entries were collected, so the closing message reports 0 items even though a file
    // was saved.
    QCOMPARE(r.prompter.messages, QStringList{"信息采集结束，共采集到信息：0条    "});
}

// Page 1 has two 下一页 links and the walk takes the last one, h/9. Page 9 offers only 上一页, so the
// walk stops after two pages.
void TstArticleHandlers::pageByPageSavesEachPage()
{
    Rig r;
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.settings.setStartAddress("http://h/1");
    r.pages["http://h/1"] = {"一", " 【始】甲 【终】", {lnk("http://h/2", "下一页"), lnk("http://h/9", "下一页")}};
    r.pages["http://h/9"] = {"九", "【始】乙【终】", {lnk("http://h/1", "上一页")}};
    QVERIFY(r.run(CollectionMode::PageByPageArticles));
    QCOMPARE(r.web.navigations, (QStringList{"http://h/1", "http://h/9"}));
    // Body text untrimmed, four spaces before each page.
    QCOMPARE(r.file("一.txt"), QString("    甲 \r\n"));
    QCOMPARE(r.file("九.txt"), QString("    乙\r\n"));
    // Each saved page is logged as a checked entry.
    QCOMPARE(r.urls.entries(), (QList<quillmoss::tasks::UrlEntry>{{"http://h/1", true}, {"http://h/9", true}}));
    QCOMPARE(r.prompter.messages, QStringList{"信息采集结束，共采集到信息：2条    "});
    // The editor is left holding the last page's indented text.
    QCOMPARE(r.editor.text(), QString("    乙"));
}

// Merging after collection leaves one file, named by the shared title. The editor's 序 opens it
// with four spaces, each page follows on its own line, and an extra line break closes it. In this
// mode RemoveJunk asks for span, not font.
void TstArticleHandlers::pageByPageMergesIntoOneFile()
{
    Rig r;
    r.settings.setFlag(CollectionSettings::Flag::MergeAfterCollect, true);
    r.settings.setFlag(CollectionSettings::Flag::RemoveJunk, true);
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.settings.setStartAddress("http://h/1");
    r.pages["http://h/1"] = {"书名", "【始】甲【终】", {lnk("http://h/2", "下一页")}};
    r.pages["http://h/2"] = {"书名", "【始】乙【终】", {lnk("http://h/3", "下一页")}};
    r.pages["http://h/3"] = {"书名", "【始】丙【终】", {}};
    r.editor.setText("序\r\n");
    QVERIFY(r.run(CollectionMode::PageByPageArticles));
    QCOMPARE(r.fileNames(), QStringList{"书名.txt"});
    QCOMPARE(r.file("书名.txt"), QString("    序\r\n甲\r\n乙\r\n丙\r\n\r\n"));
    // The last page twice: logged checked by the save, then appended unchecked.
    QCOMPARE(r.urls.entries(), (QList<quillmoss::tasks::UrlEntry>{{"http://h/3", true}, {"http://h/3", false}}));
    QCOMPARE(r.web.captures.first().emptyTags, QStringList{"span"});
}

// Each row gives the page body, the next-page name the handler should store, and the link the
// second navigation should reach when no name was set beforehand.
void TstArticleHandlers::pageByPageFillsNextPageName_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("followed");
    QTest::newRow("body word") << "正文 下一章 目录" << "下一章" << "http://h/next";
    // With both words in the body, 下一页 is stored and its link h/prev followed, even though 下一章
    // comes first in the body.
    QTest::newRow("body order wins") << "下一章 下一页" << "下一页" << "http://h/prev";
    QTest::newRow("link word") << "正文" << "下一篇" << "http://h/last";
    QTest::newRow("none: last link") << "正文" << "" << "http://h/end";
}

// Both body-word rows keep the default two links. The link-word row swaps in 目录 and 下一篇. The last
// row swaps in 目录 and 尾, where no word matches, the name stays empty and the last link, h/end, is
// followed.
void TstArticleHandlers::pageByPageFillsNextPageName()
{
    QFETCH(QString, body);
    QFETCH(QString, name);
    QFETCH(QString, followed);
    Rig r;
    r.settings.setStartAddress("http://h/1");
    QList<common::LinkInfo> links{lnk("http://h/prev", "下一页"), lnk("http://h/next", "下一章")};
    if (body == "正文" && !name.isEmpty()) {
        links = {lnk("http://h/x", "目录"), lnk("http://h/last", "下一篇")};
    } else if (name.isEmpty()) {
        links = {lnk("http://h/x", "目录"), lnk("http://h/end", "尾")};
    }
    r.pages["http://h/1"] = {"t", body, links};
    QVERIFY(r.run(CollectionMode::PageByPageArticles));
    QCOMPARE(r.web.navigations.value(1), followed);
    QCOMPARE(r.settings.nextPageName(), name);
    r.driver->PauseCollection();
}

// Auto-complete is off, so the start load never finishes by itself. The test clears running and
// feeds one capture to a fresh GetHtml3 by hand. The handler then sees a stopped job: it saves
// t.txt, leaves h/2 as the start address, and loads nothing more.
void TstArticleHandlers::pageByPageDoesNotLoadWhenPaused()
{
    Rig r;
    r.web.setAutoComplete(false);
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.settings.setStartAddress("http://h/1");
    r.pages["http://h/1"] = {"t", "【始】甲【终】", {lnk("http://h/2", "下一页")}};
    r.driver->StartCollection(CollectionMode::PageByPageArticles);
    GetHtml3 handler;
    r.job.running = false;
    r.web.capture(handler.captureSpec(r.ctx()), [&](const common::PageSnapshot &s) { handler.handlePage(s, *r.driver); });
    // The next address stands in the box for a later start; nothing more is loaded.
    QCOMPARE(r.web.navigations, QStringList{"http://h/1"});
    QCOMPARE(r.settings.startAddress(), QString("http://h/2"));
    QCOMPARE(r.fileNames(), QStringList{"t.txt"});
}

// Test extraction reads about:blank and replaces the editor's 旧 with the cut text, trimmed and
// indented by four spaces. It saves no file, counts nothing and adds no list entry.
void TstArticleHandlers::testExtraction()
{
    Rig r;
    r.settings.setFlag(CollectionSettings::Flag::RemoveJunk, true);
    // The command-text spec with RemoveJunk empties both font and span, the union of the two run
    // modes' tags.
    QCOMPARE(CmdtxtCaptureSpec(r.settings).emptyTags, (QStringList{"font", "span"}));
    r.pages["about:blank"] = {"t", "【始】　 正文 【终】", {}};
    r.editor.setText("旧");
    CollectorContext ctx = r.ctx();
    runTestExtraction(ctx);
    QCOMPARE(r.editor.text(), QString("    正文"));
    QVERIFY(r.fileNames().isEmpty());
    QCOMPARE(r.job.itemCount, 0);
    QVERIFY(r.urls.isEmpty());
}

void TstArticleHandlers::emptyMarkersCutTheMainText_data()
{
    QTest::addColumn<bool>("autoMainText");
    QTest::addColumn<QString>("start");
    QTest::newRow("option on, no markers: the engine cuts") << true << QString();
    QTest::newRow("option off: the whole body") << false << QString();
    QTest::newRow("option on, a marker set: the markers cut") << true << QString("【始】");
}

// The expected text per row. With the option off it is the whole body, trimmed. With the option on
// and no markers it is the engine's cut of the html: the content div keeps 【始】 as plain text,
// while the nav and recommendation blocks are dropped. With a start marker set, the markers cut
// the body as FindStrMulti does.
void TstArticleHandlers::emptyMarkersCutTheMainText()
{
    QFETCH(bool, autoMainText);
    QFETCH(QString, start);
    const QString para = "少年背着竹篓走过石桥，桥下的溪水哗哗作响，他回头望了一眼山门，然后继续向前走去。";
    const QString body = "首页 排行\r\n【始】" + para + "\r\n" + para + "\r\n猜你喜欢 某书";
    const QString html = "<html><head><title>章</title></head><body><div class=nav><a href=/>首页</a> <a href=/r>排行</a></div>"
                         "<div id=content><p>【始】" + para + "</p><p>" + para + "</p></div>"
                         "<div class=tuijian><a href=/b>猜你喜欢 某书</a></div></body></html>";
    const QString engineText = "【始】" + para + "\r\n" + para;
    const QString expected = !autoMainText ? common::trimSpaces(body)
                             : start.isEmpty() ? engineText
                                               : common::FindStrMulti(body, start, QString(), QString());
    Rig r;
    r.settings.setFlag(CollectionSettings::Flag::AutoMainText, autoMainText);
    r.settings.setText(CollectionSettings::Text::TextStart, start);
    r.settings.setText(CollectionSettings::Text::TextEnd, QString());
    r.pages["http://h/1"] = {"章", body, {}, html};
    // about:blank serves the same page, so the test button sees exactly what the run saw.
    r.pages["about:blank"] = r.pages["http://h/1"];
    r.urls.append("http://h/1");
    // The page handlers and the test button share the cut.
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    // Only the engine path, with the option on and no start marker, requests a page model.
    QCOMPARE(r.web.captures.first().pageModel, autoMainText && start.isEmpty());
    QCOMPARE(r.file("章.txt"), expected + "\r\n");
    CollectorContext ctx = r.ctx();
    runTestExtraction(ctx);
    QCOMPARE(r.editor.text(), "    " + expected);
}

void TstArticleHandlers::furtherPageFailsChapterKeepsItsPages_data()
{
    QTest::addColumn<CollectionMode>("mode");
    QTest::newRow("one page") << CollectionMode::OnePageArticles;
    QTest::newRow("multi page") << CollectionMode::MultiPageArticles;
}

// The second page of a chapter cannot be read: its first page is saved, the entry stays
// unchecked and says why, the next entry is collected; a later run that fails alike leaves
// the file it finds as it is.
void TstArticleHandlers::furtherPageFailsChapterKeepsItsPages()
{
    QFETCH(CollectionMode, mode);
    const QString para = "少年背着竹篓走过石桥，桥下的溪水哗哗作响，他回头望了一眼山门，然后继续向前走去。";
    // Every chapter page has its own text, a second paragraph, an unfinished-chapter notice, and a
    // 下一页 link to the given address.
    const auto html = [&](const QString &text, const QString &next) {
        return "<html><head><title>章</title></head><body><div id=content><p>" + text + "</p><p>" + para +
               "</p><p>本章未完，点击下一页继续阅读</p></div><div class=nav><a href=" + next + ">下一页</a></div></body></html>";
    };
    Rig r;
    r.settings.setText(CollectionSettings::Text::TextStart, QString());
    r.settings.setText(CollectionSettings::Text::TextEnd, QString());
    // Serial naming gives 1.txt and 2.txt whatever the titles are.
    r.settings.setNamingRule(NamingRule::BySerial);
    r.pages["http://h/b/1.html"] = {"第一章", QString(), {}, html("甲" + para, "/b/1_2.html")};
    r.pages["http://h/b/2.html"] = {"第二章", QString(), {}, html("乙" + para, "/b/3.html")};
    // Only chapter one's second page fails, with a 404.
    r.web.failures["http://h/b/1_2.html"] = 404;
    r.urls.append("http://h/b/1.html");
    r.urls.append("http://h/b/2.html");
    QVERIFY(r.run(mode));

    QCOMPARE(r.fileNames(), (QStringList{"1.txt", "2.txt"}));
    // The file keeps chapter one's first page alone, without the notice line.
    QCOMPARE(r.file("1.txt"), "甲" + para + "\r\n" + para + "\r\n");
    QVERIFY(!r.urls.isChecked(0));
    QVERIFY(r.urls.failure(0).startsWith("本章第 2 页未能读取"));
    QVERIFY(r.urls.isChecked(1));
    QCOMPARE(r.job.failedCount, 1);
    // Chapter two's 下一页 target, 3.html, is never loaded.
    QVERIFY(!r.web.navigations.contains("http://h/b/3.html"));

    // For the second run the file is replaced with 整章 and the list index is reset to -1, so
    // collection starts over. The same failure must then leave that file untouched and keep the
    // failure text.
    QVERIFY(common::writeAnsiFile(r.dir.filePath("1.txt"), QString("整章\r\n")));
    r.urls.setCurrentIndex(-1);
    QVERIFY(r.run(mode));
    QCOMPARE(r.file("1.txt"), QString("整章\r\n"));
    QVERIFY(r.urls.failure(0).startsWith("本章第 2 页未能读取"));
}

// Walking a novel page by page with the main-text engine: a chapter's second page, reached by
// the same 下一页 as the next chapter, joins its first page in one file listed under the
// chapter's first address; the next chapter is a file of its own.
void TstArticleHandlers::pageByPageJoinsAChaptersPages()
{
    const QString para = "少年背着竹篓走过石桥，桥下的溪水哗哗作响，他回头望了一眼山门，然后继续向前走去。";
    const auto html = [&](const QString &title, const QString &text, const QString &notice, const QString &next) {
        return "<html><head><title>" + title + "</title></head><body><div id=content><p>" + text + "</p><p>" + para +
               "</p><p>" + notice + "</p></div><div class=nav><a href=" + next + ">下一页</a></div></body></html>";
    };
    Rig r;
    r.settings.setText(CollectionSettings::Text::TextStart, QString());
    r.settings.setText(CollectionSettings::Text::TextEnd, QString());
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.settings.setStartAddress("http://h/b/1.html");
    // The (1/2) and (2/2) title suffixes do not reach the file name, so both pages go into
    // 第一章.txt.
    r.pages["http://h/b/1.html"] = {"第一章（1/2）", QString(), {lnk("http://h/b/1_2.html", "下一页")},
                                    html("第一章（1/2）", "甲" + para, "本章未完，点击下一页继续阅读", "/b/1_2.html")};
    r.pages["http://h/b/1_2.html"] = {"第一章（2/2）", QString(), {lnk("http://h/b/2.html", "下一页")},
                                      html("第一章（2/2）", "乙" + para, "", "/b/2.html")};
    r.pages["http://h/b/2.html"] = {"第二章", QString(), {}, html("第二章", "丙" + para, "", "/b/")};
    QVERIFY(r.run(CollectionMode::PageByPageArticles));

    QCOMPARE(r.fileNames(), (QStringList{"第一章.txt", "第二章.txt"}));
    // Four spaces appear once at the start of the file. The notice between the pages is gone, and
    // the second page's two paragraphs follow the first page's.
    QCOMPARE(r.file("第一章.txt"), "    甲" + para + "\r\n" + para + "\r\n乙" + para + "\r\n" + para + "\r\n");
    QCOMPARE(r.file("第二章.txt"), "    丙" + para + "\r\n" + para + "\r\n");
    // Only each chapter's first address is logged as a checked entry; 1_2.html gets no entry of
    // its own.
    QCOMPARE(r.urls.entries(),
             (QList<quillmoss::tasks::UrlEntry>{{"http://h/b/1.html", true}, {"http://h/b/2.html", true}}));
}

QTEST_GUILESS_MAIN(TstArticleHandlers)
#include "tst_article_handlers.moc"
