/*
 * Checks the folder rules of common::folders on throwaway trees built in QTemporaryDir. The rules
 * cover which program folder is chosen for an executable folder, where the save folder is made,
 * the one-time carry-over from an old program folder, and which files count as program or data
 * files. The programFolderRule rows give a layout and an executable folder. The body compares
 * programFolderFor, isPortableCopy and earlierProgramFolderFor against that layout. carryOverOnce
 * takes an old folder, the data folder and CopyRule pairs of target folder and file filter. It
 * returns a CopyReport of copied, kept and failed names per rule.
 */
#include "common/app/app_folders.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace common::folders;

class TestAppFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programFolderRule_data();
    void programFolderRule();
    void saveFolderIsMadeUnderDocuments();
    void firstStartCopiesOnceAndOverwritesNothing();
    void nothingToCarryWhenTheFolderStays();
    void programFilesAreNotCollectedTexts();
};

void TestAppFolders::programFolderRule_data()
{
    QTest::addColumn<QString>("layout"); // what the temporary folder holds
    QTest::addColumn<QString>("exe");    // the executable's folder, below the temporary folder
    QTest::addColumn<bool>("portable");

    // A CMakeCache.txt in a folder above the executable marks a build tree, which is never
    // portable.
    QTest::newRow("build tree") << "build/CMakeCache.txt" << "build/bin" << false;
    QTest::newRow("deep in a build tree") << "b/CMakeCache.txt" << "b/tests/sub" << false;
    // A writable folder with none of these marks is a portable copy.
    QTest::newRow("writable copy") << "qm/readme.txt" << "qm" << true;
    // This program's desktop entry under the neighbouring share/applications marks an installed
    // copy. Another program's entry does not count.
    QTest::newRow("installed copy") << "usr/share/applications/org.quillmoss.tendril.desktop"
                                    << "usr/bin" << false;
    QTest::newRow("other programs' entries") << "usr/share/applications/org.other.app.desktop"
                                             << "usr/bin" << true;
    QTest::newRow("read-only folder") << "ro/x" << "ro" << false;
    // Absolute executable paths are used as given instead of under the temporary folder.
    QTest::newRow("folder nobody may write") << "" << "/proc/1" << false;
    // With no executable folder the data folder is chosen.
    QTest::newRow("no folder") << "" << "" << false;
}

