/*
 * Tests the file commands that act on the folder listing: merge, reflow, split by chapter keyword,
 * rename and delete of the selection, statistics, the file-type prompt and the text and image name
 * checks. Each command talks only through a ScriptedPrompter, which hands out queued answers and
 * inputs and records the messages, titles and initial values it was shown. Most commands return a
 * BatchJob, or null when declined or when there is nothing to do. The job does its work step by
 * step in the event loop after start(), ending with the finished signal, or all at once through
 * runToEnd().
 */
#include "collector/core/ports.h"
#include "collector/files/file_commands.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::files;
using Answer = common::Prompter::Answer;

namespace {

// Writes raw bytes so each test controls the encoding exactly; a failed open ends only this
// helper, through QVERIFY.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // The "<missing>" marker makes an absent file compare unequal to any expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Reads a file through the ANSI decoder, as the commands write it.
QString readText(const QString &path) { return common::readAnsiFile(path).value_or(QStringLiteral("<missing>")); }

} // namespace

class TestFilesCommands : public QObject {
    Q_OBJECT
private slots:
    void mergeAppendsBytesAndReports()
    {
        QTemporaryDir dir;
        // The target lives in another folder, so it is not one of the merged inputs.
        QTemporaryDir home;
        writeBytes(dir.filePath("a.txt"), QByteArray(10, 'a'));
        writeBytes(dir.filePath("b.txt"), QByteArray(20, 'b'));
        const QString target = home.filePath("合并文件.txt");
        writeBytes(target, "old target");
        DirFileList list(dir.path());
        ScriptedPrompter p;
        // One Yes answers the confirmation question.
        p.answers = {Answer::Yes};
        BatchJob *job = mergeAll(list, p, target, this);
        QVERIFY(job);
        QSignalSpy progress(job, &BatchJob::progress);
        QSignalSpy finished(job, &BatchJob::finished);
        job->start();
        // Nothing is written until the event loop runs the steps.
        QCOMPARE(readBytes(target), QByteArray("old target"));
        QVERIFY(finished.wait(5000));
        // One progress signal per merged file: two files, two signals.
        QCOMPARE(progress.size(), 2);
        // The target is replaced, not appended to: "old target" is gone and 10 + 20 = 30 bytes
        // remain.
        QCOMPARE(readBytes(target), QByteArray(10, 'a') + QByteArray(20, 'b'));
        QCOMPARE(p.messages.last(), QStringLiteral(" 文件合并完成! 共有 2 个文件参加了合并   \r\n 合并后文件 ") + target +
                                        QStringLiteral(" 大小为 30 字节   "));
        // The first message is the confirmation question naming the target.
        QCOMPARE(p.messages.first(), QStringLiteral("确定要将当前目录中所有文本文件合并为  ") + target +
                                         QStringLiteral("  文件吗？"));
    }

