/*
 * Tests ClipboardMonitor by putting a FakeClipboard in as its source and treating each copy as
 * setting the fake's text followed by one tick of the monitor. The cases cover appending to the
 * end of the editor, the two modes switching each other off, refusal while a collection job runs,
 * and the save-as-new-file mode. In that mode a short copied text becomes a chapter title, and the
 * editor body is written to a file named after it inside the rig's folder.
 */
#include "collector/engine/clipboard_monitor.h"
#include "collector_rig.h"
#include "common/text/ansi_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using Mode = ClipboardMonitor::Mode;

namespace {

struct FakeClipboard final : ClipboardSource {
    QString text() const override { return value; }
    QString value;
};

struct Rig : CollectorRig {
    FakeClipboard clipboard;
    std::unique_ptr<ClipboardMonitor> monitor;
    Rig() { monitor = std::make_unique<ClipboardMonitor>(context(), &clipboard); }
    void copy(const QString &t)
    {
        clipboard.value = t;
        monitor->tick();
    }
};

} // namespace

class TstClipboardMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pasteToEndTakesEachNewTextOnce()
    {
        Rig rig;
        rig.editor.setText("a");
        rig.editor.setSelection(0, 0);
        rig.clipboard.value = "already there";
        // The text already on the clipboard before the mode is switched on still reaches the
        // editor, and only once, although later ticks see the same value again.
        rig.monitor->toggle(Mode::PasteToEnd);
        QCOMPARE(rig.status.panel(4), QString("剪切板采集模式"));
        rig.monitor->tick();
        rig.copy("already there");
        rig.copy("b");
        // Both texts go after the existing "a" even though the selection sits at position 0, and
        // each is followed by CRLF.
        QCOMPARE(rig.editor.text(), QString("aalready there\r\nb\r\n"));
    }

    void modesExcludeEachOtherAndSwitchOff()
    {
        Rig rig;
        rig.monitor->toggle(Mode::PasteToEnd);
        // Switching on the second mode turns the first off; toggling the active mode again returns
        // to Off and blanks status panel 4.
        rig.monitor->toggle(Mode::SaveAsNewFile);
        QVERIFY(rig.monitor->isChecked(Mode::SaveAsNewFile));
        QVERIFY(!rig.monitor->isChecked(Mode::PasteToEnd));
        rig.monitor->toggle(Mode::SaveAsNewFile);
        QCOMPARE(rig.monitor->mode(), Mode::Off);
        QCOMPARE(rig.status.panel(4), QString());
    }

    void refusedWhileJobRuns()
    {
        Rig rig;
        // With the job marked running, the toggle is refused: the mode stays Off and the prompter
        // gets exactly one message.
        rig.job.running = true;
        rig.monitor->toggle(Mode::PasteToEnd);
        QCOMPARE(rig.monitor->mode(), Mode::Off);
        QCOMPARE(rig.prompter.messages, QStringList{"网页抓取期间无法使用本功能!    "});
    }

    void shortTextClosesAChapter()
    {
        Rig rig;
        bool cleared = false;
        rig.monitor->onOutputFileCleared = [&] { cleared = true; };
        rig.monitor->toggle(Mode::SaveAsNewFile);
        rig.copy("短"); // empty editor: body text, not a title
        QCOMPARE(rig.editor.text(), QString("短\r\n"));
        // With body text present, a 25-character text is appended as body, while the following
        // three-character text is taken as a title: the body is written to the title's .txt file,
        // the editor is emptied and onOutputFileCleared fires.
        rig.copy(QString(25, QChar(u'正')));
        rig.copy("第一章");
        QCOMPARE(rig.editor.text(), QString());
        QVERIFY(cleared);
        // The saved file starts with a line break and puts the title on a line indented by eight
        // spaces, followed by an empty line. It indents the first body line by four spaces, leaves
        // the long line as it is, and ends with two CRLFs.
        const QString expected =
            QString("\r\n        第一章\r\n\r\n    短\r\n") + QString(25, QChar(u'正')) + QString("\r\n\r\n");
        QCOMPARE(common::readAnsiFile(rig.dir.filePath("第一章.txt")).value(), expected);

        rig.editor.setText("正文");
        rig.copy("第一章 "); // a new text, the same title: the file is not overwritten
        // The trailing space is trimmed, so the title collides with the existing file and the new
        // one is given a 1 suffix instead.
        QCOMPARE(rig.fileNames(), QStringList({"第一章.txt", "第一章1.txt"}));
    }

    void titleCannotLeaveTheFolder()
    {
        Rig rig;
        rig.monitor->toggle(Mode::SaveAsNewFile);
        rig.editor.setText("正文");
        rig.copy("../../x");
        // The slashes are dropped from the title, so the file stays inside rig.dir as ....x.txt.
        QCOMPARE(rig.fileNames(), QStringList{"....x.txt"});
    }

    void unwritableTitleKeepsText()
    {
        Rig rig;
        rig.monitor->toggle(Mode::SaveAsNewFile);
        rig.editor.setText("正文");
        // Deleting the output folder makes the save fail; the body stays in the editor and the
        // title is added to it rather than lost.
        QVERIFY(QDir(rig.dir.path()).removeRecursively());
        rig.copy("标题");
        QVERIFY(rig.editor.text().contains("正文"));
        QVERIFY(rig.editor.text().contains("标题"));
    }
};

QTEST_GUILESS_MAIN(TstClipboardMonitor)
#include "tst_clipboard_monitor.moc"
