// Chapter-list detection without a browser: the table-of-contents fixtures give exactly their
// expected lists, and pages that hold no usable list say so.
#include "common/extract/chapter_list.h"
#include "common/extract/html_model.h"
#include "toc_fixtures.h"

#include <QHash>
#include <QTest>

using namespace common::extract;

namespace {

// The host of every address; urlsOf strips it so expected lists read as paths.
const QString kHost = QStringLiteral("http://novel.test");

// Parses the HTML as if served at kHost + path. The default path is the table-of-contents page, so
// a relative href such as '1.html' resolves to /b/5/1.html.
ChapterList detectHtml(const QString &html, const QString &path = QStringLiteral("/b/5/"))
{
    return detectChapterList(modelFromHtml(html, kHost + path), kHost + path);
}

QStringList urlsOf(const ChapterList &l)
{
    QStringList out;
    for (const ChapterLink &c : l.chapters) {
        out.append(c.url.mid(kHost.size()));
    }
    return out;
}

} // namespace

// Single-page cases build their HTML inline; fixtures reads multi-page tables of contents from
// disk.
class TestChapterList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void noList_data();
    void noList();
    void oneChapter();
    void fiveThousandChapters();
    void javascriptAndSelfLinks();
    void volumesWithTheSameChapterNumbers();
    void selfLinkedNextPageStops();
    void joinKeepsPlacesOfRepeatedChapters();
};

void TestChapterList::fixtures_data()
{
    // Adds one row per fixture, under the name column that fixtures fetches.
    addTocFixtureRows();
}

void TestChapterList::fixtures()
{
    QFETCH(QString, name);
    const TocFixture f = tocFixture(QStringLiteral(QM_FIXTURES "/toc"), name);
    // Maps each full address the fixture serves to its file, so the loader can answer the pages
    // readWholeToc asks for.
    QHash<QString, QString> files;
    for (const auto &[file, path] : f.pages) {
        files.insert(kHost + path, f.dir + u'/' + file);
    }
    int loads = 0;
    // readWholeToc starts at the fixture's first page and asks the loader for each page it reads;
    // the loader counts its calls.
    const ChapterList list = readWholeToc(kHost + f.pages.first().second, [&](const QString &address) {
        ++loads;
        // A page the fixture does not have reads as an empty page.
        const QByteArray bytes = files.contains(address) ? readFile(files.value(address)) : QByteArray();
        return detectChapterList(modelFromHtml(bytes, address), address);
    });
    // tocLines flattens the joined list into the fixture's expected lines.
    QCOMPARE(tocLines(list), f.expected);
    QCOMPARE(loads, int(f.pages.size())); // every page once, no page outside the book
}

// Pages that hold links but no chapter list: nothing at all, a chapter page with its navigation, a
// site menu, and a ranking of books.
void TestChapterList::noList_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("empty") << QString();
    QTest::newRow("a chapter page")
        << QStringLiteral("<title>第一章 雪</title><div id=content>正文很长。<br>又一段。</div>"
                          "<a href='/b/5/2.html'>下一章</a><a href='/b/5/'>目录</a><a href='/'>首页</a>");
    QTest::newRow("a site menu")
        << QStringLiteral("<ul><li><a href='/'>首页</a><li><a href='/xh/'>玄幻</a><li><a href='/wx/'>武侠</a>"
                          "<li><a href='/ds/'>都市</a><li><a href='/login'>登录</a></ul>");
    QTest::newRow("books of a ranking")
        << QStringLiteral("<ol><li><a href='/b/1/'>斗天</a><li><a href='/b/2/'>剑来处</a><li><a href='/b/3/'>仙路远</a>"
                          "<li><a href='/b/4/'>长夜行</a></ol>");
}

void TestChapterList::noList()
{
    QFETCH(QString, html);
    const ChapterList l = detectHtml(html);
    QVERIFY(l.chapters.isEmpty());
    // javascriptAndSelfLinks checks the same text through noChapterListMessage().
    QCOMPARE(l.error, QStringLiteral("没有找到章节目录"));
}

// A single chapter link is enough for a list. The home link outside it is no chapter, and the h1
// gives the title.
void TestChapterList::oneChapter()
{
    const ChapterList l = detectHtml(QStringLiteral("<h1>短篇</h1><ul><li><a href='1.html'>第一章 唯一</a></ul>"
                                                    "<a href='/'>首页</a>"));
    QCOMPARE(urlsOf(l), QStringList{QStringLiteral("/b/5/1.html")});
    QCOMPARE(l.bookTitle, QStringLiteral("短篇"));
    QVERIFY(l.error.isEmpty());
}

void TestChapterList::fiveThousandChapters()
{
    // A newest-first block of 9 chapters, 5000 down to 4992, comes before the full list of 5000.
    QString html = QStringLiteral("<h1>长书</h1><dl><dt>最新章节</dt>");
    for (int i = 5000; i > 4991; --i) {
        html += QStringLiteral("<dd><a href='%1.html'>第%1章</a></dd>").arg(i);
    }
    html += QStringLiteral("<dt>正文</dt>");
    for (int i = 1; i <= 5000; ++i) {
        html += QStringLiteral("<dd><a href='%1.html'>第%1章 题</a></dd>").arg(i);
    }
    const ChapterList l = detectHtml(html + QStringLiteral("</dl>"));
    // Exactly 5000: the block's chapters are neither counted twice nor put first, so the list
    // starts at chapter 1.
    QCOMPARE(l.chapters.size(), 5000);
    QCOMPARE(l.chapters.first().text, QStringLiteral("第1章 题"));
    QCOMPARE(l.chapters.last().url, kHost + QStringLiteral("/b/5/5000.html"));
}

