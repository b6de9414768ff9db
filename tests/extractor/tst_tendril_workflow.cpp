/*
 * Drives the extraction workflow end to end. Most tests run it on FakeWebView, which returns
 * prepared snapshots by address and follows scripted link clicks. The fast-engine tests pair it
 * with a local HTTP server, in one case together with a real WebEnginePageView. Each workflow gets
 * its window, prompter, HTTP client, clock and random source from Doubles, so captions, questions,
 * saved files and fallback names can be checked. The cases cover silent and answered walks, the
 * extraction modes, file naming on save, next-page search, browser events, fetching and decoding,
 * and the folder, favourites and file-name helpers.
 */
#include "common/extract/html_model.h"
#include "extractor/core/file_naming.h"
#include "extractor/core/links.h"
#include "extractor/core/window_port.h"
#include "extractor/core/workflow.h"

#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"
#include "common/webengine/web_engine_page_view.h"
#include "fake_web_view.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace tendril::core;
using common::ElementInfo;
using common::LinkInfo;
using common::PageSnapshot;
using Answer = common::Prompter::Answer;

namespace {

// Window stub that records what the workflow shows: every caption in order, the address and status
// texts, and how often the next-name box gets focus.
class MemoryWindow final : public WindowPort {
public:
    Options options() const override { return opts; }
    QString text() const override { return m_text; }
    void setText(const QString &t) override { m_text = t; }
    void setCaption(const QString &c) override
    {
        captions.append(c);
        if (onCaption) {
            onCaption(c);
        }
    }
    void setAddress(const QString &a) override { address = a; }
    void setStatusText(const QString &t) override { status = t; }
    void focusNextName() override { ++nextFocus; }

    Options opts;
    QString m_text;
    QStringList captions;
    QString address;
    QString status;
    int nextFocus = 0;
    // Called after each caption is recorded, so a test can act while an extraction is still
    // running.
    std::function<void(const QString &)> onCaption;
};

// 24 characters with three full-width marks, repeated eight times: 192 characters and 24 marks,
// enough to pass the density limits.
QString chapterText(int n)
{
    return QString::fromUtf8("第%1章的正文，主角走进了山林，天色渐渐暗了下来。").arg(n).repeated(8);
}

// A chapter page as the browser would capture it: a navigation column full of links, the
// chapter itself, and a comment box.
PageSnapshot chapterPage(const QString &title, const QString &content, const QString &nextHref)
{
    PageSnapshot s;
    s.valid = true;
    s.hasBody = true;
    s.title = title;
    const QString nav = QString::fromUtf8("首页 书架 排行 分类 完本 全部小说 我的书架 阅读记录 作者专区 充值中心，。");
    const QString comments = QString::fromUtf8("网友评论：写得好，期待更新。") + QString::fromUtf8("顶").repeated(40);
    // Only the content DIV passes the scoring limits. The outer and navigation DIVs each carry ten
    // "<a" links, more than the four allowed, and the comment TD has 54 characters, not over 100.
    s.blocks = {ElementInfo{"DIV", nav + comments + content, "<div>" + QString("<a href=x>n</a>").repeated(10) + "</div>"},
                ElementInfo{"DIV", nav, QString("<a href=x>n</a>").repeated(10)},
                ElementInfo{"DIV", content, QString("<p>x</p>").repeated(12)},
                ElementInfo{"TD", comments, QString("<i>x</i>").repeated(30)}};
    s.bodyText = nav + "\r\n" + content + "\r\n" + comments;
    // The catalogue link is always index 0, so a next link is index 1, the index the click script
    // reaches for.
    s.links = {LinkInfo{"http://t/index.html", QString::fromUtf8("目录"), QString::fromUtf8("目录")}};
    if (!nextHref.isEmpty()) {
        s.links.append(LinkInfo{nextHref, QString::fromUtf8("下一页"), QString::fromUtf8("下一页")});
    }
    return s;
}

} // namespace

class TstTendrilWorkflow : public QObject {
    Q_OBJECT

    // What a workflow needs besides its browser.
    struct Doubles {
        MemoryWindow window;
        ScriptedPrompter prompter;
        common::HttpClient http;
        // A fixed clock and a random source seeded with 0.5 make fallback file names predictable.
        // Here they end in 5500, where 0.0 gives 1000 in fileNames.
        FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
        FixedRandom random{{0.5}};

