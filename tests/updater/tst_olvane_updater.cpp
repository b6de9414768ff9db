/*
 * Tests the updater in two layers: the free helpers that compare versions, read the version record
 * and change list, and load the server settings, then the Updater's button-driven flow against a
 * local HTTP server holding /soft/qmsnew.txt, /soft/qmsup.txt and /soft/qmssetup.run. init builds
 * a fresh temporary folder, server, HTTP client, transfer and updater for every test, and cleanup
 * destroys them in the opposite order. A recording launcher and a scripted prompter take the place
 * of starting the installer and asking the user. Tests click a button, wait for the updater's
 * settled signal, then check its state, log, progress and button flags, the files left in the
 * folder and the server's hit counts.
 */
#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "updater/core/installer_launcher.h"
#include "updater/core/internet_transfer.h"
#include "updater/core/server_settings.h"
#include "updater/core/updater.h"
#include "updater/core/version_file.h"
#include "web_wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace olvane;

namespace {

// The log and prompt texts as the Updater must produce them, compared exactly: the leading spaces
// and kChanges' trailing CRLF are part of the expected text, and kAskSkip is the prompter's
// message, with its spaces at the end.
const QString kError = "    有错误发生，请再试一次！";
const QString kNoUpdate = "    目前软件还没有任何升级文件，请按“取消”按钮退出以后再试!";
const QString kUpdated = "    软件已经更新，程序将开始检查更新信息....";
const QString kChanges = "    软件更新信息检查完毕，更新内容如下:\r\n";
const QString kAskDownload = "    你想立即下载升级文件吗？如果需要的话请按“下载”按钮!";
const QString kDownloading = "    正在下载当中,可能需要一些时间,请稍等...";
const QString kDownloadFailed = "    下载过程中发生错误，稍候请再试！";
const QString kAskSkip = "你想在下次检测时跳过该版本的检测信息吗，请确认!    ";

// Stands in for starting the installer: every path it is asked to start is appended to started,
// and it answers with result, so a test can check what Upgrade launched and can make the launch
// fail by setting result to false.
class RecordingLauncher final : public InstallerLauncher {
public:
    bool start(const QString &path) override
    {
        started.append(path);
        return result;
    }
    QStringList started;
    bool result = true;
};

// Lower-case hex, the form that serve publishes after the comma in the version record.
QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// An unreadable or missing file gives an empty array, so "no file" and "empty file" compare alike.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes each write replace the whole earlier content, since readVersionRecord rewrites
// the same v.txt for every row.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// The fixture members below are rebuilt for each test function, so no state passes from one test
// to the next except through the files a test itself writes.
class TestOlvaneUpdater : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void compareVersions_data();
    void compareVersions();
    void readVersionRecord_data();
    void readVersionRecord();
    void changeListLines();
    void settingsFile();

    void fullUpgrade();
    void equalVersionIsUpToDate();
    void characterCodeComparison_data();
    void characterCodeComparison();
    void failedVersionDownload();
    void failedChangeListDownload();
    void busyTransfer();
    void cancelInReadyAndUpToDate();
    void cancelInUpdateFound();
    void cancelDuringTransfer();
    void cancelInDownloadedSkip();
    void cancelInDownloadedNoSkip();
    void failedInstallerDownloadKeepsOldFile();
    void truncatedInstallerLeavesNoFile();
    void hashMismatchNeverStarts();
    void tamperedAfterDownloadNeverStarts();
    void missingHashNeverStarts();
    void installerThatCannotStart();
    void plainHttpNeedsTheSwitch();
    void realLauncherStartsDetached();

private:
    // The defaults publish a version with the hash of a small shell-script installer, so a test
    // that only passes a version gets a complete, matching set of files.
    void serve(const QByteArray &version, const QByteArray &changes = "fixes\r\n",
               const QByteArray &installer = "#!/bin/sh\nexit 0\n", bool withHash = true);
    // Called again in the middle of a test to act as a fresh run of the program that reads the
    // files the earlier run left behind.
    void makeUpdater(bool allowHttp = true);
    // Clicks Command1(index) and waits until that click's work has ended.
    void clickAndWait(int index);
    // Every file the updater reads or writes lives in this per-test folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<common::HttpClient> m_http;
    std::unique_ptr<InternetTransfer> m_transfer;
    std::unique_ptr<Updater> m_updater;
    // Kept by value and handed to the Updater by address; init resets them by assignment, so the
    // recordings and scripted answers of one test never reach the next.
    RecordingLauncher m_launcher;
    ScriptedPrompter m_prompter;
};