void TestChapterList::javascriptAndSelfLinks()
{
    // Dropped: javascript: in any case or after a leading space, the page itself with or without a
    // fragment, and mailto:. Only 6 and 7 remain.
    const ChapterList l = detectHtml(QStringLiteral(
        "<ul><li><a href='javascript:go(1)'>第一章 甲</a><li><a href=' JavaScript:void(0)'>第二章 乙</a>"
        "<li><a href='/b/5/'>第三章 丙</a><li><a href='/b/5/#top'>第四章 丁</a><li><a href='mailto:a@b.c'>第五章</a>"
        "<li><a href='6.html'>第六章 己</a><li><a href='7.html'>第七章 庚</a></ul>"));
    QCOMPARE(urlsOf(l), (QStringList{QStringLiteral("/b/5/6.html"), QStringLiteral("/b/5/7.html")}));
    // When every chapter link is javascript:, nothing is left and the page reports no list.
    const ChapterList none = detectHtml(QStringLiteral("<ul><li><a href='javascript:go(1)'>第一章 甲</a>"
                                                       "<li><a href='javascript:go(2)'>第二章 乙</a></ul>"));
    QCOMPARE(none.error, noChapterListMessage());
}

void TestChapterList::volumesWithTheSameChapterNumbers()
{
    // Numbers that start again in the second volume neither reorder nor merge the chapters.
    const ChapterList l = detectHtml(QStringLiteral(
        "<dl><dt>第一卷</dt><dd><a href='1.html'>第一章 甲</a></dd><dd><a href='2.html'>第二章 乙</a></dd>"
        "<dt>第二卷</dt><dd><a href='3.html'>第一章 丙</a></dd><dd><a href='4.html'>第二章 丁</a></dd></dl>"));
    QCOMPARE(urlsOf(l), (QStringList{QStringLiteral("/b/5/1.html"), QStringLiteral("/b/5/2.html"),
                                     QStringLiteral("/b/5/3.html"), QStringLiteral("/b/5/4.html")}));
    // Each chapter takes the volume of the dt before it.
    QCOMPARE(l.chapters.at(1).volume, QStringLiteral("第一卷"));
    QCOMPARE(l.chapters.at(2).volume, QStringLiteral("第二卷"));
    // The chapters come in reading order.
    QVERIFY(!l.newestFirst);
}

void TestChapterList::selfLinkedNextPageStops()
{
    // A next page that is the page itself, and a chain that comes back to its first page.
    const QString self = QStringLiteral("<ul><li><a href='1.html'>第一章</a><li><a href='2.html'>第二章</a></ul>"
                                        "<a href='/b/5/'>下一页</a>");
    // nextPage stays empty when the next link points back at the page itself.
    QVERIFY(detectHtml(self).nextPage.isEmpty());
    const QString first = QStringLiteral("<h1>书</h1><ul><li><a href='1.html'>第一章</a><li><a href='2.html'>第二章</a>"
                                         "</ul><a href='index_2.html'>下一页</a>");
    const QString second = QStringLiteral("<h1>书</h1><ul><li><a href='3.html'>第三章</a><li><a href='4.html'>第四章</a>"
                                          "</ul><a href='/b/5/'>下一页</a>");
    int loads = 0;
    // The loader gives the second page for index_2.html and the first page for any other address,
    // so a loop would keep loading the first page.
    const ChapterList l = readWholeToc(kHost + QStringLiteral("/b/5/"), [&](const QString &address) {
        ++loads;
        return address.endsWith(QStringLiteral("index_2.html")) ? detectHtml(second, QStringLiteral("/b/5/index_2.html"))
                                                                : detectHtml(first);
    });
    // Two loads: reading stops when the second page's next link returns to the start, and the four
    // chapters are not doubled.
    QCOMPARE(loads, 2);
    QCOMPARE(l.chapters.size(), 4);
}

void TestChapterList::joinKeepsPlacesOfRepeatedChapters()
{
    // A latest block without a heading on the first page, whose chapters the last page lists.
    ChapterList p1;
    // Each entry is url, text, volume. The first page opens with u9 as a newest block, and the
    // second page ends with the same u9.
    p1.chapters = {{QStringLiteral("u9"), QStringLiteral("第九章"), {}}, {QStringLiteral("u1"), QStringLiteral("第一章"), {}},
                   {QStringLiteral("u2"), QStringLiteral("第二章"), QStringLiteral("卷二")}};
    ChapterList p2;
    p2.chapters = {{QStringLiteral("u3"), QStringLiteral("第三章"), {}}, {QStringLiteral("u9"), QStringLiteral("第九章"), {}}};
    // u9 keeps only its later place, at the end of the second page, and its leading copy is
    // dropped. u1, with nothing before it, keeps an empty volume.
    const ChapterList j = joinChapterLists({p1, p2});
    QStringList urls;
    for (const ChapterLink &c : j.chapters) {
        urls.append(c.url + u':' + c.volume);
    }
    // The volume of the first page's last chapter goes on into the next page.
    QCOMPARE(urls, (QStringList{QStringLiteral("u1:"), QStringLiteral("u2:卷二"), QStringLiteral("u3:卷二"),
                                QStringLiteral("u9:卷二")}));
}

// Builds main without a GUI.
QTEST_GUILESS_MAIN(TestChapterList)
#include "tst_chapter_list.moc"
