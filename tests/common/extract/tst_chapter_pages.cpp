// A chapter over several pages without a browser: which link continues the chapter, and what of
// the pages' text is dropped when they are joined.
#include "common/extract/chapter_pages.h"
#include "common/extract/html_model.h"

#include <QTest>

using namespace common::extract;

namespace {

// The host of every address; chapter paths in the rows are joined to it.
const QString kHost = QStringLiteral("http://novel.test");

// Every page carries the title 第一章 山雨, with body placed inside the body element.
PageModel pageOf(const QString &path, const QString &body)
{
    return modelFromHtml(QStringLiteral("<html><head><title>第一章 山雨</title></head><body>%1</body></html>").arg(body),
                         kHost + path);
}

// Prefixes kHost to each path.
QStringList hosted(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths) {
        out.append(kHost + p);
    }
    return out;
}

} // namespace

class TestChapterPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void continuation_data();
    void continuation();
    void notices_data();
    void notices();
    void repeatedHeadingAndPageNumbers();
};

void TestChapterPages::continuation_data()
{
    QTest::addColumn<QString>("chapter"); // its first page
    QTest::addColumn<QStringList>("read"); // further pages read before the page (first excluded)
    QTest::addColumn<QString>("body");     // of the page read last
    QTest::addColumn<QStringList>("notChapter");
    QTest::addColumn<QString>("expected"); // "" when the chapter ends

    // Story text shared by every row, so only the links differ between rows.
    const QString text = QStringLiteral("<div><p>他转过山口，雨就停了。</p></div>");
    // This row and the next three cover second-page addresses formed with _2, -2, /2 and a page
    // query parameter.
    QTest::newRow("_2") << "/b/1/1001.html" << QStringList{} << text + "<a href=\"1001_2.html\">下一页</a>"
                        << QStringList{} << "/b/1/1001_2.html";
    QTest::newRow("-2") << "/b/1/1001.html" << QStringList{} << text + "<a href=\"1001-2.html\">下一页 &gt;</a>"
                        << QStringList{} << "/b/1/1001-2.html";
    QTest::newRow("/2") << "/b/1/1001/" << QStringList{} << text + "<a href=\"/b/1/1001/2.html\">下页</a>"
                        << QStringList{} << "/b/1/1001/2.html";
    QTest::newRow("?page=2") << "/read.php?id=1001" << QStringList{}
                             << text + "<a href=\"read.php?id=1001&amp;page=2\">下一页</a>" << QStringList{}
                             << "/read.php?id=1001&page=2";
    QTest::newRow("?page=1 to ?page=2") << "/read.php?id=1001&page=1" << QStringList{}
                                        << text + "<a href=\"read.php?id=1001&amp;page=2\">下一页</a>" << QStringList{}
                                        << "/read.php?id=1001&page=2";
    // Here ?p= is the post's own id, so /?p=124 is another post, not a further page.
    QTest::newRow("?p= names a post") << "/?p=123" << QStringList{} << text + "<a rel=\"next\" href=\"/?p=124\">下一页</a>"
                                      << QStringList{} << "";
    // Page 2 is the current page; its link back to the first page is skipped because that page was
    // read.
    QTest::newRow("page 2 leads to page 3")
        << "/b/1/1001.html" << QStringList{"/b/1/1001_2.html"}
        << text + "<a href=\"1001.html\">上一页</a><a href=\"1001_3.html\">下一页</a>" << QStringList{}
        << "/b/1/1001_3.html";
    // 下一章 names the next chapter, even when the address looks like a page.
    QTest::newRow("下一章 is never a page") << "/b/1/1001.html" << QStringList{}
                                            << text + "<a href=\"1001_2.html\">下一章</a>" << QStringList{} << "";
    QTest::newRow("下一页 beside 下一章")
        << "/b/1/1001.html" << QStringList{}
        << text + "<a href=\"1002.html\">下一章</a><a href=\"1001_2.html\">下一页</a>" << QStringList{}
        << "/b/1/1001_2.html";
    // 下一页 alone is not enough when the address carries another chapter id.
    QTest::newRow("下一页 to another chapter id") << "/b/1/1001.html" << QStringList{}
                                                  << text + "<a href=\"1002.html\">下一页</a>" << QStringList{} << "";
    // With book and chapter in one id, 9527_1002 is another chapter, while 9527_1001_2 keeps the
    // id and adds a page.
    QTest::newRow("book and chapter in one id")
        << "/read/9527_1001.html" << QStringList{}
        << text + "<a href=\"9527_1002.html\">下一页</a><a href=\"9527_1001_2.html\">下一页</a>" << QStringList{}
        << "/read/9527_1001_2.html";
    QTest::newRow("rel=next to the next chapter") << "/b/1/1001.html" << QStringList{}
                                                  << text + "<a rel=\"next\" href=\"1002.html\">›</a>" << QStringList{}
                                                  << "";
    // A link that the chapter list holds as a chapter is never a page of this chapter.
    QTest::newRow("the list's next entry") << "/b/1/1001.html" << QStringList{}
                                           << text + "<a href=\"1001_2.html\">下一页</a>"
                                           << QStringList{"/b/1/1001_2.html"} << "";
    QTest::newRow("loop back to a page read")
        << "/b/1/1001.html" << QStringList{"/b/1/1001_2.html", "/b/1/1001_3.html"}
        << text + "<a href=\"1001_2.html\">下一页</a>" << QStringList{} << "";
    // The first page reached through a query is still the first page.
    QTest::newRow("loop back to the first page") << "/b/1/1001.html" << QStringList{}
                                                 << text + "<a href=\"1001.html?page=1\">下一页</a>"
                                                 << QStringList{} << "";
    QTest::newRow("another host") << "/b/1/1001.html" << QStringList{}
                                  << text + "<a href=\"http://other.test/b/1/1001_2.html\">下一页</a>"
                                  << QStringList{} << "";
    QTest::newRow("javascript link") << "/b/1/1001.html" << QStringList{}
                                     << text + "<a href=\"javascript:next()\">下一页</a>" << QStringList{} << "";
    // With the notice, bare numbered links count. Link 1 is the page itself, so the lowest unread
    // is 2, even though 3 comes before it in the page.
    QTest::newRow("notice: the page links will do, lowest first")
        << "/b/1/1001.html" << QStringList{}
        << text + "<p>本章未完，点击下一页继续阅读</p><a href=\"1001.html\">1</a><a href=\"1001_3.html\">3</a>"
                  "<a href=\"1001_2.html\">2</a>"
        << QStringList{} << "/b/1/1001_2.html";
    // Without a notice, a bare 2 is no continuation.
    QTest::newRow("no notice: page links alone are not enough")
        << "/b/1/1001.html" << QStringList{} << text + "<a href=\"1001_2.html\">2</a>" << QStringList{} << "";
    // A notice does not turn a link to another chapter id into a page.
    QTest::newRow("notice, but only the next chapter")
        << "/b/1/1001.html" << QStringList{} << text + "<p>（本章未完，请翻页）</p><a href=\"1002.html\">下一页</a>"
        << QStringList{} << "";
}