        Workflow::Services services(common::WebView *view, const QString &programFolder)
        {
            Workflow::Services s;
            s.view = view;
            s.window = &window;
            s.prompter = &prompter;
            s.http = &http;
            s.clock = &clock;
            s.random = &random;
            s.programFolder = programFolder;
            return s;
        }
    };

    // A workflow on FakeWebView with a temporary save folder. pages maps each address to the
    // snapshot a capture returns, and an unknown address gives a default snapshot. flow is
    // declared last, so it is destroyed before the view and the doubles it points to.
    struct Rig : Doubles {
        FakeWebView view;
        QTemporaryDir dir;
        QHash<QString, PageSnapshot> pages;
        std::unique_ptr<Workflow> flow;

        Rig()
        {
            window.opts.saveFolder = dir.path() + "/";
            view.setPages([this](const QString &url, const common::CaptureSpec &) {
                return pages.value(url);
            });
            // A click on document.links[i] follows that link, as a browser would.
            view.onScript = [this](const QString &s) {
                // Only scripts naming document.links[i] have an effect; the click is recognised by
                // pattern rather than run.
                static const QRegularExpression click("document\\.links\\[(\\d+)\\]");
                const auto m = click.match(s);
                if (!m.hasMatch()) {
                    return;
                }
                const PageSnapshot here = pages.value(view.location());
                const int i = m.captured(1).toInt();
                if (i < here.links.size()) {
                    const QString href = here.links.at(i).href;
                    // Navigating from a zero-delay timer lets the script call return before the
                    // workflow sees the new page, as with a real click.
                    QTimer::singleShot(0, &view, [this, href] { view.navigate(href); });
                }
            };
            flow = std::make_unique<Workflow>(services(&view, dir.path()), nullptr);
        }
        QStringList savedFiles() const { return QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name); }
        // "?" stands for a file that cannot be read.
        QString saved(const QString &name) const { return common::readAnsiFile(dir.path() + "/" + name).value_or("?"); }
    };

