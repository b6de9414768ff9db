// A five-chapter novel served on 127.0.0.1, walked in silent mode by the real browser with
// both engines, by the density scoring and by the main-text engine ("增强识别").
#include "extractor/core/window_port.h"
#include "extractor/core/workflow.h"

#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tendril::core;

namespace {

// Window stub for the walk: options come from opts, the text box is m_text and the last caption is
// kept. Address, status and focus calls are ignored.
class MemoryWindow final : public WindowPort {
public:
    Options options() const override { return opts; }
    QString text() const override { return m_text; }
    void setText(const QString &t) override { m_text = t; }
    void setCaption(const QString &c) override { caption = c; }
    void setAddress(const QString &) override {}
    void setStatusText(const QString &) override {}
    void focusNextName() override {}
    Options opts;
    QString m_text;
    QString caption;
};

// Paragraph n of a chapter, numbered so the checks can find each one in the saved file and tell
// chapters apart.
QString paragraph(int chapter, int n)
{
    return QString::fromUtf8("第%1章第%2段：少年背着竹篓走过石桥，桥下的溪水哗哗作响，他回头望了一眼山门。")
        .arg(chapter)
        .arg(n);
}

// Builds a chapter page whose main text sits in a content div among blocks the extraction must
// leave out: a link-heavy navigation div, a side cell of recommended titles, a comment box and a
// pager. gbkMeta only changes the declared charset, not the bytes.
QString chapterHtml(int n, bool gbkMeta)
{
    QString h = QString::fromUtf8("<html><head><meta charset=\"%1\"><title>第%2章 石桥_青山小说网-免费阅读</title></head><body>")
                    .arg(gbkMeta ? "gbk" : "utf-8")
                    .arg(n);
    // Navigation column: many links, hardly any punctuation.
    h += "<div class=\"nav\">";
    for (int i = 0; i < 12; ++i) {
        h += QString::fromUtf8("<a href=\"/cat/%1.html\">分类栏目%1号</a> ").arg(i);
    }
    h += "</div><table><tr><td class=\"side\">";
    for (int i = 0; i < 8; ++i) {
        h += QString::fromUtf8("<a href=\"/hot/%1.html\">热门推荐小说第%1部</a><br>").arg(i);
    }
    h += "</td><td class=\"main\"><div id=\"content\">";
    for (int p = 1; p <= 12; ++p) {
        h += "<p>" + paragraph(n, p) + "</p>";
    }
    h += "</div></td></tr></table>";
    // Comment box: punctuated, but short lines in many tags.
    h += "<div class=\"comments\">";
    for (int c = 0; c < 6; ++c) {
        h += QString::fromUtf8("<div class=\"c\"><span>读者%1：</span><em>好看，</em><em>催更。</em></div>").arg(c);
    }
    h += "</div><div class=\"pager\"><a href=\"index.html\">目录</a> ";
    // Next-page links written the usual ways: relative, from the root, "./" and "../".
    if (n < 5) {
        // Chapter 1 links "2.html", 2 links "/book/3.html", 3 links "./4.html" and 4 links
        // "../book/5.html". From /book/ that last one climbs to the host and back down, so every
        // form lands on /book/n+1.html. Chapter 5 has no next link, which ends the walk.
        const QString href = n == 2   ? QString("/book/%1.html")
                             : n == 3 ? QString("./%1.html")
                             : n == 4 ? QString("../book/%1.html")
                                      : QString("%1.html");
        h += QString::fromUtf8("<a href=\"%1\">下一页</a>").arg(href.arg(n + 1));
    }
    return h + "</div></body></html>";
}

} // namespace

