#include "collector/core/ports.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/panes/file_viewer.h"
#include "collector/shell/window/main_window.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"
#include "window_rig.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using quillmoss::shell::MainWindow;

// The file pane in the main window: its folder is the window's save folder, its clicks show
// files in the window's editor or viewer, its menus run on the window's data.
class TestFileWindow : public QObject {
    Q_OBJECT
private slots:
    void paneInTheWindow()
    {
        WindowRig rig;
        MainWindow &w = *rig.w;
        QTemporaryDir &dir = rig.dir;
        ScriptedPrompter &prompter = rig.prompter;

        auto *pane = w.findChild<shell::FilePane *>("FilePane");
        QVERIFY(pane);
        QCOMPARE(pane->parentWidget()->objectName(), QStringLiteral("Frame1_2"));
        QCOMPARE(w.context().files, static_cast<engine::FilePanePort *>(pane));
        QCOMPARE(w.saveFolder(), QDir::cleanPath(dir.path()) + "/");

        QDir(dir.path()).mkdir("卷一");
        QVERIFY(pane->setFolder(dir.filePath("卷一")));
        QCOMPARE(w.context().files->saveFolder(), QDir::cleanPath(dir.filePath("卷一")) + "/");
        QCOMPARE(w.saveFolder(), w.context().files->saveFolder());

        common::writeAnsiFile(dir.filePath("卷一/第一章.txt"), u"第一章 正文");
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(dir.filePath("卷一/p.png")));
        pane->setPattern("*.txt;*.png");
        auto *files = pane->findChild<QListWidget *>("File1");
        auto *editorWidget = w.findChild<QWidget *>("Text1");
        auto *viewer = w.findChild<shell::FileViewer *>("Picture1_0");
        QVERIFY(editorWidget && viewer);
        files->setCurrentRow(1); // 第一章.txt sorts after p.png
        QCOMPARE(w.editor().text(), QStringLiteral("第一章 正文"));
        files->setCurrentRow(0);
        QVERIFY(viewer->isVisible());
        QVERIFY(!editorWidget->isVisible());
        files->setCurrentRow(1);
        QVERIFY(editorWidget->isVisible());
        QVERIFY(viewer->isHidden());

        // The statistics count the window's URL list.
        w.urls().append("http://a/1");
        w.urls().append("http://a/2");
        w.urls().setChecked(0, true);
        w.findChild<QAction *>("menufile_7")->trigger();
        QCOMPARE(prompter.messages.last(), QStringLiteral(" 你正在采集的文章数为：2 个        \r\n 其中采集成功的数量为：1 个\r\n"
                                                          " 没有采集成功的数量为：1 个\r\n 当前目录中的文件数为：2 个"));
        QVERIFY(w.findChild<QMenu *>("menudir"));
        QVERIFY(w.findChild<QAction *>("menuname_6"));
    }
};

QTEST_MAIN(TestFileWindow)
#include "tst_file_window.moc"
