/*
 * Runs Qt Test cases that drive the update window end to end against a local HTTP server. The
 * server serves a version file carrying the installer's hash, a change list encoded with toAnsi,
 * and the installer script itself. init builds a fresh transfer, updater and shown window over one
 * temporary directory and one server, and cleanup destroys them in reverse order. Each test clicks
 * a numbered button and waits for the updater's settled signal, then checks button visibility, log
 * text, progress, files on disk and the paths the launcher recorded.
 */
#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "updater/core/installer_launcher.h"
#include "updater/core/internet_transfer.h"
#include "updater/core/updater.h"
#include "updater/ui/update_window.h"
#include "web_wait.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace olvane;

namespace {

// Records each path it is asked to start and reports success without running anything, so the
// upgrade test can assert exactly which installer path the updater handed over.
class NoLauncher final : public InstallerLauncher {
public:
    bool start(const QString &path) override
    {
        started.append(path);
        return true;
    }
    QStringList started;
};

} // namespace

class TestOlvaneWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsAtStart();
    void checkShowsChangesAndDownloadButton();
    void logInsertsAfterSelection();
    void cancelClosesWindow();

private:
    QPushButton *button(int index) const
    {
        return m_window->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(index));
    }
    QPlainTextEdit *log() const { return m_window->findChild<QPlainTextEdit *>("Text1"); }
    // The spy exists before the click so an emission made during the click is still counted; the
    // wait fails unless exactly one settled arrives within 10 seconds.
    void clickAndWait(int index)
    {
        QSignalSpy settled(m_updater.get(), &Updater::settled);
        QTest::mouseClick(button(index), Qt::LeftButton);
        QM_TRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
    }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    common::HttpClient m_http;
    NoLauncher m_launcher;
    ScriptedPrompter m_prompter;
    std::unique_ptr<InternetTransfer> m_transfer;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<ui::UpdateWindow> m_window;
};

void TestOlvaneWindow::init()
{
    // The server member outlives individual tests, so it is started only while its port is still 0
    // and later init calls reuse it.
    QVERIFY(m_server.port() != 0 || m_server.start());
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
    // The version entry is "3.3," followed by the hex SHA-256 of the same bytes served as the
    // installer below, so a hash check on the downloaded file matches.
    m_server.page("/soft/qmsnew.txt",
                  "3.3," + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\r\n",
                  "text/plain");
    m_server.page("/soft/qmsup.txt",
                  common::toAnsi(u"1. 新增：目录页链接抓取支持通配符\r\n2. 修正：保存文件名中的非法字符\r\n"),
                  "text/plain");
    m_server.page("/soft/qmssetup.run", installer, "application/octet-stream");
    // m_dir is shared by every test, so files left by an earlier check are removed to keep each
    // test starting without them.
    QFile::remove(m_dir.filePath("qmsold.txt"));
    QFile::remove(m_dir.filePath("qmsnew.txt"));

    ServerSettings settings;
    settings.base = QUrl(m_server.url("/"));
    // The server speaks plain http, so both the settings and the transfer must allow it.
    settings.allowHttp = true;
    m_transfer = std::make_unique<InternetTransfer>(&m_http);
    m_transfer->setAllowHttp(true);
    m_updater = std::make_unique<Updater>(m_dir.path() + "/", settings, m_transfer.get(), &m_launcher, &m_prompter);
    m_window = std::make_unique<ui::UpdateWindow>(m_updater.get());
    m_window->show();
    // Waiting for exposure makes the later visibility and geometry comparisons reflect a window
    // that is actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestOlvaneWindow::cleanup()
{
    // Window first, then updater, then transfer, because the window is built from the updater
    // pointer and the updater from the transfer pointer.
    m_window.reset();
    m_updater.reset();
    m_transfer.reset();
}

void TestOlvaneWindow::controlsAtStart()
{
    QCOMPARE(m_window->objectName(), QString("frmqmsup"));
    QCOMPARE(m_window->windowTitle(), QString("quillmossolvane"));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->findChild<QLabel *>("Image1"));
    QCOMPARE(m_window->findChild<QLabel *>("Label1")->text(), QString("更新内容："));
    QVERIFY(log());
    QCOMPARE(log()->palette().color(QPalette::Text), QColor(Qt::blue));
    auto *progress = m_window->findChild<QProgressBar *>("ProgressBar1");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);

    // Both lists are indexed by the button number used in the object name Command1_N.
    const QStringList captions = {"检测(&T)", "取消(&C)", "下载(&U)", "升级(&U)"};
    const QList<bool> visible = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(button(i)->text(), captions.at(i));
        QCOMPARE(button(i)->isVisible(), visible.at(i));
    }
    // Check, download and upgrade share one place.
    QCOMPARE(button(0)->geometry(), button(2)->geometry());
    QCOMPARE(button(0)->geometry(), button(3)->geometry());
}

