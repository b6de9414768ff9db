// quillmoss's command line, run as the real program against a local site: every mode of
// `run`, `update` picking up new chapters, the exit codes of bad input, and a stop signal in
// the middle of a run.
#include "collector/tasks/task_commands.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "local_http_server.h"
#include "novel_site.h"
#include "process_run.h"
#include "test_doubles.h"
#include "user_folders.h"

#include <QDir>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using quillmoss::tasks::TaskFile;
using quillmoss::tasks::TaskRecord;
using quillmoss::tasks::UrlEntry;

namespace {

// A tiny PNG (1 x 1).
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

} // namespace

// Runs the built quillmoss program as a child process against m_site, an in-process HTTP server.
// Each case serves pages, writes a task into m_home, runs the program with common() arguments,
// then checks the exit code, stderr, the files in m_out, the site's hit counts and the task's
// check marks read back from the task file.
class TestCliQuillmoss : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every case. Hit counts are always compared
    // against a count taken before the run, so hits left by earlier cases do not matter.
    LocalHttpServer m_site;
    QTemporaryDir m_home; // the task file's folder
    QTemporaryDir m_out;

    QString url(const QString &path) const { return m_site.url(path); }

    // Every task gets the markers 本章开始 and 本章结束, which the hand-written pages in this file wrap
    // their text in. The URL list is written only when there are URLs. A check mark missing from
    // checks defaults to false through value(i, false): three URLs with checks {true} give {true,
    // false, false}.
    void writeTask(const QString &name, const QString &start, const QString &filter, const QString &next,
                   const QStringList &urls, const QList<bool> &checks = {})
    {
        TaskFile file(m_home.path());
        TaskRecord r;
        r.name = name;
        r.startAddress = start;
        r.linkFilter = filter;
        r.nextPageName = next;
        r.textStartMarker = QStringLiteral("本章开始");
        r.textEndMarker = QStringLiteral("本章结束");
        QVERIFY(file.prepend(r.toLine()));
        QList<UrlEntry> entries;
        for (int i = 0; i < urls.size(); ++i) {
            entries.append({urls[i], checks.value(i, false), QString()});
        }
        if (!entries.isEmpty()) {
            QVERIFY(file.writeUrls(name, entries, true));
        }
    }

    // value_or turns a list that cannot be read into an empty one, so a size comparison fails
    // instead of dereferencing nothing.
    QList<UrlEntry> taskUrls(const QString &name) const
    {
        return TaskFile(m_home.path()).readUrls(name).value_or(QList<UrlEntry>());
    }

    // Names are sorted with QDir::Name, so the expected lists in the cases are written in name
    // order, for example 第1章.txt before 第2章.txt. The pattern narrows the listing, for example to
    // *.epub.
    QStringList saved(const QString &pattern = QStringLiteral("*")) const
    {
        return withoutRecord(QDir(m_out.path()).entryList({pattern}, QDir::Files, QDir::Name));
    }

    QString readSaved(const QString &name) const
    {
        QFile f(m_out.filePath(name));
        // Collected text is written in the ANSI code page.
        QStringDecoder gbk("GB18030");
        // A file that cannot be opened reads as an empty string, so a following contains() check
        // fails rather than aborting the case.
        return f.open(QIODevice::ReadOnly) ? QString(gbk.decode(f.readAll())) : QString();
    }

    // The collection settings as the window saves them, beside the tasks.
    void writePolicy(const QList<QPair<QString, int>> &values) const
    {
        // The program reads this file from its --tasks-dir, so the settings apply only to runs
        // pointed at m_home. Values go under the "collection/" group, for example
        // collection/retries.
        QSettings ini(QDir(m_home.path()).filePath(QStringLiteral("采集设置.ini")), QSettings::IniFormat);
        for (const auto &[key, value] : values) {
            ini.setValue(QStringLiteral("collection/") + key, value);
        }
        // Writes the file to disk now, before runProgram starts the child that reads it.
        ini.sync();
    }

    // Each run reads its tasks from m_home and saves into m_out. helpAndTasks builds its arguments
    // without this because --help and `tasks` need no save folder.
    QStringList common(const QStringList &args) const
    {
        return args + QStringList{QStringLiteral("--tasks-dir"), m_home.path(), QStringLiteral("--out"), m_out.path()};
    }

