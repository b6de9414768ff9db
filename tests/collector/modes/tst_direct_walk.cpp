/*
 * End-to-end tests of the professional-articles mode walking a URL list against a local HTTP
 * server. Each entry is fetched, its charset detected from the bytes, its text cut between markers
 * and saved as an ANSI file named by the naming rule, after which the entry is checked or marked
 * with a failure reason. Rig wires a ProfessionalRunner into the collector driver, sets default
 * markers and starts the server; run() starts the mode and waits for walkStopped. The tests cover
 * failures and retries, the size limit, pause and resume, parallel fetches saved in list order,
 * the collection record with hashes, an unwritable folder and the GetResponse helper.
 */
#include "collector/engine/collection_driver.h"
#include "collector/engine/saving.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/professional.h"
#include "collector_rig.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using namespace quillmoss::modes;
using quillmoss::tasks::UrlList;

namespace {

// Same fixture reader as the charset tests; a missing file gives an empty array.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(QM_FIXTURES "/modes/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// runner is a non-owning pointer; the driver owns the runner after the move, so the pointer is
// valid while the driver lives.
struct Rig : CollectorRig {
    LocalHttpServer server;
    ProfessionalRunner *runner = nullptr;

    explicit Rig(const QString &folder = QString()) : CollectorRig(0.5, folder)
    {
        auto r = std::make_unique<ProfessionalRunner>();
        // The raw pointer is taken before std::move hands ownership to the driver, after which r
        // is empty.
        runner = r.get();
        runner->setTimeouts({2000, 2000});
        driver->setModeRunner(CollectionMode::ProfessionalArticles, std::move(r));
        // Default markers every page uses unless a test overrides them.
        settings.setText(CollectionSettings::Text::TextStart, "<!--s-->");
        settings.setText(CollectionSettings::Text::TextEnd, "<!--e-->");
        server.start();
    }
    void add(const QString &path) { urls.append(server.url(path)); }
    // Starts the mode and waits for the walk to stop.
    bool run(int timeoutMs = 15000)
    {
        // The spy exists before the start, so a walk that stops at once is still caught.
        QSignalSpy stopped(runner, &ProfessionalRunner::walkStopped);
        driver->StartCollection(CollectionMode::ProfessionalArticles);
        // Returns false on timeout, so QVERIFY(run()) fails a walk that never stops.
        return stopped.wait(timeoutMs);
    }
    QString read(const QString &name) const { return common::readAnsiFile(dir.filePath(name)).value_or("<none>"); }
    // Sorted by name and passed through withoutRecord; the tests compare this list with the saved
    // text files only.
    QStringList fileNames() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files, QDir::Name)); }
};

} // namespace

class TstDirectWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersTheMode()
    {
        Rig rig;
        // The end of the walk is observed through the prompter message rather than rig.runner's
        // signal.
        installDirectModes(*rig.driver);
        rig.server.page("/a.htm", "<title>t</title><!--s-->正文<!--e-->");
        rig.add("/a.htm");
        rig.driver->StartCollection(CollectionMode::ProfessionalArticles);
        QM_TRY_VERIFY_WITH_TIMEOUT(!rig.prompter.messages.isEmpty(), 10000);
        QCOMPARE(rig.read("t.txt"), "正文\r\n");
        // Pages come through the HTTP client, so the fake web view records no navigation.
        QVERIFY(rig.web.navigations.isEmpty()); // nothing goes through the browser
    }

    void pagesInTheirOwnCharsets()
    {
        Rig rig;
        const QStringList names{"gb2312_meta.htm", "utf8_html5.htm", "big5_meta.htm", "ascii_refs.htm",
                                "no_charset.htm"};
        // Each fixture is served as raw bytes in its own charset, so file names and texts depend
        // on decoding every page correctly.
        for (const QString &n : names) {
            rig.server.page("/" + n, fixture(n));
            rig.add("/" + n);
        }
        QVERIFY(rig.run());

        QCOMPARE(rig.read("第一卷《开始》正文.txt"),
                 "第一章 开始\r\n天下大势，分久必合。\r\n合久必分&“完”镕\r\n");
        QCOMPARE(rig.read("第二章.txt"), "第一章 开始\r\n天下大势，分久必合。\r\n合久必分&“完”𠀀\r\n");
        QCOMPARE(rig.read("第三章.txt"), "繁體中文測試\r\n歡迎\r\n");
        // The page's five-digit references are expanded while "&nbsp;", not among the decoded
        // entities, stays as written.
        QCOMPARE(rig.read("refs.txt"), "A&B 中文小说 &nbsp;x\r\n");
        QCOMPARE(rig.read("无声明.txt"), "没有声明字符集的页面\r\n");
        // One fetch per page: the charset comes from the same bytes.
        for (const QString &n : names) {
            QCOMPARE(rig.server.hits("/" + n), 1);
        }
        for (int i = 0; i < rig.urls.count(); ++i) {
            QVERIFY(rig.urls.isChecked(i));
        }
        // One end message, counting all five saves.
        QCOMPARE(rig.prompter.messages, QStringList{" 文章采集结束,共采集成功 5 篇文章!    "});
        QCOMPARE(rig.prompter.titles.value(0), "提示");
        QVERIFY(!rig.job.running);
        QVERIFY(!rig.status.progressVisible);
        QCOMPARE(rig.status.panel(4), "专业采集模式");
        // The editor shows the last saved text without its line end.
        QCOMPARE(rig.editor.text(), "没有声明字符集的页面");
    }

    void emptyMarkersCutTheMainText()
    {
        // Both markers empty: the main-text engine cuts the chapter out of the fetched page.
        Rig rig;
        rig.settings.setText(CollectionSettings::Text::TextStart, QString());
        rig.settings.setText(CollectionSettings::Text::TextEnd, QString());
        rig.settings.setNamingRule(NamingRule::BySerial);
        const QString root = QStringLiteral(QM_FIXTURES "/extract/");
        QStringList expected;
        for (const QString &n : {QStringLiteral("novel_br_gbk"), QStringLiteral("novel_p_utf8")}) {
            QFile page(root + n + "/page.html");
            QFile text(root + n + "/expected.txt");
            QVERIFY(page.open(QIODevice::ReadOnly) && text.open(QIODevice::ReadOnly));
            rig.server.page("/" + n, page.readAll());
            rig.add("/" + n);
            // Expected files use LF; they are converted to CRLF with one trailing line end, as
            // saved files are.
            expected.append(QString::fromUtf8(text.readAll()).trimmed().replace("\n", "\r\n") + "\r\n");
        }
        QVERIFY(rig.run());
        QCOMPARE(rig.fileNames(), QStringList({"1.txt", "2.txt"}));
        QCOMPARE(rig.read("1.txt"), expected.at(0));
        QCOMPARE(rig.read("2.txt"), expected.at(1));
    }

    void failuresWriteNothingAndStayUnchecked()
    {
        Rig rig;
        rig.runner->setTimeouts({2000, 300});
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.server.page("/good1", "<!--s-->一<!--e-->");
        LocalHttpServer::Response notFound;
        notFound.status = 404;
        notFound.body = "<!--s-->找不到<!--e-->";
        rig.server.route("/missing", notFound);
        LocalHttpServer::Response closes;
        closes.closeWithoutAnswer = true;
        rig.server.route("/closes", closes);
        LocalHttpServer::Response silent;
        silent.neverAnswer = true;
        rig.server.route("/silent", silent);
        rig.server.page("/nomarkers", "<p>没有标记</p>");
        rig.server.page("/good2", "<!--s-->二<!--e-->");
        // The port is bound and then freed when the server goes out of scope, so connecting to it
        // is refused.
        quint16 closedPort = 0;
        {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            closedPort = gone.serverPort();
        }
        rig.add("/good1");
        rig.add("/missing");
        rig.add("/closes");
        rig.add("/silent");
        // Appended directly because the address is on another port, not on the rig's server.
        rig.urls.append(QString("http://127.0.0.1:%1/refused").arg(closedPort));
        rig.add("/nomarkers");
        rig.add("/good2");
        // Files 2 to 6 already exist, so the test sees that a failed entry leaves its file
        // untouched; serial names follow list positions, so the second good page writes 7.txt.
        for (const QString &n : QStringList{"2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}) {
            QVERIFY(common::writeAnsiFile(rig.dir.filePath(n), u"earlier good text\r\n"));
        }

        QVERIFY(rig.run());

        QCOMPARE(rig.read("1.txt"), "一\r\n");
        QCOMPARE(rig.read("7.txt"), "二\r\n");
        for (const QString &n : QStringList{"2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}) {
            QCOMPARE(rig.read(n), "earlier good text\r\n");
        }
        // Only the two good entries are checked.
        const QList<bool> checked{true, false, false, false, false, false, true};
        for (int i = 0; i < checked.size(); ++i) {
            QCOMPARE(rig.urls.isChecked(i), checked[i]);
        }
        // The message reports four failed fetches and one page without text separately, though
        // failedCount below counts all five.
        QCOMPARE(rig.prompter.messages,
                 QStringList{" 文章采集结束,共采集成功 2 篇文章!，4 个网址采集失败，仍未勾选，可再次采集，"
                             "1 个网页未找到正文    "});
        QCOMPARE(rig.runner->failedCount(), 5);
        // Failed fetches are marked with their reason; the page without text is marked too, but
        // counted as a page without text, not as a failed fetch.
        QCOMPARE(rig.urls.failure(1), QString("服务器返回 HTTP 404"));
        QCOMPARE(rig.urls.failure(3), QString("超时未响应"));
        // The refused connection's reason comes from the network stack, so only its presence is
        // checked.
        QVERIFY(!rig.urls.failure(4).isEmpty());
        QCOMPARE(rig.urls.failure(5), QString("未找到正文"));
        // 404 is final; a connection closed without answer was tried again (Qt itself may
        // resend such a request once more).
        QCOMPARE(rig.server.hits("/missing"), 1);
        // One 404 ends an entry, while a closed connection is retried.
        QVERIFY(rig.server.hits("/closes") >= 3);
    }

    // The user's size limit for pages ("采集设置"): a page past it fails and stays unchecked.
    void pagesPastTheSizeLimitFail()
    {
        Rig rig;
        // A 1 MB limit against a body of 1100 KiB plus markers; the big page fails after one
        // fetch, with no retry.
        rig.policy.maxPageMB = 1;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.server.page("/big", "<!--s-->" + QByteArray(1100 * 1024, 'a') + "<!--e-->");
        rig.server.page("/small", "<!--s-->小<!--e-->");
        rig.add("/big");
        rig.add("/small");
        QVERIFY(rig.run());
        // Serial names follow list positions, so the small page is 2.txt even though entry 0
        // failed.
        QCOMPARE(rig.fileNames(), QStringList{"2.txt"});
        QVERIFY(!rig.urls.isChecked(0));
        QVERIFY(rig.urls.isChecked(1));
        QVERIFY2(rig.urls.failure(0).contains("内容超过 1 MB"), qPrintable(rig.urls.failure(0)));
        QCOMPARE(rig.server.hits("/big"), 1);
    }

    void serialNamesAndSecondRunOverwrites()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.settings.setText(CollectionSettings::Text::NameStart, "《");
        rig.settings.setText(CollectionSettings::Text::NameEnd, "》");
        for (const QString &p : QStringList{"/x", "/y", "/z"}) {
            // All three pages share one title, but BySerial ignores the name markers.
            rig.server.page(p, ("<title>《同名》</title><!--s-->first " + p + "<!--e-->").toUtf8());
            rig.add(p);
        }
        QVERIFY(rig.run());
        QCOMPARE(rig.fileNames(), (QStringList{"1.txt", "2.txt", "3.txt"}));
        QCOMPARE(rig.read("2.txt"), "first /y\r\n");
        // After a full walk the current index rests on the last entry.
        QCOMPARE(rig.urls.currentIndex(), 2);

        for (const QString &p : QStringList{"/x", "/y", "/z"}) {
            rig.server.page(p, ("<!--s-->second " + p + "<!--e-->").toUtf8());
        }
        // Rewinding to the start makes the second run walk the checked entries again.
        rig.urls.setCurrentIndex(0);
        QVERIFY(rig.run());
        // Checked entries are collected again and their files replaced, not numbered anew.
        QCOMPARE(rig.fileNames(), (QStringList{"1.txt", "2.txt", "3.txt"}));
        QCOMPARE(rig.read("1.txt"), "second /x\r\n");
        QCOMPARE(rig.read("3.txt"), "second /z\r\n");
    }

    void pauseDuringAFetchFinishesThatEntry()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.server.page("/1", "<!--s-->a<!--e-->");
        LocalHttpServer::Response slow;
        slow.body = "<!--s-->b<!--e-->";
        slow.delayMs = 300;
        rig.server.route("/2", slow);
        rig.server.page("/3", "<!--s-->c<!--e-->");
        rig.add("/1");
        rig.add("/2");
        rig.add("/3");
        QSignalSpy done(rig.runner, &ProfessionalRunner::entryDone);
        QSignalSpy stopped(rig.runner, &ProfessionalRunner::walkStopped);
        rig.driver->StartCollection(CollectionMode::ProfessionalArticles);
        // Waits until /2 has reached the server, so the pause lands in the middle of that fetch.
        QM_TRY_VERIFY(rig.server.hits("/2") == 1);
        rig.driver->PauseCollection();
        QVERIFY(stopped.wait(5000));
        // A paused walk reports false as walkStopped's first argument.
        QCOMPARE(stopped.first().first().toBool(), false);
        QCOMPARE(rig.read("2.txt"), "b\r\n");
        QVERIFY(rig.urls.isChecked(1));
        QCOMPARE(rig.urls.currentIndex(), 2);
        // The next entry's address is stored as the start address.
        QCOMPARE(rig.settings.startAddress(), rig.server.url("/3"));
        QCOMPARE(rig.server.hits("/3"), 0);
        // A pause gives no end message.
        QVERIFY(rig.prompter.messages.isEmpty());

        // Starting again goes on from the current entry.
        QVERIFY(rig.run());
        QCOMPARE(rig.read("3.txt"), "c\r\n");
        // Resuming does not fetch the finished first entry again.
        QCOMPARE(rig.server.hits("/1"), 1);
        QCOMPARE(rig.prompter.messages.size(), 1);
    }

    void retriesUntilTheServerAnswers()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        // A small base delay keeps the 503 retry fast, so the one-second wait measured below comes
        // from Retry-After.
        rig.policy.retryBaseMs = 50;
        // 503 then 200; 429 asking for a pause of one second, then 200.
        QHash<QString, int> hits;
        // Counts hits per path: the first hit on /busy answers 503, the first on /slow-down
        // answers 429 with Retry-After 1, and every later hit answers 200 with the path as text.
        rig.server.setFallback([&hits](const LocalHttpServer::Request &req) {
            LocalHttpServer::Response r;
            const int n = ++hits[req.path];
            if (n == 1 && req.path == "/busy") {
                r.status = 503;
                r.body = "busy";
            } else if (n == 1 && req.path == "/slow-down") {
                r.status = 429;
                r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            } else {
                r.body = "<!--s-->" + req.path.toUtf8() + "<!--e-->";
            }
            return r;
        });
        rig.add("/busy");
        rig.add("/slow-down");
        QElapsedTimer t;
        t.start();
        QVERIFY(rig.run());
        // Retry-After: 1 is honoured (coarse timers may fire up to 5 % early).
        QVERIFY2(t.elapsed() >= 950, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(rig.read("1.txt"), "/busy\r\n");
        QCOMPARE(rig.read("2.txt"), "/slow-down\r\n");
        QCOMPARE(rig.checks(), (QList<bool>{true, true}));
        QCOMPARE(rig.prompter.messages, QStringList{" 文章采集结束,共采集成功 2 篇文章!    "});
    }

    void parallelFetchesSaveInListOrder()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::ByTitle);
        rig.settings.setText(CollectionSettings::Text::NameStart, "<t>");
        rig.settings.setText(CollectionSettings::Text::NameEnd, "</t>");
        // Up to four fetches to one host run at once.
        rig.policy.parallelPerHost = 4;
        // Later entries answer first; two share one title, so the order of saving shows.
        for (int i = 0; i < 8; ++i) {
            LocalHttpServer::Response r;
            // Entry 0 waits 320 ms and entry 7 only 40 ms, so among entries fetched together the
            // later ones answer first.
            r.delayMs = (8 - i) * 40;
            // Entries 2 and 5 share a title.
            const QByteArray title = i == 2 || i == 5 ? "同名" : "章" + QByteArray::number(i);
            r.body = "<title><t>" + title + "</t></title><!--s-->" + QByteArray::number(i) + "<!--e-->";
            rig.server.route(QString("/p%1").arg(i), r);
            rig.add(QString("/p%1").arg(i));
        }
        QSignalSpy done(rig.runner, &ProfessionalRunner::entryDone);
        QVERIFY(rig.run());
        QList<int> order;
        // entryDone's first argument is the entry index; the order shows entries completing in
        // list order whatever the answer order.
        for (const auto &args : done) {
            order.append(args.at(0).toInt());
        }
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(rig.checks(), QList<bool>(8, true));
        // The earlier of the two pages with one title is saved first and keeps the plain name, as
        // in a sequential walk; the later one does not replace it.
        QCOMPARE(rig.fileNames().size(), 8);
        QVERIFY(rig.read("同名.txt").startsWith("2"));
        QVERIFY(rig.read("同名1.txt").startsWith("5"));
    }

    // Files and record lines are written off the event loop: a long run with parallel fetches
    // arriving out of order, shared titles, failures and one address twice must end exactly as a
    // sequential walk would.
    void manyEntriesEndAsASequentialWalk()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::ByTitle);
        rig.settings.setText(CollectionSettings::Text::NameStart, "<t>");
        rig.settings.setText(CollectionSettings::Text::NameEnd, "</t>");
        rig.policy.parallelPerHost = 4;
        constexpr int kCount = 240;
        constexpr int kAgain = 200; // entry 200 is entry 20's address again
        QHash<QString, int> hits;
        rig.server.setFallback([&hits](const LocalHttpServer::Request &req) {
            LocalHttpServer::Response r;
            // "/p12" minus its first two characters gives 12.
            const int i = req.path.mid(2).toInt();
            const int hit = ++hits[req.path];
            // Delays of 0 to 4 ms shuffle the answer order.
            r.delayMs = (i * 7) % 5; // later pages often answer first
            // Every page with i % 17 == 3 answers 404.
            if (i % 17 == 3) {
                r.status = 404;
                r.body = "<!--s-->gone<!--e-->";
                return r;
            }
            // Pages with i % 10 == 4 share a title, so their names must be numbered in list order.
            const QByteArray title = i % 10 == 4 ? "同名" : "章" + QByteArray::number(i);
            // Pages with i % 23 == 5 have empty text; the others carry page number and hit count,
            // so a second fetch of one address differs from the first.
            const QByteArray text = i % 23 == 5 ? QByteArray() : "第" + QByteArray::number(i) + "页，第"
                                                                    + QByteArray::number(hit) + "次";
            r.body = "<title><t>" + title + "</t></title><!--s-->" + text + "<!--e-->";
            return r;
        });
        for (int i = 0; i < kCount; ++i) {
            rig.add(QString("/p%1").arg(i == kAgain ? 20 : i));
        }
        QSignalSpy done(rig.runner, &ProfessionalRunner::entryDone);
        QVERIFY(rig.run(60000));

        // The sequential walk: names in list order, a shared title numbered on, the address
        // collected twice back in its own file with the second fetch's text.
        QHash<QString, QString> expected; // file -> text
        QHash<int, QString> fileOf;      // page -> file
        QStringList recorded;            // file names in record order
        QList<bool> checks;
        int sameTitle = 0;
        // Replays the list sequentially to build the expected files, checks and record order.
        for (int e = 0; e < kCount; ++e) {
            const int i = e == kAgain ? 20 : e;
            const bool ok = i % 17 != 3 && i % 23 != 5;
            checks.append(ok);
            if (!ok) {
                continue;
            }
            // An address already saved reuses its file.
            if (!fileOf.contains(i)) {
                // sameTitle++ yields the old count: the first shared-title page gets "同名.txt", the
                // second gets arg(2 - 1), so "同名1.txt".
                fileOf[i] = i % 10 == 4 ? (sameTitle++ ? QString("同名%1.txt").arg(sameTitle - 1) : QString("同名.txt"))
                                        : QString("章%1.txt").arg(i);
            }
            // The text carries the hit number, "第2次" for the repeated entry.
            expected[fileOf[i]] = QString("第%1页，第%2次\r\n").arg(i).arg(e == kAgain ? 2 : 1);
            recorded.append(fileOf[i]);
        }
        QStringList names = expected.keys();
        names.sort();
        QStringList actual = rig.fileNames();
        actual.sort();
        QCOMPARE(actual, names);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(rig.read(it.key()), it.value());
        }
        QCOMPARE(rig.checks(), checks);
        QCOMPARE(rig.urls.failure(3), QString("服务器返回 HTTP 404"));
        QCOMPARE(rig.urls.failure(5), QString("未找到正文"));
        QList<int> order;
        for (const auto &args : done) {
            order.append(args.at(0).toInt());
        }
        // Every entry, failed or saved, emits entryDone exactly once, in list order.
        QCOMPARE(order.size(), kCount);
        for (int e = 0; e < kCount; ++e) {
            QCOMPARE(order.at(e), e);
        }
        // The record: one line per saved entry, in list order, each with its file's hash then.
        const QList<common::RecordEntry> record = common::readCollectionRecord(rig.dir.path());
        QStringList recordNames;
        for (const common::RecordEntry &r : record) {
            recordNames.append(r.fileName);
        }
        QCOMPARE(recordNames, recorded);
        for (const common::RecordEntry &r : record) {
            if (r.fileName != fileOf[20]) {
                QFile f(rig.dir.filePath(r.fileName));
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(r.sha256, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
            }
        }
        // The walk ends with the current index on the last entry.
        QCOMPARE(rig.urls.currentIndex(), kCount - 1);
    }

    // A file that cannot be written fails its entry with the reason; nothing counts as saved.
    void unwritableFilesFailTheirEntries()
    {
        QTemporaryDir parent;
        // The folder is inside a temporary directory but never created, so no file can be written.
        Rig rig(parent.filePath("gone"));
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.server.page("/a", "<!--s-->一<!--e-->");
        rig.server.page("/b", "<!--s-->二<!--e-->");
        rig.add("/a");
        rig.add("/b");
        QSignalSpy done(rig.runner, &ProfessionalRunner::entryDone);
        QVERIFY(rig.run());
        QCOMPARE(rig.checks(), (QList<bool>{false, false}));
        QCOMPARE(rig.urls.failure(0), kNotSavedReason);
        QCOMPARE(rig.urls.failure(1), kNotSavedReason);
        QCOMPARE(done.size(), 2);
        // The second entryDone argument is empty for an entry that was not saved.
        QCOMPARE(done.at(1).at(1).toString(), QString());
        QCOMPARE(rig.runner->savedCount(), 0);
        QCOMPARE(rig.runner->failedCount(), 2);
        // The walk does not create the missing folder.
        QVERIFY(!QFileInfo::exists(parent.filePath("gone")));
    }

    void emptyListStaysStalled()
    {
        Rig rig;
        rig.driver->StartCollection(CollectionMode::ProfessionalArticles);
        // The short wait gives the event loop time to run any start-up work before the checks.
        QTest::qWait(50);
        // With an empty list the job stays running while the runner never starts walking and no
        // message appears.
        QVERIFY(rig.job.running);
        QVERIFY(!rig.runner->isWalking());
        QVERIFY(rig.prompter.messages.isEmpty());
    }

    void getResponse()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        // Raw bytes served without a charset header, so only the encoding argument decides the
        // text.
        server.page("/gbk", QByteArray("\xD6\xD0\xCE\xC4"));
        server.page("/empty", QByteArray());
        common::HttpClient client;
        QObject ctx;
        // Starts GetResponse with ctx as the context object and polls until the callback replaces
        // the placeholder or 5 s pass.
        auto fetch = [&](const QString &path, const QString &enc) -> QString {
            QString out = "<pending>";
            GetResponse(client, server.url(path), enc, &ctx, [&](const QString &t) { out = t; });
            (void)waitUntil([&] { return out != "<pending>"; }, 5000);
            return out;
        };
        QCOMPARE(fetch("/gbk", "GB2312"), "中文");
        // An unknown encoding, an empty body and a missing page each deliver an empty string
        // through the callback.
        QCOMPARE(fetch("/gbk", "no-such"), "");
        QCOMPARE(fetch("/empty", "GB2312"), "");
        QCOMPARE(fetch("/missing", "GB2312"), "");
    }
};

QTEST_GUILESS_MAIN(TstDirectWalk)
#include "tst_direct_walk.moc"