private Q_SLOTS:
    void silentWalkSavesEveryChapter()
    {
        Rig r;
        r.window.opts.silentMode = true;
        // Pages 1 and 2 link onward and page 3 has no next link, so the walk loads all three and
        // then ends.
        r.pages["http://t/1.html"] = chapterPage(QString::fromUtf8("第一章 山林_某某小说网"), chapterText(1), "http://t/2.html");
        r.pages["http://t/2.html"] = chapterPage(QString::fromUtf8("第二章 夜色_某某小说网"), chapterText(2), "http://t/3.html");
        r.pages["http://t/3.html"] = chapterPage(QString::fromUtf8("第三章 归来-首页"), chapterText(3), QString());
        QSignalSpy ended(r.flow.get(), &Workflow::walkEnded);
        r.flow->openAddress("http://t/1.html");
        QM_TRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        QCOMPARE(r.view.navigations, QStringList({"http://t/1.html", "http://t/2.html", "http://t/3.html"}));
        // Sorted by code point, 三 comes before 二.
        QCOMPARE(r.savedFiles(), QStringList({QString::fromUtf8("第一章 山林.txt"), QString::fromUtf8("第三章 归来.txt"),
                                              QString::fromUtf8("第二章 夜色.txt")}));
        const QString first = r.saved(QString::fromUtf8("第一章 山林.txt"));
        // The composed result (title, CRLF, then the block text between CRLFs) gets one more CRLF
        // on saving.
        QCOMPARE(first, QString::fromUtf8("第一章 山林\r\n\r\n") + chapterText(1) + "\r\n\r\n");
        QVERIFY(!first.contains(QString::fromUtf8("排行")));
        // No question in silent mode; only the end of the walk is reported.
        QCOMPARE(r.prompter.messages, QStringList({Workflow::notFoundMessage()}));
        QCOMPARE(r.window.nextFocus, 1);
        // While page 1 is scored, the caption shows the raw title with 1 of 4 blocks done, 25%.
        // The last caption uses the cleaned title.
        QVERIFY(r.window.captions.contains(QString::fromUtf8("第一章 山林_某某小说网 - 正在处理中 25%")));
        QCOMPARE(r.window.captions.last(), QString::fromUtf8("第三章 归来 - 提取结束"));
        QCOMPARE(r.flow->state().pageTitle, QString::fromUtf8("第三章 归来"));
        QVERIFY(r.flow->state().candidateLog.contains(QString(60, '-')));
    }

    void silentWalkStopsAtAPageAlreadyRead()
    {
        Rig r;
        r.window.opts.silentMode = true;
        r.pages["http://t/1.html"] = chapterPage("A", chapterText(1), "http://t/2.html");
        // Page 2 points back to page 1 with a fragment. The fragment does not make it a new page,
        // so the walk stops after two loads.
        r.pages["http://t/2.html"] = chapterPage("B", chapterText(2), "http://t/1.html#top");
        QSignalSpy ended(r.flow.get(), &Workflow::walkEnded);
        r.flow->openAddress("http://t/1.html");
        QM_TRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        // Gives any late navigation a chance to happen before the count is checked.
        QTest::qWait(50);
        QCOMPARE(r.view.navigations.size(), 2);
        QCOMPARE(r.savedFiles(), QStringList({"A.txt", "B.txt"}));
        QCOMPARE(r.prompter.messages, QStringList({Workflow::notFoundMessage()}));
    }

    void answerModeAsksAtEveryStep()
    {
        Rig r;
        r.pages["http://t/1.html"] = chapterPage("A", chapterText(1), "http://t/2.html");
        r.pages["http://t/2.html"] = chapterPage("B", chapterText(2), QString());
        // Page 1: analyse yes, save no, next yes. Page 2: analyse yes, save yes, next no.
        r.prompter.answers = {Answer::Yes, Answer::Cancel, Answer::Yes, Answer::Yes, Answer::Yes, Answer::No};
        r.flow->openAddress("http://t/1.html");
        // Six questions, three per page, each ending in five spaces. Cancel on page 1's save
        // question leaves that page unsaved.
        QM_TRY_COMPARE_WITH_TIMEOUT(r.prompter.messages.size(), 6, 5000);
        const QString q0 = QString::fromUtf8("网页加载完毕，要分析本页吗？     ");
        const QString q1 = QString::fromUtf8("本页分析提取完毕，要保存提取结果吗？     ");
        const QString q2 = QString::fromUtf8("提取结果保存完毕，要继续分析下页吗？     ");
        QCOMPARE(r.prompter.messages, QStringList({q0, q1, q2, q0, q1, q2}));
        QCOMPARE(r.savedFiles(), QStringList({"B.txt"}));
        // The second load is the answered next-page step; no third load follows the final No.
        QCOMPARE(r.view.navigations.size(), 2);
    }

    void customConditionCutsBetweenKeywords()
    {
        Rig r;
        // The cut keeps what lies between each start keyword and the next end keyword. That yields
        // "，主角走进了山林，" from all eight sentences, joined without breaks under the title and one
        // CRLF.
        r.window.opts.customCondition = true;
        r.window.opts.startKeyword = QString::fromUtf8("第2章的正文");
        r.window.opts.endKeyword = QString::fromUtf8("天色");
        r.pages["http://t/2.html"] = chapterPage("B", chapterText(2), QString());
        r.view.navigate("http://t/2.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        r.flow->extract();
        QM_TRY_COMPARE(r.window.captions.value(r.window.captions.size() - 1), QString("B - 提取结束"));
        QCOMPARE(r.window.text(), QString::fromUtf8("B\r\n，主角走进了山林，").repeated(1) + QString::fromUtf8("，主角走进了山林，").repeated(7));
        // The custom cut asks the capture for no blocks.
        QVERIFY(r.view.captures.last().blocks == false);
        // Without the end keyword the density scoring runs.
        r.window.opts.endKeyword.clear();
        r.flow->extract();
        QM_TRY_VERIFY(r.view.captures.last().blocks);
        QM_TRY_COMPARE(r.window.text(), "B\r\n\r\n" + chapterText(2) + "\r\n");
    }

    void mainTextEngine()
    {
        // No td or div passes the density test here (the text sits in the body's p elements):
        // with the box off the engine's text stands in for the empty result; with it on the
        // engine is the extraction.
        Rig r;
        const QString para = QString::fromUtf8("少年背着竹篓走过石桥，桥下的溪水哗哗作响，他回头望了一眼山门，然后继续向前走去。");
        const QString html = QString::fromUtf8("<html><head><title>C</title></head><body><div><a href=/>首页</a></div><p>%1</p><p>%1</p></body></html>").arg(para);
        PageSnapshot page = chapterPage("C", QString(), QString());
        page.blocks.clear();
        page.pageModel = common::extract::modelFromHtml(html, "http://t/4.html");
        r.pages["http://t/4.html"] = page;
        r.view.navigate("http://t/4.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        for (bool enhanced : {false, true}) {
            r.window.opts.enhanced = enhanced;
            r.window.setText(QString());
            r.flow->extract();
            QM_TRY_VERIFY(!r.flow->isExtracting());
            // Both modes give the two paragraphs on their own lines under the title.
            QCOMPARE(r.window.text(), "C\r\n\r\n" + para + "\r\n" + para + "\r\n");
            QVERIFY(r.view.captures.last().pageModel);
            // Blocks are captured only for the density scoring, that is with the box off; the page
            // model is captured either way.
            QCOMPARE(r.view.captures.last().blocks, !enhanced);
        }
    }

    void extractionRestoresSilentFlagAndReflows()
    {
        Rig r;
        r.window.opts.reflow = true;
        r.pages["http://t/1.html"] = chapterPage("A", chapterText(1), QString());
        r.view.navigate("http://t/1.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        // The view is made silent before extraction and must be silent again afterwards.
        r.view.setSilent(true);
        r.flow->extract();
        QM_TRY_VERIFY(!r.flow->isExtracting());
        QVERIFY(r.view.isSilent());
        // With reflow on, the shown text equals the composed result passed through DelSpace and
        // then dlcp.
        QCOMPARE(r.window.text(), common::dlcp(common::DelSpace("A\r\n\r\n" + chapterText(1) + "\r\n"), QChar(0xA8)));
    }

    void emptyPageShowsDefaultCaption()
    {
        Rig r;
        r.window.opts.silentMode = true;
        PageSnapshot blank;
        blank.valid = true;
        blank.hasBody = true;
        // Only half-width and ideographic spaces, so the page counts as empty: just the default
        // caption appears and no question is asked.
        blank.bodyText = "  \u3000 ";
        r.pages["about:blank"] = blank;
        r.view.navigate("about:blank");
        QM_TRY_COMPARE(r.window.captions, QStringList({defaultCaption()}));
        QVERIFY(r.prompter.messages.isEmpty());
    }

    void savingNamesAndKeepsChapters()
    {
        Rig r;
        r.pages["http://t/1.html"] = chapterPage(QString::fromUtf8("同名"), chapterText(1), QString());
        r.pages["http://t/2.html"] = chapterPage(QString::fromUtf8("同名"), chapterText(2), QString());
        r.pages["http://t/3.html"] = chapterPage("", chapterText(3), QString());
        // A file left by an earlier run under the same name as page 1's title.
        QFile old(r.dir.path() + QString::fromUtf8("/同名.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("from an earlier run");
        old.close();
        r.flow->openAddress("http://t/1.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        // Extracts, waits for the extraction to end, replaces the text, then saves. "timed out"
        // makes the following comparison fail.
        auto extractAndSave = [&](const QString &text) -> QString {
            r.flow->extract();
            if (!waitUntil([&] { return !r.flow->isExtracting(); })) {
                return "timed out";
            }
            r.window.setText(text); // the user may edit before saving
            return r.flow->save();
        };
        const QString p1 = extractAndSave("one");
        QCOMPARE(QFileInfo(p1).fileName(), QString::fromUtf8("同名.txt")); // replaces the earlier run's file
        QCOMPARE(extractAndSave("one again"), p1);                     // the same page replaces its file
        QCOMPARE(r.saved(QString::fromUtf8("同名.txt")), QString("one again\r\n"));
        r.view.navigate("http://t/2.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        const QString p2 = extractAndSave("two");
        // Another page with the same title gets a numbered name and leaves the first file alone.
        QCOMPARE(QFileInfo(p2).fileName(), QString::fromUtf8("同名(2).txt"));
        QCOMPARE(r.saved(QString::fromUtf8("同名.txt")), QString("one again\r\n"));
        r.view.navigate("http://t/3.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        const QString p3 = extractAndSave("three");
        // An empty title falls back to the clock-and-random name.
        QCOMPARE(QFileInfo(p3).fileName(), QString("2026-12-12-5500.txt"));
        QCOMPARE(extractAndSave("three again"), p3);
        // A folder that does not exist: nothing is written.
        r.window.opts.saveFolder = r.dir.path() + "/missing/";
        QCOMPARE(r.flow->save(), QString());
        QVERIFY(!QFileInfo::exists(r.dir.path() + "/missing"));
    }

    // "保存" stays enabled while the page is scored under its raw title: the name is cleaned
    // at the save itself, so nothing lands outside the save folder.
    void saveDuringScoringCleansTheName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Slashes become "╱", so the name stays a single file. ".." alone leaves no usable name
        // and the fallback is used. The ">" row is cut before the ">" and the rest is swapped.
        QTest::newRow("climbs out") << "../../x" << QString::fromUtf8("..╱..╱x.txt");
        QTest::newRow("dots alone") << ".." << "2026-12-12-5500.txt";
        QTest::newRow("separators") << QString::fromUtf8("卷一>a/b|c?") << QString::fromUtf8("a╱b│c？.txt");
    }
    void saveDuringScoringCleansTheName()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        Rig r;
        // The save folder sits two levels deep, so a name that climbed out would land in the
        // temporary root, which the last check keeps free of .txt files.
        QVERIFY(QDir(r.dir.path()).mkpath("a/b"));
        r.window.opts.saveFolder = r.dir.path() + "/a/b/";
        r.pages["http://t/1.html"] = chapterPage(title, chapterText(1), QString());
        r.flow->openAddress("http://t/1.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        QString path;
        // Saves once, at the first caption set while extraction runs, so the save happens
        // mid-scoring under the raw title.
        r.window.onCaption = [&](const QString &) {
            if (path.isEmpty() && r.flow->isExtracting()) {
                r.window.setText("mid-way");
                path = r.flow->save();
            }
        };
        r.flow->extract();
        QM_TRY_VERIFY(!r.flow->isExtracting());
        QCOMPARE(QFileInfo(path).fileName(), expected);
        QCOMPARE(QFileInfo(path).absolutePath(), r.dir.path() + "/a/b");
        // Beside the chapter only the collection record, which every save appends to.
        QStringList files = QDir(r.dir.path() + "/a/b").entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("采集记录.tsv"));
        QCOMPARE(files, QStringList{expected});
        QCOMPARE(QDir(r.dir.path()).entryList({"*.txt"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void nextPageFindsLinkOrEnds()
    {
        Rig r;
        PageSnapshot p = chapterPage("A", chapterText(1), QString());
        // An image link with no text, whose HTML holds the next-page name, at index 1.
        p.links.append(LinkInfo{"http://t/2.html", "", QString::fromUtf8("<img src=\"下一页.png\">")});
        r.pages["http://t/1.html"] = p;
        r.view.navigate("http://t/1.html");
        QM_TRY_VERIFY(!r.view.isBusy());
        r.prompter.answers = {Answer::No};
        r.flow->nextPage();
        QM_TRY_COMPARE(r.view.navigations.size(), 2);
        // The click script focuses and clicks document.links[1], the image link, and the target
        // becomes its href.
        QCOMPARE(r.view.scripts.last(), QString("(function(){var a=document.links[1];if(a){a.focus();a.click();}})();"));
        QCOMPARE(r.flow->targetUrl(), QString("http://t/2.html"));
        // An empty next-page name matches nothing.
        r.window.opts.nextName.clear();
        r.flow->nextPage();
        // With no match, the not-found notice appears under the 提示 title and focus goes to the
        // next-name box.
        QCOMPARE(r.prompter.messages.last(), Workflow::notFoundMessage());
        QCOMPARE(r.prompter.titles.last(), QString::fromUtf8("提示"));
        QCOMPARE(r.window.nextFocus, 1);
    }

    void browserEvents()
    {
        Rig r;
        r.view.setAutoComplete(false);
        r.window.opts.blockPopups = false;
        // downloadBegin silences the view only while popup blocking is on.
        Q_EMIT r.view.downloadBegin();
        QVERIFY(!r.view.isSilent());
        r.window.opts.blockPopups = true;
        Q_EMIT r.view.downloadBegin();
        QVERIFY(r.view.isSilent());
        r.view.setLocation("http://t/here.html");
        // downloadComplete copies the view's location into the address box.
        Q_EMIT r.view.downloadComplete();
        QCOMPARE(r.window.address, QString("http://t/here.html"));
        // A navigateComplete with false and a frame address injects these five scripts, in this
        // order, stubbing out dialogs and new windows.
        Q_EMIT r.view.navigateComplete(false, "http://t/frame.html");
        QCOMPARE(r.view.scripts, QStringList({"function showModalDialog(){return;}", "window.alert=null;",
                                              "window.confirm=null;", "window.showModaldialog=null;",
                                              "window.open=null;"}));
        // A popup's address is opened in the same view. The empty request and the close request
        // together add only the about:blank load.
        Q_EMIT r.view.newWindowRequested("http://t/popup.html");
        Q_EMIT r.view.newWindowRequested("");
        Q_EMIT r.view.windowCloseRequested();
        QCOMPARE(r.view.navigations, QStringList({"http://t/popup.html", "about:blank"}));
        Q_EMIT r.view.statusTextChanged("http://t/link");
        QCOMPARE(r.window.status, QString("http://t/link"));
    }

    void fastEngineWalk()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        auto page = [&](int n, const QString &next) {
            // Each page starts with a comment naming its own address and ends its text with
            // escaped entities, so the copy can be checked for them.
            QString html = QString("<!--page:%1--><html><head><title>%2</title></head><body>")
                               .arg(server.url(QString("/b/%1.html").arg(n)), QString::fromUtf8("第%1章").arg(n));
            html += chapterText(n) + " &amp; &lt;x&gt;";
            if (!next.isEmpty()) {
                html += QString::fromUtf8("<a href=\"%1\">下一页</a>").arg(next);
            }
            return html + "</body></html>";
        };
        // A UTF-8 page declared by its meta, and a GBK one that declares nothing.
        server.page("/b/1.html", ("<meta charset=\"utf-8\">" + page(1, "2.html")).toUtf8(), "text/html");
        server.page("/b/2.html", QStringEncoder("GB18030").encode(page(2, "HTTP://elsewhere/x")), "text/html");
        Rig r;
        r.window.opts.standardEngine = false;
        r.window.opts.silentMode = true;
        const QString p1 = server.url("/b/1.html");
        const QString p2 = server.url("/b/2.html");
        // The fake browser captures the page it was handed, shown at the fetched address; its
        // links resolve against that address, as a browser's would.
        r.view.setPages([&](const QString &url, const common::CaptureSpec &) {
            PageSnapshot s;
            // A capture gives nothing until the workflow has shown HTML at that very address.
            if (r.view.shownHtml.isEmpty() || url != r.view.shownHtml.last().baseUrl) {
                return s;
            }
            const QString key = url;
            if (key != p1 && key != p2) { // the empty page of a failed fetch
                s.valid = s.hasBody = true;
                return s;
            }
            s = chapterPage(key == p1 ? QString::fromUtf8("第1章") : QString::fromUtf8("第2章"),
                            key == p1 ? chapterText(1) : chapterText(2), QString());
            if (key == p1) {
                s.links.append(LinkInfo{QUrl(p1).resolved(QUrl("2.html")).toString(), QString::fromUtf8("下一页"),
                                        QString::fromUtf8("下一页")});
            } else if (key == p2) {
                // No server listens on port 1, so fetching page 2's next link fails.
                s.links.append(LinkInfo{"HTTP://127.0.0.1:1/none", QString::fromUtf8("下一页"), QString::fromUtf8("下一页")});
            }
            return s;
        });
        r.flow->openAddress(p1);
        // openAddress has fetched page 1 before it returns: the base segments and the temporary
        // copy are already in place.
        QCOMPARE(r.flow->baseSegments(), QStringList({server.url(""), "b"}));
        const QByteArray copy1 = [&] {
            QFile f(r.flow->tempFilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The copy is written as UTF-8 with a byte-order mark and the entities left encoded. The
        // view gets the same text without the mark, with the fetched address as base.
        QVERIFY(copy1.startsWith("\xEF\xBB\xBF"));
        QVERIFY(QString::fromUtf8(copy1).contains(chapterText(1) + " &amp; &lt;x&gt;"));
        QCOMPARE(r.view.shownHtml.size(), 1);
        QCOMPARE(r.view.shownHtml.first().baseUrl, p1);
        QCOMPARE(r.view.shownHtml.first().localCopy, r.flow->tempFilePath());
        QCOMPARE(r.view.shownHtml.first().html, QString::fromUtf8(copy1.mid(3)));
        // Page 1 -> 2 through the relative link; page 2's upper-case HTTP:// address is taken
        // as it is and fails to fetch, which shows the request failure and an empty page.
        QM_TRY_COMPARE_WITH_TIMEOUT(r.prompter.messages.size(), 1, 15000);
        QVERIFY2(r.prompter.messages.first().startsWith(QString::fromUtf8("获取网页源码请求失败！\r\n")),
                 qPrintable(r.prompter.messages.first()));
        QCOMPARE(r.prompter.titles.first(), QString("tendril"));
        QCOMPARE(server.hits("/b/2.html"), 1);
        QCOMPARE(r.flow->targetUrl(), QString("HTTP://127.0.0.1:1/none"));
        QCOMPARE(r.savedFiles(), QStringList({QString::fromUtf8("第1章.txt"), QString::fromUtf8("第2章.txt")}));
        QCOMPARE(r.view.navigations.size(), 3);
        QFile f(r.flow->tempFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After the failed fetch, the temporary copy holds only the byte-order mark of the empty
        // page that was shown.
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF"));
        Q_EMIT r.view.downloadComplete();
        // The address box now shows the failed target.
        QCOMPARE(r.window.address, QString("HTTP://127.0.0.1:1/none"));
    }

    // A fetched page is shown as the page of the site that answered, not as a file: its script
    // cannot read the user's files, and after a redirect it runs as the final site, never as the
    // one asked for. Markup escaped in the source stays text. A page too large to be handed over
    // directly, and a page from the local disk, are shown with scripts off.
    void fastEngineShowsPagesSafely_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("scriptsRun");
        QTest::newRow("page") << "page" << 0 << true;
        QTest::newRow("oversized page") << "page" << 2300 * 1024 << false;
        QTest::newRow("redirect to another site") << "redirect" << 0 << true;
        QTest::newRow("local file") << "file" << 0 << false;
    }
    void fastEngineShowsPagesSafely()
    {
        QFETCH(QString, kind);
        QFETCH(int, padding);
        QFETCH(bool, scriptsRun);
        QTemporaryDir programFolder;
        // The secret sits in the folder handed to the workflow as its program folder.
        const QString secretPath = programFolder.path() + "/secret.txt";
        {
            QFile secret(secretPath);
            QVERIFY(secret.open(QIODevice::WriteOnly));
            secret.write("TOP-SECRET-42");
        }
        LocalHttpServer asked;
        LocalHttpServer site;
        QVERIFY(asked.start());
        QVERIFY(site.start());
        // The script tries a synchronous read of the secret through its file: address. It writes
        // what it got, or "blocked", together with its origin into the page.
        const QString script = QString("<script>var got='';try{var x=new XMLHttpRequest();x.open('GET','%1',false);"
                                       "x.send();got=x.responseText;}catch(e){got='blocked';}"
                                       "document.write('<p>script ran: '+got+' at '+location.origin+'</p>');</script>")
                                   .arg(QUrl::fromLocalFile(secretPath).toString());
        // A comment quoting markup, escaped as a site escapes it.
        const QByteArray quoted = "<p>&lt;img src=/none onerror=document.body.insertAdjacentText('beforeend','PW'+'NED')&gt;"
                                  "&amp;lt;b&amp;gt;</p>";
        // "PW" and "NED" are split so the marker can only reach the body if the escaped onerror
        // handler actually ran.
        const QByteArray html = "<html><head><title>t</title></head><body><p>body</p>" + quoted + script.toUtf8()
            + "<a href=\"2.html\">next</a><!--" + QByteArray(padding, 'x') + "--></body></html>";
        site.page("/b/1.html", html, "text/html; charset=utf-8");
        // The asked server only redirects /r to the site's page.
        asked.redirect("/r", site.url("/b/1.html"));
        QString url = site.url("/b/1.html");
        QString shownAt = url;
        if (kind == "redirect") {
            url = asked.url("/r");
        } else if (kind == "file") {
            const QString local = programFolder.path() + "/page.html";
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(html);
            f.close();
            url = shownAt = QUrl::fromLocalFile(local).toString();
        }

        common::WebEnginePageView view;
        Doubles d;
        d.window.opts.standardEngine = false;
        Workflow flow(d.services(&view, programFolder.path()));
        QSignalSpy loads(&view, &common::WebView::documentComplete);
        flow.openAddress(url);
        // Waits for a documentComplete whose first argument is true; each wait gives up after 20
        // seconds without a signal.
        const auto fullLoad = [&] {
            return std::any_of(loads.cbegin(), loads.cend(), [](const QList<QVariant> &a) { return a.at(0).toBool(); });
        };
        while (!fullLoad() && loads.wait(20000)) {
        }
        QVERIFY(fullLoad());
        QVERIFY(d.prompter.messages.isEmpty());
        common::CaptureSpec spec;
        spec.links = true;
        const PageSnapshot snap = captureNow(view, spec);
        QVERIFY(snap.valid);
        // Neither the secret's text nor the marker may appear, while the escaped markup shows as
        // literal text.
        QVERIFY2(!snap.bodyText.contains("TOP-SECRET"), qPrintable(snap.bodyText.left(200)));
        QVERIFY(snap.bodyText.startsWith("body"));
        QVERIFY2(!snap.bodyText.contains("PWNED"), qPrintable(snap.bodyText.left(300)));
        QVERIFY2(snap.bodyText.contains("<img src=/none onerror=") && snap.bodyText.contains("&lt;b&gt;"),
                 qPrintable(snap.bodyText.left(300)));
        QCOMPARE(snap.bodyText.contains("script ran"), scriptsRun);
        if (padding == 0) {
            // The site's own address and links, the final site's after a redirect.
            QCOMPARE(snap.url, shownAt);
            QCOMPARE(snap.links.size(), 1);
            QCOMPARE(snap.links.first().href, QUrl(shownAt).resolved(QUrl("2.html")).toString());
            if (kind != "file") {
                // After a redirect the base is the site's address, not the asked server's.
                QCOMPARE(flow.baseSegments().first(), site.url(""));
            }
        }
        if (scriptsRun) {
            // The script's origin is the site's, including after a redirect.
            QVERIFY2(snap.bodyText.contains("at " + site.url("")), qPrintable(snap.bodyText.left(300)));
        }
    }

    void fastEngineDecodesGbkPage()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        const QString html = QString::fromUtf8("<html><title>第五章</title><body>中文正文，完。</body></html>");
        server.page("/gbk.html", QStringEncoder("GB18030").encode(html), "text/html; charset=gb2312");
        server.page("/utf8.html", html.toUtf8(), "text/html; charset=UTF-8");
        Rig r;
        // GB18030 bytes declared as gb2312 and the UTF-8 page both decode to the same text, with
        // no error shown.
        QCOMPARE(r.flow->FetchSource(server.url("/gbk.html")), html);
        QCOMPARE(r.flow->FetchSource(server.url("/utf8.html")), html);
        QVERIFY(r.prompter.messages.isEmpty());
    }

    void saveFolderBox()
    {
        QTemporaryDir dir;
        // One missing level is created, and the path comes back with a trailing slash. A deeper
        // missing path, an empty path and an existing plain file give no value.
        QCOMPARE(ensureSaveFolder(dir.path() + "/new"), dir.path() + "/new/");
        QVERIFY(QFileInfo(dir.path() + "/new").isDir());
        QCOMPARE(ensureSaveFolder(dir.path() + "/new/"), dir.path() + "/new/");
        QVERIFY(!ensureSaveFolder(dir.path() + "/a/b/c"));
        QVERIFY(!ensureSaveFolder(""));
        QFile file(dir.path() + "/plain");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!ensureSaveFolder(dir.path() + "/plain"));
    }

    void favorites()
    {
        QTemporaryDir dir;
        // Empty lines are skipped and the non-ASCII address survives the round trip through the
        // ANSI file; a folder without the file gives an empty list.
        QVERIFY(common::writeAnsiFile(dir.path() + "/favorites.ini", QString::fromUtf8("http://a/\r\n\r\nhttp://书/\r\n")));
        QCOMPARE(readFavorites(dir.path()), QStringList({"http://a/", QString::fromUtf8("http://书/")}));
        QCOMPARE(readFavorites(dir.path() + "/none"), QStringList());
    }

    void fileNames()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        FixedRandom random({0.0});
        // A random 0.0 gives the 1000 suffix, and the date parts carry no leading zeros.
        QCOMPARE(fallbackFileName(clock, random), QString("2026-1-2-1000"));
        const QString longName = QString::fromUtf8("长").repeated(200);
        const QString fitted = fitFileName(longName, ".txt");
        QVERIFY((fitted + ".txt").toUtf8().size() <= 255);
        // Each 长 takes three UTF-8 bytes: 83 × 3 + 4 for ".txt" = 253 fits in 255, while 84 would
        // make 256.
        QCOMPARE(fitted.size(), 83);
    }
};

QTEST_MAIN(TstTendrilWorkflow)
#include "tst_tendril_workflow.moc"
