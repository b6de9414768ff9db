// The window's bookshelf over five books on a local site: the check counts exactly what the
// site added, removed and turned from a placeholder into the chapter; updating every book
// fetches exactly those chapters, keeps the vanished one and rebuilds the books' EPUBs; a book
// a command-line run holds is shown as held and left alone; a double-click opens the task.
#include "collector/shelf/shelf_update.h"
#include "collector/shell/dialogs/shelf_dialog.h"
#include "collector/shell/menus/task_menu.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "collector/tasks/url_list.h"
#include "shelf_site.h"
#include "web_wait.h"
#include "window_rig.h"

#include <QDir>
#include <QHostInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using quillmoss::shell::Item;
using quillmoss::shell::ShelfDialog;
using quillmoss::tasks::TaskFile;

namespace {

// A lock on the task as a command-line run in another process leaves it.
bool holdAsOtherProcess(QProcess &holder, const TaskFile &file, const QString &name)
{
    holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!holder.waitForStarted(10000)) {
        return false;
    }
    QFile lock(quillmoss::tasks::TaskLock::pathFor(file, name));
    if (!lock.open(QIODevice::WriteOnly)) {
        return false;
    }
    lock.write(QByteArray::number(holder.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    return quillmoss::tasks::TaskLock::heldByOther(file, name);
}

} // namespace

class TestShellBookshelf : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_site;
    QTemporaryDir m_books;

    QString folderOf(int k) const { return m_books.filePath(QStringLiteral("b%1").arg(k)); }
    QString epubOf(int k) const { return QDir(folderOf(k)).filePath(shelf_site::bookName(k) + QStringLiteral(".epub")); }

    QStringList chapters(int k) const { return shelf_site::chapterFiles(folderOf(k)); }

    QString allText(int k) const { return shelf_site::bookText(folderOf(k)); }

