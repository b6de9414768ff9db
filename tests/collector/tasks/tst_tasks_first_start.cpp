/*
 * Checks carryOverEarlierFiles, which takes an earlier program folder, the program folder and a
 * save folder. It copies task files into the program folder and collected text and page files into
 * the save folder, then returns a notice of what it did. Originals stay where they are and names
 * already present are not overwritten. A second run returns an empty notice, and paths under HOME
 * are shown starting with ~.
 */
#include "collector/tasks/first_start.h"
#include "collector/tasks/task_file.h"
#include "common/text/ansi_file.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::tasks;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tasksAndCollectedFilesComeAlong()
    {
        QTemporaryDir root;
        const QString earlier = root.filePath("build/bin/");
        const QString program = root.filePath("share/quillmoss/");
        const QString save = root.filePath("文档/quillmoss/");
        QVERIFY(QDir().mkpath(earlier));
        TaskRecord task;
        task.name = "斗破";
        task.saveFolder = earlier;
        QVERIFY(common::writeAnsiFile(earlier + TaskFile::fileName(), task.toLine() + "\r\n"));
        writeFile(earlier + "斗破.ini", "0|http://a/1.html\r\n");
        writeFile(earlier + "favorites.ini", "tendril's");
        writeFile(earlier + "help.chm", "help");
        writeFile(earlier + "第一章.txt", "一");
        writeFile(earlier + "目录.htm", "<p>");
        writeFile(earlier + "quillmoss", "program");
        // Owner read and execute only, like a built program; this file is not among those copied.
        QFile::setPermissions(earlier + "quillmoss", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        writeFile(save + "目录.htm", "newer");

        // Of the seven files, only the task list and the URL file of its one task reach the
        // program folder, and only the .txt and .htm files head for the save folder;
        // favorites.ini, help.chm and the program stay behind.
        const QString told = carryOverEarlierFiles({earlier, program, save});
        QCOMPARE(filesIn(program), QStringList({"sbject.ini", "斗破.ini"}));
        // 目录.htm already exists in the save folder, so only 第一章.txt counts as copied, and the
        // clash is counted separately in the notice.
        QCOMPARE(filesIn(save), QStringList({"目录.htm", "第一章.txt"}));
        QCOMPARE(told, "已从旧文件夹 " + earlier + " 复制 2 个任务文件到 " + program + "，1 个采集文件到 " + save +
                           "（原文件保留）；1 个文件新位置已有同名文件，未覆盖");
        QCOMPARE(TaskFile(program).names(), QStringList({"斗破"}));
        // All seven originals remain in the earlier folder.
        QCOMPARE(filesIn(earlier).size(), 7);

        // Told once: the next start finds the folder done.
        QCOMPARE(carryOverEarlierFiles({earlier, program, save}), QString());
    }

    void foldersInTheHomeFolderAreShownShort()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        writeFile(home.filePath("src/build/bin/第一章.txt"), "一");
        const QString told =
            carryOverEarlierFiles({home.filePath("src/build/bin/"), home.filePath(".local/share/quillmoss/"),
                                   home.filePath("Documents/quillmoss/")});
        // HOME is put back before comparing, so a failed compare still leaves the environment as
        // it was.
        qputenv("HOME", oldHome);
        QCOMPARE(told, QString("已从旧文件夹 ~/src/build/bin/ 复制 1 个采集文件到 ~/Documents/quillmoss/（原文件保留）"));
    }

    void aChosenSaveFolderTakesNoCopies()
    {
        QTemporaryDir root;
        const QString earlier = root.filePath("bin/");
        writeFile(earlier + "第一章.txt", "一");
        // An empty save folder makes the call copy nothing and return an empty notice.
        QCOMPARE(carryOverEarlierFiles({earlier, root.filePath("data/"), QString()}), QString());
        QVERIFY(filesIn(root.filePath("data")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_tasks_first_start.moc"
