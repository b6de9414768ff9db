// What a long run does with pages that fail, hang, ask for verification or fill in their
// text late: over a fake web view, with the article and link handlers.
#include "collector/engine/article_handlers.h"
#include "collector/engine/link_extraction.h"
#include "collector_rig.h"
#include "common/text/ansi_file.h"
#include "common/web/page_settle.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;

namespace {

const QString kEnd = QStringLiteral("信息采集结束，共采集到信息：%1条");

struct Rig : CollectorRig {
    QHash<QString, QString> bodies;   // url -> body text
    QSet<QString> unreadable;         // captures of these come back invalid
    // url -> bodies handed out capture after capture (the last one stays)
    QHash<QString, QStringList> changing;

    explicit Rig(double randomValue = 0.5) : CollectorRig(randomValue)
    {
        installArticleHandlers(*driver);
        driver->setPageHandler(CollectionMode::TocLinks, std::make_unique<Getlink>());
        web.setPages([this](const QString &url, const common::CaptureSpec &spec) {
            common::PageSnapshot s;
            s.valid = !unreadable.contains(url);
            s.hasBody = true;
            // Only a read of the text moves a changing page on (a load asks for the title).
            if (changing.contains(url) && spec.bodyText) {
                QStringList &seq = changing[url];
                s.bodyText = seq.size() > 1 ? seq.takeFirst() : seq.first();
            } else {
                s.bodyText = bodies.value(url);
            }
            if (url.endsWith("toc")) {
                s.links = {{"http://h/next-toc", "下一页", "下一页"}, {"http://h/c1", "第一章", "第一章"}};
            }
            return s;
        });
        settings.setText(CollectionSettings::Text::TextStart, "【始】");
        settings.setText(CollectionSettings::Text::TextEnd, "【终】");
        settings.setNamingRule(NamingRule::BySerial);
    }
    void add(const QString &url, const QString &body = QString())
    {
        urls.append(url);
        if (!body.isNull()) {
            bodies.insert(url, body);
        }
    }
    bool run(CollectionMode mode, int ms = 5000)
    {
        driver->StartCollection(mode);
        return waitUntil([&] { return !job.running; }, ms);
    }
    // The collected texts (the collection record beside them is not one).
    QStringList files() const { return QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name); }
    QStringList failures() const
    {
        QStringList out;
        for (int i = 0; i < urls.count(); ++i) {
            out.append(urls.failure(i));
        }
        return out;
    }
};

} // namespace

class TstLongRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedPagesStayUncheckedMarkedAndCounted();
    void invalidCapturesAreFailedLoads_data();
    void invalidCapturesAreFailedLoads();
    void multiPageArticleCutShortIsNotSaved();
    void retriesWithGrowingPauses();
    void watchdogEndsAHangingLoad();
    void hangingPictureStillGivesTheText();
    void challengePausesAndResumesAtTheSameEntry();
    void politePauseBetweenRequestsToOneHost();
    void failureCountsGoBeforeTrailingSpaces();
    void lateTextIsWaitedFor();
    void staticPageIsNotHeldUp();
    void failedPageIsReadOnce();
    void settleLimitZeroReadsAtOnce();
    void policyIsRemembered();
};

void TstLongRuns::failedPagesStayUncheckedMarkedAndCounted()
{
    Rig r;
    r.add("http://h/1", "【始】一【终】");
    r.add("http://h/404", "Not Found");
    r.add("http://h/2", "没有标记");
    r.add("http://h/3", "【始】三【终】");
    r.web.failures.insert("http://h/404", 404);
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    QCOMPARE(r.files(), (QStringList{"1.txt", "4.txt"}));
    QCOMPARE(r.checks(), (QList<bool>{true, false, false, true}));
    QCOMPARE(r.failures(), (QStringList{"", "服务器返回 HTTP 404", "未找到正文", ""}));
    // A 404 is final: loaded once.
    QCOMPARE(r.web.navigations.count("http://h/404"), 1);
    QCOMPARE(r.prompter.messages,
             QStringList{kEnd.arg(4) + "，1 个网址采集失败，仍未勾选，可再次采集，1 个网页未找到正文    "});

    // Collecting again takes the failed entry; once it loads it is checked and unmarked.
    r.web.failures.clear();
    r.bodies.insert("http://h/404", "【始】回来了【终】");
    r.bodies.insert("http://h/2", "【始】二【终】");
    r.urls.setCurrentIndex(-1);
    r.prompter.messages.clear();
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    QCOMPARE(r.checks(), (QList<bool>{true, true, true, true}));
    QCOMPARE(r.failures(), (QStringList{"", "", "", ""}));
    QCOMPARE(r.prompter.messages, QStringList{kEnd.arg(4) + "    "});
    // The first entry, taken again because the run started on it, replaced its own file.
    QCOMPARE(r.files(), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"}));
}

void TstLongRuns::invalidCapturesAreFailedLoads_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("one page") << int(CollectionMode::OnePageArticles)
                              << kEnd.arg(2) + "，1 个网址采集失败，仍未勾选，可再次采集    ";
    QTest::newRow("multi page") << int(CollectionMode::MultiPageArticles)
                                << kEnd.arg(2) + "，1 个网址采集失败，仍未勾选，可再次采集    ";
    QTest::newRow("page by page") << int(CollectionMode::PageByPageArticles)
                                  << kEnd.arg(1) + "，1 个网址采集失败，仍未勾选，可再次采集    ";
    QTest::newRow("toc links") << int(CollectionMode::TocLinks)
                               << "链接采集结束，共采集了0个网页上的0个链接!，1 个网址采集失败，仍未勾选，可再次采集     ";
}

