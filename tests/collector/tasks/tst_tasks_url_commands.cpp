/*
 * Exercises UrlCommands, which works on a UrlList model through a port struct of doubles. It also
 * covers UrlList's own limit, check marks, current row and tooltip. Commands take input from the
 * scripted prompter or the editor buffer, and write to the list, the settings, the web view and
 * the shell. The list holds at most UrlList::MaxEntries entries; imports that run past that keep
 * what fits and show UrlList::fullMessage().
 */
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "fake_web_view.h"
#include "test_doubles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using namespace quillmoss::tasks;
using Answer = common::Prompter::Answer;

namespace {

class FakeBrowsers final : public common::OpenBrowsers {
public:
    QList<common::BrowserTab> tabs() override { return list; }
    QList<common::BrowserTab> list;
};

struct Rig {
    UrlList urls;
    ScriptedPrompter prompter;
    engine::PlainEditorBuffer editor;
    engine::MemorySettings settings;
    engine::FixedFolder files;
    FakeWebView web;
    FakeBrowsers browsers;
    MemoryShell shell;
    UrlCommands cmd;
    explicit Rig(const QString &folder = "/tmp")
        : files(folder), cmd(UrlPorts{&urls, &prompter, &editor, &settings, &files, &web, &browsers, &shell})
    {
    }
    void fill(const QStringList &list)
    {
        urls.appendMany(list);
    }
    QStringList all() const
    {
        QStringList out;
        for (const UrlEntry &e : urls.entries()) {
            out.append(e.url);
        }
        return out;
    }
};

} // namespace

class TstTasksUrlCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listLimitAndBulkAppend()
    {
        UrlList list;
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QStringList many;
        for (int i = 0; i < UrlList::MaxEntries + 10; ++i) {
            many.append(QString::number(i));
        }
        // Appending MaxEntries + 10 keeps MaxEntries entries and returns that count.
        QCOMPARE(list.appendMany(many), UrlList::MaxEntries);
        QCOMPARE(inserted.size(), 1); // one notification, one redraw
        // A full list refuses a single append with -1 and ignores an insert at the front, so entry
        // 0 is still "0".
        QCOMPARE(list.append("x"), -1);
        list.insert(0, "y");
        QCOMPARE(list.count(), UrlList::MaxEntries);
        QCOMPARE(list.url(0), QString("0"));
    }

    void checksAndRemoval()
    {
        Rig r;
        r.fill({"a", "b", "c", "d"});
        r.urls.setChecked(1, true);
        // Invert flips each mark: only entry 1 was checked, so entry 0 becomes checked and entry 1
        // unchecked.
        r.cmd.invertChecks();
        QCOMPARE(r.urls.isChecked(0), true);
        QCOMPARE(r.urls.isChecked(1), false);
        r.cmd.uncheckAll();
        r.urls.setCurrentIndex(3);
        r.cmd.removeChecked(); // nothing checked: nothing goes, position 0 current
        QCOMPARE(r.urls.count(), 4);
        QCOMPARE(r.urls.currentIndex(), 0);
        r.urls.setChecked(0, true);
        r.urls.setChecked(2, true);
        // Removing entries 0 and 2 leaves b and d, with row 0 current.
        r.cmd.removeChecked();
        QCOMPARE(r.all(), (QStringList{"b", "d"}));
        QCOMPARE(r.urls.currentIndex(), 0);
        r.cmd.checkAll();
        r.cmd.removeChecked();
        QVERIFY(r.urls.isEmpty());
        // An emptied list has no current row.
        QCOMPARE(r.urls.currentIndex(), -1);
    }

    void removeAllAsksFirst()
    {
        Rig r;
        r.fill({"a"});
        QSignalSpy fit(&r.urls, &UrlList::extentFitRequested);
        // No keeps the list and Yes empties it.
        r.prompter.answers = {Answer::No, Answer::Yes};
        r.cmd.removeAll();
        QCOMPARE(r.urls.count(), 1);
        r.cmd.removeAll();
        QVERIFY(r.urls.isEmpty());
        // Two fit requests come over the two calls.
        QCOMPARE(fit.size(), 2);
    }

    void addAndEditUseTheUrlTest()
    {
        Rig r;
        r.prompter.inputs = {QString("http://abcd"), QString("http://abc"), QString(), std::nullopt,
                             QString("https://secure.example/book/1.html")};
        for (int i = 0; i < 5; ++i) {
            r.cmd.add();
        }
        QCOMPARE(r.all(), (QStringList{"http://abcd", "https://secure.example/book/1.html"}));
        QCOMPARE(r.prompter.messages.count("    你输入的网址可能不正确!   "), 1);
        // The box starts with the scheme most sites answer on.
        QCOMPARE(r.prompter.initials.first(), QString("https://"));

        r.urls.setCurrentIndex(0);
        // Edit works on the current entry: the ftp address is refused and leaves the entry alone,
        // then the http and https addresses each replace it.
        r.prompter.inputs = {QString("ftp://nothing.here"), QString("http://new.one/"), QString("https://new.two/")};
        r.cmd.edit();
        QCOMPARE(r.urls.url(0), QString("http://abcd"));
        r.cmd.edit();
        QCOMPARE(r.urls.url(0), QString("http://new.one/"));
        r.cmd.edit();
        QCOMPARE(r.urls.url(0), QString("https://new.two/"));
    }

    void findIsCaseSensitive()
    {
        Rig r;
        r.fill({"http://a/Chapter1", "http://a/chapter2"});
        // chapter matches only the lower-case second entry; nothing matches no entry and leaves
        // row 1 current.
        r.prompter.inputs = {QString("chapter"), QString("nothing")};
        r.cmd.find();
        QCOMPARE(r.urls.currentIndex(), 1);
        r.cmd.find();
        QCOMPARE(r.urls.currentIndex(), 1);
    }

    void editorImportAndExport()
    {
        Rig r;
        r.fill({"old"});
        r.editor.setText("x");
        r.editor.setSelection(0, 1);
        r.cmd.importFromEditor(); // no http:// in the selection
        QCOMPARE(r.urls.count(), 1);
        QVERIFY(r.prompter.messages.last().contains("必须是按行排列的"));

        r.editor.setText("HTTP://A.B/1\r\n  http://a.b/2\r\nhttp://a.b/3  ");
        r.editor.setSelection(0, int(r.editor.text().size()));
        r.cmd.importFromEditor(); // upper case passes the first check only
        // The import replaced the list: old is gone, leading spaces are trimmed, trailing spaces
        // stay, and the upper-case line is dropped.
        QCOMPARE(r.all(), (QStringList{"http://a.b/2", "http://a.b/3  "}));

        r.editor.setText("ab");
        r.editor.setSelection(1, 0);
        // Export inserts every URL plus CRLF at the cursor, here between a and b.
        r.cmd.exportToEditor();
        QCOMPARE(r.editor.text(), QString("ahttp://a.b/2\r\nhttp://a.b/3  \r\nb"));

        r.editor.setText("https://s.b/1\r\nhttps://s.b/2");
        r.editor.setSelection(0, int(r.editor.text().size()));
        r.cmd.importFromEditor(); // https alone passes both checks
        // Each import replaces the previous list.
        QCOMPARE(r.all(), (QStringList{"https://s.b/1", "https://s.b/2"}));
    }

    void exportToFileInGbk()
    {
        QTemporaryDir dir;
        Rig r(dir.path());
        r.fill({"http://书/1", "http://书/2"});
        r.prompter.inputs = {r.files.saveFolder() + "newulr.txt"};
        r.cmd.exportToFile();
        QFile f(dir.filePath("newulr.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each URL is written in the ANSI encoding with CRLF, followed by a blank line, and the
        // folder double's refresh count goes to 1.
        QCOMPARE(f.readAll(), QByteArray("http://\xca\xe9/1\r\nhttp://\xca\xe9/2\r\n\r\n"));
        QCOMPARE(r.files.refreshCount, 1);
        // A file that cannot be written is said so, and the list stays.
        r.prompter.inputs = {dir.filePath("missing/sub/x.txt")};
        r.cmd.exportToFile();
        QVERIFY(r.prompter.messages.last().startsWith("无法写入文件"));
        QCOMPARE(r.urls.count(), 2);
    }

    void importButton()
    {
        QTemporaryDir dir;
        Rig r;
        r.fill({"kept"});
        r.cmd.importFile("");
        QCOMPARE(r.prompter.messages.last(), QString("请先在左侧输入框中输入网址列表文件地址后再执行本功能!   "));
        const QString path = dir.filePath("list.txt");
        // 1| lines are skipped, 0| is stripped, blank lines go, plain lines are trimmed, and the
        // remaining two lines become entries.
        QVERIFY(common::writeFileAtomic(path, QByteArray("1|http://a/1\r\n0|http://a/2\r\n\r\n  http://a/3  \r\n"
                                                          "\xff\xfe\x81garbage\r\n") + QByteArray(100000, 'x')));
        r.cmd.importFile(path);
        QCOMPARE(r.urls.count(), 5);
        // Imported entries are appended after the one already listed.
        QCOMPARE(r.all().mid(0, 3), (QStringList{"kept", "http://a/2", "http://a/3"}));
        // The final 100000-character line is kept at full length.
        QCOMPARE(r.urls.url(4).size(), 100000);
    }

    void importPastTheLimitKeepsWhatFits()
    {
        QTemporaryDir dir;
        Rig r;
        r.fill({"first"});
        QByteArray bytes;
        // MaxEntries + 5 lines go onto a list that already holds one entry.
        for (int i = 0; i < UrlList::MaxEntries + 5; ++i) {
            bytes += "http://a/" + QByteArray::number(i) + "\r\n";
        }
        QVERIFY(common::writeFileAtomic(dir.filePath("big.txt"), bytes));
        r.cmd.importFile(dir.filePath("big.txt"));
        QCOMPARE(r.urls.count(), UrlList::MaxEntries);
        QCOMPARE(r.urls.url(0), QString("first"));
        QCOMPARE(r.prompter.messages.last(), UrlList::fullMessage());
    }

    void dropAndClickAndTooltip()
    {
        Rig r;
        r.fill({"http://Example.com/a"});
        // Refused because an entry already starts with it when case is ignored.
        QVERIFY(!r.cmd.dropText("HTTP://example.COM/"));   // an entry begins with it
        QVERIFY(!r.cmd.dropText("ftp://example.com/b"));
        QVERIFY(r.cmd.dropText("https://secure.example/b"));
        QCOMPARE(r.urls.url(1), QString("https://secure.example/b"));
        r.urls.removeAt(1);
        // Stored exactly as dropped, upper-case scheme and spaces included.
        QVERIFY(r.cmd.dropText("HTTP://other.com/ x "));    // added as dropped
        QCOMPARE(r.urls.url(1), QString("HTTP://other.com/ x "));
        // Clicking an entry makes it the start address.
        r.cmd.entryClicked(1);
        QCOMPARE(r.settings.startAddress(), QString("HTTP://other.com/ x "));

        UrlList list;
        for (int i = 0; i < 12; ++i) {
            list.append(i == 2 ? QString("http://x/%3A%1") : QString("u%1").arg(i));
        }
        // The position is shown counting from 1, and the %1 inside the URL stays as written.
        QCOMPARE(list.data(list.index(2), Qt::ToolTipRole).toString(),
                 QString("地址总数：12，当前地址：“http://x/%3A%1” 位列第：3 项"));
        // Row 12 is past the last row, so there is no tooltip.
        QVERIFY(list.tooltipText(12).isEmpty());
    }

    void browserAddressesIntoTheAddressBox()
    {
        Rig r;
        r.shell.items = {"http://typed.before/"};
        r.browsers.list = {{"http://tab/1", "一", "ws://1"}, {"http://tab/2", "二", "ws://2"}};
        // Tab addresses are appended after what the address box held, and the last one becomes the
        // start address.
        r.cmd.collectBrowserAddresses();
        QCOMPARE(r.shell.items, (QStringList{"http://typed.before/", "http://tab/1", "http://tab/2"}));
        QCOMPARE(r.settings.startAddress(), QString("http://tab/2"));

        Rig none;
        none.settings.setStartAddress("kept");
        // With no tabs, the start address is left alone.
        none.cmd.collectBrowserAddresses();
        QCOMPARE(none.settings.startAddress(), QString("kept"));
    }

    void openNavigatesToCurrent()
    {
        Rig r;
        r.cmd.open();
        r.fill({"http://a/1", "http://a/2"});
        r.cmd.open();
        // Nothing opens on an empty list, nor after filling while no row is current.
        QVERIFY(r.web.navigations.isEmpty());
        r.urls.setCurrentIndex(1);
        r.cmd.open();
        // Only the current entry is opened.
        QCOMPARE(r.web.navigations, QStringList{"http://a/2"});
    }
};

QTEST_GUILESS_MAIN(TstTasksUrlCommands)
#include "tst_tasks_url_commands.moc"
