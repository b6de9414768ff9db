// The bookshelf's command lines, run as the real program against five books on a local site:
// `update --all` collects every book, `check` counts exactly what the site added, removed and
// turned from a placeholder into the chapter, `update --all --epub` fetches exactly those
// chapters and rebuilds the books, and a book a command-line run holds is shown and skipped.
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "local_http_server.h"
#include "process_run.h"
#include "shelf_site.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using quillmoss::tasks::TaskFile;
using quillmoss::tasks::TaskRecord;

class TestCliBookshelf : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_site;
    QTemporaryDir m_home;
    QTemporaryDir m_books;

    QString folderOf(int k) const { return m_books.filePath(QStringLiteral("b%1").arg(k)); }

    QStringList chapters(int k) const { return shelf_site::chapterFiles(folderOf(k)); }

    QString allText(int k) const { return shelf_site::bookText(folderOf(k)); }

    QStringList args(QStringList a) const { return a << QStringLiteral("--tasks-dir") << m_home.path(); }

    // name -> {collected, found, new} from check's lines, and the lines' notes.
    static QHash<QString, QList<int>> counts(const QString &out, QHash<QString, QString> *notes = nullptr)
    {
        QHash<QString, QList<int>> got;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u'\t');
            got.insert(f.value(0), {f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt()});
            if (notes) {
                notes->insert(f.value(0), f.value(4));
            }
        }
        return got;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(QFileInfo(programPath(QStringLiteral("quillmoss"))).isExecutable());
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("check, unknown book") << QStringList{"check", "书1", "没有这本"};
        QTest::newRow("update --all with a name") << QStringList{"update", "--all", "书1"};
        QTest::newRow("update --all into one folder") << QStringList{"update", "--all", "--out", "/tmp"};
        QTest::newRow("run --all") << QStringList{"run", "书1", "--mode", "one-page", "--all"};
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        TaskRecord r;
        r.name = shelf_site::bookName(1);
        r.startAddress = m_site.url(shelf_site::tocPath(1));
        QVERIFY(TaskFile(m_home.path()).prepend(r.toLine()));
        const ProcessResult got = runProgram(QStringLiteral("quillmoss"), this->args(args));
        QCOMPARE(got.exitCode, 2);
        QCOMPARE(got.errLines().size(), 1);
        QVERIFY(got.out.isEmpty());
    }

    void fiveBooks()
    {
        TaskFile file(m_home.path());
        for (int k = 5; k >= 1; --k) {
            shelf_site::serveBook(m_site, k, {1, 2, 3}, k == 3 ? QSet<int>{2} : QSet<int>{});
            QVERIFY(QDir().mkpath(folderOf(k)));
            QVERIFY(file.prepend(shelf_site::bookTask(m_site, k, folderOf(k)).toLine()));
        }

        // The first update collects every book whole, the placeholder page as the site shows it.
        ProcessResult r = runProgram(QStringLiteral("quillmoss"), args({"update", "--all"}), 300000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(chapters(k).size(), 3);
        }
        QVERIFY(allText(3).contains(shelf_site::placeholderLine()));
        r = runProgram(QStringLiteral("quillmoss"), args({"check"}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(counts(r.out).value(shelf_site::bookName(1)), (QList<int>{3, 3, 0}));
        QCOMPARE(counts(r.out).value(shelf_site::bookName(3)), (QList<int>{2, 3, 1}));

        // The site moves on.
        shelf_site::serveBook(m_site, 1, {1, 2, 3, 4, 5});
        shelf_site::serveBook(m_site, 2, {1, 3, 4});
        shelf_site::serveBook(m_site, 3, {1, 2, 3, 4});
        QHash<QString, int> hits;
        for (int k = 1; k <= 5; ++k) {
            for (int i = 1; i <= 5; ++i) {
                hits.insert(shelf_site::chapterPath(k, i), m_site.hits(shelf_site::chapterPath(k, i)));
            }
        }

        // Book 4 is held by a run whose contents page never comes.
        LocalHttpServer::Response stuck;
        stuck.neverAnswer = true;
        m_site.route(QStringLiteral("/b4/stuck.html"), stuck);
        QProcess holder;
        {
            // The run reads the contents from the task's start address; point it at the stuck page.
            TaskRecord r4 = shelf_site::bookTask(m_site, 4, folderOf(4));
            r4.startAddress = m_site.url(QStringLiteral("/b4/stuck.html"));
            QVERIFY(file.prepend(r4.toLine())); // the newest line of a name wins
        }
        holder.start(programPath(QStringLiteral("quillmoss")), args({"run", "书4", "--mode", "toc"}));
        QVERIFY(holder.waitForStarted(10000));
        QVERIFY(waitUntil([&] { return quillmoss::tasks::TaskLock::heldByOther(file, QStringLiteral("书4")); }, 30000));

        QHash<QString, QString> notes;
        r = runProgram(QStringLiteral("quillmoss"), args({"check"}));
        QCOMPARE(r.exitCode, 0);
        const QHash<QString, QList<int>> got = counts(r.out, &notes);
        QCOMPARE(got.size(), 5);
        QCOMPARE(got.value(shelf_site::bookName(1)), (QList<int>{3, 5, 2}));
        QCOMPARE(got.value(shelf_site::bookName(2)), (QList<int>{3, 3, 1}));
        QCOMPARE(got.value(shelf_site::bookName(3)), (QList<int>{2, 4, 2}));
        QCOMPARE(got.value(shelf_site::bookName(5)), (QList<int>{3, 3, 0}));
        QVERIFY2(notes.value(shelf_site::bookName(2)).contains(QStringLiteral("消失 1 章")), qPrintable(r.out));
        QVERIFY2(notes.value(shelf_site::bookName(3)).contains(QStringLiteral("占位章节 1 章")), qPrintable(r.out));
        QVERIFY2(notes.value(shelf_site::bookName(4)).contains(QStringLiteral("使用中")), qPrintable(r.out));

        r = runProgram(QStringLiteral("quillmoss"), args({"update", "--all", "--epub"}), 300000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        ::kill(pid_t(holder.processId()), SIGKILL);
        holder.waitForFinished(10000);

        // Exactly the new chapters and the placeholder were fetched.
        const QStringList fetched{shelf_site::chapterPath(1, 4), shelf_site::chapterPath(1, 5),
                                  shelf_site::chapterPath(2, 4), shelf_site::chapterPath(3, 2),
                                  shelf_site::chapterPath(3, 4)};
        for (auto it = hits.cbegin(); it != hits.cend(); ++it) {
            QCOMPARE(m_site.hits(it.key()) - it.value(), fetched.contains(it.key()) ? 1 : 0);
        }
        QCOMPARE(chapters(1).size(), 5);
        // The vanished chapter stays in the book.
        QCOMPARE(chapters(2).size(), 4);
        QVERIFY(allText(2).contains(shelf_site::chapterLine(2, 2)));
        QVERIFY(allText(3).contains(shelf_site::chapterLine(3, 2)));
        // The placeholder's file took the chapter: no second copy beside it.
        QCOMPARE(chapters(3).size(), 4);
        QVERIFY(!allText(3).contains(shelf_site::placeholderLine()));
        for (int k = 1; k <= 3; ++k) {
            QVERIFY2(QFileInfo::exists(QDir(folderOf(k)).filePath(shelf_site::bookName(k) + ".epub")), qPrintable(r.err));
        }
        QVERIFY(!QFileInfo::exists(QDir(folderOf(4)).filePath(shelf_site::bookName(4) + ".epub")));
        QVERIFY(!QFileInfo::exists(QDir(folderOf(5)).filePath(shelf_site::bookName(5) + ".epub")));

        // Nothing left to collect but the book that was held.
        r = runProgram(QStringLiteral("quillmoss"), args({"check", "书1", "书2", "书3"}));
        QCOMPARE(r.exitCode, 0);
        for (const QList<int> &c : counts(r.out)) {
            QCOMPARE(c.value(2), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliBookshelf)
#include "tst_cli_bookshelf.moc"