void TestOlvaneWindow::checkShowsChangesAndDownloadButton()
{
    clickAndWait(Updater::CheckButton);
    QVERIFY(!button(0)->isVisible());
    QVERIFY(button(1)->isVisible());
    QVERIFY(button(2)->isVisible());
    QVERIFY(!button(3)->isVisible());
    QCOMPARE(m_window->findChild<QProgressBar *>("ProgressBar1")->value(), 1);
    QCOMPARE(log()->toPlainText(),
             QString("    软件已经更新，程序将开始检查更新信息....\n"
                     "    软件更新信息检查完毕，更新内容如下:\n\n"
                     "1. 新增：目录页链接抓取支持通配符\n2. 修正：保存文件名中的非法字符\n\n"
                     "    你想立即下载升级文件吗？如果需要的话请按“下载”按钮!\n"));
    // After the check the cursor sits at the end of the log, so later messages append.
    QCOMPARE(log()->textCursor().position(), log()->toPlainText().size());

    // A screenshot is saved only when OLVANE_SCREENSHOT names a path.
    const QString shot = qEnvironmentVariable("OLVANE_SCREENSHOT");
    if (!shot.isEmpty()) {
        QVERIFY(m_window->grab().save(shot));
    }

    clickAndWait(Updater::DownloadButton);
    QVERIFY(button(3)->isVisible());
    QVERIFY(!button(2)->isVisible());
    QVERIFY(log()->toPlainText().endsWith(m_dir.filePath("qmssetup.run") + "即可\n"));
    clickAndWait(Updater::UpgradeButton);
    QCOMPARE(m_launcher.started, QStringList{m_dir.filePath("qmssetup.run")});
    QVERIFY(!m_window->isVisible());
}

void TestOlvaneWindow::logInsertsAfterSelection()
{
    // A 404 for the version file makes the check fail. The selection covers "b" (positions 1 to
    // 2), and the expected text shows the error inserted at position 2, after "ab", with the
    // cursor then moved to the document's end.
    m_server.route("/soft/qmsnew.txt", LocalHttpServer::Response{404, "text/html", "no", {}, false, 0});
    log()->setPlainText("abc\ndef");
    QTextCursor cursor = log()->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    log()->setTextCursor(cursor);
    clickAndWait(Updater::CheckButton);
    QCOMPARE(log()->toPlainText(), QString("ab    有错误发生，请再试一次！\nc\ndef"));
    QCOMPARE(log()->textCursor().position(), log()->toPlainText().size());
}

void TestOlvaneWindow::cancelClosesWindow()
{
    clickAndWait(Updater::CheckButton);
    QVERIFY(QFile::exists(m_dir.filePath("qmsnew.txt")));
    clickAndWait(Updater::CancelButton);
    QVERIFY(!m_window->isVisible());
    // Cancel deletes the qmsnew.txt that the check wrote.
    QVERIFY(!QFile::exists(m_dir.filePath("qmsnew.txt")));
}

QTEST_MAIN(TestOlvaneWindow)
#include "tst_olvane_window.moc"
