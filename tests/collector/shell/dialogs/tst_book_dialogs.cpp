// The book dialogs and commands over a real folder: candidates ticked, findings refetched,
// chapters reordered, the book built as a job with progress, the audit at the end of a run.
#include "collector/book/epub_build_job.h"
#include "collector/book/refetch.h"
#include "collector/core/ports.h"
#include "collector/shell/dialogs/audit_report_dialog.h"
#include "collector/shell/dialogs/book_commands.h"
#include "collector/shell/dialogs/epub_dialog.h"
#include "collector/shell/dialogs/repeated_lines_dialog.h"
#include "collector/tasks/url_list.h"
#include "common/app/collection_record.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;

namespace {

void write(const QString &path, const QString &text)
{
    QFile f(path);
    // A failed open ends only this helper, not the calling test, so the test goes on and its later
    // checks on the file fail instead.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Builds a chapter of at least chars characters: a heading line, then paragraph lines added until
// the length reaches chars, so it can overshoot by up to one line.
QString chapter(int n, int chars = 200)
{
    QString s = QString("第%1章 标题\r\n").arg(n);
    while (s.size() < chars) {
        // Each line carries the length so far, so no two paragraph lines of a chapter are alike.
        s += QString("　　第%1章的一段文字，写到第%2个字。\r\n").arg(n).arg(s.size());
    }
    return s;
}

} // namespace

class TestBookDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidatesAreTickedByRule();
    void refetchUnchecksTheSelectedEntries();
    void epubDialogOrdersAndDefaults();
    void epubJobShowsProgressAndEnds();
    void runEndAuditGoesToPanel3();
};

void TestBookDialogs::candidatesAreTickedByRule()
{
    book::RepeatedScan scan;
    scan.files = 40;
    // Only the first candidate starts ticked, which is what the tickedLines check below expects.
    scan.candidates = {{"天才一秒记住本站地址", 40, 40, "1.txt", true}, {"请到 m.x.test 阅读", 1, 1, "9.txt", false}};
    scan.unreadable = {"bad.txt"};
    shell::RepeatedLinesDialog d(scan);
    QCOMPARE(d.table()->rowCount(), 2);
    QCOMPARE(d.table()->item(0, 1)->text(), QString("40"));
    QCOMPARE(d.table()->item(1, 3)->text(), QString("9.txt"));
    QCOMPARE(d.tickedLines(), QSet<QString>{"天才一秒记住本站地址"});
    // Ticking row 1 by hand adds its line to the ticked set.
    d.table()->item(1, 0)->setCheckState(Qt::Checked);
    QCOMPARE(d.tickedLines().size(), 2);
    QVERIFY(d.findChild<QLabel *>("lblUnreadable")->text().contains("bad.txt"));
}

void TestBookDialogs::refetchUnchecksTheSelectedEntries()
{
    tasks::UrlList urls;
    urls.append("http://s.test/1", true);
    urls.append("http://s.test/2", true);
    urls.append("http://s.test/3", true);
    book::AuditReport report;
    report.chapters = 3;
    report.findings = {{book::FindingKind::Short, "1", {"1.txt"}, "短", {"http://s.test/1"}},
                       {book::FindingKind::Gap, "2", {}, "缺", {}},
                       {book::FindingKind::Placeholder, "3", {"3.txt"}, "占位", {"http://s.test/3"}}};
    QStringList asked;
    // The callback gets the addresses of the selected findings and passes them on to
    // uncheckForRefetch over the URL list.
    shell::AuditReportDialog d(report, "/x", [&](const QStringList &a) {
        asked = a;
        return book::uncheckForRefetch(urls, a);
    });
    QCOMPARE(d.table()->rowCount(), 3);
    QCOMPARE(d.table()->item(2, 2)->text(), book::findingKindName(book::FindingKind::Placeholder));
    // selectRow replaces the selection unless the mode allows many rows, so this lets all three
    // rows be selected together.
    d.table()->setSelectionMode(QAbstractItemView::MultiSelection);
    d.table()->selectRow(0);
    d.table()->selectRow(1);
    d.table()->selectRow(2);
    d.refetchSelected();
    // The Gap finding carries no address, so three selected rows give two addresses.
    QCOMPARE(asked, (QStringList{"http://s.test/1", "http://s.test/3"}));
    QVERIFY(!urls.isChecked(0));
    QVERIFY(urls.isChecked(1));
    QVERIFY(!urls.isChecked(2));
    // The label reports two addresses and one problem; of the three selected rows, only the Gap
    // row had no address.
    QVERIFY(d.resultLabel()->text().contains("2个网址"));
    QVERIFY(d.resultLabel()->text().contains("1处问题"));
}