void TestAppFolders::programFolderRule()
{
    QFETCH(QString, layout);
    QFETCH(QString, exe);
    QFETCH(bool, portable);
    QTemporaryDir root;
    if (!layout.isEmpty()) {
        writeFile(root.filePath(layout), "x");
    }
    const QString exeFolder = exe.startsWith(u'/') || exe.isEmpty() ? exe : root.filePath(exe);
    if (!exeFolder.isEmpty()) {
        QDir().mkpath(exeFolder);
    }
    // The owner loses write permission. Permissions do not stop root, so it restores them and
    // skips.
    if (QTest::currentDataTag() == QByteArray("read-only folder")) {
        QFile::setPermissions(exeFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (geteuid() == 0) {
            QFile::setPermissions(exeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("root writes into any folder");
        }
    }
    const QString data = root.filePath("home/.local/share/quillmoss");

    const QString chosen = programFolderFor(exeFolder, data);
    // Either choice comes back with one trailing slash.
    QCOMPARE(chosen, (portable ? exeFolder : data) + "/");
    QCOMPARE(isPortableCopy(exeFolder), portable);
    // The per-user folder is made when chosen; a portable copy leaves it alone.
    QCOMPARE(QFileInfo(data).isDir(), !portable);
    // Earlier versions took any writable executable folder.
    const bool writable = exe.isEmpty() ? false : QFileInfo(exeFolder).isWritable();
    QCOMPARE(earlierProgramFolderFor(exeFolder, data), (writable ? exeFolder : data) + "/");
    // Write permission is restored on folders inside the temporary tree so it can be removed
    // afterwards.
    if (exeFolder.startsWith(root.path())) {
        QFile::setPermissions(exeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

void TestAppFolders::saveFolderIsMadeUnderDocuments()
{
    QTemporaryDir root;
    const QString documents = root.filePath("文档");
    // The quillmoss folder is made under the given folder and returned with a trailing slash. A
    // trailing slash on the input gives the same result, and an existing folder keeps its files.
    QCOMPARE(saveFolderIn(documents), documents + "/quillmoss/");
    QVERIFY(QFileInfo(documents + "/quillmoss").isDir());
    writeFile(documents + "/quillmoss/第一章.txt", "kept");
    QCOMPARE(saveFolderIn(documents + "/"), documents + "/quillmoss/");
    QCOMPARE(readFile(documents + "/quillmoss/第一章.txt"), QByteArray("kept"));
}

void TestAppFolders::firstStartCopiesOnceAndOverwritesNothing()
{
    QTemporaryDir root;
    const QString old = root.filePath("build/bin");
    const QString data = root.filePath("data");
    const QString save = root.filePath("docs/quillmoss");
    writeFile(old + "/sbject.ini", "tasks");
    writeFile(old + "/第一章.txt", "old one");
    writeFile(old + "/第二章.txt", "old two");
    writeFile(old + "/sub/第三章.txt", "in a subfolder");
    writeFile(save + "/第二章.txt", "new two");

    // The first rule sends .ini files to the data folder and the second sends .txt files to the
    // save folder. Each rule's result sits at the same index in report.results.
    const QList<CopyRule> rules = {
        {data, [](const QFileInfo &f) { return f.suffix() == "ini"; }},
        {save, [](const QFileInfo &f) { return f.suffix() == "txt"; }},
    };
    const CopyReport report = carryOverOnce(old, data, rules);
    QVERIFY(report.ran);
    QCOMPARE(report.results.size(), 2);
    QCOMPARE(report.results[0].copied, QStringList({"sbject.ini"}));
    QCOMPARE(report.results[1].copied, QStringList({"第一章.txt"}));
    QCOMPARE(report.results[1].kept, QStringList({"第二章.txt"}));
    QCOMPARE(report.count(&CopyResult::failed), 0);

    QCOMPARE(readFile(data + "/sbject.ini"), QByteArray("tasks"));
    QCOMPARE(readFile(save + "/第一章.txt"), QByteArray("old one"));
    QCOMPARE(readFile(save + "/第二章.txt"), QByteArray("new two"));
    QVERIFY(!QFileInfo::exists(save + "/第三章.txt"));
    // The originals stay as they were.
    QCOMPARE(readFile(old + "/sbject.ini"), QByteArray("tasks"));
    QCOMPARE(readFile(old + "/第一章.txt"), QByteArray("old one"));
    QCOMPARE(readFile(old + "/第二章.txt"), QByteArray("old two"));

    // Once per old folder: a file deleted in the new place does not come back.
    QVERIFY(QFile::remove(save + "/第一章.txt"));
    // The same old folder, even written with a trailing slash, is not carried twice, so the
    // deleted file stays gone.
    const CopyReport again = carryOverOnce(old + "/", data, rules);
    QVERIFY(!again.ran);
    QCOMPARE(again.count(&CopyResult::copied), 0);
    QVERIFY(!QFileInfo::exists(save + "/第一章.txt"));

    // Another old folder is carried over on its own.
    const QString other = root.filePath("other");
    writeFile(other + "/第四章.txt", "four");
    // A different old folder has not been carried yet, so its .txt file is copied.
    QCOMPARE(carryOverOnce(other, data, rules).results[1].copied, QStringList({"第四章.txt"}));
}

void TestAppFolders::nothingToCarryWhenTheFolderStays()
{
    QTemporaryDir root;
    const QString portable = root.filePath("qm");
    writeFile(portable + "/sbject.ini", "tasks");
    // A portable copy keeps its folder: nothing is copied, no note is left in it.
    const CopyReport report = carryOverOnce(portable, portable, {{portable + "/", [](const QFileInfo &) { return true; }}});
    QVERIFY(!report.ran);
    QCOMPARE(QDir(portable).entryList(QDir::Files | QDir::Hidden), QStringList({"sbject.ini"}));
    // A missing old folder gives nothing either.
    QVERIFY(!carryOverOnce(root.filePath("gone"), root.filePath("data"),
                           {{root.filePath("x"), [](const QFileInfo &) { return true; }}})
                 .ran);
}

void TestAppFolders::programFilesAreNotCollectedTexts()
{
    QTemporaryDir root;
    // qmsold.txt and temp.htm count as program files while 第一章.txt and 目录.htm do not, so the rule
    // cannot go by suffix alone.
    const QStringList ours = {"sbject.ini", "任务一.ini", "任务一.lock", "favorites.ini", "olvane.ini", "help.chm",
                              "temp.htm", "qmsold.txt", "qmsnew.txt", "qmsup.txt", "qmssetup.run"};
    const QStringList collected = {"第一章.txt", "目录.htm", "1.jpg", "book.zip"};
    for (const QString &name : ours + collected) {
        writeFile(root.filePath(name), "x");
    }
    // A file named quillmoss with owner execute permission and an ELF header is also expected to
    // count.
    writeFile(root.filePath("quillmoss"), "\x7f" "ELF");
    QFile::setPermissions(root.filePath("quillmoss"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const QString &name : ours + QStringList{"quillmoss"}) {
        QVERIFY2(isProgramOrDataFile(QFileInfo(root.filePath(name))), qPrintable(name));
    }
    for (const QString &name : collected) {
        QVERIFY2(!isProgramOrDataFile(QFileInfo(root.filePath(name))), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_app_folders.moc"