// Order matters: the server must be started before makeUpdater takes its address, and m_http must
// exist before the transfer is built on it.
void TestOlvaneUpdater::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->start());
    m_http = std::make_unique<common::HttpClient>();
    m_launcher = RecordingLauncher();
    m_prompter = ScriptedPrompter();
    makeUpdater();
}

// Reverse order of dependence: the updater points at the transfer, launcher and prompter, and the
// transfer at the HTTP client, so the updater goes first and the folder last.
void TestOlvaneUpdater::cleanup()
{
    m_updater.reset();
    m_transfer.reset();
    m_http.reset();
    m_server.reset();
    m_dir.reset();
}

// The old updater is destroyed before its transfer is replaced, so it never holds a pointer to a
// deleted transfer. The folder is passed with a trailing slash. allowHttp is given both to the
// settings and to the transfer; the local server speaks plain http, so false makes every fetch
// fail without a request.
void TestOlvaneUpdater::makeUpdater(bool allowHttp)
{
    ServerSettings settings;
    settings.base = QUrl(m_server->url("/"));
    settings.allowHttp = allowHttp;
    m_updater.reset();
    m_transfer = std::make_unique<InternetTransfer>(m_http.get());
    m_transfer->setAllowHttp(settings.allowHttp);
    m_updater = std::make_unique<Updater>(m_dir->path() + "/", settings, m_transfer.get(), &m_launcher, &m_prompter);
}

// The record is one CRLF line: "3.3,<64 hex digits>" with the hash, or just "3.3" without it. The
// hash is always of the installer given here, so a test that later replaces the installer's route
// makes the published hash wrong on purpose.
void TestOlvaneUpdater::serve(const QByteArray &version, const QByteArray &changes, const QByteArray &installer,
                              bool withHash)
{
    const QByteArray record = withHash ? version + "," + sha256Hex(installer) + "\r\n" : version + "\r\n";
    m_server->page("/soft/qmsnew.txt", record, "text/plain");
    m_server->page("/soft/qmsup.txt", changes, "text/plain");
    m_server->page("/soft/qmssetup.run", installer, "application/octet-stream");
}

// The spy exists before the click, so a settled emitted during click itself is counted; the wait
// runs the event loop, which lets network answers arrive, and passes only at exactly one.
void TestOlvaneUpdater::clickAndWait(int index)
{
    QSignalSpy settled(m_updater.get(), &Updater::settled);
    m_updater->click(index);
    QM_TRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
}

// The rows show a comparison of character codes, not numbers: "3.3" beats "3.20" because '3' > '2'
// at the third character, "3.10" loses to "3.9" because '1' < '9', a longer text with the same
// start is newer, and 'a' (0x61) beats 'B' (0x42). An empty server text is never newer.
void TestOlvaneUpdater::compareVersions_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("newer");
    QTest::newRow("equal") << "3.3" << "3.3" << false;
    QTest::newRow("3.3 beats 3.20") << "3.3" << "3.20" << true;
    QTest::newRow("3.10 loses to 3.9") << "3.10" << "3.9" << false;
    QTest::newRow("longer text with same start") << "3.3a" << "3.3" << true;
    QTest::newRow("nothing stored") << "1.0" << "" << true;
    QTest::newRow("empty server text") << "" << "1.0" << false;
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("codes, not case-folded") << "a" << "B" << true;
}

