// Long runs in the real browser against a local server: what each kind of failing page leaves
// in the URL list, and a 1,000-entry run over a server that fails and hangs at random.
#include "collector/engine/article_handlers.h"
#include "local_http_server.h"
#include "web_collector_rig.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace quillmoss::engine;

namespace {

const QString kEnd = QStringLiteral("信息采集结束，共采集到信息：%1条");
const QString kFailed = QStringLiteral("，%1 个网址采集失败，仍未勾选，可再次采集");
const QString kAsked = QStringLiteral("网站要求验证，请在浏览器中完成验证后按执行命令继续");

QByteArray chapter(const QString &text)
{
    return ("<html><head><meta charset=\"utf-8\"><title>章</title></head><body>本章开始<br>" + text
            + "<br>本章结束</body></html>")
        .toUtf8();
}

struct Rig : WebCollectorRig {
    Rig()
    {
        installArticleHandlers(*driver);
        settings.setNamingRule(NamingRule::BySerial);
        settings.setText(CollectionSettings::Text::TextStart, "本章开始");
        settings.setText(CollectionSettings::Text::TextEnd, "本章结束");
        // Short pauses before retries.
        policy.retryBaseMs = 10;
    }
};

} // namespace

class TstLongRunsWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureOutcomes_data();
    void failureOutcomes();
    void lateText_data();
    void lateText();
    void thousandEntriesOverAnUnreliableServer();
};

void TstLongRunsWeb::failureOutcomes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("collected");
    QTest::addColumn<QString>("reason"); // the failure mark; "*": any
    QTest::addColumn<int>("requests");   // of the middle entry; -1: not counted
    QTest::addColumn<QString>("message");
    const QString failedOne = kEnd.arg(3) + kFailed.arg(1) + "    ";
    const QString allGood = kEnd.arg(3) + "    ";
    QTest::newRow("never answers") << "silent" << false << "超时未响应" << 2 << failedOne;
    QTest::newRow("picture never answers") << "picture" << true << "" << 1 << allGood;
    QTest::newRow("503 then 200") << "busy" << true << "" << 2 << allGood;
    // The browser does not show us the answer's headers: the back-off stands in for Retry-After.
    QTest::newRow("429 Retry-After: 1 then 200") << "slow-down" << true << "" << 2 << allGood;
    QTest::newRow("connection refused") << "refused" << false << "*" << -1 << failedOne;
    QTest::newRow("404") << "missing" << false << "服务器返回 HTTP 404" << 1 << failedOne;
    QTest::newRow("verification page") << "guarded" << false << "" << 1 << kAsked;
}

// Between two good chapters, one page of each kind: checked only when collected; a failure
// unchecked, marked and counted; the job ends by itself (a verification page pauses it).
void TstLongRunsWeb::failureOutcomes()
{
    QFETCH(QString, kind);
    QFETCH(bool, collected);
    QFETCH(QString, reason);
    QFETCH(int, requests);
    QFETCH(QString, message);

    LocalHttpServer server;
    QVERIFY(server.start());
    server.page("/first", chapter("第一章"));
    server.page("/last", chapter("第三章"));
    LocalHttpServer::Response silent;
    silent.neverAnswer = true;
    server.route("/hanging.png", silent);
    const QString path = "/" + kind;
    server.setFallback([&](const LocalHttpServer::Request &req) {
        LocalHttpServer::Response r;
        const bool firstTry = server.hits(req.path) == 1;
        if (kind == "silent") {
            r.neverAnswer = true;
        } else if (kind == "picture") {
            r.body = chapter("图在下面<img src=\"/hanging.png\">第二章");
        } else if (kind == "busy" && firstTry) {
            r.status = 503;
            r.body = "<html><body>Service Unavailable</body></html>";
        } else if (kind == "slow-down" && firstTry) {
            r.status = 429;
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            r.body = "<html><body>Too Many Requests</body></html>";
        } else if (kind == "missing") {
            r.status = 404;
            r.body = "<html><body>Not Found</body></html>";
        } else if (kind == "guarded") {
            r.status = 503;
            r.body = "<html><body><h1>Just a moment...</h1>Checking your browser</body></html>";
        } else {
            r.body = chapter("第二章");
        }
        return r;
    });

    Rig rig;
    rig.policy.pageTimeoutSec = 2;
    rig.policy.retries = 1;
    rig.urls.append(server.url("/first"));
    rig.urls.append(kind == "refused" ? LocalHttpServer::refusedUrl("/gone.html") : server.url(path));
    rig.urls.append(server.url("/last"));
    QVERIFY(rig.run(CollectionMode::OnePageArticles, 60000));

    QCOMPARE(rig.prompter.messages, QStringList{message});
    QCOMPARE(rig.urls.isChecked(1), collected);
    if (reason == "*") {
        QVERIFY(!rig.urls.failure(1).isEmpty());
    } else {
        QCOMPARE(rig.urls.failure(1), reason);
    }
    if (requests >= 0) {
        QCOMPARE(server.hits(path), requests);
    }
    QCOMPARE(rig.read("1.txt"), QString("\r\n第一章\r\n\r\n"));
    if (kind == "guarded") {
        // Paused at the page, the last chapter not yet taken.
        QVERIFY(rig.job.challengePending);
        QCOMPARE(rig.urls.currentIndex(), 1);
        QCOMPARE(rig.fileNames(), QStringList{"1.txt"});
        return;
    }
    QCOMPARE(rig.read("3.txt"), QString("\r\n第三章\r\n\r\n"));
    QCOMPARE(rig.urls.isChecked(0) && rig.urls.isChecked(2), true);
    if (collected) {
        QVERIFY(rig.read("2.txt").contains("第二章"));
    } else {
        QCOMPARE(rig.fileNames(), (QStringList{"1.txt", "3.txt"}));
    }
}

