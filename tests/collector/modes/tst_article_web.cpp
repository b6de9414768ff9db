// One-page articles in the real browser with both text markers empty: the main-text engine
// saves the chapter text only, from a GBK page and a UTF-8 page of the usual novel-site kinds.
#include "collector/engine/article_handlers.h"
#include "extract_fixtures.h"
#include "local_http_server.h"
#include "web_collector_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace quillmoss::engine;

namespace {

struct WebRig : WebCollectorRig {
    WebRig() { installArticleHandlers(*driver); }
};

// A page of a chapter as novel sites print it: the heading with the page's number, chapter
// navigation above and page navigation below the text (whose 下一页 on a chapter's last page
// goes on to the next chapter), and the site's notice that the chapter goes on.
QByteArray splitChapterPage(const QString &title, const QStringList &lines, const QString &notice,
                            const QString &nextPage, const QString &nextChapter)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1_青崖记_笔趣文学</title></head><body>"
                                  "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/b/9527/\">青崖记</a></div>"
                                  "<div class=\"book\"><h1>%1</h1><div class=\"bottem1\"><a href=\"/b/9527/\">章节目录</a> "
                                  "<a href=\"%2\">下一章</a></div><div id=\"content\">")
                       .arg(title, nextChapter);
    for (const QString &line : lines) {
        html += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;%1<br><br>").arg(line);
    }
    html += notice + QStringLiteral("</div><div class=\"bottem2\"><a href=\"/b/9527/\">返回目录</a> "
                                    "<a href=\"%1\">下一页</a></div></div></body></html>")
                         .arg(nextPage);
    return html.toUtf8();
}

QStringList storyLines(const QString &tag, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        out.append(QStringLiteral("%1第%2段：山路上的雨一阵紧似一阵，他把斗笠压低，沿着溪水往青崖下走，心里想着师父临走时说的那几句话。")
                       .arg(tag)
                       .arg(i));
    }
    return out;
}

} // namespace

class TstArticleWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageArticlesWithoutMarkers()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QString root = QM_FIXTURES "/extract/";
        server.page("/gbk.html", readFile(root + "novel_br_gbk/page.html"));
        server.page("/utf8.html", readFile(root + "novel_p_utf8/page.html"));
        WebRig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.urls.append(server.url("/gbk.html"));
        rig.urls.append(server.url("/utf8.html"));
        QVERIFY(rig.run(CollectionMode::OnePageArticles, 60000));
        const QStringList files = rig.fileNames();
        QCOMPARE(files.size(), 2);
        QCOMPARE(rig.read(files.at(0)), expectedText(root + "novel_br_gbk") + "\r\n");
        QCOMPARE(rig.read(files.at(1)), expectedText(root + "novel_p_utf8") + "\r\n");
    }

    // A chapter over three pages ("本章未完" notices, the heading again on each page, 下一页
    // leading on to the next chapter from its last page) is saved as one file, whole and
    // without the notices; the next entry stays a file of its own, and no chapter is read twice.
    void onePageArticlesJoinSplitChapters()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QStringList p1 = storyLines("甲", 6);
        const QStringList p2 = storyLines("乙", 6);
        const QStringList p3 = storyLines("丙", 4);
        const QStringList c2 = storyLines("丁", 6);
        server.page("/b/9527/1001.html",
                    splitChapterPage("第一章 山雨（1/3）", p1, "本章未完，点击下一页继续阅读", "/b/9527/1001_2.html",
                                     "/b/9527/1002.html"));
        server.page("/b/9527/1001_2.html",
                    splitChapterPage("第一章 山雨（2/3）", p2, "-->><br>（本章未完，请翻页）", "/b/9527/1001_3.html",
                                     "/b/9527/1002.html"));
        server.page("/b/9527/1001_3.html",
                    splitChapterPage("第一章 山雨（3/3）", p3, "", "/b/9527/1002.html", "/b/9527/1002.html"));
        server.page("/b/9527/1002.html", splitChapterPage("第二章 雾起", c2, "", "/b/9527/1003.html", "/b/9527/1003.html"));
        WebRig rig;
        rig.urls.append(server.url("/b/9527/1001.html"));
        rig.urls.append(server.url("/b/9527/1002.html"));
        QVERIFY(rig.run(CollectionMode::OnePageArticles, 60000));

        // Named by the first page's title without its page number.
        QCOMPARE(rig.fileNames(), (QStringList{"第一章 山雨_青崖记_笔趣文学.txt", "第二章 雾起_青崖记_笔趣文学.txt"}));
        QCOMPARE(rig.read(rig.fileNames().at(0)), (p1 + p2 + p3).join("\r\n") + "\r\n");
        QCOMPARE(rig.read(rig.fileNames().at(1)), c2.join("\r\n") + "\r\n");
        QCOMPARE(rig.urls.title(0), QString("第一章 山雨"));
        QVERIFY(rig.urls.isChecked(0) && rig.urls.isChecked(1));
        QCOMPARE(rig.job.failedCount, 0);
        QCOMPARE(server.hits("/b/9527/1001_3.html"), 1);
        QCOMPARE(server.hits("/b/9527/1002.html"), 1);
        QCOMPARE(server.hits("/b/9527/1003.html"), 0);
    }

    // A run started while the view's first blank page is still loading, as a window opened
    // with a task does: the blank page's end is no end of the run's page.
    void runStartedDuringTheBlankPage()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QString root = QM_FIXTURES "/extract/";
        server.page("/gbk.html", readFile(root + "novel_br_gbk/page.html"));
        WebRig rig;
        rig.web.navigate("about:blank");
        QSignalSpy done(&rig.web, &common::WebView::documentComplete);
        waitUntil([&] { return rig.web.isBusy() || !done.isEmpty(); }, 10000);
        rig.urls.append(server.url("/gbk.html"));
        // Well below the page time-out (60 s): a lost completion would wait for that.
        QVERIFY(rig.run(CollectionMode::OnePageArticles, 20000));
        QCOMPARE(rig.fileNames().size(), 1);
        QCOMPARE(rig.read(rig.fileNames().at(0)), expectedText(root + "novel_br_gbk") + "\r\n");
        QCOMPARE(rig.job.failedCount, 0);
    }
};

QTEST_MAIN(TstArticleWeb)
#include "tst_article_web.moc"