void TestOlvaneUpdater::compareVersions()
{
    QFETCH(QString, server);
    QFETCH(QString, stored);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(server, stored), newer);
}

void TestOlvaneUpdater::readVersionRecord_data()
{
    // A well-formed 64-character hash of one repeated digit; the upper-case row expects it back in
    // lower case.
    const QByteArray hash(64, 'a');
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("sha256");
    // Rows cover trimming of blanks, a quoted field holding a comma, only the first line being
    // read, a hash shorter than 64 characters dropped, GBK bytes decoded to text and a UTF-8
    // byte-order mark removed.
    QTest::newRow("version only") << QByteArray("3.3\r\n") << "3.3" << "";
    QTest::newRow("version and hash") << QByteArray("3.3," + hash + "\r\n") << "3.3" << QString(hash);
    QTest::newRow("upper-case hash") << QByteArray("3.3," + hash.toUpper()) << "3.3" << QString(hash);
    QTest::newRow("blanks around fields") << QByteArray("  3.3 \t, " + hash + " ") << "3.3" << QString(hash);
    QTest::newRow("quoted field with comma") << QByteArray("\"3.3, beta\"," + hash) << "3.3, beta" << QString(hash);
    QTest::newRow("only the first line counts") << QByteArray("3.4\n3.5," + hash) << "3.4" << "";
    QTest::newRow("short hash is no hash") << QByteArray("3.3,abcdef") << "3.3" << "";
    QTest::newRow("empty file") << QByteArray() << "" << "";
    QTest::newRow("GBK text") << QByteArray("\xb0\xe6\xb1\xbe" "3") << QString::fromUtf8("版本3") << "";
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" "3.3") << "3.3" << "";
}

void TestOlvaneUpdater::readVersionRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, version);
    QFETCH(QString, sha256);
    writeBytes(path("v.txt"), bytes);
    const VersionRecord r = readVersionFile(path("v.txt"));
    QCOMPARE(r.version, version);
    QCOMPARE(r.sha256, sha256);
    // A missing file reads as an empty version rather than an error.
    QCOMPARE(readVersionFile(path("missing.txt")).version, QString());
}

// Every line comes back ending in CRLF whatever its ending was, blank lines are kept, and a last
// line without an ending gains one; text written in the ANSI code page is decoded, and a missing
// file gives an empty string.
void TestOlvaneUpdater::changeListLines()
{
    writeBytes(path("up.txt"), "a\nb\r\n\r\nc");
    QCOMPARE(readChangeList(path("up.txt")), QString("a\r\nb\r\n\r\nc\r\n"));
    writeBytes(path("up.txt"), common::toAnsi(u"修正\r\n"));
    QCOMPARE(readChangeList(path("up.txt")), QString("修正\r\n"));
    QCOMPARE(readChangeList(path("none.txt")), QString());
}

// Without a file the defaults hold an https base and no http. fileUrl puts "soft/<name>" under the
// base's path, so "/updates/" gives "/updates/soft/qmsup.txt". An http base gives an empty address
// unless allowHttp=1, and an ftp base stays empty even with it.
void TestOlvaneUpdater::settingsFile()
{
    const ServerSettings defaults = ServerSettings::load(path("absent.ini"));
    QCOMPARE(defaults.base, QUrl("https://quillmoss.example"));
    QVERIFY(!defaults.allowHttp);
    QCOMPARE(defaults.fileUrl("qmsnew.txt"), QUrl("https://quillmoss.example/soft/qmsnew.txt"));

    writeBytes(path("a.ini"), "base=https://mirror.example/updates/\n");
    QCOMPARE(ServerSettings::load(path("a.ini")).fileUrl("qmsup.txt"),
             QUrl("https://mirror.example/updates/soft/qmsup.txt"));

    // http without the switch gives no address at all; with it, the http address.
    writeBytes(path("b.ini"), "base=http://127.0.0.1:8080\n");
    QVERIFY(ServerSettings::load(path("b.ini")).fileUrl("qmsnew.txt").isEmpty());
    writeBytes(path("c.ini"), "base=http://127.0.0.1:8080\nallowHttp=1\n");
    const ServerSettings http = ServerSettings::load(path("c.ini"));
    QVERIFY(http.allowHttp);
    QCOMPARE(http.fileUrl("qmsnew.txt"), QUrl("http://127.0.0.1:8080/soft/qmsnew.txt"));

    writeBytes(path("d.ini"), "base=ftp://quillmoss.example\nallowHttp=1\n");
    QVERIFY(ServerSettings::load(path("d.ini")).fileUrl("qmsnew.txt").isEmpty());
}