void TestBookDialogs::epubDialogOrdersAndDefaults()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("我的小说");
    QVERIFY(QDir().mkpath(folder));
    shell::EpubDialog d(folder, {"1.txt", "2.txt", "3.txt", "4.txt"});
    // Item 2 is "3.txt": two moves up bring it to the front, and the third move leaves it there.
    d.chapterList()->item(2)->setSelected(true);
    d.moveSelected(-1);
    d.moveSelected(-1);
    d.moveSelected(-1); // already first: stays
    const auto countText = [&d] { return d.findChild<QLabel *>("lblChapters")->text(); };
    QCOMPARE(countText(), QString("章节（4个，按此顺序成书）："));
    d.chapterList()->clearSelection();
    // After the moves, item 3 is still "4.txt", so that is the chapter removed.
    d.chapterList()->item(3)->setSelected(true);
    d.removeSelected();
    QCOMPARE(countText(), QString("章节（3个，按此顺序成书）："));
    const book::EpubRequest r = d.request();
    // The request keeps the list's order and joins each name to the folder path.
    QCOMPARE(r.chapterFiles, (QStringList{folder + "/3.txt", folder + "/1.txt", folder + "/2.txt"}));
    // With no title set, the title is the folder's name, the output file is that title plus
    // ".epub" in the folder, and the language is "zh-CN".
    QCOMPARE(r.title, QString("我的小说"));
    QCOMPARE(r.output, folder + "/我的小说.epub");
    QCOMPARE(r.language, QString("zh-CN"));
}

void TestBookDialogs::epubJobShowsProgressAndEnds()
{
    QTemporaryDir tmp;
    engine::FixedFolder files(tmp.path());
    engine::MemoryStatus status;
    ScriptedPrompter prompter;
    QWidget window;
    // No URL list is passed here; building a book uses only the files, status and prompter.
    shell::BookCommands commands(&window, &files, nullptr, &status, &prompter);
    book::EpubRequest r;
    for (int i = 1; i <= 300; ++i) {
        r.chapterFiles.append(tmp.filePath(QString("%1.txt").arg(i)));
        write(r.chapterFiles.last(), chapter(i));
    }
    r.title = "书";
    r.output = tmp.filePath("书.epub");
    QSignalSpy done(&commands, &shell::BookCommands::epubFinished);
    commands.startEpubJob(r);
    // The checks right after startEpubJob run before the job's end is delivered, so the build is
    // still going and the progress bar shows.
    QVERIFY(commands.isBuilding());
    QVERIFY(status.progressVisible);
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(!status.progressVisible);
    QVERIFY(QFile::exists(r.output));
    // The progress maximum is the chapter count, 300 here.
    QCOMPARE(status.progressMaximum, 300);
    QVERIFY(prompter.messages.last().contains("共300章"));
    QVERIFY(!commands.isBuilding());
}

void TestBookDialogs::runEndAuditGoesToPanel3()
{
    QTemporaryDir tmp;
    engine::FixedFolder files(tmp.path());
    engine::MemoryStatus status;
    ScriptedPrompter prompter;
    tasks::UrlList urls;
    QWidget window;
    shell::BookCommands commands(&window, &files, &urls, &status, &prompter);
    // Written before runStarted, so the audit leaves it out and counts 4 chapters, not 5.
    write(tmp.filePath("old.txt"), chapter(100)); // saved before the run: not its business
    commands.runStarted();
    // Chapter 3 is never written, and chapter 5 holds only its heading and "正在加载".
    for (int n : {1, 2, 4, 5}) {
        const QString path = tmp.filePath(QString("%1.txt").arg(n));
        write(path, n == 5 ? QString("第5章\r\n正在加载") : chapter(n, 600));
        // Each file is entered in the collection record with its address.
        QVERIFY(common::recordSavedFile(path, "逐页采集模式", QString("http://s.test/%1").arg(n)));
    }
    QSignalSpy checked(&commands, &shell::BookCommands::runChecked);
    commands.runEnded(false);
    // The run's end does not wait for the audit: its findings come from its own thread.
    QVERIFY(status.panel(3).isEmpty());
    QVERIFY(checked.wait(10000));
    QCOMPARE(status.panel(3), QString("章节检查：发现2处问题"));
    QCOMPARE(commands.lastRunReport().chapters, 4);
}

QTEST_MAIN(TestBookDialogs)
#include "tst_book_dialogs.moc"