void TestChapterPages::continuation()
{
    QFETCH(QString, chapter);
    QFETCH(QStringList, read);
    QFETCH(QString, body);
    QFETCH(QStringList, notChapter);
    QFETCH(QString, expected);

    // The page under test is the last one read, or the chapter's first page when no further page
    // was read.
    const QString current = read.isEmpty() ? chapter : read.last();
    const PageModel page = pageOf(current, body);
    ChapterPagesState state;
    state.chapter = kHost + chapter;
    // The first page always counts as read, ahead of the further pages.
    state.read = hosted(QStringList{chapter} + read);
    const QStringList others = hosted(notChapter);
    state.notChapter = QSet<QString>(others.begin(), others.end());
    // Taken from the page's own text: a notice that the chapter goes on, which lets bare numbered
    // links count.
    state.pageSaysGoesOn = saysChapterGoesOn(page);
    // An empty expected value in a row means no continuation, and it is compared as a null
    // QString.
    QCOMPARE(chapterContinuation(state, pageLinks(page)), expected.isEmpty() ? QString() : kHost + expected);
}

void TestChapterPages::notices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A notice on its own line goes together with its line break, leaving its neighbours joined by
    // one CR LF.
    QTest::newRow("notice line") << "甲。\r\n本章未完，点击下一页继续阅读\r\n乙。" << "甲。\r\n乙。";
    QTest::newRow("bracketed, own line") << "甲。\r\n（本章未完，请翻页）" << "甲。";
    // A notice glued to the end of a paragraph is cut off, and the paragraph stays.
    QTest::newRow("glued to the paragraph") << "他走了。（本章未完，请翻页）\r\n乙。" << "他走了。\r\n乙。";
    // A line holding only arrows is dropped along with the notice.
    QTest::newRow("arrows") << "甲。\r\n-->>\r\n-->>本章未完，点击下一页继续阅读" << "甲。";
    QTest::newRow("site's plea") << "甲。\r\n小主，这个章节后面还有哦，请点击下一页继续阅读，后面更精彩！" << "甲。";
    // 下一页 inside dialogue, （未完待续） and an arrow in the story's text all stay untouched.
    QTest::newRow("the story's own words stay")
        << "他说：“下一页的故事，明天再讲。”\r\n（未完待续）\r\n1 -> 2" << "他说：“下一页的故事，明天再讲。”\r\n（未完待续）\r\n1 -> 2";
}