    void mergeNeedsTwoFilesAndSkipsItsTarget()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("a.txt"), "aaa");
        const QString target = dir.filePath("合并文件.txt");
        writeBytes(target, "previous merge");
        DirFileList list(dir.path());
        // The listing counts the target itself; the merge skips it, leaving one file, fewer than
        // the two it needs.
        QCOMPARE(list.fileNames().size(), 2);
        ScriptedPrompter p;
        // Nothing is asked on the first call, so this Yes is still queued for the second call.
        p.answers = {Answer::Yes};
        // One real file besides the target: nothing happens, nothing is asked.
        QVERIFY(!mergeAll(list, p, target, this));
        QVERIFY(p.messages.isEmpty());

        writeBytes(dir.filePath("b.txt"), "bbb");
        list.refresh();
        BatchJob *job = mergeAll(list, p, target, this);
        QVERIFY(job);
        // runToEnd runs every step at once; the target ends up with aaa and bbb only, without its
        // previous content.
        job->runToEnd();
        QCOMPARE(readBytes(target), QByteArray("aaabbb"));
    }

    void mergeDeclinedWritesNothing()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("a.txt"), "a");
        writeBytes(dir.filePath("b.txt"), "b");
        DirFileList list(dir.path());
        ScriptedPrompter p;
        p.answers = {Answer::No};
        // A No returns null and the target file is never created.
        QVERIFY(!mergeAll(list, p, dir.filePath("m.bin"), this));
        QVERIFY(!QFile::exists(dir.filePath("m.bin")));
    }

    void mergeProgressCaption()
    {
        // The percentage is done/total rounded: 1/3 gives 33 and 2/3 gives 67, not 66.
        QCOMPARE(mergeProgressText(0, 3), QStringLiteral(" - 合并进度 0%"));
        QCOMPARE(mergeProgressText(1, 3), QStringLiteral(" - 合并进度 33%"));
        QCOMPARE(mergeProgressText(2, 3), QStringLiteral(" - 合并进度 67%"));
    }

    void reflowAllRewritesEachFile()
    {
        QTemporaryDir dir;
        common::writeAnsiFile(dir.filePath("1.txt"), u"  第一段\r\n\r\n第二段  \r\n");
        common::writeAnsiFile(dir.filePath("2.txt"), u"甲\r\n乙\r\n");
        // UTF-8 text does not survive a trip through GBK: it must stay untouched.
        const QByteArray utf8 = QStringLiteral("中文\r\n").toUtf8() + QByteArray("\xff\xfe", 2);
        writeBytes(dir.filePath("3.txt"), utf8);
        // Group read is set on 2.txt so the test can see that replacing the file keeps its
        // permissions.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(dir.filePath("2.txt"), perms));
        DirFileList list(dir.path());
        ScriptedPrompter p;
        p.answers = {Answer::Yes};
        common::ReflowOptions o;
        BatchJob *job = reflowAll(list, p, o, this);
        QVERIFY(job);
        QCOMPARE(p.messages.first(), QStringLiteral("    你真的要重新整理当前目录中所有文本文件吗？    \r\n结果将是不可恢复的，请确认!    "));
        QSignalSpy finished(job, &BatchJob::finished);
        job->start();
        QVERIFY(finished.wait(5000));
        // finished carries the number of rewritten files: 2, because the UTF-8 file is left alone.
        QCOMPARE(finished.first().first().toInt(), 2);
        // Each rewritten file holds the ReflowText output plus one CRLF.
        QCOMPARE(readText(dir.filePath("1.txt")),
                 common::ReflowText(u"  第一段\r\n\r\n第二段  \r\n", o, common::kCollectorMarker) + "\r\n");
        QCOMPARE(readText(dir.filePath("2.txt")), common::ReflowText(u"甲\r\n乙\r\n", o, common::kCollectorMarker) + "\r\n");
        QCOMPARE(readBytes(dir.filePath("3.txt")), utf8);
        // Replaced in place: same permissions, no temporary files left behind.
        QCOMPARE(QFile::permissions(dir.filePath("2.txt")), perms);
        // Hidden entries are listed too, so temporary files left behind would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"1.txt", "2.txt", "3.txt"}));

        ScriptedPrompter no;
        no.answers = {Answer::No};
        // A No returns null.
        QVERIFY(!reflowAll(list, no, o, this));
    }

    void splitExamples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("files"); // name=content pairs
        // The keyword sets the heading pattern; text before the first heading is dropped, and each
        // file is named by its chapter number padded to three digits.
        QTest::newRow("digits, preface dropped")
            << "前言第1章甲第2章乙" << "第1章" << QStringList{"001.txt=第1章甲\r\n", "002.txt=第2章乙\r\n"};
        // Chinese numerals are read as numbers: 十二 gives 012 and 一百零五 gives 105.
        QTest::newRow("chinese numerals") << "第十二回甲第一百零五回乙" << "第一回"
                                          << QStringList{"012.txt=第十二回甲", "105.txt=第一百零五回乙"};
        QTest::newRow("full-width digits") << "第１２节甲第１３节乙" << "第１节"
                                           << QStringList{"012.txt=第１２节甲", "013.txt=第１３节乙"};
        // Both headings give 001.txt, so the later chapter's content is the one kept.
        QTest::newRow("same number twice: later wins")
            << "第1章甲第1章乙" << "第1章" << QStringList{"001.txt=第1章乙"};
        // The heading inside the doubled characters is still found, and the whole text goes into
        // 003.txt.
        QTest::newRow("doubled keyword characters") << "第第3章章x" << "第1章" << QStringList{"003.txt=第第3章章x"};
        // Brackets in the keyword are matched literally, not as a pattern.
        QTest::newRow("regex characters in keyword") << "(1)a(2)b" << "(1)" << QStringList{"001.txt=(1)a", "002.txt=(2)b"};
        QTest::newRow("letter case ignored") << "c1xAc2xB" << "C1X" << QStringList{"001.txt=c1xA", "002.txt=c2xB"};
    }
    void splitExamples()
    {
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        ScriptedPrompter p;
        QVERIFY(isValidSplitKeyword(keyword));
        BatchJob *job = splitByKeyword(text, keyword, dir.path(), p, this);
        QVERIFY(job);
        job->runToEnd();
        QStringList expectedNames;
        for (const QString &f : files) {
            const QString name = f.section('=', 0, 0);
            QString content = f.section('=', 1);
            // Every piece is written ending in one CRLF; rows that leave it out get it added here.
            if (!content.endsWith("\r\n")) {
                content += "\r\n";
            }
            expectedNames << name;
            QCOMPARE(readText(dir.filePath(name)), content);
        }
        // The folder holds exactly the expected files, in name order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), expectedNames);
        // The closing message reports the job's succeeded() count.
        QCOMPARE(p.messages.last(), QStringLiteral(" 文件分割并保存完毕，共分成 %1 个子文件!  ").arg(job->succeeded()));
    }

    void splitKeywordChecks()
    {
        // A valid keyword has exactly three characters, with a number in the middle (ASCII digit,
        // full-width digit or Chinese numeral): 第A章 fails on the letter, 第1 and 第12章 on their
        // length.
        QVERIFY(isValidSplitKeyword("第1章"));
        QVERIFY(isValidSplitKeyword("第１节"));
        QVERIFY(isValidSplitKeyword("第百回"));
        QVERIFY(!isValidSplitKeyword("第A章"));
        QVERIFY(!isValidSplitKeyword("第1"));
        QVERIFY(!isValidSplitKeyword("第12章"));

        QTemporaryDir dir;
        DirFileList list(dir.path());
        quillmoss::engine::PlainEditorBuffer editor;
        editor.setText("前言第1章甲");
        ScriptedPrompter p;
        // One input is queued for each of the three splitCommand calls below.
        p.inputs = {QString("第A章"), QString("第1"), QString("第1节")};
        // An invalid keyword returns null and shows the re-enter message.
        QVERIFY(!splitCommand(list, p, editor, this));
        QCOMPARE(p.messages.last(), QStringLiteral(" 关键字输入无效，请重输！"));
        QCOMPARE(p.initials.last(), QStringLiteral("第1章")); // the proposal without a 3-character selection
        QVERIFY(!splitCommand(list, p, editor, this));
        QCOMPARE(p.messages.last(), QStringLiteral(" 关键字输入无效，请重输！"));
        // A valid keyword that never occurs.
        editor.setSelection(2, 3);
        QVERIFY(!splitCommand(list, p, editor, this));
        QCOMPARE(p.initials.last(), QStringLiteral("第1章"));
        // 第1节 is valid but never occurs in the text, so a different message is shown and no file
        // is written.
        QCOMPARE(p.messages.last(), QStringLiteral(" 非法的关键字! "));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void splitRealNovel()
    {
        // A GBK text of twelve chapters after a preface.
        const auto text = common::readAnsiFile(QStringLiteral(QM_FIXTURES "/files/journey.txt"));
        QVERIFY(text);
        QTemporaryDir dir;
        ScriptedPrompter p;
        BatchJob *job = splitByKeyword(*text, "第一回", dir.path(), p, this);
        QVERIFY(job);
        // The piece count is known before the job runs: one per heading found.
        QCOMPARE(job->count(), 12);
        job->runToEnd();
        QStringList expected;
        QString joined;
        for (int i = 1; i <= 12; ++i) {
            expected << QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0'));
            const QString chapter = readText(dir.filePath(expected.last()));
            // Each chapter file ends with the chapter's own CRLF plus the appended one; chopping
            // two characters restores the source text, so the joined pieces must equal it.
            QVERIFY(chapter.endsWith("\r\n\r\n"));
            joined += chapter.chopped(2);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), expected);
        QVERIFY(readText(dir.filePath("001.txt")).startsWith(QStringLiteral("第一回　灵根育孕源流出")));
        QVERIFY(readText(dir.filePath("012.txt")).startsWith(QStringLiteral("第十二回　玄奘秉诚建大会")));
        // Nothing of the chapters is lost: the files hold the text from the first heading on.
        QCOMPARE(joined, text->mid(text->indexOf(QStringLiteral("第一回"))));
        QCOMPARE(p.messages.last(), QStringLiteral(" 文件分割并保存完毕，共分成 12 个子文件!  "));
    }

    void selectionCommandsNeedASelection()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("a.txt"), "a");
        DirFileList list(dir.path());
        ScriptedPrompter p;
        p.inputs = {dir.filePath("b.txt")};
        // Nothing is selected, so both commands return false without asking anything or touching
        // the file.
        QVERIFY(!deleteSelectedFile(list));
        QVERIFY(!renameSelectedFile(list, p));
        QVERIFY(p.messages.isEmpty());
        QVERIFY(QFile::exists(dir.filePath("a.txt")));
    }

    void renameSelectedRefusesExistingName()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        writeBytes(dir.filePath("a.txt"), "a");
        writeBytes(dir.filePath("b.txt"), "b");
        DirFileList list(dir.path());
        // Selects a.txt, the first name in the listing.
        list.setSelectedIndex(0);
        ScriptedPrompter p;
        // The queued replies are an existing name, which is refused, then a bare name, then a path
        // in another folder.
        p.inputs = {dir.filePath("b.txt"), QString("c.txt"), other.filePath("moved.txt")};
        QVERIFY(!renameSelectedFile(list, p));
        // The proposal shown is the selected file's full path.
        QCOMPARE(p.initials.last(), dir.filePath("a.txt"));
        QCOMPARE(readBytes(dir.filePath("b.txt")), QByteArray("b"));
        QCOMPARE(readBytes(dir.filePath("a.txt")), QByteArray("a"));
        // A bare name stays in the current folder; a path elsewhere moves the file.
        QVERIFY(renameSelectedFile(list, p));
        QCOMPARE(list.fileNames(), QStringList({"b.txt", "c.txt"}));
        list.setSelectedIndex(1);
        // Index 1 is now c.txt; moving it to the other folder removes it from the listing.
        QVERIFY(renameSelectedFile(list, p));
        QCOMPARE(readBytes(other.filePath("moved.txt")), QByteArray("a"));
        QCOMPARE(list.fileNames(), QStringList({"b.txt"}));
    }

    void statisticsAndFileTypes()
    {
        ScriptedPrompter p;
        // The arguments are the article count, the successful count and the file count; the failed
        // count shown is 12 − 5 = 7.
        showStatistics(p, 12, 5, 3);
        QCOMPARE(p.messages.last(), QStringLiteral(" 你正在采集的文章数为：12 个        \r\n 其中采集成功的数量为：5 个\r\n"
                                                   " 没有采集成功的数量为：7 个\r\n 当前目录中的文件数为：3 个"));
        QCOMPARE(p.titles.last(), QStringLiteral("采集信息情况"));

        QTemporaryDir dir;
        writeBytes(dir.filePath("a.txt"), "a");
        writeBytes(dir.filePath("b.gif"), "b");
        DirFileList list(dir.path());
        // A blank reply leaves the pattern at *.txt, which is also the proposal; the next reply is
        // trimmed and applied, and the listing then shows the gif too.
        p.inputs = {QString("   "), QString(" *.txt;*.gif ")};
        askFileTypes(list, p);
        QCOMPARE(list.pattern(), QStringLiteral("*.txt"));
        QCOMPARE(p.initials.last(), QStringLiteral("*.txt"));
        askFileTypes(list, p);
        QCOMPARE(list.pattern(), QStringLiteral("*.txt;*.gif"));
        QCOMPARE(list.fileNames(), QStringList({"a.txt", "b.gif"}));
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("image");
        // Extensions are compared without case; html counts as text, and doc is neither text nor
        // image.
        QTest::newRow("html") << "page.html" << true << false;
        QTest::newRow("upper-case TXT") << "A.TXT" << true << false;
        QTest::newRow("jpeg") << "photo.jpeg" << false << true;
        QTest::newRow("gif") << "p.gif" << false << true;
        QTest::newRow("doc") << "notes.doc" << false << false;
    }
    void fileTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, text);
        QFETCH(bool, image);
        QCOMPARE(isTextFileName(name), text);
        QCOMPARE(isImageFileName(name), image);
    }
};

QTEST_GUILESS_MAIN(TestFilesCommands)
#include "tst_files_commands.moc"
