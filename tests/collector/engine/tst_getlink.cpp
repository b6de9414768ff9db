/*
 * Tests the Getlink handler of the TocLinks mode, and UrlPrefixIndex, through a Rig whose fake web
 * view serves the links listed in pages for each URL. When the capture spec asks for a page model,
 * it also serves a model parsed from the HTML stored in html. Each run sets the start address,
 * starts TocLinks and waits for the job to stop. Results are then read from the URL list, the job
 * counters and the prompter's end message. Cases cover link filter syntax, following next-page
 * links, duplicates, and detecting a chapter list from the page model, automatically or on
 * request.
 */
#include "collector/engine/link_extraction.h"
#include "collector_rig.h"
#include "common/extract/html_model.h"
#include "toc_fixtures.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace quillmoss::engine;
using quillmoss::tasks::UrlList;

namespace {

common::LinkInfo tocLink(const QString &href, const QString &text = QStringLiteral("章节"))
{
    // Fills both text fields of LinkInfo with the same string.
    return {href, text, text};
}

struct Rig : CollectorRig {
    QHash<QString, QList<common::LinkInfo>> pages;
    QHash<QString, QByteArray> html; // pages read through their page model

    Rig()
    {
        driver->setPageHandler(CollectionMode::TocLinks, std::make_unique<Getlink>());
        web.setPages([this](const QString &url, const common::CaptureSpec &spec) {
            common::PageSnapshot s;
            s.valid = true;
            s.url = url;
            // A URL missing from pages yields a valid snapshot with no links, which is how a
            // next-page chain ends here.
            s.links = pages.value(url);
            // A model is built only when the spec requests one and HTML is stored for the URL;
            // otherwise the snapshot carries links only.
            if (spec.pageModel && html.contains(url)) {
                s.pageModel = common::extract::modelFromHtml(html.value(url), url);
            }
            return s;
        });
    }
    // Starts TocLinks on url and waits for the end message.
    bool run(const QString &url)
    {
        settings.setStartAddress(url);
        driver->StartCollection(CollectionMode::TocLinks);
        // Polls, with a limit of 3000, until the job stops running; false means the run never
        // ended.
        return waitUntil([&] { return !job.running; }, 3000);
    }
    QStringList list() const
    {
        QStringList out;
        for (const auto &e : urls.entries()) {
            out.append(e.url);
        }
        return out;
    }
};

} // namespace

