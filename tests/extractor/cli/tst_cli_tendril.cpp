// tendril's command line, run as the real program: extract from a file and from an address,
// a walk along next-page links, and the exit codes of bad input.
#include "local_http_server.h"
#include "novel_site.h"
#include "process_run.h"
#include "test_proxies.h"
#include "user_folders.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A page whose main text sits in one div among navigation and a footer.
QByteArray articlePage(const QString &title, int paragraphs)
{
    // Paragraphs are numbered from 1 and end in <br>, so a test can check both ends of the text;
    // 12 paragraphs give 第1段 through 第12段.
    QString body;
    for (int i = 0; i < paragraphs; ++i) {
        body += QStringLiteral("　　这是正文的第%1段，山中有雪，雪落无声，他慢慢地走回了家，一路上想着许多事情。<br>").arg(i + 1);
    }
    // The title carries a _小说网 suffix, and navigation links and a footer sit outside the content
    // div. The footer text 版权所有 must not appear in the output.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1_小说网</title></head><body>"
                          "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/top\">排行</a></div>"
                          "<div id=\"content\">%2</div>"
                          "<div class=\"foot\">版权所有 小说网</div></body></html>")
        .arg(title, body)
        .toUtf8();
}

} // namespace

// Runs tendril as a separate process and checks its stdout, stderr and exit code against pages
// served by a local HTTP server.
class TestCliTendril : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test function, so a page registered in one
    // test is served to the tests after it.
    LocalHttpServer m_site;
    // Holds the page that the file rows of extract write to disk.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The server must be running before url() is used. /a.html serves both the address rows of
        // extract and the proxy test.
        QVERIFY(m_site.start());
        m_site.page("/a.html", articlePage(QStringLiteral("第一章 初雪"), 12));
    }

    void extract_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QStringList>("options");
        // File rows save the same page under a name with a space and non-ASCII characters, so the
        // program's path handling is checked as well.
        QTest::newRow("file") << true << QStringList();
        QTest::newRow("address") << false << QStringList();
        QTest::newRow("file, classic") << true << QStringList{"--classic"};
        QTest::newRow("file, no browser") << true << QStringList{"--no-browser"};
        QTest::newRow("address, no browser") << false << QStringList{"--no-browser"};
    }
    void extract()
    {
        QFETCH(bool, file);
        QFETCH(QStringList, options);
        QString target = m_site.url("/a.html");
        // For file rows the address is replaced by the saved path.
        if (file) {
            target = m_dir.filePath(QStringLiteral("页面 1.html"));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // No explicit close: f leaves scope at the closing brace, which closes and flushes it
            // before the child process reads the file.
            f.write(articlePage(QStringLiteral("第一章 初雪"), 12));
        }
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{"extract", target} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Blank lines are dropped, so lines.value(0) is the first line with text. value() returns
        // an empty string on empty output, so the next check fails instead of indexing out of
        // range.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).contains(QStringLiteral("第一章 初雪")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("这是正文的第1段")));
        QVERIFY(r.out.contains(QStringLiteral("这是正文的第12段")));
        // The footer must be dropped, and the output must use LF line ends only.
        QVERIFY(!r.out.contains(QStringLiteral("版权所有")));
        QVERIFY(!r.out.contains(QLatin1Char('\r')));
    }

    // --json: the same reading on both paths, with the byline and the next page.
    void extractJson_data()
    {
        QTest::addColumn<QStringList>("options");
        // Both engines must give the same fields.
        QTest::newRow("browser") << QStringList{"--json"};
        QTest::newRow("no browser") << QStringList{"--json", "--no-browser"};
    }
    void extractJson()
    {
        QFETCH(QStringList, options);
        QString body;
        for (int i = 0; i < 8; ++i) {
            body += QStringLiteral("<p>　　第%1段：山中有雪，雪落无声，他慢慢地走回了家，一路上想着许多事情。</p>").arg(i + 1);
        }
        // The title has chapter, book and site parts. The byline div holds the author and update
        // time. The 下一章 link points to /j2.html, which is never requested; only its address is
        // read.
        m_site.page("/j.html", QStringLiteral("<html><head><meta charset=\"utf-8\"><title>第二章 归途_雪山记_小说网</title></head>"
                                              "<body><h1>第二章 归途</h1><div>作者：北风 更新时间：2025-11-02 21:05</div>"
                                              "<div id=\"content\">%1</div><a href=\"/j2.html\">下一章</a></body></html>")
                                   .arg(body)
                                   .toUtf8());
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{"extract", m_site.url("/j.html")} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(r.out));
        // Taken from the h1, without the book and site parts of the <title>.
        QCOMPARE(o.value("title").toString(), QStringLiteral("第二章 归途"));
        QCOMPARE(o.value("author").toString(), QStringLiteral("北风"));
        QCOMPARE(o.value("date").toString(), QStringLiteral("2025-11-02 21:05"));
        const QString text = o.value("text").toString();
        // The leading full-width spaces are trimmed: the text begins at 第1段. Eight paragraphs
        // joined by newlines give 7 newlines.
        QVERIFY2(text.startsWith(QStringLiteral("第1段")) && text.endsWith(QStringLiteral("许多事情。")), qPrintable(text));
        QCOMPARE(text.count(QLatin1Char('\n')), 7);
        QVERIFY(!text.contains(QLatin1Char('\r')) && !text.contains(QStringLiteral("作者")));
        const QJsonArray next = o.value("next").toArray();
        // Exactly one next link, given as an absolute address on the local server.
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.at(0).toObject().value("url").toString(), m_site.url("/j2.html"));
    }

    // A saved page whose refresh and head script send it to the site's https address is read
    // where it lies, with or without its scripts, instead of failing on the address it names.
    void extractSavedPageStays_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("browser") << QStringList();
        QTest::newRow("browser, page scripts on") << QStringList{"--scripts"};
    }
    void extractSavedPageStays()
    {
        QFETCH(QStringList, options);
        const QString page = QStringLiteral(QM_FIXTURES "/extract/saved_redirect_gbk/page.html");
        // --json lets title and text be compared as separate fields.
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{"extract", page, "--json"} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value("title").toString(), QStringLiteral("青石镇中心小学迎来新校舍"));
        QVERIFY2(o.value("text").toString().startsWith(QStringLiteral("本报讯（记者 林晓）")), qPrintable(r.out));
    }

    // Both engines carry the logins of the window's browser.
    void extractCarriesTheWindowsLogin_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("browser") << QStringList();
        QTest::newRow("no browser") << QStringList{"--no-browser"};
    }
    void extractCarriesTheWindowsLogin()
    {
        QFETCH(QStringList, options);
        // Answers every request: 404 for any path but /member.html, 403 there without the cookie,
        // and the article with 200 when the Cookie header holds login=abc123.
        m_site.setFallback([](const LocalHttpServer::Request &r) {
            LocalHttpServer::Response out;
            const bool member = r.headers.value("cookie").contains("login=abc123");
            out.status = r.path != QLatin1String("/member.html") ? 404 : member ? 200 : 403;
            out.body = out.status == 200 ? articlePage(QStringLiteral("会员章节"), 12) : QByteArray("forbidden");
            return out;
        });
        // The run succeeds and shows the 12th paragraph only if the program sends this cookie,
        // since a 403 gives the body "forbidden".
        SavedLogin login(QStringLiteral("tendril"), "login=abc123; Max-Age=3600; Path=/");
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{"extract", m_site.url("/member.html")} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("这是正文的第12段")), qPrintable(r.out));
    }

    // Both engines through a proxy named by --proxy or by the environment; a proxy that is not
    // there fails the extraction with a message.
    void extractThroughProxy_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("environment");
        QTest::newRow("fast engine, --proxy") << QStringList{"--no-browser"} << false;
        QTest::newRow("fast engine, http_proxy") << QStringList{"--no-browser"} << true;
        QTest::newRow("browser, --proxy") << QStringList() << false;
    }
    void extractThroughProxy()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, environment);
        TestProxy proxy(TestProxy::Kind::Http);
        QVERIFY(proxy.start());
        // Addressed by a name under .test, which ordinary DNS does not resolve, so reaching the
        // page needs the proxy. proxy.hosts confirms that the proxy was asked for this host.
        const QString page = QStringLiteral("http://novel.test:%1/a.html").arg(m_site.port());
        if (environment) {
            // Set in this process so the child inherits it.
            qputenv("http_proxy", proxy.address().toLatin1());
        } else {
            options << "--proxy" << proxy.address();
        }
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{"extract", page} + options);
        // Unset before any check, so a failed check cannot leave the variable set for later tests.
        qunsetenv("http_proxy");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("这是正文的第12段")), qPrintable(r.out));
        QVERIFY(proxy.hosts.contains(QStringLiteral("novel.test:%1").arg(m_site.port())));

        // The port of an address whose connections are refused serves as a proxy that is not
        // there.
        const quint16 dead = QUrl(LocalHttpServer::refusedUrl("/")).port();
        const ProcessResult refused = runProgram(
            QStringLiteral("tendril"), QStringList{"extract", page, "--no-browser", "--proxy", QStringLiteral("127.0.0.1:%1").arg(dead)}, 30000);
        // Exit 1 marks a failure at run time; badInput shows exit 2 for bad arguments. The message
        // must mention the proxy server (代理服务器).
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("代理服务器")), qPrintable(refused.err));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown command") << QStringList{"grab"};
        QTest::newRow("extract without target") << QStringList{"extract"};
        QTest::newRow("extract of a missing file") << QStringList{"extract", "/no/such/file.html"};
        QTest::newRow("extract, unknown option") << QStringList{"extract", "http://127.0.0.1/", "--fast"};
        QTest::newRow("classic without browser") << QStringList{"extract", "http://127.0.0.1/", "--classic", "--no-browser"};
        QTest::newRow("walk without --out") << QStringList{"walk", "http://127.0.0.1/"};
        // --max 0 is rejected, while walk() shows --max 2 accepted.
        QTest::newRow("walk, bad --max") << QStringList{"walk", "http://127.0.0.1/", "--out", "/tmp", "--max", "0"};
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        const ProcessResult r = runProgram(QStringLiteral("tendril"), args);
        // Bad arguments give exit code 2 and exactly one error line, prefixed with "tendril: ".
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("tendril: ")), qPrintable(r.err));
    }

    void help()
    {
        // Help for the program and for each command goes to stdout with exit 0.
        for (const QStringList &args : {QStringList{"--help"}, QStringList{"extract", "--help"},
                                        QStringList{"walk", "--help"}}) {
            const ProcessResult r = runProgram(QStringLiteral("tendril"), args);
            QCOMPARE(r.exitCode, 0);
            QVERIFY(r.out.contains(QStringLiteral("用法：tendril")));
        }
    }

    void walk()
    {
        // Chains /w/1 → /w/2 → /w/3 by replacing </body> with a 下一章 link plus </body>. Page 3
        // keeps a plain </body>, so the walk ends there.
        for (int i = 1; i <= 3; ++i) {
            m_site.page(QStringLiteral("/w/%1.html").arg(i),
                        articlePage(QStringLiteral("第%1章").arg(i), 12)
                            .replace("</body>", i < 3 ? QStringLiteral("<a href=\"/w/%1.html\">下一章</a></body>")
                                                            .arg(i + 1)
                                                            .toUtf8()
                                                      : QByteArray("</body>")));
        }
        QTemporaryDir out;
        ProcessResult r = runProgram(QStringLiteral("tendril"),
                                     {"walk", m_site.url("/w/1.html"), "--next", "下一章", "--out", out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // One .txt file per chapter followed: three.
        QCOMPARE(QDir(out.path()).entryList({"*.txt"}, QDir::Files).size(), 3);

        QTemporaryDir two;
        r = runProgram(QStringLiteral("tendril"),
                       {"walk", m_site.url("/w/1.html"), "--next", "下一章", "--out", two.path(), "--max", "2"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QDir(two.path()).entryList({"*.txt"}, QDir::Files).size(), 2);
    }

    // extract without a browser: a page past the size limit, announced or counted, and a
    // server that trickles past the time limit fail with exit 1 instead of holding on.
    void extractLimits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("error");
        // 65 MB is over the 64 MB limit named in the message. The first row states the size in the
        // response, the second omits it, so the size must be counted while reading.
        QTest::newRow("announced past 64 MB") << qint64(65) * 1024 * 1024 << true << 0 << "60" << "内容超过 64 MB";
        QTest::newRow("counted past 64 MB") << qint64(65) * 1024 * 1024 << false << 0 << "60" << "内容超过 64 MB";
        // 1000 bytes sent slowly, with trickleMs 500, cannot finish within the 3-second --timeout.
        QTest::newRow("a byte now and then") << qint64(1000) << true << 500 << "3" << "3 秒内没有接收完";
    }
    void extractLimits()
    {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(int, trickleMs);
        QFETCH(QString, timeout);
        QFETCH(QString, error);
        LocalHttpServer::Response r;
        r.body = QByteArray(size, 'a');
        // Without a length header the program learns the size only by reading.
        r.omitContentLength = !announced;
        r.trickleMs = trickleMs;
        m_site.route("/huge.html", r);
        const ProcessResult p = runProgram(QStringLiteral("tendril"),
                                           {"extract", m_site.url("/huge.html"), "--no-browser", "--timeout", timeout}, 90000);
        // Reset before the checks, so a failed check cannot leave the 65 MB route for later tests.
        m_site.route("/huge.html", {});
        // finished shows that the run ended on its own within the limit given to runProgram, and
        // did not hang.
        QVERIFY2(p.finished, qPrintable(p.err));
        QCOMPARE(p.exitCode, 1);
        QVERIFY2(p.err.contains(error), qPrintable(p.err));
    }

    // A walk that cannot read or keep a page fails, with exit 1, before and after what it saved;
    // none of them hangs.
    void walkFailures_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("outKind"); // "dir", "file", "taken": the chapter's name is a folder
        QTest::addColumn<int>("savedFiles");
        // The savedFiles column counts .txt files left behind. For "404 next page", /f/1.html is
        // saved before its link to /f/missing.html fails, so one file remains.
        QTest::newRow("404 first page") << "/f/none.html" << QStringList() << "dir" << 0;
        QTest::newRow("404 next page") << "/f/1.html" << QStringList() << "dir" << 1;
        QTest::newRow("page without text") << "/f/empty.html" << QStringList() << "dir" << 0;
        QTest::newRow("page that never answers") << "/f/silent.html" << QStringList{"--timeout", "2"} << "dir" << 0;
        // A folder named 第1章.txt blocks the first chapter file; QDir::Files leaves the folder out
        // of the count, so it is 0.
        QTest::newRow("chapter file cannot be written") << "/f/1.html" << QStringList() << "taken" << 0;
        QTest::newRow("--out is a file") << "/f/1.html" << QStringList() << "file" << 0;
    }
    void walkFailures()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, options);
        QFETCH(QString, outKind);
        QFETCH(int, savedFiles);
        // No --next is passed, so the "404 next page" row relies on the walk following this 下一页
        // link without being told to.
        m_site.page("/f/1.html", articlePage(QStringLiteral("第1章"), 12)
                                     .replace("</body>", "<a href=\"/f/missing.html\">下一页</a></body>"));
        // A page with an empty body, so no text can be extracted.
        m_site.page("/f/empty.html", "<html><head><title>空</title></head><body></body></html>");
        LocalHttpServer::Response silent;
        // Together with --timeout 2, this checks that a silent server ends the walk and does not
        // leave it waiting.
        silent.neverAnswer = true;
        m_site.route("/f/silent.html", silent);
        QTemporaryDir dir;
        QString out = dir.filePath("out");
        QVERIFY(QDir().mkpath(out));
        if (outKind == "taken") {
            QVERIFY(QDir(out).mkdir(QStringLiteral("第1章.txt")));
        } else if (outKind == "file") {
            // --out names an empty plain file, which the walk must refuse. Its QFile closes at the
            // end of the block.
            out = dir.filePath("plain");
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const ProcessResult r =
            runProgram(QStringLiteral("tendril"), QStringList{"walk", m_site.url(start), "--out", out} + options, 90000);
        QVERIFY2(r.finished, qPrintable(r.err));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("tendril")) || r.err.contains(QStringLiteral("失败")), qPrintable(r.err));
        // A plain file has no entries to count.
        if (outKind != "file") {
            QCOMPARE(QDir(out).entryList({"*.txt"}, QDir::Files).size(), savedFiles);
        }
    }
};

// No QApplication is needed, since the test drives processes and a local server.
QTEST_GUILESS_MAIN(TestCliTendril)
#include "tst_cli_tendril.moc"