// The whole path Ready → UpdateFound → Downloaded → closed, with the record's hash matching the
// served installer. The stored "3.20" is older than "3.3" by character codes.
void TestOlvaneUpdater::fullUpgrade()
{
    const QByteArray installer = "#!/bin/sh\necho installing\n";
    serve("3.3", common::toAnsi(u"新增：目录抓取\r\n修正：保存\r\n"), installer);
    writeBytes(path("qmsold.txt"), "3.20\r\n");

    QVERIFY(m_updater->isVisible(Updater::CheckButton));
    QVERIFY(!m_updater->isVisible(Updater::DownloadButton));
    QVERIFY(!m_updater->isVisible(Updater::UpgradeButton));

    QSignalSpy progress(m_updater.get(), &Updater::progressChanged);
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QCOMPARE(m_updater->log(), QStringList({kUpdated, kChanges, "新增：目录抓取\r\n修正：保存\r\n", kAskDownload}));
    // The values progressChanged carried during the check, in the order they came.
    QList<int> steps;
    for (const auto &args : progress) {
        steps.append(args.at(0).toInt());
    }
    QCOMPARE(steps, QList<int>({1, 2, 1}));
    QVERIFY(!m_updater->isVisible(Updater::CheckButton));
    QVERIFY(m_updater->isVisible(Updater::DownloadButton));
    QVERIFY(!m_updater->isVisible(Updater::UpgradeButton));
    // After the check the server's record is kept as qmsnew.txt, while the change list leaves no
    // file; qmsold.txt still holds the old version until Upgrade.
    QVERIFY(!QFile::exists(path("qmsup.txt")));
    QVERIFY(QFile::exists(path("qmsnew.txt")));
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.20"));

    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
    QCOMPARE(m_updater->progress(), 3);
    // The download adds log entries 4 and 5, after the four entries of the check; the second ends
    // with the installer's full path.
    QCOMPARE(m_updater->log().at(4), kDownloading);
    QCOMPARE(m_updater->log().at(5),
             "    下载完成！是否现在就升级程序？如果升级的话，注意请先关闭旧版本程序!然后再按下“升级”按钮，"
             "否则请点击“取消”按钮，以后再运行" + path("qmssetup.run") + "即可");
    QCOMPARE(readAll(path("qmssetup.run")), installer);
    // The installer is saved without the owner's execute bit.
    QVERIFY(!(QFile::permissions(path("qmssetup.run")) & QFileDevice::ExeOwner));
    QVERIFY(m_launcher.started.isEmpty());

    QSignalSpy closing(m_updater.get(), &Updater::closeRequested);
    clickAndWait(Updater::UpgradeButton);
    // Upgrade starts the saved installer once, asks to close, deletes qmsnew.txt and records the
    // new version in qmsold.txt; the installer was fetched only once over the whole run.
    QCOMPARE(m_launcher.started, QStringList{path("qmssetup.run")});
    QCOMPARE(closing.count(), 1);
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.3"));
    QCOMPARE(m_server->hits("/soft/qmssetup.run"), 1);
}

