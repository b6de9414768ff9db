// Saved pages reach the collection record with their mode and address; failed saves do not.
#include "collector/engine/clipboard_monitor.h"
#include "collector/engine/saving.h"
#include "common/app/collection_record.h"

#include "collector_rig.h"

#include <QTest>

using namespace quillmoss::engine;

// Checks that saves reach the collection record read back by readCollectionRecord. An editor save
// records the job's mode, the source address and the file name. A whitespace-only save adds no
// line. A clipboard-closed chapter is recorded under its title file.
class TestRecordHooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorSaveIsRecorded();
    void clipboardChapterIsRecorded();
};

void TestRecordHooks::editorSaveIsRecorded()
{
    CollectorRig rig;
    rig.urls.append("http://novel.test/1.html");
    rig.urls.append("http://novel.test/2.html");
    // Current index 1 makes the second address the recorded source.
    rig.urls.setCurrentIndex(1);
    // The job must look running in one-page mode for that mode to appear in the record.
    rig.job.running = true;
    rig.job.mode = CollectionMode::OnePageArticles;
    rig.editor.setText("第2章 雨\r\n正文");
    // The context is taken once; the mode and start address changed below still reach
    // SaveEditorText through it, as entries[1] shows.
    CollectorContext ctx = rig.context();
    const QString path = SaveEditorText(ctx);
    QVERIFY(!path.isEmpty());

    // Page by page: the address box holds the page.
    rig.job.mode = CollectionMode::PageByPageArticles;
    // In page-by-page mode the recorded source is the start address, not a list entry.
    rig.settings.setStartAddress("http://novel.test/3.html");
    rig.editor.setText("第3章 风");
    QVERIFY(!SaveEditorText(ctx).isEmpty());
    // Nothing to save: no file and no line.
    rig.editor.setText("   ");
    // Whitespace-only text returns an empty path and writes no record line, which is why two
    // entries are expected.
    QVERIFY(SaveEditorText(ctx).isEmpty());

    const auto entries = common::readCollectionRecord(rig.dir.path());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].mode, modeInfo(CollectionMode::OnePageArticles).statusName);
    QCOMPARE(entries[0].source, QString("http://novel.test/2.html"));
    QCOMPARE(entries[0].fileName, QFileInfo(path).fileName());
    QCOMPARE(entries[1].source, QString("http://novel.test/3.html"));
    QCOMPARE(entries[1].mode, modeInfo(CollectionMode::PageByPageArticles).statusName);
}

void TestRecordHooks::clipboardChapterIsRecorded()
{
    // Clip hands the monitor whatever value holds at each tick.
    struct Clip final : ClipboardSource {
        QString text() const override { return value; }
        QString value;
    } clip;
    CollectorRig rig;
    ClipboardMonitor monitor(rig.context(), &clip);
    monitor.toggle(ClipboardMonitor::Mode::SaveAsNewFile);
    rig.editor.setText("正文");
    clip.value = "第9章 夜"; // a short copied text is the title that closes the chapter
    // One tick reads the clipboard once; the short text closes the chapter, so the editor text is
    // saved under it as one record line with a nonzero character count.
    monitor.tick();
    const auto entries = common::readCollectionRecord(rig.dir.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].fileName, QString("第9章 夜.txt"));
    QVERIFY(entries[0].characters > 0);
}

QTEST_GUILESS_MAIN(TestRecordHooks)
#include "tst_record_hooks.moc"