// A capture that times out or is cut short is no page: nothing is saved or checked for it, and
// a chain does not end as if it were complete.
void TstLongRuns::invalidCapturesAreFailedLoads()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    Rig r;
    r.policy.retries = 1;
    const auto m = CollectionMode(mode);
    if (m == CollectionMode::PageByPageArticles || m == CollectionMode::TocLinks) {
        r.settings.setStartAddress("http://h/toc");
        r.unreadable.insert("http://h/toc");
    } else {
        r.add("http://h/bad", "【始】不该保存【终】");
        r.add("http://h/good", "【始】好【终】");
        r.unreadable.insert("http://h/bad");
    }
    QVERIFY(r.run(m));
    QCOMPARE(r.prompter.messages, QStringList{message});
    if (m == CollectionMode::PageByPageArticles) {
        QVERIFY(r.files().isEmpty());
        // The address where the chain broke is listed, marked, for a later run.
        QCOMPARE(r.urlTexts(), QStringList{"http://h/toc"});
        QCOMPARE(r.failures(), QStringList{"网页内容未能读取"});
    } else if (m == CollectionMode::TocLinks) {
        QVERIFY(r.urls.isEmpty());
        QCOMPARE(r.settings.startAddress(), QString("http://h/toc"));
    } else {
        QCOMPARE(r.files(), QStringList{"2.txt"});
        QCOMPARE(r.checks(), (QList<bool>{false, true}));
        QCOMPARE(r.failures().first(), QString("网页内容未能读取"));
        // Tried again once before giving up.
        QCOMPARE(r.web.navigations.count("http://h/bad"), 2);
    }
}

void TstLongRuns::multiPageArticleCutShortIsNotSaved()
{
    Rig r;
    r.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
    r.add("http://h/a");
    r.bodies.insert("http://h/a", "【始】上半【终】");
    r.web.setPages([&r](const QString &url, const common::CaptureSpec &) {
        common::PageSnapshot s;
        s.valid = url != "http://h/a2";
        s.bodyText = r.bodies.value(url, "【始】下半【终】");
        if (url == "http://h/a") {
            s.links = {{"http://h/a2", "下一页", "下一页"}};
        }
        return s;
    });
    QVERIFY(r.run(CollectionMode::MultiPageArticles));
    QVERIFY(r.files().isEmpty());
    QCOMPARE(r.checks(), QList<bool>{false});
    QVERIFY(r.editor.text().isEmpty());
}