// An equal version ends the check at UpToDate without fetching the change list and without keeping
// qmsnew.txt; the check button stays visible but disabled.
void TestOlvaneUpdater::equalVersionIsUpToDate()
{
    serve("3.3");
    writeBytes(path("qmsold.txt"), "3.3\r\n");
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpToDate);
    QCOMPARE(m_updater->log(), QStringList{kNoUpdate});
    QCOMPARE(m_updater->progress(), 3);
    QVERIFY(m_updater->isVisible(Updater::CheckButton));
    QVERIFY(!m_updater->isEnabled(Updater::CheckButton));
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
    QCOMPARE(m_server->hits("/soft/qmsup.txt"), 0);
    // The disabled button does nothing.
    m_updater->click(Updater::CheckButton);
    // The record's hit count is still 1, so the click on the disabled button sent no request.
    QCOMPARE(m_server->hits("/soft/qmsnew.txt"), 1);
}

// The same character-code rule seen through a full check with real files; an empty stored value
// means no qmsold.txt is written at all.
void TestOlvaneUpdater::characterCodeComparison_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("offered");
    QTest::newRow("3.3 over 3.20") << QByteArray("3.3") << QByteArray("3.20") << true;
    QTest::newRow("3.10 over 3.9") << QByteArray("3.10") << QByteArray("3.9") << false;
    QTest::newRow("fresh installation") << QByteArray("1.0") << QByteArray() << true;
}

void TestOlvaneUpdater::characterCodeComparison()
{
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, stored);
    QFETCH(bool, offered);
    serve(server);
    if (!stored.isEmpty()) {
        writeBytes(path("qmsold.txt"), stored);
    }
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), offered ? UpdaterState::UpdateFound : UpdaterState::UpToDate);
}

// With no routes every path answers 404; the updater logs only kError, returns to Ready with the
// check button enabled, and keeps no version file.
void TestOlvaneUpdater::failedVersionDownload()
{
    // No routes: every file answers 404, whose body must not land as a version file.
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->log(), QStringList{kError});
    QCOMPARE(m_updater->progress(), 3);
    QCOMPARE(m_updater->state(), UpdaterState::Ready);
    QVERIFY(m_updater->isEnabled(Updater::CheckButton));
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
}

void TestOlvaneUpdater::failedChangeListDownload()
{
    serve("3.3");
    // A 500 for the change list: kUpdated was already logged, so the log holds it and then kError.
    // qmsnew.txt stays, and the next check fetches the list again.
    m_server->route("/soft/qmsup.txt", LocalHttpServer::Response{500, "text/plain", "oops", {}, false, 0});
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->log(), QStringList({kUpdated, kError}));
    QCOMPARE(m_updater->progress(), 3);
    QCOMPARE(m_updater->state(), UpdaterState::Ready);
    QVERIFY(m_updater->isEnabled(Updater::CheckButton));
    QVERIFY(!QFile::exists(path("qmsup.txt")));
    QVERIFY(QFile::exists(path("qmsnew.txt")));

    // Once the list can be had, a second check offers the version.
    m_server->page("/soft/qmsup.txt", "ok\r\n", "text/plain");
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
}

