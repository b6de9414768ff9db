/*
 * Data-driven Qt tests of the extractor's link helpers. SplitBasePath cuts an address into a
 * scheme-and-host part plus folder names, and ResolveLink joins an href onto such a list.
 * unresolveLocalCopyLink turns links of a local copy back into relative ones, and nextPageAddress
 * picks the next page from either kind. Each _data method fills rows that QTest runs through the
 * test method of the same name.
 */
#include "extractor/core/links.h"

#include <QTest>
#include <QUrl>

using namespace tendril::core;

class TstTendrilLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows expect a file name after the last folder to be dropped, a trailing name like "b" to
    // count as a folder, outer spaces to be trimmed, and a dotted host on its own to be kept
    // whole.
    void splitBasePath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("file in folder") << "http://host/b/c.html" << QStringList{"http://host", "b"};
        QTest::newRow("root with slash") << "http://host/" << QStringList{"http://host"};
        QTest::newRow("folder with slash") << "http://host/b/" << QStringList{"http://host", "b"};
        QTest::newRow("folder without slash") << "http://host/b" << QStringList{"http://host", "b"};
        QTest::newRow("no scheme") << "host/x.htm" << QStringList{"host"};
        QTest::newRow("dotted host alone") << "  http://www.a.com  " << QStringList{"http://www.a.com"};
        QTest::newRow("upper-case scheme") << "HTTPS://h/a/b/c.php?x=1" << QStringList{"HTTPS://h", "a", "b"};
    }
    void splitBasePath()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, segments);
        QCOMPARE(SplitBasePath(url), segments);
    }

    void resolveLink_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("expected");
        const QStringList hb{"http://host", "b"};
        QTest::newRow("plain") << hb << "2.html" << "http://host/b/2.html";
        QTest::newRow("dot slash") << hb << "./2.html" << "http://host/b/2.html";
        QTest::newRow("one level up") << hb << "../2.html" << "http://host/2.html";
        QTest::newRow("root") << hb << "/2.html" << "http://host/2.html";
        QTest::newRow("absolute any case") << hb << " HTTP://other/ " << "HTTP://other/";
        QTest::newRow("only one level climbed") << hb << "../../2.html" << "http://host/../2.html";
        QTest::newRow("up from the host alone") << QStringList{"http://host"} << "../2.html" << "2.html";
        QTest::newRow("https kept") << hb << "https://other/2.html" << "https://other/2.html";
        QTest::newRow("relative name starting http") << hb << "http-2.html" << "http://host/b/http-2.html";
        QTest::newRow("scheme-relative") << QStringList{"https://host", "b"} << "//cdn.host/2.html"
                                         << "https://cdn.host/2.html";
    }
    void resolveLink()
    {
        QFETCH(QStringList, base);
        QFETCH(QString, href);
        QFETCH(QString, expected);
        QCOMPARE(ResolveLink(href, base), expected);
    }

    void resolveLinkCapsLength()
    {
        QCOMPARE(ResolveLink(QString(2000, 'x'), {"http://h"}).size(), 1024);
    }

    // A file: link under /opt/tendril becomes relative to that folder, and one in the parent gets
    // "../". Another local file keeps its absolute path and a web address passes unchanged, so the
    // round trip lands in the fetched page's folder.
    void localCopyLinks()
    {
        const QString folder = "/opt/tendril";
        const QString here = QUrl::fromLocalFile(folder).toString();
        QCOMPARE(unresolveLocalCopyLink(here + "/2.html", folder), QString("2.html"));
        QCOMPARE(unresolveLocalCopyLink(here + "/sub/2.html?p=3", folder), QString("sub/2.html?p=3"));
        QCOMPARE(unresolveLocalCopyLink("file:///opt/2.html", folder), QString("../2.html"));
        QCOMPARE(unresolveLocalCopyLink("file:///book/2.html", folder), QString("/book/2.html"));
        QCOMPARE(unresolveLocalCopyLink("https://h/2.html", folder), QString("https://h/2.html"));
        // Round trip through the base of the fetched page.
        QCOMPARE(ResolveLink(unresolveLocalCopyLink(here + "/2.html", folder), {"http://h", "b"}),
                 QString("http://h/b/2.html"));
    }

    void nextPageAddresses_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("expected");
        const QString copy = QUrl::fromLocalFile("/opt/tendril").toString();
        const QString longHttps = "https://h/" + QString(1100, 'x');
        QTest::newRow("http as it stands") << "http://other/2.html" << "http://other/2.html";
        QTest::newRow("https as it stands") << " https://other/2.html " << "https://other/2.html";
        QTest::newRow("upper-case https") << "HTTPS://other/2.html" << "HTTPS://other/2.html";
        // This address is longer than ResolveLink's 1024-character cap, yet it is expected back
        // whole.
        QTest::newRow("long https not cut") << longHttps << longHttps;
        QTest::newRow("local copy") << copy + "/3.html" << "https://host/b/3.html";
        QTest::newRow("local copy, root") << "file:///book/3.html" << "https://host/book/3.html";
        QTest::newRow("relative") << "../3.html" << "https://host/3.html";
    }
    void nextPageAddresses()
    {
        QFETCH(QString, href);
        QFETCH(QString, expected);
        QCOMPARE(nextPageAddress(href, {"https://host", "b"}, "/opt/tendril"), expected);
    }

    void nextLink()
    {
        const QList<common::LinkInfo> links{{"http://h/0", "目录", "目录"},
                                            {"http://h/img", "", "<img src=\"下一页.gif\">"},
                                            {"http://h/2", "下一页", "下一页"}};
        // Index 1 is expected although the third link's text also matches, so the first match in
        // list order wins. An empty name, or one found in no link, gives -1.
        QCOMPARE(findNextLink(links, QString::fromUtf8("下一页")), 1); // found through its HTML only
        QCOMPARE(findNextLink(links, QString()), -1);
        QCOMPARE(findNextLink(links, QString::fromUtf8("下一章")), -1);
    }

    void addresses()
    {
        // A drive path gets its backslashes turned into slashes, and both kinds end up with three
        // slashes after "file:". pageKey drops the "#" fragment.
        QCOMPARE(fileAddress("C:\\a\\b.htm"), QString("file:///C:/a/b.htm"));
        QCOMPARE(fileAddress("/home/u/b.htm"), QString("file:///home/u/b.htm"));
        QCOMPARE(pageKey("http://h/a.html#top"), QString("http://h/a.html"));
    }
};

QTEST_GUILESS_MAIN(TstTendrilLinks)
#include "tst_tendril_links.moc"