void TstLongRunsWeb::lateText_data()
{
    QTest::addColumn<int>("afterMs"); // -1: the notice never goes away
    QTest::newRow("400 ms") << 400;
    QTest::newRow("3 s") << 3000;
    QTest::newRow("never") << -1;
}

// A chapter page shows a loading notice, then its script fills in the text in two steps (the
// second 200 ms after the first): the whole text is saved. A notice that outlasts the wait
// leaves the entry unchecked and counted.
void TstLongRunsWeb::lateText()
{
    QFETCH(int, afterMs);
    LocalHttpServer server;
    QVERIFY(server.start());
    const QString fill = afterMs < 0 ? QString()
                                     : QString("setTimeout(function(){c.innerHTML='本章开始<br>上半<br>本章结束';"
                                               "setTimeout(function(){c.innerHTML='本章开始<br>上半<br>下半<br>本章结束';},200);"
                                               "},%1);")
                                           .arg(afterMs);
    server.page("/late", ("<html><head><meta charset=\"utf-8\"></head><body><div id=\"c\">正在加载中……</div>"
                          "<script>var c=document.getElementById('c');" + fill + "</script></body></html>")
                             .toUtf8());
    Rig rig;
    rig.policy.settleLimitSec = 5;
    rig.urls.append(server.url("/late"));
    QVERIFY(rig.run(CollectionMode::OnePageArticles));
    if (afterMs < 0) {
        QVERIFY(rig.fileNames().isEmpty());
        QVERIFY(!rig.urls.isChecked(0));
        QCOMPARE(rig.urls.failure(0), QString("网页内容一直未加载完成"));
        QCOMPARE(rig.prompter.messages, QStringList{kEnd.arg(1) + kFailed.arg(1) + "    "});
    } else {
        QCOMPARE(rig.read("1.txt"), QString("\r\n上半\r\n下半\r\n\r\n"));
        QVERIFY(rig.urls.isChecked(0));
        QCOMPARE(rig.prompter.messages, QStringList{kEnd.arg(1) + "    "});
    }
}

// 1,000 entries; of the server's answers 10 % fail (500, 503, the connection closed without an
// answer, 404) and 1 % never come, drawn from a fixed seed for each address and try. The run
// ends by itself, and every entry is saved and checked exactly when one of its tries was
// answered, else unchecked, marked and counted.
void TstLongRunsWeb::thousandEntriesOverAnUnreliableServer()
{
    constexpr int kEntries = 1000;
    LocalHttpServer server;
    QVERIFY(server.start());
    QSet<QString> answered;
    QHash<QString, int> tries;
    server.setFallback([&](const LocalHttpServer::Request &req) {
        LocalHttpServer::Response r;
        if (!req.path.startsWith("/r/")) {
            r.status = 404; // the browser's own requests (the site's icon)
            return r;
        }
        const int n = req.path.mid(3).toInt();
        const int attempt = tries[req.path]++;
        const quint32 roll = QRandomGenerator(quint32(20261213 + n * 16 + attempt)).bounded(1000u);
        if (roll < 10) {
            r.neverAnswer = true;
        } else if (roll < 40) {
            r.status = 500;
            r.body = "error";
        } else if (roll < 70) {
            r.status = 503;
            r.body = "busy";
        } else if (roll < 100) {
            r.closeWithoutAnswer = true;
        } else if (roll < 110) {
            r.status = 404;
            r.body = "gone";
        } else {
            r.body = chapter(QString("第%1章正文").arg(n));
            answered.insert(req.path);
        }
        return r;
    });

    Rig rig;
    // The time-out and the back-off as short as a local server allows: a page is there in
    // milliseconds; retries after 10 ms and 40 ms.
    rig.policy.pageTimeoutSec = 1;
    rig.policy.retries = 2;
    for (int i = 0; i < kEntries; ++i) {
        rig.urls.append(server.url(QString("/r/%1").arg(i)));
    }
    QVERIFY(rig.run(CollectionMode::OnePageArticles, 480000));

    const QStringList files = rig.fileNames();
    int failed = 0;
    for (int i = 0; i < kEntries; ++i) {
        const QString path = QString("/r/%1").arg(i);
        const QString name = QString("%1.txt").arg(i + 1);
        if (answered.contains(path)) {
            QVERIFY2(rig.urls.isChecked(i), qPrintable(path));
            QVERIFY2(rig.urls.failure(i).isEmpty(), qPrintable(path));
            QCOMPARE(rig.read(name), QString("\r\n第%1章正文\r\n\r\n").arg(i));
        } else {
            ++failed;
            QVERIFY2(!rig.urls.isChecked(i), qPrintable(path));
            QVERIFY2(!rig.urls.failure(i).isEmpty(), qPrintable(path));
            QVERIFY2(!files.contains(name), qPrintable(path));
        }
        // Never more than the tries allowed.
        QVERIFY2(tries.value(path) <= 3, qPrintable(path));
    }
    QCOMPARE(files.size(), kEntries - failed);
    QVERIFY(failed > 0);
    QCOMPARE(rig.job.failedCount, failed);
    QCOMPARE(rig.prompter.messages, QStringList{kEnd.arg(kEntries) + kFailed.arg(failed) + "    "});
}

QTEST_MAIN(TstLongRunsWeb)
#include "tst_long_runs_web.moc"