// Two transfers at once: the record is routed with 400 as its last field, and the test expects the
// transfer to be still running right after the first click.
void TestOlvaneUpdater::busyTransfer()
{
    serve("3.3");
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
    LocalHttpServer::Response slow{200, "text/plain", "3.3," + sha256Hex(installer), {}, false, 400};
    m_server->route("/soft/qmsnew.txt", slow);

    QSignalSpy settled(m_updater.get(), &Updater::settled);
    m_updater->click(Updater::CheckButton);
    // The second click settles at once, inside click, and adds nothing to the log, so the count is
    // 1 before any answer arrived.
    QVERIFY(m_transfer->stillExecuting());
    // A second check while the first still fetches: that download fails, nothing is logged.
    m_updater->click(Updater::CheckButton);
    QCOMPARE(settled.count(), 1);
    QVERIFY(m_updater->log().isEmpty());
    QCOMPARE(m_updater->progress(), 3);

    // The first check carries on to its end.
    QM_TRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 10000);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QCOMPARE(m_server->hits("/soft/qmsnew.txt"), 1);

    // A download needed while another transfer runs counts as failed.
    m_server->route("/soft/qmssetup.run", LocalHttpServer::Response{200, "application/octet-stream",
                                                                     installer, {}, false, 400});
    const qsizetype before = m_updater->log().size();
    // The second download click fails inside click while the first is still transferring, so the
    // log reads kDownloading twice then kDownloadFailed; each click settles once, giving four in
    // all, and the first download still ends in Downloaded.
    m_updater->click(Updater::DownloadButton);
    m_updater->click(Updater::DownloadButton);
    QCOMPARE(m_updater->log().mid(before), QStringList({kDownloading, kDownloading, kDownloadFailed}));
    QM_TRY_COMPARE_WITH_TIMEOUT(settled.count(), 4, 10000);
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
}

// Cancel in Ready closes without asking and leaves the files as found: qmsnew.txt stays and
// qmsold.txt keeps "3.3". The second half does the same from UpToDate.
void TestOlvaneUpdater::cancelInReadyAndUpToDate()
{
    writeBytes(path("qmsold.txt"), "3.3");
    writeBytes(path("qmsnew.txt"), "3.4");
    QSignalSpy closing(m_updater.get(), &Updater::closeRequested);
    clickAndWait(Updater::CancelButton);
    QCOMPARE(closing.count(), 1);
    QVERIFY(m_updater->isClosed());
    QVERIFY(QFile::exists(path("qmsnew.txt")));
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.3"));
    QVERIFY(m_prompter.messages.isEmpty());

    makeUpdater();
    serve("3.3");
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpToDate);
    QSignalSpy closing2(m_updater.get(), &Updater::closeRequested);
    clickAndWait(Updater::CancelButton);
    QCOMPARE(closing2.count(), 1);
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.3"));
    QVERIFY(m_prompter.messages.isEmpty());
}

// Cancel after an update was found removes qmsnew.txt and writes no qmsold.txt, so a new run
// offers the same version again.
void TestOlvaneUpdater::cancelInUpdateFound()
{
    serve("3.3");
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QSignalSpy closing(m_updater.get(), &Updater::closeRequested);
    clickAndWait(Updater::CancelButton);
    QCOMPARE(closing.count(), 1);
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
    QVERIFY(!QFile::exists(path("qmsold.txt")));
    QVERIFY(m_prompter.messages.isEmpty());

    // The next run offers the same version again.
    makeUpdater();
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
}

// The record is routed with 300 as its last field and the test expects the transfer to be running;
// Cancel stops it. qWait(600) gives any late answer time to arrive, and none may leave a file, a
// log line or a state change.
void TestOlvaneUpdater::cancelDuringTransfer()
{
    serve("3.3");
    m_server->route("/soft/qmsnew.txt", LocalHttpServer::Response{200, "text/plain", "3.3", {}, false, 300});
    m_updater->click(Updater::CheckButton);
    QVERIFY(m_transfer->stillExecuting());
    clickAndWait(Updater::CancelButton);
    QVERIFY(m_updater->isClosed());
    QVERIFY(!m_transfer->stillExecuting());
    // The answer that arrives after closing is dropped: no file, no log, no state change.
    QTest::qWait(600);
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
    QVERIFY(m_updater->log().isEmpty());
    QCOMPARE(m_updater->state(), UpdaterState::Ready);
}