class TstTendrilNovel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The server lives for the whole test object, so its hit counts add up over all silentWalk
        // rows.
        QVERIFY(m_server.start());
        for (int n = 1; n <= 5; ++n) {
            // Chapter 3 is a GBK page; the others are UTF-8.
            const QString html = chapterHtml(n, n == 3);
            m_server.page(QString("/book/%1.html").arg(n),
                          n == 3 ? QStringEncoder("GB18030").encode(html) : html.toUtf8(), "text/html");
        }
    }

    void silentWalk_data()
    {
        QTest::addColumn<bool>("standardEngine");
        QTest::addColumn<bool>("enhanced");
        QTest::newRow("standard engine") << true << false;
        QTest::newRow("fast engine") << false << false;
        QTest::newRow("standard engine, 增强识别") << true << true;
        QTest::newRow("fast engine, 增强识别") << false << true;
    }
    void silentWalk()
    {
        QFETCH(bool, standardEngine);
        QFETCH(bool, enhanced);
        QTemporaryDir dir;
        common::WebEnginePageView view;
        MemoryWindow window;
        // Silent mode asks no question, so the workflow walks from page 1 to 5 on its own.
        window.opts.silentMode = true;
        window.opts.standardEngine = standardEngine;
        window.opts.enhanced = enhanced;
        window.opts.saveFolder = dir.path() + "/";
        ScriptedPrompter prompter;
        common::HttpClient http;
        FixedClock clock(QDateTime::currentDateTime());
        FixedRandom random({0.5});
        Workflow::Services s{&view, &window, &prompter, &http, &clock, &random, dir.path()};
        Workflow flow(s);
        QSignalSpy ended(&flow, &Workflow::walkEnded);
        flow.openAddress(m_server.url("/book/1.html"));
        // Up to 90 seconds for the whole walk with a real browser.
        QM_TRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 90000);
        // The only message is the not-found notice, raised when chapter 5 offers no next link.
        QCOMPARE(prompter.messages, QStringList({Workflow::notFoundMessage()}));

        const QStringList files = QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 5);
        for (int n = 1; n <= 5; ++n) {
            // The page title minus everything from "_" on, as cleanTitle cuts it.
            const QString name = QString::fromUtf8("第%1章 石桥.txt").arg(n);
            QVERIFY2(files.contains(name), qPrintable(files.join(',')));
            const QString text = common::readAnsiFile(dir.path() + "/" + name).value_or(QString());
            QVERIFY2(text.startsWith(QString::fromUtf8("第%1章 石桥\r\n").arg(n)), qPrintable(text.left(80)));
            for (int p = 1; p <= 12; ++p) {
                QVERIFY2(text.contains(paragraph(n, p)), qPrintable(text));
            }
            // Each of these markers comes from one of chapterHtml's other blocks: navigation, side
            // cell, comment box and pager.
            QVERIFY2(!text.contains(QString::fromUtf8("分类栏目")), qPrintable(text));
            QVERIFY(!text.contains(QString::fromUtf8("热门推荐")));
            QVERIFY(!text.contains(QString::fromUtf8("催更")));
            QVERIFY(!text.contains(QString::fromUtf8("下一页")));
            if (enhanced) {
                // The chapter's paragraphs, one a line, and nothing else.
                QStringList paragraphs;
                for (int p = 1; p <= 12; ++p) {
                    paragraphs.append(paragraph(n, p));
                }
                const QString body = paragraphs.join(QStringLiteral("\r\n"));
                QVERIFY2(text.contains(body), qPrintable(text));
                // "读者" appears only in the comment box, whose punctuated lines the enhanced engine
                // must also drop.
                QVERIFY2(!text.contains(QString::fromUtf8("读者")), qPrintable(text));
            }
        }
        for (int n = 1; n <= 5; ++n) {
            // Each row must fetch every chapter exactly once more than the rows before it; m_hits
            // keeps the running totals.
            QCOMPARE(m_server.hits(QString("/book/%1.html").arg(n)), m_hits[n] + 1);
            m_hits[n] += 1;
        }
    }

private:
    LocalHttpServer m_server;
    // Indexed by chapter, 1 to 5; index 0 is unused.
    int m_hits[6] = {};
};

QTEST_MAIN(TstTendrilNovel)
#include "tst_tendril_novel.moc"