    static QByteArray head(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_site.start()); }

    void fiveBooks()
    {
        WindowRig rig;
        const TaskFile file(rig.dir.path());
        // Every book collected whole; book 3's second chapter was a placeholder page.
        for (int k = 5; k >= 1; --k) {
            const QSet<int> placeholders = k == 3 ? QSet<int>{2} : QSet<int>{};
            shelf_site::serveBook(m_site, k, {1, 2, 3}, placeholders);
            QVERIFY(shelf_site::writeCollectedBook(rig.dir.path(), folderOf(k), m_site, k, 3, placeholders));
            // A book made earlier: the update makes it anew.
            QFile old(epubOf(k));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old book");
        }
        // The site moves on: two new chapters; one new and one gone; the placeholder filled in.
        shelf_site::serveBook(m_site, 1, {1, 2, 3, 4, 5});
        shelf_site::serveBook(m_site, 2, {1, 3, 4});
        shelf_site::serveBook(m_site, 3, {1, 2, 3, 4});
        shelf_site::serveBook(m_site, 4, {1, 2, 3, 4});
        QHash<QString, int> hits;
        for (int k = 1; k <= 5; ++k) {
            for (int i = 1; i <= 5; ++i) {
                hits.insert(shelf_site::chapterPath(k, i), m_site.hits(shelf_site::chapterPath(k, i)));
            }
        }
        QProcess holder;
        QVERIFY(holdAsOtherProcess(holder, file, shelf_site::bookName(4)));

        rig.item(Item::TaskShelf)->trigger();
        ShelfDialog *dialog = rig.w->taskMenu().shelfDialog();
        QVERIFY(dialog && dialog->isVisible());
        QTreeWidget *table = dialog->table();
        QCOMPARE(table->topLevelItemCount(), 5);

        QSignalSpy done(dialog, &ShelfDialog::runFinished);
        dialog->findChild<QPushButton *>(QStringLiteral("cmdCheck"))->click();
        QVERIFY(done.wait(60000));

        // name -> collected, found, new as the table shows them.
        const auto row = [table](int r) {
            const QTreeWidgetItem *it = table->topLevelItem(r);
            return QStringList{it->text(ShelfDialog::ColName), it->text(ShelfDialog::ColCollected),
                               it->text(ShelfDialog::ColFound), it->text(ShelfDialog::ColNew)};
        };
        // Books with news first, in bold.
        QCOMPARE(row(0), (QStringList{"书1", "3", "5", "2"}));
        QCOMPARE(row(1), (QStringList{"书2", "3", "3", "1"}));
        QCOMPARE(row(2), (QStringList{"书3", "2", "4", "2"}));
        QCOMPARE(row(4), (QStringList{"书5", "3", "3", "0"}));
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(table->topLevelItem(r)->font(ShelfDialog::ColName).bold(), r < 3);
        }
        QVERIFY(table->topLevelItem(1)->text(ShelfDialog::ColState).contains(QStringLiteral("消失 1 章")));
        QVERIFY(table->topLevelItem(2)->text(ShelfDialog::ColState).contains(QStringLiteral("占位章节 1 章")));
        QCOMPARE(row(3).value(0), QStringLiteral("书4"));
        QVERIFY(table->topLevelItem(3)->text(ShelfDialog::ColState).contains(QStringLiteral("使用中")));
        // The check fetched no chapter.
        for (auto it = hits.cbegin(); it != hits.cend(); ++it) {
            QCOMPARE(m_site.hits(it.key()), it.value());
        }

        done.clear();
        dialog->findChild<QPushButton *>(QStringLiteral("cmdUpdateAll"))->click();
        QVERIFY(done.wait(180000));
        holder.kill();
        holder.waitForFinished(10000);
        const auto summary = done.first().first().value<quillmoss::shelf::ShelfSummary>();
        QCOMPARE(summary.updated, 3);
        QCOMPARE(summary.failed, 0);

        // Exactly the new chapters and the placeholder were fetched.
        const QStringList fetched{shelf_site::chapterPath(1, 4), shelf_site::chapterPath(1, 5),
                                  shelf_site::chapterPath(2, 4), shelf_site::chapterPath(3, 2),
                                  shelf_site::chapterPath(3, 4)};
        for (auto it = hits.cbegin(); it != hits.cend(); ++it) {
            QCOMPARE(m_site.hits(it.key()) - it.value(), fetched.contains(it.key()) ? 1 : 0);
        }
        QCOMPARE(chapters(1).size(), 5);
        // The vanished chapter stays in the book.
        QCOMPARE(chapters(2).size(), 4);
        QVERIFY(allText(2).contains(shelf_site::chapterLine(2, 2)));
        QVERIFY(allText(3).contains(shelf_site::chapterLine(3, 2)));
        // The placeholder's file took the chapter: no second copy beside it.
        QCOMPARE(chapters(3).size(), 4);
        QVERIFY(!allText(3).contains(shelf_site::placeholderLine()));
        // The updated books' EPUBs are made anew; the others are left as they were.
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(head(epubOf(k)), k <= 3 ? QByteArray("PK") : QByteArray("ol"));
        }
        for (int r = 0; r < 5; ++r) {
            const QTreeWidgetItem *it = table->topLevelItem(r);
            if (it->text(ShelfDialog::ColName) != QStringLiteral("书4")) {
                QCOMPARE(it->text(ShelfDialog::ColNew), QStringLiteral("0"));
            }
        }
        QVERIFY2(dialog->wholeLine().startsWith(QStringLiteral("全部更新结束：更新了 3 本书")), qPrintable(dialog->wholeLine()));

        // A double-click opens the book's task in the window.
        QTreeWidgetItem *first = nullptr;
        for (int r = 0; r < 5; ++r) {
            if (table->topLevelItem(r)->text(ShelfDialog::ColName) == QStringLiteral("书1")) {
                first = table->topLevelItem(r);
            }
        }
        QVERIFY(first);
        Q_EMIT table->itemDoubleClicked(first, 0);
        QCOMPARE(rig.w->urls().count(), 5);
        QVERIFY(rig.w->windowTitle().contains(QStringLiteral("书1")));
    }

    // An empty shelf says how books get onto it and offers nothing to run; a saved task shows
    // up when the shelf is opened again.
    void emptyShelfHint()
    {
        WindowRig rig;
        rig.item(Item::TaskShelf)->trigger();
        ShelfDialog *dialog = rig.w->taskMenu().shelfDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->table()->topLevelItemCount(), 0);
        QVERIFY2(dialog->bookLine().contains(QStringLiteral("整本书")), qPrintable(dialog->bookLine()));
        for (const char *name : {"cmdCheck", "cmdUpdateAll", "cmdUpdateSelected"}) {
            QVERIFY(!dialog->findChild<QPushButton *>(QLatin1String(name))->isEnabled());
        }
        dialog->hide();

        shelf_site::serveBook(m_site, 1, {1});
        QVERIFY(shelf_site::writeCollectedBook(rig.dir.path(), folderOf(1), m_site, 1, 1));
        rig.item(Item::TaskShelf)->trigger();
        QCOMPARE(dialog->table()->topLevelItemCount(), 1);
        QVERIFY(dialog->bookLine().isEmpty());
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("cmdCheck"))->isEnabled());
    }

    // The stop button ends the update after the chapter under way: the next book is not begun
    // and the book stopped still has news.
    void stopAfterTheCurrentChapter()
    {
        WindowRig rig;
        for (int k = 7; k >= 6; --k) {
            shelf_site::serveBook(m_site, k, {1});
            QVERIFY(shelf_site::writeCollectedBook(rig.dir.path(), folderOf(k), m_site, k, 1));
            shelf_site::serveBook(m_site, k, {1, 2, 3, 4});
        }
        rig.item(Item::TaskShelf)->trigger();
        ShelfDialog *dialog = rig.w->taskMenu().shelfDialog();
        QVERIFY(dialog);
        auto *update = dialog->findChild<quillmoss::shelf::ShelfUpdate *>();
        QVERIFY(update);
        QStringList lines;
        connect(update, &quillmoss::shelf::ShelfUpdate::bookProgress, dialog,
                [dialog, &lines](const QString &, const QString &line, bool isStep) {
                    lines.append(line);
                    if (isStep) {
                        dialog->findChild<QPushButton *>(QStringLiteral("cmdStop"))->click();
                    }
                });
        QSignalSpy done(dialog, &ShelfDialog::runFinished);
        dialog->findChild<QPushButton *>(QStringLiteral("cmdUpdateAll"))->click();
        QVERIFY(done.wait(120000));
        QVERIFY(done.first().first().value<quillmoss::shelf::ShelfSummary>().stopped);
        QVERIFY(dialog->wholeLine().contains(QStringLiteral("已停止")));
        // The terminal's notice of Ctrl-C is no window's.
        QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("Ctrl-C")), qPrintable(lines.join(u'\n')));
        QVERIFY(chapters(6).size() >= 2 && chapters(6).size() < 4);
        for (int i = 2; i <= 4; ++i) {
            QCOMPARE(m_site.hits(shelf_site::chapterPath(7, i)), 0);
        }
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("cmdUpdateAll"))->isEnabled());
    }
};

QTEST_MAIN(TestShellBookshelf)
#include "tst_shell_bookshelf.moc"