// A Yes to kAskSkip records the offered version in qmsold.txt without starting the installer, so
// the next run finds it up to date; only a different server text, "3.4", is offered again.
void TestOlvaneUpdater::cancelInDownloadedSkip()
{
    serve("3.3");
    writeBytes(path("qmsold.txt"), "3.2");
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
    m_prompter.answers = {common::Prompter::Answer::Yes};
    clickAndWait(Updater::CancelButton);
    QCOMPARE(m_prompter.messages, QStringList{kAskSkip});
    QCOMPARE(m_prompter.titles, QStringList{"提示"});
    QVERIFY(m_updater->isClosed());
    QVERIFY(m_launcher.started.isEmpty());
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.3"));
    QVERIFY(!QFile::exists(path("qmsnew.txt")));

    // Skipped until the server's text changes.
    makeUpdater();
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpToDate);
    serve("3.4");
    makeUpdater();
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
}

// A No leaves qmsold.txt at "3.2" and keeps the downloaded installer, while qmsnew.txt is removed;
// the next run offers "3.3" again.
void TestOlvaneUpdater::cancelInDownloadedNoSkip()
{
    serve("3.3");
    writeBytes(path("qmsold.txt"), "3.2");
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    m_prompter.answers = {common::Prompter::Answer::No};
    clickAndWait(Updater::CancelButton);
    QCOMPARE(m_prompter.messages, QStringList{kAskSkip});
    QVERIFY(m_updater->isClosed());
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.2"));
    QVERIFY(!QFile::exists(path("qmsnew.txt")));
    QVERIFY(QFile::exists(path("qmssetup.run")));

    makeUpdater();
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
}

// A 404 for the installer logs kDownloading, kError and kDownloadFailed after the check's four
// entries, returns to UpdateFound and leaves the earlier installer file untouched. serve registers
// the installer page again so the retry can succeed.
void TestOlvaneUpdater::failedInstallerDownloadKeepsOldFile()
{
    serve("3.3");
    m_server->route("/soft/qmssetup.run", LocalHttpServer::Response{404, "text/html", "gone", {}, false, 0});
    writeBytes(path("qmssetup.run"), "earlier installer");
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->log().mid(4), QStringList({kDownloading, kError, kDownloadFailed}));
    QCOMPARE(m_updater->progress(), 3);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QCOMPARE(readAll(path("qmssetup.run")), QByteArray("earlier installer"));

    // The download can be tried again.
    serve("3.3");
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
}

// The header promises 4096 bytes, 1000 arrive and the connection closes; the download must fail
// and leave no partial installer, so the folder holds only qmsnew.txt.
void TestOlvaneUpdater::truncatedInstallerLeavesNoFile()
{
    const QByteArray installer(4096, 'x');
    serve("3.3", "c\r\n", installer);
    // The answer promises more bytes than it sends, then the connection closes.
    LocalHttpServer::Response cut{200, "application/octet-stream", installer.left(1000),
                                  {{"Content-Length", "4096"}}, true, 0};
    m_server->route("/soft/qmssetup.run", cut);
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->log().last(), kDownloadFailed);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"qmsnew.txt"});
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
}