void TstLongRuns::retriesWithGrowingPauses()
{
    Rig r;
    r.policy.retryBaseMs = 100;
    r.add("http://h/busy", "【始】忙【终】");
    r.add("http://h/ok", "【始】好【终】");
    r.web.failures.insert("http://h/busy", 503);
    QElapsedTimer t;
    t.start();
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    // Two retries after 100 ms and 400 ms (coarse timers may fire up to 5 % early).
    QVERIFY2(t.elapsed() >= 475, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(r.web.navigations.count("http://h/busy"), 3);
    QCOMPARE(r.checks(), (QList<bool>{false, true}));
    QCOMPARE(r.failures().first(), QString("服务器返回 HTTP 503"));

    // A failure that passes: the retry collects the page.
    Rig s;
    s.add("http://h/flaky", "【始】好了【终】");
    s.web.failures.insert("http://h/flaky", 429);
    s.web.failuresLeft.insert("http://h/flaky", 1);
    QVERIFY(s.run(CollectionMode::OnePageArticles));
    QCOMPARE(s.web.navigations.count("http://h/flaky"), 2);
    QCOMPARE(s.checks(), QList<bool>{true});
    QCOMPARE(s.files(), QStringList{"1.txt"});
}

void TstLongRuns::watchdogEndsAHangingLoad()
{
    Rig r;
    r.policy.pageTimeoutSec = 1;
    r.policy.retries = 1;
    r.add("http://h/hang", "【始】永远等不到【终】");
    r.add("http://h/ok", "【始】好【终】");
    r.web.setAutoComplete(false);
    // Only the good page ever completes.
    const auto complete = [&r] {
        if (r.web.location() == "http://h/ok") {
            QTimer::singleShot(0, &r.web, [&r] { r.web.complete(true); });
        }
    };
    r.driver->StartCollection(CollectionMode::OnePageArticles);
    QVERIFY(waitUntil([&] {
        complete();
        return !r.job.running;
    }, 10000));
    QCOMPARE(r.web.navigations.count("http://h/hang"), 2);
    QVERIFY(r.web.stops >= 2);
    QCOMPARE(r.checks(), (QList<bool>{false, true}));
    QCOMPARE(r.failures().first(), QString("超时未响应"));
}

void TstLongRuns::hangingPictureStillGivesTheText()
{
    // The document is ready but the full load never comes (a picture that never answers).
    Rig r;
    r.policy.pageTimeoutSec = 1;
    r.add("http://h/pic", "【始】正文在此【终】");
    r.web.setAutoComplete(false);
    r.driver->StartCollection(CollectionMode::OnePageArticles);
    QTimer::singleShot(50, &r.web, [&r] { r.web.complete(false); });
    QVERIFY(waitUntil([&] { return !r.job.running; }, 5000));
    QCOMPARE(r.files(), QStringList{"1.txt"});
    QCOMPARE(r.checks(), QList<bool>{true});
    QCOMPARE(r.web.stops, 1);
}

void TstLongRuns::challengePausesAndResumesAtTheSameEntry()
{
    Rig r;
    r.add("http://h/1", "【始】一【终】");
    r.add("http://h/2", "访问过于频繁，请稍后再试");
    r.add("http://h/3", "【始】三【终】");
    r.driver->StartCollection(CollectionMode::OnePageArticles);
    QVERIFY(waitUntil([&] { return !r.job.running; }, 3000));
    const QString asked = "网站要求验证，请在浏览器中完成验证后按执行命令继续";
    QCOMPARE(r.prompter.messages, QStringList{asked});
    QCOMPARE(r.status.panel(3), asked);
    QVERIFY(r.job.challengePending);
    QCOMPARE(r.urls.currentIndex(), 1);
    QCOMPARE(r.checks(), (QList<bool>{true, false, false}));

    // The user passes the check in the browser; execute goes on with the same entry.
    r.bodies.insert("http://h/2", "【始】二【终】");
    QVERIFY(r.driver->ResumeCollection());
    QVERIFY(waitUntil([&] { return !r.job.running; }, 3000));
    QCOMPARE(r.files(), (QStringList{"1.txt", "2.txt", "3.txt"}));
    QCOMPARE(r.checks(), (QList<bool>{true, true, true}));
    QCOMPARE(r.prompter.messages.last(), kEnd.arg(3) + "    ");
    QVERIFY(!r.driver->ResumeCollection());
    // A long chapter that merely mentions such a phrase is a chapter.
    QVERIFY(!looksLikeChallenge(200, "【始】" + QString(3000, u'字') + "请稍后再试【终】"));
    QVERIFY(looksLikeChallenge(503, QString(3000, u'字') + "Just a moment..."));
}

void TstLongRuns::politePauseBetweenRequestsToOneHost()
{
    Rig r(0.5); // the random source gives 0.5: half-way between minimum and maximum
    r.policy.pauseMinSec = 0.2;
    r.policy.pauseMaxSec = 0.4;
    for (int i = 0; i < 4; ++i) {
        r.add(QString("http://h/%1").arg(i), "【始】文【终】");
    }
    QElapsedTimer t;
    t.start();
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    // Three pauses of 0.3 s between the four requests.
    QVERIFY2(t.elapsed() >= 850, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(r.files().size(), 4);
}

void TstLongRuns::failureCountsGoBeforeTrailingSpaces()
{
    Rig r;
    QCOMPARE(r.driver->withFailureCounts("完成!  "), QString("完成!  "));
    r.job.failedCount = 2;
    QCOMPARE(r.driver->withFailureCounts("完成!  "), QString("完成!，2 个网址采集失败，仍未勾选，可再次采集  "));
    r.job.notFoundCount = 3;
    r.job.failedCount = 0;
    QCOMPARE(r.driver->withFailureCounts("完成"), QString("完成，3 个网页未找到正文"));

    FetchPolicy p;
    QCOMPARE(p.backoffMs(1), 2000);
    QCOMPARE(p.backoffMs(2), 8000);
    QCOMPARE(p.backoffMs(1, 30), 30000);
    QVERIFY(isRetryableStatus(0) && isRetryableStatus(429) && isRetryableStatus(503));
    QVERIFY(!isRetryableStatus(404) && !isRetryableStatus(403));
}

void TstLongRuns::lateTextIsWaitedFor()
{
    Rig r;
    // Filled in by script a little later; then a page whose notice never goes away.
    r.add("http://h/late");
    r.changing.insert("http://h/late", {"正在加载中……", "正在加载中……", "【始】迟到的正文【终】"});
    r.add("http://h/never");
    r.changing.insert("http://h/never", {"正在加载中……"});
    r.policy.settleLimitSec = 2;
    QVERIFY(r.run(CollectionMode::OnePageArticles, 8000));
    QCOMPARE(r.files(), QStringList{"1.txt"});
    QCOMPARE(common::readAnsiFile(r.dir.filePath("1.txt")).value_or(""), QString("迟到的正文\r\n"));
    QCOMPARE(r.checks(), (QList<bool>{true, false}));
    QCOMPARE(r.failures().last(), QString("网页内容一直未加载完成"));
}

void TstLongRuns::staticPageIsNotHeldUp()
{
    Rig r;
    r.add("http://h/1", "【始】一【终】");
    QElapsedTimer t;
    t.start();
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    QVERIFY2(t.elapsed() < 250, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(r.web.captures.size(), 1);
    // A comment box that keeps "loading" outside the marked text does not hold the chapter.
    common::PageSnapshot withComments;
    withComments.valid = true;
    withComments.bodyText = "【始】正文【终】评论加载中";
    QVERIFY(!articleShowsNotice(withComments, r.settings));
}

void TstLongRuns::failedPageIsReadOnce()
{
    // An error page is no chapter to wait for, even one that says it is loading: read once
    // (for a verification notice) and failed, so that its retry is not held up.
    Rig r;
    r.add("http://h/gone", "正在加载中……");
    r.web.failures.insert("http://h/gone", 404);
    QVERIFY(r.run(CollectionMode::OnePageArticles, 3000));
    QCOMPARE(r.web.captures.size(), 1);
    QCOMPARE(r.failures(), QStringList{"服务器返回 HTTP 404"});
}

void TstLongRuns::settleLimitZeroReadsAtOnce()
{
    Rig r;
    r.policy.settleLimitSec = 0;
    r.add("http://h/late");
    r.changing.insert("http://h/late", {"正在加载中……", "【始】迟到的正文【终】"});
    QVERIFY(r.run(CollectionMode::OnePageArticles));
    // Read once; nothing between the markers, so nothing saved and the entry left for a later run.
    QCOMPARE(r.web.captures.size(), 1);
    QCOMPARE(r.checks(), QList<bool>{false});
    QCOMPARE(r.failures(), QStringList{"未找到正文"});
    QVERIFY(r.files().isEmpty());
}

void TstLongRuns::policyIsRemembered()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("采集设置.ini");
    QCOMPARE(FetchPolicy::load(ini), FetchPolicy{}); // no file: the defaults
    FetchPolicy p;
    p.pageTimeoutSec = 0;
    p.retries = 5;
    p.pauseMinSec = 1.5;
    p.pauseMaxSec = 3;
    p.parallelPerHost = 4;
    p.settleLimitSec = 0;
    QVERIFY(p.save(ini));
    QCOMPARE(FetchPolicy::load(ini), p);
    // Values out of range are brought into it.
    p.parallelPerHost = 50;
    p.pauseMaxSec = 0.5;
    QVERIFY(p.save(ini));
    const FetchPolicy q = FetchPolicy::load(ini);
    QCOMPARE(q.parallelPerHost, FetchPolicy::kMaxParallel);
    QCOMPARE(q.pauseMaxSec, 1.5);
}

QTEST_GUILESS_MAIN(TstLongRuns)
#include "tst_long_runs.moc"
