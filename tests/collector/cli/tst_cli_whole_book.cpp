// `quillmoss book URL` run as the real program against a site built the way today's novel
// sites are: the chapters in order, titled from the contents, whole, without the ad lines and
// without the contents' pages; a valid EPUB; then `update` fetching exactly the new chapters.
#include "collector/book/task_book.h"
#include "collector/tasks/task_file.h"
#include "common/app/collection_record.h"
#include "common/text/text_file.h"
#include "local_http_server.h"
#include "process_run.h"
#include "whole_book_site.h"

#include "../book/epub_check.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using quillmoss::tasks::TaskFile;
using quillmoss::tasks::UrlEntry;
namespace site = whole_book_site;

class TestCliWholeBook : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_site;
    QTemporaryDir m_home;
    QTemporaryDir m_out;

    QStringList args(QStringList a) const { return a << QStringLiteral("--tasks-dir") << m_home.path(); }
    QString folder() const { return m_out.filePath(site::kBook); }

    // The task's list must be exactly chapters 1..count of the site, titled and in volumes.
    void checkList(int count)
    {
        const auto entries = TaskFile(m_home.path()).readUrls(site::kBook);
        QVERIFY(entries);
        QStringList got, want;
        for (const UrlEntry &e : *entries) {
            got.append(QUrl(e.url).path() + u' ' + e.title + u' ' + e.volume);
        }
        for (int i = 1; i <= count; ++i) {
            want.append(site::chapterPath(i) + u' ' + site::chapterTitle(i) + u' ' + site::volumeOf(i));
        }
        QCOMPARE(got, want);
    }

    // Every chapter's file, in the list's order: its whole text, and nothing of the site's.
    void checkChapters(int count)
    {
        const auto entries = TaskFile(m_home.path()).readUrls(site::kBook);
        QVERIFY(entries);
        const quillmoss::book::TaskBook book = quillmoss::book::taskBookChapters(folder(), *entries);
        QCOMPARE(book.chapters.size(), count);
        QVERIFY(book.missing.isEmpty());
        for (int i = 1; i <= count; ++i) {
            const auto &c = book.chapters.at(i - 1);
            QCOMPARE(c.title, site::chapterTitle(i));
            const auto read = common::readTextFile(c.path);
            QVERIFY2(read, qPrintable(c.path));
            const QString text = read->text;
            for (const QString &bad : {site::kAdTop, site::kAdBottom, site::kJunk, QStringLiteral("最新章节")}) {
                QVERIFY2(!text.contains(bad), qPrintable(QStringLiteral("%1: %2").arg(i).arg(bad)));
            }
            const QStringList lines = site::chapterLines(i);
            const auto has = [&](qsizetype from, qsizetype to) {
                for (qsizetype k = from; k < to; ++k) {
                    if (!text.contains(lines.at(k))) {
                        return false;
                    }
                }
                return true;
            };
            // A split chapter whole: its second page joined, the notice between them gone.
            QVERIFY2(has(0, lines.size()) && !text.contains(site::kUnfinished), qPrintable(c.path));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(QFileInfo(programPath(QStringLiteral("quillmoss"))).isExecutable());
    }

    // What is no address of a table of contents is refused before anything starts.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("a word") << QStringList{"book", "目录页"};
        QTest::newRow("another scheme") << QStringList{"book", "ftp://example.com/b/1/"};
        QTest::newRow("no address") << QStringList{"book"};
        QTest::newRow("two addresses") << QStringList{"book", "http://a.example/1/", "http://b.example/2/"};
        QTest::newRow("empty name") << QStringList{"book", "http://a.example/1/", "--name", " "};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QTemporaryDir home;
        const ProcessResult got = runProgram(QStringLiteral("quillmoss"), args << "--tasks-dir" << home.path());
        QCOMPARE(got.exitCode, 2);
        QCOMPARE(got.errLines().size(), 1);
        QVERIFY(QDir(home.path()).isEmpty());
    }

    // Bad input: nothing is written, and the outcome says why.
    void noBook_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no chapter list")
            << QByteArray("<html><body><a href=/>首页</a><a href=/top.html>排行</a><p>欢迎</p></body></html>") << 1;
        QTest::newRow("only javascript: links")
            << QByteArray("<html><body><ul><li><a href=\"javascript:void(0)\">第1章 起</a></li>"
                          "<li><a href=\"javascript:go(2)\">第2章 承</a></li><li><a href=\"javascript:go(3)\">第3章 转</a></li>"
                          "</ul></body></html>")
            << 1;
    }

    void noBook()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, exitCode);
        m_site.page("/nobook.html", html, "text/html; charset=utf-8");
        QTemporaryDir home, out;
        const ProcessResult got = runProgram(QStringLiteral("quillmoss"),
                                             {"book", m_site.url("/nobook.html"), "--out", out.path(), "--tasks-dir", home.path()});
        QVERIFY2(got.finished, qPrintable(got.err));
        QCOMPARE(got.exitCode, exitCode);
        QVERIFY2(got.err.contains(QStringLiteral("没有找到章节目录")), qPrintable(got.err));
        QVERIFY(QDir(out.path()).isEmpty());
        QVERIFY(TaskFile(home.path()).names().isEmpty());
    }

    // A list of one chapter is a book of one chapter.
    void oneChapter()
    {
        m_site.page("/one/index.html",
                    QStringLiteral("<html><head><title>短篇一则</title></head><body><h1>短篇一则</h1><ul>"
                                   "<li><a href=\"/one/1.html\">第一章 全文</a></li></ul></body></html>")
                        .toUtf8(),
                    "text/html; charset=utf-8");
        m_site.page("/one/1.html",
                    site::page("第一章 全文", "<div id=content><p>" + site::chapterLines(1).join("</p><p>") + "</p></div>")
                        .toUtf8(),
                    "text/html; charset=utf-8");
        QTemporaryDir home, out;
        const ProcessResult got = runProgram(QStringLiteral("quillmoss"),
                                             {"book", m_site.url("/one/index.html"), "--out", out.path(), "--txt",
                                              "--tasks-dir", home.path()});
        QVERIFY2(got.exitCode == 0, qPrintable(got.err));
        QCOMPARE(TaskFile(home.path()).names(), QStringList{"短篇一则"});
        QVERIFY(!QFileInfo::exists(out.filePath("短篇一则.epub"))); // --txt alone: no EPUB
        const auto text = common::readTextFile(out.filePath("短篇一则.txt"));
        QVERIFY(text);
        QVERIFY(text->text.contains("第一章 全文"));
        QVERIFY(text->text.contains(site::chapterLines(1).last()));
    }

    void wholeBook()
    {
        site::serve(m_site, 40);
        const ProcessResult got = runProgram(QStringLiteral("quillmoss"),
                                             args({"book", m_site.url(site::kTocPath), "--out", m_out.path()}), 300000);
        QVERIFY2(got.finished, qPrintable(got.err));
        QVERIFY2(got.exitCode == 0, qPrintable(got.err));
        // The audit's findings close the output.
        QVERIFY2(got.errLines().last().contains(QStringLiteral("章节检查")), qPrintable(got.err));

        checkList(40);
        // No page of the contents was fetched as a chapter.
        const QList<common::RecordEntry> record = common::readCollectionRecord(folder());
        QCOMPARE(record.size(), 40);
        for (const auto &r : record) {
            QVERIFY2(!r.source.contains("index"), qPrintable(r.source));
        }
        const QString epub = m_out.filePath(site::kBook + ".epub");
        QVERIFY(QFileInfo::exists(epub));
        const QString nav = QString::fromUtf8(entry(epub, "OEBPS/nav.xhtml"));
        QVERIFY(!nav.contains(site::kAdTop));
        qsizetype at = 0;
        for (int i = 1; i <= 40; ++i) {
            at = nav.indexOf(site::chapterTitle(i), at);
            QVERIFY2(at >= 0, qPrintable(site::chapterTitle(i)));
        }
        QVERIFY(nav.contains(site::volumeOf(1)) && nav.contains(site::volumeOf(40)));
        const QString problems = epubcheckProblems(epub);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        checkChapters(40);
        if (QTest::currentTestFailed()) {
            return;
        }

        // Five new chapters: update fetches exactly those and puts them at their places.
        const int before = int(m_site.requests().size());
        site::serve(m_site, 45);
        const ProcessResult upd = runProgram(QStringLiteral("quillmoss"), args({"update", site::kBook, "--epub"}), 300000);
        QVERIFY2(upd.exitCode == 0, qPrintable(upd.err));
        QSet<QString> fetched;
        for (qsizetype i = before; i < m_site.requests().size(); ++i) {
            const QString path = m_site.requests().at(i).path;
            if (path.startsWith("/b/9527/") && !path.contains("index")) {
                fetched.insert(path);
            }
        }
        QSet<QString> want;
        for (int i = 41; i <= 45; ++i) {
            want.insert(site::chapterPath(i));
        }
        QCOMPARE(fetched, want);
        checkList(45);
        QCOMPARE(common::readCollectionRecord(folder()).size(), 45);
        // The new chapters lose the ad lines the whole-book run removed, in the files and the book.
        checkChapters(45);
        QVERIFY(!QString::fromUtf8(entry(epub, "OEBPS/text/c00045.xhtml")).contains(site::kAdTop));
        // The book is made anew where the whole-book run put it.
        QVERIFY(QString::fromUtf8(entry(epub, "OEBPS/nav.xhtml")).contains(site::chapterTitle(45)));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(site::kBook + ".epub")));

        // The same book again continues its task: nothing is fetched twice, the new chapters
        // lose their ad lines too, and the task stays one.
        const int beforeAgain = int(m_site.requests().size());
        const ProcessResult again = runProgram(QStringLiteral("quillmoss"),
                                               args({"book", m_site.url(site::kTocPath), "--out", m_out.path()}), 300000);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        for (qsizetype i = beforeAgain; i < m_site.requests().size(); ++i) {
            QVERIFY2(m_site.requests().at(i).path.contains("index") || !m_site.requests().at(i).path.startsWith("/b/9527/"),
                     qPrintable(m_site.requests().at(i).path));
        }
        QCOMPARE(TaskFile(m_home.path()).names(), QStringList{site::kBook});
        checkList(45);
        checkChapters(45);

        // Another book's address under the same name is refused, and the task is kept.
        const ProcessResult other = runProgram(QStringLiteral("quillmoss"),
                                               args({"book", m_site.url("/one/index.html"), "--name", site::kBook,
                                                     "--out", m_out.path()}), 300000);
        QVERIFY2(other.exitCode == 2, qPrintable(other.err));
        checkList(45);
    }
};

QTEST_GUILESS_MAIN(TestCliWholeBook)
#include "tst_cli_whole_book.moc"