void TestChapterPages::notices()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withoutContinuationNotices(text), expected);
}

void TestChapterPages::repeatedHeadingAndPageNumbers()
{
    const QStringList titles{QStringLiteral("第一章 山雨")};
    // The top line counts as the heading despite its (2/3) page number.
    QCOMPARE(withoutRepeatedHeading(QStringLiteral("第一章 山雨（2/3）\r\n他走了。"), titles), QStringLiteral("他走了。"));
    // Leading blank lines and doubled spaces do not stop the match.
    QCOMPARE(withoutRepeatedHeading(QStringLiteral("\r\n第一章  山雨\r\n\r\n他走了。"), titles), QStringLiteral("他走了。"));
    // Only the top line: the heading's words later in the text are the story's.
    QCOMPARE(withoutRepeatedHeading(QStringLiteral("他走了。\r\n第一章 山雨"), titles), QStringLiteral("他走了。\r\n第一章 山雨"));

    // Page numbers in brackets, written as 第N页, or after an underscore are dropped, while a site
    // name after them survives. The 2046 in a title with no page marker stays.
    QCOMPARE(withoutPageNumber(QStringLiteral("第一章 山雨（1/3）")), QStringLiteral("第一章 山雨"));
    QCOMPARE(withoutPageNumber(QStringLiteral("第一章 山雨(第2页)_青崖记")), QStringLiteral("第一章 山雨_青崖记"));
    QCOMPARE(withoutPageNumber(QStringLiteral("第一章 山雨_第2页")), QStringLiteral("第一章 山雨"));
    QCOMPARE(withoutPageNumber(QStringLiteral("第十二章 2046")), QStringLiteral("第十二章 2046"));

    // _12 after the chapter's own stem gives page 12. 10012 has no separator, so it gives 0, being
    // another id.
    QVERIFY(continuationPageNumber(kHost + "/b/1/1001.html", kHost + "/b/1/1001_12.html") == 12);
    QVERIFY(continuationPageNumber(kHost + "/b/1/1001.html", kHost + "/b/1/10012.html") == 0);
}

// Builds main without a GUI.
QTEST_GUILESS_MAIN(TestChapterPages)
#include "tst_chapter_pages.moc"