private Q_SLOTS:
    // Fails the whole suite at once if the server cannot listen or the program has not been built.
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(QFileInfo(programPath(QStringLiteral("quillmoss"))).isExecutable());
    }

    // QTest calls init before every test function and before every data row.
    void init()
    {
        // A fresh task folder and save folder for every case.
        m_home.~QTemporaryDir();
        new (&m_home) QTemporaryDir;
        m_out.~QTemporaryDir();
        new (&m_out) QTemporaryDir;
    }

    void badInput_data()
    {
        // Every row expects exit code 2. The code column keeps the expectation per row.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
        QTest::newRow("run without mode") << QStringList{"run", "书"} << 2;
        QTest::newRow("unknown mode") << QStringList{"run", "书", "--mode", "all"} << 2;
        QTest::newRow("update in a list-less mode") << QStringList{"update", "书", "--mode", "tables"} << 2;
        QTest::newRow("unknown option") << QStringList{"run", "书", "--mode", "one-page", "--fast"} << 2;
        QTest::newRow("bad naming") << QStringList{"run", "书", "--mode", "one-page", "--name", "date"} << 2;
        QTest::newRow("two tasks") << QStringList{"update", "书", "另一本"} << 2;
        QTest::newRow("unknown task") << QStringList{"run", "没有这本", "--mode", "one-page"} << 2;
        QTest::newRow("unknown task, update") << QStringList{"update", "没有这本"} << 2;
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // The task 书 exists, so a row such as "run without mode" fails on its arguments, not on a
        // missing task. The "unknown task" rows fail only because their name differs.
        writeTask(QStringLiteral("书"), url("/serial/index.html"), "/serial/c", QString(), {});
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"), common(args));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, code);
        // Bad input must produce exactly one line on stderr, prefixed with the program name, and
        // nothing on stdout.
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("quillmoss: ")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void helpAndTasks()
    {
        for (const QStringList &args : {QStringList{"--help"}, QStringList{"tasks", "--help"},
                                        QStringList{"run", "--help"}, QStringList{"update", "--help"}}) {
            const ProcessResult r = runProgram(QStringLiteral("quillmoss"), args);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.contains(QStringLiteral("用法：quillmoss")), qPrintable(args.join(u' ')));
        }
        // 甲 has three entries, two of them checked (true, false, true), so its listing line reads
        // 3 and 2. 乙 has no list, so its line reads 0 and 0.
        writeTask(QStringLiteral("甲"), url("/a.html"), "", "", {"http://x/1", "http://x/2", "http://x/3"},
                  {true, false, true});
        writeTask(QStringLiteral("乙"), url("/b.html"), "", "", {});
        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), {"tasks", "--tasks-dir", m_home.path()});
        QCOMPARE(r.exitCode, 0);
        // 乙 was written after 甲 and is listed first. Each line holds the name, the entry count,
        // the checked count and the start address, separated by tabs.
        QCOMPARE(r.out, QStringLiteral("乙\t0\t0\t%1\n甲\t3\t2\t%2\n").arg(url("/b.html"), url("/a.html")));
    }

    // Every mode through the same handlers as the window, the check marks written back.
    void runEveryMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("extra");
        // files, entries and checked describe the state after the run. An empty file list means
        // the mode saves nothing.
        QTest::addColumn<QStringList>("files");      // saved, in name order
        QTest::addColumn<int>("entries");            // in the task's list afterwards
        QTest::addColumn<int>("checked");

        // The three chapter addresses serve as the starting list for the modes driven by a URL
        // list.
        const QStringList chapters{url(novel_site::serialPath(1)), url(novel_site::serialPath(2)),
                                   url(novel_site::serialPath(3))};
        // toc starts from the index page with an empty list. It fills the list with three entries
        // but checks none, because it saves no chapter.
        QTest::newRow("toc") << "toc" << url("/serial/index.html") << "" << QStringList() << QStringList()
                             << QStringList() << 3 << 0;
        // Each chapter goes to its own file, named by its title. The one-page check further down
        // reads the second file for chapter text and for the absence of 乱.
        QTest::newRow("one-page") << "one-page" << "" << "" << chapters << QStringList{"--junk"}
                                  << QStringList{"第1章.txt", "第2章.txt", "第3章.txt"} << 3 << 3;
        // Starts from chapter 1 alone and follows the 下一页 link into one file. The name is not
        // fixed, hence "*", and the single entry ends up checked.
        QTest::newRow("multi-page") << "multi-page" << "" << "下一页" << chapters.mid(0, 1) << QStringList{"--junk"}
                                    << QStringList{"*"} << 1 << 1;
        QTest::newRow("professional") << "professional" << "" << "" << chapters << QStringList{"--name", "number"}
                                      << QStringList{"1.txt", "2.txt", "3.txt"} << 3 << 3;
        // Starts with an empty list at chapter 1 and follows 下一页. The list afterwards holds the
        // three pages it visited, all checked.
        QTest::newRow("page-by-page") << "page-by-page" << chapters.first() << "下一页" << QStringList()
                                      << QStringList{"--junk"} << QStringList{"第1章.txt", "第2章.txt", "第3章.txt"}
                                      << 3 << 3;
        // The table page is gb2312 and gives two files, one .csv and one .txt. The task's list
        // stays empty.
        QTest::newRow("tables") << "tables" << url("/table.html") << "" << QStringList() << QStringList()
                                << QStringList{"table1.csv", "table1.txt"} << 0 << 0;
        QTest::newRow("images") << "images" << "" << "" << QStringList{url("/pics.html")} << QStringList()
                                << QStringList{"dot.png"} << 1 << 1;
        // Plain downloads keep the file name from the URL, for example /files/a.bin becomes a.bin.
        QTest::newRow("files") << "files" << "" << "" << QStringList{url("/files/a.bin"), url("/files/b.bin")}
                               << QStringList() << QStringList{"a.bin", "b.bin"} << 2 << 2;
    }
    void runEveryMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, start);
        QFETCH(QString, next);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, files);
        QFETCH(int, entries);
        QFETCH(int, checked);

        // Serves the pages of every row. Each row uses only some of them.
        novel_site::serveSerial(m_site, 3);
        m_site.page("/table.html", novel_site::gbk(QStringLiteral(
                                       "<html><head><meta charset=\"gb2312\"><title>价目表</title></head><body>"
                                       "<table><tr><td>品名</td><td>价格</td></tr><tr><td>茶</td><td>12</td></tr>"
                                       "</table></body></html>")));
        m_site.page("/pics.html", "<html><head><title>pics</title></head><body><img src=\"/img/dot.png\"></body></html>");
        m_site.page("/img/dot.png", kPng, "image/png");
        m_site.page("/files/a.bin", "AAAA", "application/octet-stream");
        m_site.page("/files/b.bin", "BBBBBB", "application/octet-stream");

        // The link filter /serial/c is needed only by toc, which picks the chapter links out of
        // the index page.
        writeTask(QStringLiteral("书"), start, mode == QLatin1String("toc") ? "/serial/c" : "", next, urls);
        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), common(QStringList{"run", "书", "--mode", mode} + extra));
        QVERIFY2(r.finished, qPrintable(r.err));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // "*": one file whatever its name (the naming rule picks the last page's title).
        if (files == QStringList{"*"}) {
            QCOMPARE(saved().size(), 1);
            files = saved();
        } else {
            QCOMPARE(saved(), files);
        }

        const QList<UrlEntry> after = taskUrls(QStringLiteral("书"));
        QCOMPARE(after.size(), entries);
        QCOMPARE(int(std::count_if(after.begin(), after.end(), [](const UrlEntry &e) { return e.checked; })), checked);

        if (mode == QLatin1String("toc")) {
            QCOMPARE(after.first().url, url(novel_site::serialPath(1)));
        } else if (mode == QLatin1String("multi-page")) {
            const QString text = readSaved(files.first());
            QVERIFY(text.contains(QStringLiteral("第1章的第一行")) && text.contains(QStringLiteral("第3章的第二行")));
        } else if (mode == QLatin1String("one-page")) {
            // files is in name order, so index 1 is 第2章.txt.
            const QString text = readSaved(files.at(1));
            QVERIFY2(text.contains(QStringLiteral("第2章的第一行")), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("乱")));
        }
    }

    // A serial grows by three chapters; update collects exactly those three.
    void updateCollectsOnlyNewChapters()
    {
        // The first update finds three chapters, so three files are saved.
        novel_site::serveSerial(m_site, 6, 3);
        writeTask(QStringLiteral("连载"), url("/serial/index.html"), "/serial/c", QString(), {});
        ProcessResult r = runProgram(QStringLiteral("quillmoss"), common({"update", "连载"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(saved().size(), 3);

        // The contents page now lists all six chapters.
        novel_site::serveSerialToc(m_site, 6);
        const int hitsBefore = m_site.hits(novel_site::serialPath(1));
        r = runProgram(QStringLiteral("quillmoss"), common({"update", "连载"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(saved(), (QStringList{"第1章.txt", "第2章.txt", "第3章.txt", "第4章.txt", "第5章.txt", "第6章.txt"}));
        // The update must not fetch chapter 1 again. Chapter 4 had never been requested, so its
        // count goes from 0 to exactly 1.
        QCOMPARE(m_site.hits(novel_site::serialPath(1)), hitsBefore);
        QCOMPARE(m_site.hits(novel_site::serialPath(4)), 1);
        const QList<UrlEntry> after = taskUrls(QStringLiteral("连载"));
        QCOMPARE(after.size(), 6);
        QVERIFY(std::all_of(after.begin(), after.end(), [](const UrlEntry &e) { return e.checked; }));

        // Nothing new: nothing collected, still a success; --epub builds the book anew.
        r = runProgram(QStringLiteral("quillmoss"), common({"update", "连载", "--epub"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // With nothing new, the third update still exits 0 and leaves the six text files. --epub
        // adds one book named after the task.
        QCOMPARE(saved("*.txt").size(), 6);
        QCOMPARE(saved("*.epub"), QStringList{"连载.epub"});
    }

    // A run that starts on an unchecked entry leaves the checked ones and their files alone:
    // one old failure must not make a nightly update fetch the whole book again.
    void checkedChaptersStayUntouched_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("run professional") << QStringList{"run", "书", "--mode", "professional"};
        QTest::newRow("update professional") << QStringList{"update", "书", "--mode", "professional"};
        QTest::newRow("update one-page") << QStringList{"update", "书"};
    }
    // The list has chapters 1 and 3 checked, and their files already exist with edited text. Only
    // chapter 2 is unchecked.
    void checkedChaptersStayUntouched()
    {
        QFETCH(QStringList, args);
        novel_site::serveSerial(m_site, 3);
        writeTask(QStringLiteral("书"), url("/serial/index.html"), "/serial/c", QString(),
                  {url(novel_site::serialPath(1)), url(novel_site::serialPath(2)), url(novel_site::serialPath(3))},
                  {true, false, true});
        // The collected chapters as an earlier run and a tidy-up left them.
        for (const QString &name : {QStringLiteral("第1章.txt"), QStringLiteral("第3章.txt")}) {
            QFile f(m_out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(novel_site::gbk(QStringLiteral("整理过的") + name + QStringLiteral("\r\n")));
        }
        // Takes a snapshot of the hit counts of the three chapter pages, in list order.
        const auto hits = [this] {
            return QList<int>{m_site.hits(novel_site::serialPath(1)), m_site.hits(novel_site::serialPath(2)),
                              m_site.hits(novel_site::serialPath(3))};
        };
        const QList<int> before = hits();
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"), common(args));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Only chapter 2 is fetched: before {a, b, c} becomes {a, b + 1, c}.
        QCOMPARE(hits(), (QList<int>{before[0], before[1] + 1, before[2]}));
        QCOMPARE(saved(), (QStringList{"第1章.txt", "第2章.txt", "第3章.txt"}));
        // The edited files keep their exact content, so the run neither rewrote nor re-fetched
        // them.
        QCOMPARE(readSaved("第1章.txt"), QStringLiteral("整理过的第1章.txt\r\n"));
        QCOMPARE(readSaved("第3章.txt"), QStringLiteral("整理过的第3章.txt\r\n"));
        QVERIFY(readSaved("第2章.txt").contains(QStringLiteral("雪落无声")));
        const QList<UrlEntry> after = taskUrls(QStringLiteral("书"));
        // After the run every entry is checked, including the one just collected.
        QVERIFY(std::all_of(after.begin(), after.end(), [](const UrlEntry &e) { return e.checked; }));
    }

    // A page whose name is already taken by another entry's file gets a file of its own.
    void otherFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("professional") << "professional";
        QTest::newRow("one-page") << "one-page";
    }
    void otherFilesAreNeverReplaced()
    {
        QFETCH(QString, mode);
        // Both pages carry the site's name as their title.
        for (int i = 1; i <= 2; ++i) {
            // Both pages carry the title 小说网, so naming by title makes them clash.
            novel_site::serve(m_site, {QStringLiteral("/same/%1.html").arg(i), QStringLiteral("小说网"),
                                       {QStringLiteral("第%1页的正文。").arg(i), QStringLiteral("第二行。")}, QString()});
        }
        // Entry 1 is checked and its file 小说网.txt already exists with edited text. Entry 2 is not
        // checked.
        writeTask(QStringLiteral("书"), QString(), QString(), QString(), {url("/same/1.html"), url("/same/2.html")},
                  {true, false});
        QFile kept(m_out.filePath(QStringLiteral("小说网.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(novel_site::gbk(QStringLiteral("第1页，整理过\r\n")));
        kept.close();

        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), common({"run", "书", "--mode", mode, "--name", "title"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Entry 2 gets a numbered name: 小说网 is taken, so it is saved as 小说网1.txt and the edited
        // file is left as it was.
        QCOMPARE(saved(), (QStringList{"小说网.txt", "小说网1.txt"}));
        QCOMPARE(readSaved("小说网.txt"), QStringLiteral("第1页，整理过\r\n"));
        QVERIFY(readSaved("小说网1.txt").contains(QStringLiteral("的正文")));
        QVERIFY(readSaved("小说网1.txt").contains(QStringLiteral("第2页")));
    }

    // A chapter collected again (a placeholder fetched once more) replaces its own file, under
    // its earlier name, instead of adding a second copy at the end of the book.
    void chapterCollectedAgainReplacesItsFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("professional") << "professional";
        QTest::newRow("one-page") << "one-page";
        QTest::newRow("multi-page") << "multi-page";
    }
    void chapterCollectedAgainReplacesItsFile()
    {
        QFETCH(QString, mode);
        // Replaces chapter 1's page with the given title and one line of text.
        const auto serveFirst = [this](const QString &title, const QString &line) {
            novel_site::serve(m_site, {novel_site::serialPath(1), title, {line}, QString()});
        };
        // The first run saves chapter 1 under the placeholder title, as 章节不存在.txt.
        serveFirst(QStringLiteral("章节不存在"), QStringLiteral("本章暂缺。"));
        m_site.page(novel_site::serialPath(2), novel_site::gbk(novel_site::chapterHtml(
                                                    {novel_site::serialPath(2), novel_site::serialTitle(2),
                                                     {QStringLiteral("第2章的正文。")}, QString()})));
        const QStringList urls{url(novel_site::serialPath(1)), url(novel_site::serialPath(2))};
        writeTask(QStringLiteral("书"), QString(), QString(), QStringLiteral("下一页"), urls);
        const QStringList args{"run", "书", "--mode", mode, "--name", "title"};
        ProcessResult r = runProgram(QStringLiteral("quillmoss"), common(args));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(saved(), (QStringList{"章节不存在.txt", "第2章.txt"}));

        // The site now serves the chapter; the entry is unchecked to fetch it again.
        serveFirst(QStringLiteral("第1章"), QStringLiteral("第1章的真正文。"));
        // Entry 1 is unchecked so the next run fetches it again. Entry 2 stays checked.
        QVERIFY(TaskFile(m_home.path()).writeUrls(QStringLiteral("书"), {{urls[0], false, QString()}, {urls[1], true, QString()}}, true));
        r = runProgram(QStringLiteral("quillmoss"), common(args));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Still two files: the real chapter went into 章节不存在.txt, the name chosen the first time,
        // not into a new 第1章.txt.
        QCOMPARE(saved(), (QStringList{"章节不存在.txt", "第2章.txt"}));
        QVERIFY(readSaved("章节不存在.txt").contains(QStringLiteral("真正文")));
        QVERIFY(readSaved("第2章.txt").contains(QStringLiteral("的正文")));
    }

    // A page read but not saved (no text found, a name the file system refuses) leaves its entry
    // unchecked, and the run ends with 1.
    void unsavedPagesStayUnchecked_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        // This name is one the file system refuses, so the page is read but cannot be saved.
        const QString longTitle = QString(100, QChar(0x7AE0)); // 300 bytes as a file name
        QTest::newRow("one-page, no text") << "one-page" << "第1章" << "";
        QTest::newRow("one-page, name too long") << "one-page" << longTitle << "正文。";
        QTest::newRow("multi-page, no text") << "multi-page" << "第1章" << "";
        QTest::newRow("multi-page, name too long") << "multi-page" << longTitle << "正文。";
    }
    void unsavedPagesStayUnchecked()
    {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        QFETCH(QString, line);
        novel_site::serve(m_site, {QStringLiteral("/bad.html"), title,
                                   line.isEmpty() ? QStringList() : QStringList{line}, QString()});
        // The second entry is a normal chapter. Its file and check mark show that the run goes on
        // past the page it could not save.
        novel_site::serveSerialChapter(m_site, 1, 1);
        writeTask(QStringLiteral("书"), QString(), QString(), QStringLiteral("下一页"),
                  {url("/bad.html"), url(novel_site::serialPath(1))});
        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), common({"run", "书", "--mode", mode, "--name", "title"}));
        // The unsaved page makes the exit code 1, even though the other entry succeeded.
        QVERIFY2(r.exitCode == 1, qPrintable(r.err));
        const QList<UrlEntry> after = taskUrls(QStringLiteral("书"));
        QCOMPARE(QList<bool>({after[0].checked, after[1].checked}), QList<bool>({false, true}));
        QCOMPARE(saved(), QStringList{"第1章.txt"});
    }

    // A contents page that cannot be read ends the run with 1; update then collects nothing
    // and leaves the book as it was.
    void unreadableContentsExitOne_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("/missing.html");
        // refusedUrl returns a complete address, so writeTask below uses it as it is instead of
        // putting it after the site's base URL.
        const QString refused = LocalHttpServer::refusedUrl(QStringLiteral("/index.html"));
        const QString check = QStringLiteral("/check.html");
        QTest::newRow("toc, 404") << QStringList{"run", "书", "--mode", "toc"} << missing << "目录未能读取";
        QTest::newRow("toc, verification") << QStringList{"run", "书", "--mode", "toc"} << check << "网站要求验证";
        QTest::newRow("update, 404") << QStringList{"update", "书", "--epub"} << missing << "目录未能读取";
        QTest::newRow("update, refused") << QStringList{"update", "书", "--epub"} << refused << "目录未能读取";
        QTest::newRow("update, verification") << QStringList{"update", "书", "--epub"} << check << "网站要求验证";
        // In page-by-page mode the start address is the first page itself, so the reported error
        // is the page's own HTTP status.
        QTest::newRow("page-by-page, 404") << QStringList{"run", "书", "--mode", "page-by-page"} << missing
                                           << "服务器返回 HTTP 404";
        QTest::newRow("page-by-page, refused") << QStringList{"run", "书", "--mode", "page-by-page"} << refused
                                               << "失败 1 个";
        QTest::newRow("page-by-page, verification") << QStringList{"run", "书", "--mode", "page-by-page"} << check
                                                    << "网站要求验证";
    }
    void unreadableContentsExitOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, start);
        QFETCH(QString, message);
        // A 403 page with a captcha prompt. The run must report it as the site asking for
        // verification, not as an ordinary read failure.
        LocalHttpServer::Response wall;
        wall.status = 403;
        wall.contentType = "text/html; charset=utf-8";
        wall.body = QStringLiteral("<html><body>请输入验证码后继续访问</body></html>").toUtf8();
        m_site.route(QStringLiteral("/check.html"), wall);
        novel_site::serveSerial(m_site, 1);
        // No retries, so every failure shows on the first request.
        writePolicy({{"retries", 0}});
        // A book collected earlier, with its chapter still to be fetched again.
        writeTask(QStringLiteral("书"), start.startsWith(u'/') ? url(start) : start, "/serial/c", QString(),
                  {url(novel_site::serialPath(1))});
        const int chapterHits = m_site.hits(novel_site::serialPath(1));
        // The list holds one chapter still to be fetched. The run must stop at the contents page
        // without fetching that chapter.
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"), common(args));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(m_site.hits(novel_site::serialPath(1)), chapterHits);
        // Nothing is saved, not even the epub that --epub asks for.
        QCOMPARE(saved(), QStringList());
    }

    // The collection settings the user saved apply to a run: no retries here, so a failing
    // page is asked for once.
    void savedCollectionSettingsApply_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("professional") << "professional";
        QTest::newRow("one-page") << "one-page";
    }
    void savedCollectionSettingsApply()
    {
        QFETCH(QString, mode);
        // A 503 response is the kind of failure that retries would repeat.
        LocalHttpServer::Response busy;
        busy.status = 503;
        busy.body = "busy";
        m_site.route(QStringLiteral("/busy.html"), busy);
        writeTask(QStringLiteral("书"), QString(), QString(), QString(), {url("/busy.html")});
        writePolicy({{"retries", 0}});
        const int hitsBefore = m_site.hits(QStringLiteral("/busy.html"));
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"), common({"run", "书", "--mode", mode}));
        QCOMPARE(r.exitCode, 1);
        // With retries set to 0 in the saved settings, the page is requested exactly once in each
        // mode.
        QCOMPARE(m_site.hits(QStringLiteral("/busy.html")) - hitsBefore, 1);
    }

    // Retries of one entry that together take longer than --timeout are no stall: each try
    // is a sign of life, and the back-off before it is waited out.
    void retriesOutlastTheStallLimit()
    {
        int tries = 0;
        // Tries 1 and 2 get 503 and try 3 gets 200: exactly three requests. Every other path gets
        // 404. tries is captured by reference, so the count taken in the server can be checked
        // after the run.
        m_site.setFallback([&tries](const LocalHttpServer::Request &req) {
            LocalHttpServer::Response out;
            out.status = 404;
            if (req.path == QLatin1String("/flaky.html")) {
                ++tries;
                out.status = tries < 3 ? 503 : 200;
                out.contentType = "text/html; charset=utf-8";
                out.body = QStringLiteral("<html><head><title>第1章</title></head><body>本章开始终于来了本章结束"
                                          "</body></html>").toUtf8();
            }
            return out;
        });
        writeTask(QStringLiteral("书"), QString(), QString(), QString(), {url("/flaky.html")});
        // One try may take 6 s at most; the two back-offs alone take 10 s.
        writePolicy({{"pageTimeout", 1}, {"settleLimit", 0}});
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"),
                                           common({"run", "书", "--mode", "professional", "--timeout", "3"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // A stall limit of 3 seconds is shorter than the waits between tries, yet the entry still
        // succeeds on its third try.
        QCOMPARE(tries, 3);
        QCOMPARE(saved(), QStringList{"第1章.txt"});
    }

    // A lock that cannot be made is no run holding the task: say what failed, exit 1.
    void lockFileThatCannotBeMade()
    {
        const QString name(90, QChar(0x4E66)); // "<name>.lock" is longer than a file name may be
        writeTask(name, url("/serial/index.html"), "/serial/c", QString(), {});
        // The task exists, but its lock file cannot be created.
        const ProcessResult r = runProgram(QStringLiteral("quillmoss"), common({"run", name, "--mode", "toc"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("无法创建任务锁文件")), qPrintable(r.err));
        // The error must not claim that another command-line run holds the task.
        QVERIFY(!r.err.contains(QStringLiteral("正在被命令行采集使用")));
    }

    // Entries that cannot be collected stay unchecked and make the exit code 1.
    void failedEntriesExitOne()
    {
        novel_site::serveSerial(m_site, 2);
        // The middle address gives 404. The check marks true, false, true show that the run went
        // on to the third entry after the failure.
        writeTask(QStringLiteral("书"), QString(), QString(), QString(),
                  {url(novel_site::serialPath(1)), url("/missing.html"), url(novel_site::serialPath(2))});
        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), common({"run", "书", "--mode", "professional"}));
        QCOMPARE(r.exitCode, 1);
        const QList<UrlEntry> after = taskUrls(QStringLiteral("书"));
        QCOMPARE(QList<bool>({after[0].checked, after[1].checked, after[2].checked}), QList<bool>({true, false, true}));
    }

    // A run carries the logins of the window's browser, and keeps what it is told for itself.
    void runCarriesTheWindowsLogin()
    {
        // The member page returns 200 only when the request carries the cookie login=abc123, and
        // 403 otherwise. It also sets a cookie seen=1.
        m_site.setFallback([](const LocalHttpServer::Request &r) {
            LocalHttpServer::Response out;
            out.status = 404;
            if (r.path == QLatin1String("/member/1.html")) {
                const bool member = r.headers.value("cookie").contains("login=abc123");
                out.status = member ? 200 : 403;
                out.contentType = "text/html; charset=utf-8";
                out.body = member ? QStringLiteral("<html><head><title>会员</title></head><body>本章开始会员章节本章结束"
                                                   "</body></html>").toUtf8()
                                  : QByteArray("forbidden");
                out.headers = {{"Set-Cookie", "seen=1; Max-Age=600; Path=/"}};
            }
            return out;
        });
        // Stores login=abc123 as the saved login of the window's browser before the run starts.
        SavedLogin login(QStringLiteral("quillmoss"), "login=abc123; Max-Age=3600; Path=/; HttpOnly");
        writeTask(QStringLiteral("书"), QString(), QString(), QString(), {url("/member/1.html")});
        const ProcessResult r =
            runProgram(QStringLiteral("quillmoss"), common({"run", "书", "--mode", "professional", "--name", "number"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(saved(), QStringList{"1.txt"});
        QVERIFY(readSaved("1.txt").contains(QStringLiteral("会员章节")));
        // After the run the stored login still holds abc123 but not seen, so a cookie set during
        // the run is not written back to the window's store.
        QVERIFY(login.saved().contains("abc123"));
        QVERIFY(!login.saved().contains("seen"));
    }

    // A run holds its task: a second run exits 3, the window refuses to save the task, and a
    // stop signal ends the run after the entry under way with the task matching the files.
    void lockAndStopSignal()
    {
        // Forty chapters, each answered after 150 ms, so the run lasts several seconds. That
        // leaves time to act in the middle of it.
        const int count = 40;
        novel_site::serveSerial(m_site, count);
        QStringList urls;
        for (int i = 1; i <= count; ++i) {
            urls.append(url(novel_site::serialPath(i)));
            LocalHttpServer::Response slow;
            slow.body = novel_site::gbk(novel_site::chapterHtml({novel_site::serialPath(i), novel_site::serialTitle(i),
                                                                  {QStringLiteral("第%1章正文。").arg(i)}, QString()}));
            slow.delayMs = 150;
            // Registered after serveSerial, so these delayed copies are the pages served.
            m_site.route(novel_site::serialPath(i), slow);
        }
        writeTask(QStringLiteral("长篇"), QString(), QString(), QString(), urls);

        QProcess first;
        first.start(programPath(QStringLiteral("quillmoss")), common({"run", "长篇", "--mode", "one-page"}));
        QVERIFY(first.waitForStarted(10000));
        // Wait for some entries to be saved (one progress line each off a terminal).
        QByteArray err;
        // Reads stderr until at least four lines have arrived, waiting up to 60 s for each new
        // chunk of output.
        while (err.count('\n') < 4) {
            QSignalSpy more(&first, &QProcess::readyReadStandardError);
            QVERIFY2(more.wait(60000), err.constData());
            err += first.readAllStandardError();
        }

        const ProcessResult second =
            runProgram(QStringLiteral("quillmoss"), common({"update", "长篇"}));
        // A second run on the same task exits 3 and prints a single line.
        QCOMPARE(second.exitCode, 3);
        QCOMPARE(second.errLines().size(), 1);

        // The scripted prompter answers the name 长篇 when the window asks which task to save.
        ScriptedPrompter prompter;
        prompter.inputs.append(QStringLiteral("长篇"));
        quillmoss::tasks::TaskCommands window(quillmoss::tasks::TaskPorts{m_home.path(), nullptr, &prompter});
        // The window refuses to save a task a command-line run holds, and tells the user with
        // heldMessage.
        QCOMPARE(window.saveTask(), quillmoss::tasks::TaskCommands::SaveResult::Refused);
        QCOMPARE(prompter.messages.last(), quillmoss::tasks::TaskLock::heldMessage(QStringLiteral("长篇")));

        ::kill(pid_t(first.processId()), SIGINT);
        const ProcessResult r = collect(first, 60000);
        // SIGINT ends the run with exit code 130, the shell's 128 plus signal 2.
        QCOMPARE(r.exitCode, 130);

        const QList<UrlEntry> after = taskUrls(QStringLiteral("长篇"));
        QStringList checkedTitles;
        // Builds the expected file names from the checked entries: entry i is saved as
        // serialTitle(i + 1) + ".txt".
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].checked) {
                checkedTitles.append(novel_site::serialTitle(i + 1) + QStringLiteral(".txt"));
            }
        }
        QStringList files = saved();
        std::sort(files.begin(), files.end());
        std::sort(checkedTitles.begin(), checkedTitles.end());
        // At least three files but fewer than forty, so the run stopped partway. Equal sorted
        // lists mean every saved file is checked and every checked entry has its file.
        QVERIFY(files.size() >= 3 && files.size() < count);
        QCOMPARE(files, checkedTitles);
        // Stopping the run removes its lock file, so the task is free again.
        QVERIFY(!QFileInfo::exists(quillmoss::tasks::TaskLock::pathFor(TaskFile(m_home.path()), QStringLiteral("长篇"))));
    }
};

// Runs the tests with an event loop but no GUI. The event loop lets QSignalSpy::wait and the local
// server work.
QTEST_GUILESS_MAIN(TestCliQuillmoss)
#include "tst_cli_quillmoss.moc"
