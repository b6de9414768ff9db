// The URL list and task pieces inside the real main window.
#include "collector/core/collection_settings.h"
#include "collector/shell/window/main_window.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_list.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "test_doubles.h"
#include "window_rig.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss;
using quillmoss::shell::MainWindow;

namespace {

class FakeBrowsers final : public common::OpenBrowsers {
public:
    QList<common::BrowserTab> tabs() override { return list; }
    QList<common::BrowserTab> list{{"http://open.example/book/", "书", "ws://x"}};
};

} // namespace

class TstUrlTaskWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wiredIntoTheWindow()
    {
        FakeBrowsers browsers;
        WindowRig rig(&browsers);
        MainWindow &w = *rig.w;
        QTemporaryDir &dir = rig.dir;
        ScriptedPrompter &prompter = rig.prompter;

        // Start-up: the open browser's address is in the address box.
        auto *combo = w.findChild<QComboBox *>("Combo1");
        QCOMPARE(combo->currentText(), QString("http://open.example/book/"));
        QVERIFY(w.findChild<QMenu *>("menuierw"));
        QVERIFY(w.findChild<QAction *>("menuie_2"));

        // Item 20 is the auto-clear flag the collection reads.
        QVERIFY(w.settings().clearListOnTocGrab());
        w.findChild<QAction *>("menuurl_20")->trigger();
        QVERIFY(!w.settings().clearListOnTocGrab());

        // The import button reads its path box.
        const QString list = dir.filePath("l.txt");
        QVERIFY(common::writeFileAtomic(list, "http://a.example/1\r\n0|http://a.example/2\r\n"));
        w.findChild<QLineEdit *>("Text4")->setText(list);
        w.findChild<QPushButton *>("Cmdaddurl")->click();
        QCOMPARE(w.urls().count(), 2);

        // Closing with entries asks; Cancel keeps the window, No closes.
        prompter.answers = {common::Prompter::Answer::Cancel, common::Prompter::Answer::No};
        QVERIFY(!w.close());
        QCOMPARE(prompter.titles.last(), QString("系统提示"));
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TstUrlTaskWindow)
#include "tst_url_task_window.moc"