// The record hashes the default installer while a different body is served. The earlier file is
// made executable first to show that a failed check clears the bit: the served bytes stay in the
// file, without execute permission.
void TestOlvaneUpdater::hashMismatchNeverStarts()
{
    serve("3.3");
    // The published hash belongs to another file than the one served.
    m_server->page("/soft/qmssetup.run", "#!/bin/sh\nrm -rf ~\n", "application/octet-stream");
    writeBytes(path("qmssetup.run"), "old");
    QFile::setPermissions(path("qmssetup.run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner);
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QVERIFY(m_updater->log().last().contains("SHA-256"));
    QVERIFY(m_updater->log().last().startsWith("    "));
    QVERIFY(!m_updater->isVisible(Updater::UpgradeButton));
    // The file stays, not runnable, and nothing started it.
    QCOMPARE(readAll(path("qmssetup.run")), QByteArray("#!/bin/sh\nrm -rf ~\n"));
    QVERIFY(!(QFile::permissions(path("qmssetup.run")) & QFileDevice::ExeOwner));
    // Neither a click on the hidden Upgrade button nor a direct upgrade() starts anything, and
    // qmsold.txt is never written.
    m_updater->click(Updater::UpgradeButton);
    m_updater->upgrade();
    QVERIFY(m_launcher.started.isEmpty());
    QCOMPARE(readVersionFile(path("qmsnew.txt")).version, QString("3.3"));
    QVERIFY(!QFile::exists(path("qmsold.txt")));
}

// The installer is replaced after a good download; Upgrade hashes the file again before starting
// it, so the launch is refused, the window stays open and the state falls back to UpdateFound.
void TestOlvaneUpdater::tamperedAfterDownloadNeverStarts()
{
    serve("3.3");
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
    writeBytes(path("qmssetup.run"), "#!/bin/sh\necho swapped\n");
    clickAndWait(Updater::UpgradeButton);
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(!m_updater->isClosed());
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QVERIFY(m_updater->log().last().contains("SHA-256"));
    QVERIFY(!QFile::exists(path("qmsold.txt")));
}

// A record with no hash: the download is refused before any request, so the server sees no hit for
// the installer and no file is written; upgrade() afterwards starts nothing.
void TestOlvaneUpdater::missingHashNeverStarts()
{
    serve("3.3", "c\r\n", "#!/bin/sh\nexit 0\n", false);
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    clickAndWait(Updater::DownloadButton);
    QCOMPARE(m_updater->state(), UpdaterState::UpdateFound);
    QVERIFY(m_updater->log().last().contains("SHA-256"));
    QCOMPARE(m_server->hits("/soft/qmssetup.run"), 0);
    QVERIFY(!QFile::exists(path("qmssetup.run")));
    m_updater->upgrade();
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(!m_updater->isClosed());
}

// The launch is tried once and fails: the updater stays open in Downloaded, logs a line ending in
// the installer's path, and leaves both version files as they were.
void TestOlvaneUpdater::installerThatCannotStart()
{
    serve("3.3");
    writeBytes(path("qmsold.txt"), "3.2");
    clickAndWait(Updater::CheckButton);
    clickAndWait(Updater::DownloadButton);
    m_launcher.result = false;
    clickAndWait(Updater::UpgradeButton);
    QCOMPARE(m_launcher.started.size(), 1);
    QVERIFY(!m_updater->isClosed());
    QCOMPARE(m_updater->state(), UpdaterState::Downloaded);
    QVERIFY(m_updater->log().last().endsWith(path("qmssetup.run")));
    // Nothing was installed, so the old version stays recorded.
    QCOMPARE(readVersionFile(path("qmsold.txt")).version, QString("3.2"));
    QCOMPARE(readVersionFile(path("qmsnew.txt")).version, QString("3.3"));
}

// With http not allowed the check fails before any request reaches the server, and no transfer is
// left running.
void TestOlvaneUpdater::plainHttpNeedsTheSwitch()
{
    serve("3.3");
    makeUpdater(false);
    clickAndWait(Updater::CheckButton);
    QCOMPARE(m_updater->log(), QStringList{kError});
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(m_updater->state(), UpdaterState::Ready);
    QVERIFY(!m_transfer->stillExecuting());
}

// The script is written without the owner's execute bit, checked below, yet the real launcher
// still runs it: the mark file appears. A path with no file makes start return false.
void TestOlvaneUpdater::realLauncherStartsDetached()
{
    // A harmless script that leaves a mark in the temporary folder.
    const QString script = path("qmssetup.run");
    writeBytes(script, "#!/bin/sh\necho started > \"$(dirname \"$0\")/mark.txt\"\n");
    QVERIFY(!(QFile::permissions(script) & QFileDevice::ExeOwner));
    DetachedInstallerLauncher launcher;
    QVERIFY(launcher.start(script));
    QM_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(path("mark.txt")), 10000);
    QVERIFY(!launcher.start(path("absent.run")));
}

// A QCoreApplication main with no widgets; the event loop it provides is the one the waits in
// these tests run.
QTEST_GUILESS_MAIN(TestOlvaneUpdater)
#include "tst_olvane_updater.moc"
