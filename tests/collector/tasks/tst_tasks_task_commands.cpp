/*
 * Exercises TaskCommands against in-memory doubles for the prompter, editor, settings, shell, web
 * view and browsers. TaskCommands keeps the task list sbject.ini in a program folder, plus one
 * <name>.ini URL file per task. A task line holds pipe-separated fields in this order: name, start
 * address, link filter, next-page name, text start, text end, name start, name end, save folder.
 * load() must run before captions, saveTask or openTask see the file. saveTask asks for a name,
 * then asks one yes/no question that decides whether checked URLs are written, and puts the new
 * line first.
 */
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "fake_web_view.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using namespace quillmoss::tasks;
using Answer = common::Prompter::Answer;
using Field = engine::CollectionSettings::Text;

namespace {

class FakeBrowsers final : public common::OpenBrowsers {
public:
    QList<common::BrowserTab> tabs() override { return list; }
    QList<common::BrowserTab> list;
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives marker text, so a compare fails visibly instead of
    // matching empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Rig {
    QTemporaryDir dir;
    QString folder;
    UrlList urls;
    ScriptedPrompter prompter;
    engine::PlainEditorBuffer editor;
    engine::MemorySettings settings;
    // This folder becomes the last field of a saved task line.
    engine::FixedFolder files{QDir::tempPath()};
    FakeWebView web;
    FakeBrowsers browsers;
    MemoryShell shell;
    // urlCmd is declared before cmd, so it is built first and cmd can be given its address.
    UrlCommands urlCmd{UrlPorts{&urls, &prompter, &editor, &settings, &files, &web, &browsers, &shell}};
    TaskCommands cmd;
    // dir is declared before folder, and folder before cmd, so dir exists when folder is made and
    // folder is set before cmd's ports receive it.
    explicit Rig(const QString &sub = "prog")
        : folder(dir.filePath(sub)),
          cmd(TaskPorts{folder, &urls, &prompter, &editor, &settings, &files, &web, &shell, &urlCmd})
    {
    }
    QString path(const QString &name) const { return folder + "/" + name; }
    void writeTaskFile(const QByteArray &bytes)
    {
        QDir().mkpath(folder);
        QVERIFY(common::writeFileAtomic(path("sbject.ini"), bytes));
    }
    // One caption per item, including the placeholder item when there is one.
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < cmd.itemNames().size(); ++i) {
            out.append(cmd.caption(i));
        }
        return out;
    }
};

} // namespace

class TstTasksTaskCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void submenuFromTaskFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("captions");
        // Without a file, or when no line holds a pipe, the list shows only the placeholder
        // caption.
        QTest::newRow("missing") << QByteArray() << QStringList{"没有任务"};
        QTest::newRow("no pipes") << QByteArray("abc\r\n\r\nxyz\r\n") << QStringList{"没有任务"};
        // The line without a pipe is skipped; every line with a pipe is a task however few fields
        // it has, and captions get an & accelerator numbered from 1.
        QTest::newRow("two tasks, junk between")
            << QByteArray("abc|http://x/|||||||\r\njunk\r\n\xff|\r\n\xca\xe9|a") << QStringList{"abc(&1)", "\uFFFD(&2)", "书(&3)"};
    }
    void submenuFromTaskFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, captions);
        Rig r;
        if (!file.isEmpty()) {
            r.writeTaskFile(file);
        }
        r.cmd.load();
        QStringList got = r.captions();
        // Undecodable bytes come back as replacement characters, however many.
        for (QString &c : got) {
            c.replace(QRegularExpression("\uFFFD+"), "\uFFFD");
        }
        QCOMPARE(got, captions);
    }

    void firstSaveIntoEmptyFolder()
    {
        Rig r; // the program folder does not even exist yet
        r.cmd.load();
        r.settings.setText(Field::StartAddress, " http://book/index.htm ");
        r.settings.setText(Field::LinkFilter, "章");
        r.settings.setText(Field::TextStart, "  <div>  ");
        r.settings.setText(Field::TextEnd, "</div>");
        r.settings.setText(Field::NameStart, "<h1>");
        r.settings.setText(Field::NameEnd, "</h1>");
        r.settings.setText(Field::NextPageName, "下一页");
        r.urls.appendMany(QStringList{"http://book/1", "http://book/2", "http://book/3"});
        r.urls.setChecked(1, true);
        r.prompter.inputs = {QString("1采集任务")};
        // Yes to the second question writes the checked second entry too, marked 1.
        r.prompter.answers = {Answer::Yes};
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Saved);
        QCOMPARE(r.prompter.messages.first(), QString("请输入任务名称，比如你当前下载的书名等。"));
        QCOMPARE(r.prompter.titles.first(), QString("任务保存"));

        // Fields come out trimmed, in file order, followed by the save folder and CRLF.
        const QByteArray line = common::toAnsi(u"1采集任务|http://book/index.htm|章|下一页|<div>|</div>|<h1>|</h1>|") +
                                r.files.saveFolder().toUtf8() + "\r\n";
        QCOMPARE(bytesOf(r.path("sbject.ini")), line);
        // The URL file's name is the task name passed through the ANSI encoding and back, so the
        // path matches on any locale; the file ends with a blank line.
        QCOMPARE(bytesOf(r.path(common::fromAnsi(common::toAnsi(u"1采集任务")) + ".ini")),
                 QByteArray("0|http://book/1\r\n1|http://book/2\r\n0|http://book/3\r\n\r\n"));
        // The placeholder loaded from the empty folder stays first, and the new task is item &1.
        QCOMPARE(r.captions(), (QStringList{"没有任务", "1采集任务(&1)"}));
        QVERIFY(r.shell.title.endsWith(" - 成功保存任务，如有需要，你可以打开软件安装目录中的sbject.ini文件修改任务"));
    }

    void saveOnlyUncheckedAndNewestFirst()
    {
        Rig r;
        // Two tasks already exist, with blank lines between them.
        r.writeTaskFile("old|a|b|c|d|e|f|g|h\r\n\r\n\r\nolder|a\r\n");
        r.cmd.load();
        r.urls.appendMany(QStringList{"u1", "u2", "u3"});
        r.urls.setChecked(1, true);
        r.prompter.inputs = {QString("new")};
        // No leaves checked entries out of the URL file.
        r.prompter.answers = {Answer::No};
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Saved);
        // The offered default comes from the item count: two loaded tasks give 2.
        QCOMPARE(r.prompter.initials, QStringList{"2采集任务"});
        QCOMPARE(bytesOf(r.path("new.ini")), QByteArray("0|u1\r\n0|u3\r\n\r\n"));
        const QByteArray file = bytesOf(r.path("sbject.ini"));
        QVERIFY(file.startsWith("new|"));
        // The new line goes first, and the old file's blank lines are dropped.
        QVERIFY(file.endsWith("\r\nold|a|b|c|d|e|f|g|h\r\nolder|a\r\n"));
        // m is the new item's 0-based position.
        QCOMPARE(r.captions(), (QStringList{"old(&1)", "older(&2)", "new(&2)"}));
    }

    void saveRefusals()
    {
        Rig r;
        r.cmd.load();
        r.prompter.inputs = {QString("1采集任务")};
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Saved);
        // The default offered counts the placeholder: the second save offers 2采集任务.
        r.prompter.inputs = {QString("1采集任务"), QString("../evil"), QString("sbject"), QString()};
        // Inputs are used one per save; a name already listed is refused with a message.
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Refused);
        QCOMPARE(r.prompter.initials, (QStringList{"1采集任务", "2采集任务"}));
        QCOMPARE(r.prompter.messages.last(), QString("你输入的任务已经存在，请重设任务名!     "));
        // A name with ../ is refused, so nothing lands in the temporary root above the program
        // folder.
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Refused);
        // The task list's own base name is refused as a task name.
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Refused);
        // An empty name cancels rather than refuses.
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Cancelled);
        QVERIFY(!QFile::exists(r.dir.filePath("evil.ini")));
        // Only the placeholder and the first saved task remain.
        QCOMPARE(r.cmd.itemNames().size(), 2);

        // A "|" in a field would shift the fields when read back: refused, nothing written.
        const QByteArray before = bytesOf(r.path("sbject.ini"));
        r.settings.setText(Field::TextStart, "<td class=a|b>");
        r.prompter.inputs = {QString("piped")};
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Refused);
        QVERIFY(r.prompter.messages.last().contains("正文开始标记"));
        QCOMPARE(bytesOf(r.path("sbject.ini")), before);
    }

    void unreadableTaskFileIsNotOverwritten()
    {
        Rig r;
        r.writeTaskFile("keep|me\r\n");
        // Write-only, so load cannot read the existing list.
        QFile::setPermissions(r.path("sbject.ini"), QFileDevice::WriteOwner);
        if (QFile(r.path("sbject.ini")).open(QIODevice::ReadOnly)) {
            QSKIP("running with rights that read any file");
        }
        r.cmd.load();
        r.prompter.inputs = {QString("x")};
        // After a failed read, saving reports Failed and leaves the file alone, keeping the task
        // it could not read.
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Failed);
        // Read permission is restored so bytesOf can read the file back.
        QFile::setPermissions(r.path("sbject.ini"), QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        QCOMPARE(bytesOf(r.path("sbject.ini")), QByteArray("keep|me\r\n"));
    }

    void openTaskAppliesItsOwnLine()
    {
        Rig r;
        QTemporaryDir books;
        // abc is a prefix of this task's name and a substring of the third line's address.
        const QByteArray abcd = "abcd|http://d/|fd|nd|sd|ed|ad|bd|" + books.path().toUtf8() + "\r\n";
        const QByteArray abc = "abc|http://c/|fc|nc|sc|ec|ac|bc|/no/such/folder\r\n";
        const QByteArray other = "zzz|http://abc/|f|n|s|e|a|b|\r\n";
        r.writeTaskFile(abcd + abc + other);
        r.cmd.load();
        // Only the line whose name equals abc exactly is applied.
        r.cmd.openTask("abc");
        QCOMPARE(r.settings.startAddress(), QString("http://c/"));
        QCOMPARE(r.settings.linkFilter(), QString("fc"));
        QCOMPARE(r.settings.nextPageName(), QString("nc"));
        QCOMPARE(r.settings.textStartMarker(), QString("sc"));
        QCOMPARE(r.settings.textEndMarker(), QString("ec"));
        QCOMPARE(r.settings.nameStartMarker(), QString("ac"));
        QCOMPARE(r.settings.nameEndMarker(), QString("bc"));
        QVERIFY(r.shell.folder.isEmpty()); // a folder that is gone leaves the pane
        QCOMPARE(r.shell.title, r.shell.caption + " - 成功打开任务:abc");

        r.cmd.openTask("abcd");
        QCOMPARE(r.settings.startAddress(), QString("http://d/"));
        // A save folder that exists is handed to the shell.
        QCOMPARE(r.shell.folder, books.path());
    }

    void openShortLineAndUrls()
    {
        Rig r;
        r.writeTaskFile("short|http://s/|filter\r\n");
        // Blank lines are dropped, a line with no mark is kept whole and unchecked, and the bare
        // 0| is dropped.
        QVERIFY(common::writeFileAtomic(r.path("short.ini"), "1|url2\r\n\r\n0|url3\r\nhand typed\r\n0|"));
        r.cmd.load();
        r.settings.setText(Field::TextStart, "unchanged");
        // This entry is replaced by the task's URLs.
        r.urls.appendMany(QStringList{"gone"});
        r.cmd.openTask("short");
        QCOMPARE(r.settings.startAddress(), QString("http://s/"));
        QCOMPARE(r.settings.linkFilter(), QString("filter"));
        // The short line has no text-start field, so this setting keeps its value.
        QCOMPARE(r.settings.textStartMarker(), QString("unchanged"));
        QCOMPARE(r.urls.entries(), (QList<UrlEntry>{{"url2", true}, {"url3", false}, {"hand typed", false}}));

        // No URL file: the list stays as it is.
        r.writeTaskFile("nourls|http://n/\r\n");
        r.cmd.load();
        r.cmd.openTask("nourls");
        // These are still the three entries from the previous task.
        QCOMPARE(r.urls.count(), 3);
    }

    void openPastTheLimitKeepsWhatFits()
    {
        Rig r;
        r.writeTaskFile("big|http://b/\r\n");
        QByteArray urls;
        // Three more lines than the list can hold.
        for (int i = 0; i < UrlList::MaxEntries + 3; ++i) {
            urls += "0|http://b/" + QByteArray::number(i) + "\r\n";
        }
        QVERIFY(common::writeFileAtomic(r.path("big.ini"), urls));
        r.cmd.load();
        r.cmd.openTask("big");
        QCOMPARE(r.urls.count(), UrlList::MaxEntries);
        QCOMPARE(r.prompter.messages.last(), UrlList::fullMessage());
    }

    void placeholderOpensNothing()
    {
        Rig r;
        r.cmd.load();
        r.settings.setStartAddress("same");
        // With no tasks loaded, item 0 is the placeholder.
        r.cmd.openItem(0);
        QCOMPARE(r.settings.startAddress(), QString("same"));
        QVERIFY(r.shell.title.isEmpty());
    }

    void roundTripThroughTheFiles()
    {
        Rig r;
        r.cmd.load();
        r.settings.setText(Field::StartAddress, "http://书/目录.htm");
        r.settings.setText(Field::TextEnd, "【完】");
        r.urls.appendMany(QStringList{"http://书/1", "http://书/2"});
        r.urls.setChecked(0, true);
        r.prompter.inputs = {QString("天龙八部")};
        r.prompter.answers = {Answer::Yes};
        QCOMPARE(r.cmd.saveTask(), TaskCommands::SaveResult::Saved);

        // A second rig with its own temporary folder reads copies of the two files.
        Rig back;
        QDir().mkpath(back.folder);
        for (const QString &f : {QString("sbject.ini"), QString("天龙八部.ini")}) {
            QVERIFY(QFile::copy(r.path(f), back.path(f)));
        }
        back.cmd.load();
        // The file now holds a task, so no placeholder is listed.
        QCOMPARE(back.captions(), QStringList{"天龙八部(&1)"});
        back.cmd.openItem(0);
        QCOMPARE(back.settings.startAddress(), QString("http://书/目录.htm"));
        QCOMPARE(back.settings.textEndMarker(), QString("【完】"));
        // Check marks survive because the save answered Yes.
        QCOMPARE(back.urls.entries(), r.urls.entries());
    }

    void newTaskEmptiesAndNavigates()
    {
        Rig r;
        r.settings.setStartAddress("http://old/");
        r.settings.setText(Field::NameEnd, "x");
        r.urls.appendMany(QStringList{"a"});
        r.editor.setText("text");
        r.browsers.list = {{"http://open/tab", "t", "ws"}};
        // Clears the list, the editor and the settings, tells the shell to forget once, and
        // navigates to the open tab's address.
        r.cmd.newTask();
        QVERIFY(r.urls.isEmpty());
        QVERIFY(r.editor.text().isEmpty());
        QVERIFY(r.settings.nameEndMarker().isEmpty());
        QCOMPARE(r.shell.forgotten, 1);
        QCOMPARE(r.web.navigations, QStringList{"http://open/tab"});

        Rig none;
        none.cmd.newTask();
        // With no browser tab open, it navigates to about:blank.
        QCOMPARE(none.web.navigations, QStringList{"about:blank"});
    }

    void closeRequest()
    {
        Rig r;
        r.cmd.load();
        QVERIFY(r.cmd.closeRequest()); // empty list: no question
        QVERIFY(r.prompter.messages.isEmpty());
        r.urls.appendMany(QStringList{"u"});
        r.prompter.answers = {Answer::Cancel, Answer::No};
        QVERIFY(!r.cmd.closeRequest());
        QCOMPARE(r.prompter.titles.last(), QString("系统提示"));
        // No closes without saving, so no task list is written.
        QVERIFY(r.cmd.closeRequest());
        QVERIFY(!QFile::exists(r.path("sbject.ini")));
        // Yes saves; a save that does not happen keeps the window open.
        r.prompter.answers = {Answer::Yes};
        // A dismissed name prompt means nothing is saved, so closing is refused.
        r.prompter.inputs = {std::nullopt};
        QVERIFY(!r.cmd.closeRequest());
        // The first Yes answers the close question and the second answers the checked-entries
        // question.
        r.prompter.answers = {Answer::Yes, Answer::Yes};
        r.prompter.inputs = {QString("t")};
        QVERIFY(r.cmd.closeRequest());
        // The list's one unchecked entry is written with mark 0.
        QCOMPARE(bytesOf(r.path("t.ini")), QByteArray("0|u\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstTasksTaskCommands)
#include "tst_tasks_task_commands.moc"
