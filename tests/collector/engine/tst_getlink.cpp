#include "collector/engine/link_extraction.h"
#include "collector_rig.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using quillmoss::tasks::UrlList;

namespace {

common::LinkInfo tocLink(const QString &href, const QString &text = QStringLiteral("章节"))
{
    return {href, text, text};
}

struct Rig : CollectorRig {
    QHash<QString, QList<common::LinkInfo>> pages;

    Rig()
    {
        driver->setPageHandler(CollectionMode::TocLinks, std::make_unique<Getlink>());
        web.setPages([this](const QString &url, const common::CaptureSpec &) {
            common::PageSnapshot s;
            s.valid = true;
            s.links = pages.value(url);
            return s;
        });
    }
    // Starts TocLinks on url and waits for the end message.
    bool run(const QString &url)
    {
        settings.setStartAddress(url);
        driver->StartCollection(CollectionMode::TocLinks);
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
        QTest::newRow("contains") << "/book/12/" << book
                                  << QStringList{"http://host/book/12/1.html", "http://host/book/12/2.html"};
        const QStringList digits{"http://host/book/12/3.html", "http://host/book/12/31.html"};
        QTest::newRow("one digit") << "*/12/#.html" << digits << QStringList{"http://host/book/12/3.html"};
        QTest::newRow("star") << "*/12/*.html" << digits << digits;
        QTest::newRow("case counts in pattern") << "*.HTML" << digits << QStringList{};
        QTest::newRow("case counts in containment") << "/BOOK/" << book << QStringList{};
        QTest::newRow("empty takes all") << "" << book << book;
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
        QCOMPARE(rig.job.itemCount, expected.size());
        QCOMPARE(rig.prompter.messages,
                 QStringList{QStringLiteral("链接采集结束，共采集了1个网页上的%1个链接!     ").arg(expected.size())});
    }

    void emptyFilterTakesNextPageLinkToo()
    {
        Rig rig;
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
        QSignalSpy fit(&rig.urls, &UrlList::extentFitRequested);
        QVERIFY(rig.run("http://host/p1"));
        QCOMPARE(rig.web.navigations, QStringList({"http://host/p1", "http://host/p2"}));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2", "http://host/ch/3"}));
        QCOMPARE(rig.prompter.messages, QStringList{"链接采集结束，共采集了2个网页上的3个链接!     "});
        QCOMPARE(rig.prompter.titles, QStringList{"提示"});
        QCOMPARE(rig.settings.startAddress(), QString("http://host/p2"));
        QCOMPARE(rig.status.panel(1), QString());
        QCOMPARE(rig.status.panel(2), QString());
        QCOMPARE(fit.count(), 2);
    }

    void secondRunWithoutClearingAddsNothing()
    {
        Rig rig;
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "/ch/");
        rig.pages["http://host/toc"] = QList<common::LinkInfo>{tocLink("http://host/ch/1"), tocLink("http://host/ch/2"), tocLink("http://host/ch/1")};
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2"}));

        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, false);
        rig.urls.setChecked(0, true);
        QVERIFY(rig.run("http://host/toc"));
        QCOMPARE(rig.list(), QStringList({"http://host/ch/1", "http://host/ch/2"}));
        QVERIFY(rig.urls.isChecked(0));
        QCOMPARE(rig.job.itemCount, 0);
        QCOMPARE(rig.prompter.messages.last(), QString("链接采集结束，共采集了1个网页上的0个链接!     "));

        // With clearing on (the default) the list starts afresh.
        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, true);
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
        QTest::newRow("shorter") << "http://host/a.ht" << true;
        QTest::newRow("longer") << "http://host/a.html" << false;
        QTest::newRow("sibling") << "http://host/b.htm" << false;
    }
    void duplicateIsAnAddressAnEntryBeginsWith()
    {
        QFETCH(QString, href);
        QFETCH(bool, duplicate);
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
        rig.pages["http://host/empty"] = QList<common::LinkInfo>{};
        QVERIFY(rig.run("http://host/empty"));
        QCOMPARE(rig.prompter.messages, QStringList{"链接采集结束，共采集了1个网页上的0个链接!     "});
        QVERIFY(rig.urls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstGetlink)
#include "tst_getlink.moc"