class TstGetlink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterSelectsLinks_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("hrefs");
        QTest::addColumn<QStringList>("expected");
        const QStringList book{"http://host/book/12/1.html", "http://host/book/12/2.html", "http://host/index.html"};
        // A filter without wildcards keeps the links whose address contains it.
        QTest::newRow("contains") << "/book/12/" << book
                                  << QStringList{"http://host/book/12/1.html", "http://host/book/12/2.html"};
        const QStringList digits{"http://host/book/12/3.html", "http://host/book/12/31.html"};
        // # stands for exactly one digit, so 3.html matches and 31.html does not.
        QTest::newRow("one digit") << "*/12/#.html" << digits << QStringList{"http://host/book/12/3.html"};
        QTest::newRow("star") << "*/12/*.html" << digits << digits;
        // Matching is case-sensitive, both in the pattern form and in the containment form.
        QTest::newRow("case counts in pattern") << "*.HTML" << digits << QStringList{};
        QTest::newRow("case counts in containment") << "/BOOK/" << book << QStringList{};
        QTest::newRow("empty takes all") << "" << book << book;
        // A malformed pattern selects nothing rather than failing the run.
        QTest::newRow("malformed pattern") << "*/12/[#.html" << digits << QStringList{};
    }
    void filterSelectsLinks()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, hrefs);
        QFETCH(QStringList, expected);
        Rig rig;
        for (const QString &h : hrefs) {
            rig.pages["http://host/toc"].append(tocLink(h));
        }
        rig.settings.setText(CollectionSettings::Text::LinkFilter, filter);
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), expected);
        // For a single page, itemCount and the count in the end message both equal the number of
        // links added.
        QCOMPARE(rig.job.itemCount, expected.size());
        QCOMPARE(rig.prompter.messages,
                 QStringList{QStringLiteral("链接采集结束，共采集了1个网页上的%1个链接!     ").arg(expected.size())});
    }

    void emptyFilterTakesNextPageLinkToo()
    {
        Rig rig;
        // With an empty filter, the next-page link is added to the list as well as followed; p2
        // has no entry in pages, which ends the chain.
        rig.pages["http://host/p1"] = QList<common::LinkInfo>{tocLink("http://host/c1"), tocLink("http://host/p2", "下一页")};
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        QVERIFY(rig.run("http://host/p1"));
        QCOMPARE(rig.list(), QStringList({"http://host/c1", "http://host/p2"}));
        QCOMPARE(rig.web.navigations, QStringList({"http://host/p1", "http://host/p2"}));
    }

    void followsLastNextLinkUntilChainEnds()
    {
        Rig rig;
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "/ch/");
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        // Two next-page links on the first page (above and below the list): the second wins.
        rig.pages["http://host/p1"] = QList<common::LinkInfo>{tocLink("http://host/wrong", "下一页"), tocLink("http://host/ch/1"),
                                       tocLink("http://host/ch/2"), tocLink("http://host/p2", "<b>下一页</b>")};
        // The last page shows the words without a link.
        rig.pages["http://host/p2"] = QList<common::LinkInfo>{tocLink("http://host/ch/3"), tocLink("http://host/index", "返回目录")};
        // Of the two next-page links on p1, the last one is followed even though its text is
        // wrapped in markup, and the first is never visited. p2 has no next-page link, so the run
        // stops after two pages.
        QSignalSpy fit(&rig.urls, &UrlList::extentFitRequested);
        QVERIFY(rig.run("http://host/p1"));
        QCOMPARE(rig.web.navigations, QStringList({"http://host/p1", "http://host/p2"}));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2", "http://host/ch/3"}));
        QCOMPARE(rig.prompter.messages, QStringList{"链接采集结束，共采集了2个网页上的3个链接!     "});
        QCOMPARE(rig.prompter.titles, QStringList{"提示"});
        // The start address is left on the last page read, status panels 1 and 2 are blanked, and
        // the list asks twice for its extent to be fitted.
        QCOMPARE(rig.settings.startAddress(), QString("http://host/p2"));
        QCOMPARE(rig.status.panel(1), QString());
        QCOMPARE(rig.status.panel(2), QString());
        QCOMPARE(fit.count(), 2);
    }

    void secondRunWithoutClearingAddsNothing()
    {
        Rig rig;
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "/ch/");
        // ch/1 appears twice on the page but enters the list only once.
        rig.pages["http://host/toc"] = QList<common::LinkInfo>{tocLink("http://host/ch/1"), tocLink("http://host/ch/2"), tocLink("http://host/ch/1")};
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2"}));

        // With clearing off, a second grab of the same page adds nothing, keeps entry 0's check
        // mark and counts 0 items.
        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, false);
        rig.urls.setChecked(0, true);
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2"}));
        QVERIFY(rig.urls.isChecked(0));
        QCOMPARE(rig.job.itemCount, 0);
        QCOMPARE(rig.prompter.messages.last(), QString("链接采集结束，共采集了1个网页上的0个链接!     "));

        // With clearing on (the default) the list starts afresh.
        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, true);
        // Turning clearing on rebuilds the list, so the check mark is gone.
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2"}));
        QVERIFY(!rig.urls.isChecked(0));
    }

    void duplicateIsAnAddressAnEntryBeginsWith_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("upper case") << "HTTP://HOST/A.HTM" << true;
        QTest::newRow("same") << "http://host/a.htm" << true;
        // a.ht is a prefix of a.htm, so it counts as already present.
        QTest::newRow("shorter") << "http://host/a.ht" << true;
        // a.html is longer than every entry, so no entry begins with it.
        QTest::newRow("longer") << "http://host/a.html" << false;
        QTest::newRow("sibling") << "http://host/b.htm" << false;
    }
    void duplicateIsAnAddressAnEntryBeginsWith()
    {
        QFETCH(QString, href);
        QFETCH(bool, duplicate);
        // The index reads the list when it is built; an href counts as a duplicate when some entry
        // begins with it, with case ignored.
        UrlList urls;
        urls.append("http://host/z.htm");
        urls.append("http://host/a.htm");
        urls.append("http://host/A.HT-other");
        UrlPrefixIndex index(urls);
        QCOMPARE(index.hasEntryBeginningWith(href), duplicate);
    }

    void pageWithoutLinksEnds()
    {
        Rig rig;
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        // A page with no links and no next-page link ends the grab after one page, leaving the
        // list empty.
        rig.pages["http://host/empty"] = QList<common::LinkInfo>{};
        QVERIFY(rig.run("http://host/empty"));
        QCOMPARE(rig.prompter.messages, QStringList{"链接采集结束，共采集了1个网页上的0个链接!     "});
        QVERIFY(rig.urls.isEmpty());
    }

    // With an empty filter and the option on, the grab takes the book's chapter list from
    // its paged contents: reading order, titles, the contents' own pages left out.
    void emptyFilterDetectsTheChapterList()
    {
        Rig rig;
        rig.settings.setFlag(CollectionSettings::Flag::AutoToc, true);
        const TocFixture f = tocFixture(QStringLiteral(QM_FIXTURES "/toc"), QStringLiteral("paged_next"));
        for (const auto &[file, path] : f.pages) {
            rig.html.insert(QStringLiteral("http://host") + path, readFile(f.dir + u'/' + file));
        }
        QVERIFY(rig.run(QStringLiteral("http://host/book/77/")));
        QStringList lines;
        for (const auto &e : rig.urls.entries()) {
            lines.append(QUrl(e.url).path() + u'\t' + e.title + u'\t' + e.volume);
        }
        QCOMPARE(lines, f.expected.mid(2)); // the list less the title and author lines
        // Detection follows the paged contents across three pages and lists 30 entries.
        QCOMPARE(rig.job.pageCount, 3);
        QCOMPARE(rig.job.itemCount, 30);
    }

    // A second grab after the site added chapters: the new ones go in at their places, the
    // old ones keep their check marks.
    void newChaptersLandAtTheirPlaces()
    {
        Rig rig;
        rig.settings.setFlag(CollectionSettings::Flag::AutoToc, true);
        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, false);
        // Builds a contents page with a heading and one list item for each chapter number n,
        // linking /b/1/n.html with the text 第n章.
        const auto toc = [](const QList<int> &chapters) {
            QString h = QStringLiteral("<h1>书</h1><ul>");
            for (int c : chapters) {
                h += QStringLiteral("<li><a href='/b/1/%1.html'>第%1章</a></li>").arg(c);
            }
            return (h + QStringLiteral("</ul>")).toUtf8();
        };
        rig.html.insert(QStringLiteral("http://host/b/1/"), toc({1, 2, 4}));
        QVERIFY(rig.run(QStringLiteral("http://host/b/1/")));
        // Checks 1.html and 4.html, which sit at indexes 0 and 2 after the first grab.
        rig.urls.setChecked(0, true);
        rig.urls.setChecked(2, true);
        rig.html.insert(QStringLiteral("http://host/b/1/"), toc({1, 2, 3, 4, 5}));
        QVERIFY(rig.run(QStringLiteral("http://host/b/1/")));
        QStringList got;
        for (const auto &e : rig.urls.entries()) {
            got.append(QUrl(e.url).path() + (e.checked ? QStringLiteral(" x") : QString()));
        }
        // 3.html and 5.html are inserted in reading order, 4.html keeps its check at its new index
        // 3, and only the two new entries are counted. The new entry's title comes from its link
        // text.
        QCOMPARE(got, (QStringList{"/b/1/1.html x", "/b/1/2.html", "/b/1/3.html", "/b/1/4.html x", "/b/1/5.html"}));
        QCOMPARE(rig.job.itemCount, 2);
        QCOMPARE(rig.urls.title(2), QStringLiteral("第3章"));
    }

    // "自动识别章节目录" detects the list even with a filter set and the option off; the
    // next ordinary grab takes the filter's links again.
    void detectionOnRequest()
    {
        Rig rig;
        rig.settings.setFlag(CollectionSettings::Flag::AutoToc, false);
        rig.settings.setText(CollectionSettings::Text::LinkFilter, QStringLiteral("/book/77/"));
        const TocFixture f = tocFixture(QStringLiteral(QM_FIXTURES "/toc"), QStringLiteral("paged_next"));
        for (const auto &[file, path] : f.pages) {
            rig.html.insert(QStringLiteral("http://host") + path, readFile(f.dir + u'/' + file));
        }
        rig.settings.setStartAddress(QStringLiteral("http://host/book/77/"));
        // Detection on request runs even though AutoToc is off and a filter is set.
        rig.driver->StartChapterListDetection();
        QVERIFY(waitUntil([&] { return !rig.job.running; }, 3000));
        QStringList lines;
        for (const auto &e : rig.urls.entries()) {
            lines.append(QUrl(e.url).path() + u'\t' + e.title + u'\t' + e.volume);
        }
        QCOMPARE(lines, f.expected.mid(2));
        // An ordinary grab reads the page's links again (this fake page has none), not its model.
        QVERIFY(rig.run(QStringLiteral("http://host/book/77/")));
        // The ordinary grab that follows clears detectChapterList and reads one page of links,
        // finding none.
        QVERIFY(!rig.job.detectChapterList);
        QCOMPARE(rig.job.pageCount, 1);
        QCOMPARE(rig.job.itemCount, 0);
    }

    void pageWithoutListSaysSo()
    {
        Rig rig;
        rig.settings.setFlag(CollectionSettings::Flag::AutoToc, true);
        // A page whose only links are two navigation links yields no chapter list; the job counts
        // one failure, and the end message carries the not-found text.
        rig.html.insert(QStringLiteral("http://host/x"), QByteArray("<a href='/'>首页</a><a href='/y'>排行</a>"));
        QVERIFY(rig.run(QStringLiteral("http://host/x")));
        QVERIFY(rig.urls.isEmpty());
        QCOMPARE(rig.job.failedCount, 1);
        QVERIFY(rig.prompter.messages.join(u' ').contains(QStringLiteral("没有找到章节目录")));
    }
};

QTEST_GUILESS_MAIN(TstGetlink)
#include "tst_getlink.moc"
