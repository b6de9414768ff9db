// The window's "整本书": from the menu, a small book on a local site collected through the
// command line's run, with its progress in the dialog and a summary at the end; a wrong
// address is answered at once and starts nothing.
#include "collector/shell/dialogs/whole_book_dialog.h"
#include "collector/shell/menus/task_menu.h"
#include "collector/tasks/task_file.h"
#include "local_http_server.h"
#include "whole_book_site.h"
#include "window_rig.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using quillmoss::shell::Item;
using quillmoss::shell::WholeBookDialog;
namespace site = whole_book_site;

class TestShellWholeBook : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_site;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_site.start()); }

    void wholeBook()
    {
        site::serve(m_site, 12);
        WindowRig rig;
        QTemporaryDir out;
        rig.item(Item::TaskWholeBook)->trigger();
        WholeBookDialog *dialog = rig.w->taskMenu().wholeBookDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->openBookButton()->isEnabled());

        // Not an address: said at once, nothing runs.
        dialog->addressEdit()->setText("目录页");
        dialog->start();
        QVERIFY(!dialog->isRunning());
        QVERIFY(dialog->summaryText().contains(QStringLiteral("网址")));

        dialog->addressEdit()->setText(m_site.url(site::kTocPath));
        dialog->folderEdit()->setText(out.path());
        QSignalSpy done(dialog, &WholeBookDialog::runFinished);
        dialog->start();
        QVERIFY(dialog->isRunning());
        QVERIFY(done.wait(120000));
        const auto summary = done.first().first().value<quillmoss::book::WholeBookSummary>();
        QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
        QCOMPARE(summary.saved, 12);
        QCOMPARE(summary.failed, 0);
        QCOMPARE(summary.name, site::kBook);
        QCOMPARE(summary.epubPath, out.filePath(site::kBook + ".epub"));
        QCOMPARE(summary.txtPath, out.filePath(site::kBook + ".txt"));
        QVERIFY(QFileInfo::exists(summary.epubPath) && QFileInfo::exists(summary.txtPath));
        QVERIFY2(dialog->summaryText().contains(QStringLiteral("保存 12 章，失败 0 章")), qPrintable(dialog->summaryText()));
        QVERIFY(dialog->logText().contains(QStringLiteral("去除各章重复广告行")));
        QVERIFY(dialog->logText().contains(QStringLiteral("章节检查")));
        QVERIFY(dialog->openBookButton()->isEnabled() && dialog->openFolderButton()->isEnabled());
        // The book's task is the window's: the task menu can open it.
        QCOMPARE(quillmoss::tasks::TaskFile(rig.dir.path()).names(), QStringList{site::kBook});
    }
};

QTEST_MAIN(TestShellWholeBook)
#include "tst_shell_whole_book.moc"
