// The main window with the real browser collecting from a local GBK novel site.
#include "collector/engine/collection_driver.h"
#include "collector/files/file_list.h"
#include "collector/shell/panes/file_pane.h"
#include "collector/shell/panes/url_list_view.h"
#include "collector/shell/window/main_window.h"
#include "collector/shell/window/window_settings.h"
#include "common/text/ansi_file.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "novel_site.h"
#include "test_doubles.h"
#include "web_wait.h"
#include "window_rig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using quillmoss::engine::CollectionMode;
using quillmoss::shell::MainWindow;

namespace {

const QString kEnd = QStringLiteral("信息采集结束，共采集到信息：%1条    ");

struct Window : WindowRig {
    // waitForBlank: the tests start once the window's blank first page is shown, as a person
    // does; one test starts at once.
    explicit Window(bool waitForBlank = true)
    {
        if (waitForBlank) {
            QSignalSpy opened(&w->web(), &common::WebView::documentComplete);
            waitUntil([&] { return !opened.isEmpty() && !w->web().isBusy(); }, 10000);
        }
    }
    QLineEdit *text3(int i) const { return find<QLineEdit>(QString("Text3_%1").arg(i)); }
    void setMarkers(bool removeJunk = true)
    {
        text3(1)->setText("本章开始");
        text3(2)->setText("本章结束");
        find<QCheckBox>("Check1_0")->setChecked(removeJunk);
    }
    void start(int mode) { find<QAction>(QString("menuzqfs_%1").arg(mode))->trigger(); }
    bool waitForEnd(int messages = 1, int ms = 30000)
    {
        return waitUntil([&] { return prompter.messages.size() >= messages && !w->driver().isRunning(); }, ms);
    }
    QStringList files() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files, QDir::Name)); }
    QString file(const QString &name) const
    {
        return common::readAnsiFile(dir.filePath(name)).value_or("<missing>");
    }
};

} // namespace

class TstShellCollection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void onePageArticlesWriteAFilePerEntry();
    void runStartedAsTheWindowOpens();
    void multiPageArticleBecomesOneFile();
    void pageByPageMergedIntoOneFile();
    void pauseAndStartAgainResumes();
    void unloadablePagesDoNotStopTheJob();
    void hangsChallengesAndLateText();
    void guiRunFromTheAddressBox();
    void detectChapterListFromTheMenu();
    void browserEventsOfTheWindow();
    void thousandEntriesKeepTheWindowCurrent();

private:
    LocalHttpServer m_site;
};

void TstShellCollection::initTestCase()
{
    QVERIFY(m_site.start());
    using novel_site::Chapter;
    novel_site::serve(m_site, {"/book/1.html", "第一章 初遇", {"山中有雪。", "雪落无声。"}, "/book/2.html"});
    novel_site::serve(m_site, {"/book/2.html", "第二章 风起", {"风从北来。"}, "/book/3.html"});
    novel_site::serve(m_site, {"/book/3.html", "第三章 归途", {"终于回家。"}, ""});
    // One article over three pages.
    // The same chapters with their junk in span elements, for the page-by-page mode.
    for (int i = 1; i <= 3; ++i) {
        Chapter c{QString("/serial/%1.html").arg(i), QString("连载%1").arg(i), {QString("第%1页正文。").arg(i)},
                  i < 3 ? QString("/serial/%1.html").arg(i + 1) : QString()};
        c.junkTag = "span";
        novel_site::serve(m_site, c);
    }
    novel_site::serve(m_site, {"/long/1.html", "长文", {"上篇。"}, "/long/1_2.html"});
    novel_site::serve(m_site, {"/long/1_2.html", "长文", {"中篇。"}, "/long/1_3.html"});
    novel_site::serve(m_site, {"/long/1_3.html", "长文", {"下篇。"}, ""});
    m_site.page("/popup.html", "<html><body><a id=\"p\" href=\"/book/3.html\" target=\"_blank\">open</a></body></html>");
    m_site.page("/closer.html", "<html><head><title>closer</title></head><body>bye</body></html>");
}

void TstShellCollection::onePageArticlesWriteAFilePerEntry()
{
    Window win;
    win.setMarkers();
    for (int i = 1; i <= 3; ++i) {
        win.w->urls().append(m_site.url(QString("/book/%1.html").arg(i)));
    }
    win.start(1);
    QCOMPARE(win.find<QPushButton>("Cmdurl")->text(), QString("暂停命令(&G)"));
    QVERIFY(win.waitForEnd());
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(3)});
    QCOMPARE(win.prompter.titles, QStringList{"提示"});
    QCOMPARE(win.files(), (QStringList{"第一章 初遇.txt", "第三章 归途.txt", "第二章 风起.txt"}));
    // The junk is gone, the text is what lies between the markers, lines end in CR LF.
    QCOMPARE(win.file("第一章 初遇.txt"), QString("\r\n山中有雪。\r\n雪落无声。\r\n\r\n"));
    QCOMPARE(win.file("第二章 风起.txt"), QString("\r\n风从北来。\r\n\r\n"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(win.w->urls().isChecked(i));
    }
    QCOMPARE(win.find<QPushButton>("Cmdurl")->text(), QString("执行命令(&G)"));
}

// The window's blank first page is still loading when the run starts: its end is no end of
// the run's first page, which is collected at once rather than after the page time-out.
void TstShellCollection::runStartedAsTheWindowOpens()
{
    Window win(false);
    // Started while the blank page loads (it may be over already on a slow start).
    QSignalSpy done(&win.w->web(), &common::WebView::documentComplete);
    waitUntil([&] { return win.w->web().isBusy() || !done.isEmpty(); }, 10000);
    win.setMarkers();
    win.w->urls().append(m_site.url("/book/1.html"));
    win.w->urls().append(m_site.url("/book/2.html"));
    win.start(1);
    // Well below the page time-out (60 s) that a lost page would wait for.
    QVERIFY(win.waitForEnd(1, 20000));
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(2)});
    QCOMPARE(win.files(), (QStringList{"第一章 初遇.txt", "第二章 风起.txt"}));
    QCOMPARE(win.file("第一章 初遇.txt"), QString("\r\n山中有雪。\r\n雪落无声。\r\n\r\n"));
}

void TstShellCollection::multiPageArticleBecomesOneFile()
{
    Window win;
    win.setMarkers();
    win.text3(5)->setText("下一页");
    win.text3(0)->setText("/long/");
    win.w->urls().append(m_site.url("/long/1.html"));
    win.start(2);
    QVERIFY(win.waitForEnd());
    QCOMPARE(win.files(), QStringList{"长文.txt"});
    QCOMPARE(win.file("长文.txt"), QString("\r\n上篇。\r\n\r\n中篇。\r\n\r\n下篇。\r\n\r\n"));
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(1)});
}

void TstShellCollection::pageByPageMergedIntoOneFile()
{
    Window win;
    win.setMarkers();
    win.find<QAction>("menuset_11")->trigger(); // merge after collecting
    win.find<QComboBox>("Combo1")->setEditText(m_site.url("/serial/1.html"));
    win.start(4);
    QVERIFY(win.waitForEnd());
    // The next-page name was empty: the page's own "下一页" filled it.
    QCOMPARE(win.text3(5)->text(), QString("下一页"));
    QCOMPARE(win.files(), QStringList{"连载3.txt"});
    QCOMPARE(win.file("连载3.txt"),
             QString("    \r\n第1页正文。\r\n\r\n\r\n第2页正文。\r\n\r\n\r\n第3页正文。\r\n\r\n\r\n"));
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(2)});
}

void TstShellCollection::pauseAndStartAgainResumes()
{
    Window win;
    win.setMarkers();
    for (int i = 1; i <= 3; ++i) {
        win.w->urls().append(m_site.url(QString("/book/%1.html").arg(i)));
    }
    // Pause as soon as the first article is saved: the next entry is already current.
    QPushButton *cmdurl = win.find<QPushButton>("Cmdurl");
    bool paused = false;
    connect(&win.w->driver(), &quillmoss::engine::CollectionDriver::pageHandled, this, [&] {
        if (!paused) {
            paused = true;
            QTest::mousePress(cmdurl, Qt::LeftButton);
        }
    });
    win.start(1);
    QVERIFY(waitUntil([&] { return paused; }, 20000));
    QTest::qWait(1500); // the next page finishes loading and is left alone
    QCOMPARE(cmdurl->text(), QString("执行命令(&G)"));
    QCOMPARE(win.files(), QStringList{"第一章 初遇.txt"});
    QCOMPARE(win.w->urls().currentIndex(), 1);
    QCOMPARE(win.find<QComboBox>("Combo1")->currentText(), m_site.url("/book/2.html"));
    QVERIFY(win.prompter.messages.isEmpty());

    win.start(1);
    QVERIFY(win.waitForEnd());
    QCOMPARE(win.files(), (QStringList{"第一章 初遇.txt", "第三章 归途.txt", "第二章 风起.txt"}));
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(3)});
}

void TstShellCollection::unloadablePagesDoNotStopTheJob()
{
    Window win;
    win.setMarkers();
    win.find<QRadioButton>("Optname_3")->setChecked(true); // serial numbers
    win.w->urls().append(m_site.url("/book/1.html"));
    win.w->urls().append(LocalHttpServer::refusedUrl("/gone.html"));
    win.w->urls().append(m_site.url("/nowhere.html")); // 404
    win.w->urls().append(m_site.url("/book/3.html"));
    win.start(1);
    QVERIFY(win.waitForEnd());
    QCOMPARE(win.files(), (QStringList{"1.txt", "4.txt"}));
    // The pages that did not load are no chapters: unchecked, marked with the reason, counted.
    QCOMPARE(win.prompter.messages,
             QStringList{"信息采集结束，共采集到信息：4条，2 个网址采集失败，仍未勾选，可再次采集    "});
    const QList<bool> checked{true, false, false, true};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(win.w->urls().isChecked(i), checked[i]);
    }
    QVERIFY(!win.w->urls().failure(1).isEmpty());
    QCOMPARE(win.w->urls().failure(2), QString("服务器返回 HTTP 404"));
    // A refused connection may pass: tried three times; a 404 is final.
    QCOMPARE(m_site.hits("/nowhere.html"), 1);
}

void TstShellCollection::hangsChallengesAndLateText()
{
    Window win;
    win.setMarkers();
    win.find<QRadioButton>("Optname_3")->setChecked(true); // serial numbers
    // Generous enough for a busy machine's first page; the hanging page is tried twice.
    win.w->fetchPolicy().pageTimeoutSec = 6;
    win.w->fetchPolicy().retries = 1;
    LocalHttpServer::Response silent;
    silent.neverAnswer = true;
    m_site.route("/silent.html", silent);
    m_site.route("/hanging.png", silent);
    // The text is there, only its picture never arrives.
    m_site.page("/picture.html", novel_site::gbk("<html><head><meta charset=\"gbk\"></head><body>本章开始<br>"
                                                 "图在下面<img src=\"/hanging.png\"><br>本章结束</body></html>"));
    // Filled in by script 400 ms after the load.
    m_site.page("/late.html", novel_site::gbk(
                                  "<html><head><meta charset=\"gbk\"></head><body><div id=\"c\">正在加载中……</div>"
                                  "<script>setTimeout(function(){document.getElementById('c').innerHTML="
                                  "'本章开始<br>迟来的正文<br>本章结束';},400);</script></body></html>"));
    LocalHttpServer::Response challenge;
    challenge.status = 503;
    challenge.body = "<html><body><h1>Just a moment...</h1>Checking your browser</body></html>";
    m_site.route("/guarded.html", challenge);

    win.w->urls().append(m_site.url("/book/1.html"));
    win.w->urls().append(m_site.url("/silent.html"));
    win.w->urls().append(m_site.url("/picture.html"));
    win.w->urls().append(m_site.url("/late.html"));
    win.w->urls().append(m_site.url("/guarded.html"));
    win.w->urls().append(m_site.url("/book/3.html"));
    win.start(1);
    // The job stops at the verification page and says so.
    QVERIFY(win.waitForEnd(1, 60000));
    const QString asked = "网站要求验证，请在浏览器中完成验证后按执行命令继续";
    QCOMPARE(win.prompter.messages, QStringList{asked});
    QCOMPARE(win.w->urls().currentIndex(), 4);
    QCOMPARE(win.files(), (QStringList{"1.txt", "3.txt", "4.txt"}));
    QCOMPARE(win.file("3.txt"), QString("\r\n图在下面\r\n\r\n"));
    QCOMPARE(win.file("4.txt"), QString("\r\n迟来的正文\r\n\r\n"));
    QCOMPARE(win.w->urls().failure(1), QString("超时未响应"));

    // Passed: the execute button goes on with the same entry.
    m_site.page("/guarded.html", novel_site::gbk("<html><head><meta charset=\"gbk\"></head><body>本章开始<br>"
                                                 "守卫之后<br>本章结束</body></html>"));
    QTest::mousePress(win.find<QPushButton>("Cmdurl"), Qt::LeftButton);
    QVERIFY(win.waitForEnd(2, 30000));
    QCOMPARE(win.file("5.txt"), QString("\r\n守卫之后\r\n\r\n"));
    QCOMPARE(win.files().size(), 5);
    QCOMPARE(win.prompter.messages.last(),
             QString("信息采集结束，共采集到信息：6条，1 个网址采集失败，仍未勾选，可再次采集    "));
    const QList<bool> checked{true, false, true, true, true, true};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(win.w->urls().isChecked(i), checked[i]);
    }
}

void TstShellCollection::guiRunFromTheAddressBox()
{
    Window win;
    QComboBox *combo = win.find<QComboBox>("Combo1");
    combo->lineEdit()->clear();
    // Keys go to the focused box, as the keyboard sends them, not to its line edit.
    QTest::keyClicks(combo, m_site.url("/serial/1.html"));
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return win.w->web().location() == m_site.url("/serial/1.html") && !win.w->web().isBusy(); },
                            10000));
    QCOMPARE(combo->count(), 1);
    // Chinese text arrives through the input method, not as key clicks.
    for (auto [i, text] : {std::pair{1, "本章开始"}, {2, "本章结束"}, {5, "下一页"}}) {
        win.text3(i)->setFocus();
        win.text3(i)->insert(text);
    }
    QTest::mouseClick(win.find<QCheckBox>("Check1_0"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(win.find<QCheckBox>("Check1_0")->isChecked());

    // The test extraction shows the page's article without saving it.
    QTest::mouseClick(win.find<QPushButton>("Cmdtxt"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return win.w->editor().text() == "    \r\n第1页正文。\r\n"; }, 5000));
    QVERIFY(win.files().isEmpty());

    // The execute button opens the modes at the pointer; the mode starts from there.
    QPushButton *cmdurl = win.find<QPushButton>("Cmdurl");
    QTest::mousePress(cmdurl, Qt::LeftButton);
    QMenu *modes = win.find<QMenu>("menuzqfs");
    QVERIFY(waitUntil([&] { return modes->isVisible(); }, 3000));
    QAction *pageByPage = win.find<QAction>("menuzqfs_4");
    QCOMPARE(pageByPage->text(), QString("逐页采集网文(&N)"));
    modes->hide();
    pageByPage->trigger();
    QVERIFY(win.waitForEnd());
    QCOMPARE(win.files(), (QStringList{"连载1.txt", "连载2.txt", "连载3.txt"}));
    QCOMPARE(win.file("连载2.txt"), QString("    \r\n第2页正文。\r\n\r\n"));
    QCOMPARE(win.prompter.messages, QStringList{kEnd.arg(3)});
    QCOMPARE(cmdurl->text(), QString("执行命令(&G)"));
    QVERIFY(win.w->windowTitle().endsWith(" - 连载3"));
    // Enter on the same address again does not add it twice.
    combo->setEditText(m_site.url("/serial/1.html"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->count(), 1);
}

// "网址 → 自动识别章节目录": the book's chapters in reading order, the latest block and the
// site's links left out, though a filter is set that every one of them matches.
void TstShellCollection::detectChapterListFromTheMenu()
{
    QString toc = "<html><head><meta charset=\"utf-8\"><title>青崖记最新章节</title></head><body>"
                  "<div class=\"nav\"><a href=\"/book/\">首页</a> <a href=\"/book/top.html\">排行榜</a></div>"
                  "<h1>青崖记</h1><div class=\"latest\"><h2>最新章节</h2>"
                  "<a href=\"/book/3.html\">第三章 归途</a><a href=\"/book/2.html\">第二章 风起</a></div>"
                  "<div class=\"list\"><h2>正文</h2><ul>";
    const QStringList titles{"第一章 初遇", "第二章 风起", "第三章 归途"};
    for (int i = 0; i < titles.size(); ++i) {
        toc += QString("<li><a href=\"/book/%1.html\">%2</a></li>").arg(i + 1).arg(titles.at(i));
    }
    m_site.page("/book/index.html", (toc + "</ul></div></body></html>").toUtf8(), "text/html; charset=utf-8");
    Window win;
    win.text3(0)->setText("/book/");
    win.w->urls().append(m_site.url("/elsewhere.html"));
    win.find<QComboBox>("Combo1")->setEditText(m_site.url("/book/index.html"));
    QAction *detect = win.find<QAction>("menuurl_22");
    QCOMPARE(detect->text(), QString("自动识别章节目录(&M)"));
    detect->trigger();
    QVERIFY(win.waitForEnd());
    QStringList got;
    for (int i = 0; i < win.w->urls().count(); ++i) {
        got.append(win.w->urls().url(i) + ' ' + win.w->urls().title(i));
    }
    QCOMPARE(got, (QStringList{m_site.url("/book/1.html") + " 第一章 初遇", m_site.url("/book/2.html") + " 第二章 风起",
                               m_site.url("/book/3.html") + " 第三章 归途"}));
    QVERIFY(win.files().isEmpty());
}

void TstShellCollection::browserEventsOfTheWindow()
{
    Window win;
    common::WebEnginePageView &web = win.w->web();
    web.navigate(m_site.url("/popup.html"));
    QVERIFY(waitUntil([&] { return web.location() == m_site.url("/popup.html") && !web.isBusy(); }, 10000));
    QCOMPARE(win.find<QComboBox>("Combo1")->currentText(), m_site.url("/popup.html"));
    // A link asking for a new window opens in place.
    web.runScript("var a = document.getElementById('p'); a.focus(); a.click();");
    QVERIFY(waitUntil([&] { return web.location() == m_site.url("/book/3.html"); }, 10000));
    // A script closing the window leaves the empty page.
    web.navigate(m_site.url("/closer.html"));
    QVERIFY(waitUntil([&] { return web.location() == m_site.url("/closer.html") && !web.isBusy(); }, 10000));
    web.runScript("window.close();");
    QVERIFY(waitUntil([&] { return web.location() == "about:blank"; }, 10000));
    // Hovered links fill the empty filter field (the focused link above did so already).
    QCOMPARE(win.text3(0)->text(), m_site.url("/book/"));
    win.text3(0)->clear();
    Q_EMIT web.statusTextChanged("完毕");
    QCOMPARE(win.text3(0)->text(), QString());
    Q_EMIT web.statusTextChanged("http://host/book/12/3.html");
    QCOMPARE(win.text3(0)->text(), QString("http://host/book/12/"));
    QCOMPARE(win.w->findChild<QWidget *>("StBar_3")->property("text").toString(), QString("http://host/book/12/3.html"));
}

// A professional run of 1,000 small entries: the editor ends on the last entry's text and the
// file pane lists every file, while the folder was listed only at the run's start and end.
void TstShellCollection::thousandEntriesKeepTheWindowCurrent()
{
    constexpr int kEntries = 1000;
    LocalHttpServer site;
    QVERIFY(site.start());
    site.setFallback([](const LocalHttpServer::Request &r) {
        const QString n = r.path.section('/', -1);
        LocalHttpServer::Response out;
        out.body = QString("<html><head><title>第%1章</title></head><body><!--s-->正文%1。<br>又一行%1。<!--e--></body></html>")
                       .arg(n)
                       .toUtf8();
        out.contentType = "text/html; charset=utf-8";
        return out;
    });
    Window win;
    win.w->settings().setText(quillmoss::engine::CollectionSettings::Text::TextStart, "<!--s-->");
    win.w->settings().setText(quillmoss::engine::CollectionSettings::Text::TextEnd, "<!--e-->");
    for (int i = 1; i <= kEntries; ++i) {
        win.w->urls().append(site.url(QString("/p/%1").arg(i)));
    }
    auto *pane = win.find<quillmoss::shell::FilePane>("FilePane");
    const int listedBefore = pane->listings();
    auto *list1 = win.find<quillmoss::shell::UrlListBox>("List1");
    const int marksBefore = list1->markRepaints();
    auto &settings = static_cast<quillmoss::shell::WindowSettings &>(win.w->settings());
    const int addressesBefore = settings.addressShows();
    int rowMoves = 0;
    QObject::connect(list1->selectionModel(), &QItemSelectionModel::currentChanged, list1, [&rowMoves] { ++rowMoves; });
    QElapsedTimer clock;
    clock.start();
    win.start(int(CollectionMode::ProfessionalArticles));
    QVERIFY(win.waitForEnd(1, 120000));
    const double seconds = clock.elapsed() / 1000.0;
    const int listed = pane->listings() - listedBefore;
    const int marks = list1->markRepaints() - marksBefore;
    const int addresses = settings.addressShows() - addressesBefore;

    QCOMPARE(win.files().size(), kEntries);
    const QStringList shown = quillmoss::files::listFiles(win.dir.path(), "*.txt");
    QCOMPARE(shown.size(), kEntries);
    QListWidget *list = win.find<QListWidget>("File1");
    QCOMPARE(list->count(), kEntries);
    for (int i = 0; i < kEntries; ++i) {
        QCOMPARE(list->item(i)->text(), shown.at(i));
    }
    QVERIFY(win.file("第1000章.txt").contains("正文1000。"));
    QVERIFY(win.w->editor().text().contains("正文1000。"));
    QVERIFY(win.find<QPlainTextEdit>("Text1")->toPlainText().contains("又一行1000。"));
    // The saved files join the list as they come: the folder is read when the run starts and
    // once more at its end, not every few moments as it grows.
    QVERIFY2(listed <= 2, qPrintable(QString("%1 listings in %2 s").arg(listed).arg(seconds)));

    // List1: every entry checked and shown as the model has it, the current row on the
    // model's current entry; the marks and the current row moved a few times a second.
    const quillmoss::tasks::UrlList &urls = win.w->urls();
    QCOMPARE(list1->model()->rowCount(), kEntries);
    for (int i = 0; i < kEntries; ++i) {
        QVERIFY2(urls.isChecked(i), qPrintable(QString("entry %1").arg(i + 1)));
        const QModelIndex row = list1->model()->index(i, 0);
        QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(row.data().toString(), site.url(QString("/p/%1").arg(i + 1)));
    }
    QCOMPARE(list1->currentIndex().row(), urls.currentIndex());
    QVERIFY2(marks >= 1 && marks <= 4 * seconds + 3, qPrintable(QString("%1 mark repaints in %2 s").arg(marks).arg(seconds)));
    QVERIFY2(rowMoves <= 4 * seconds + 3, qPrintable(QString("%1 row moves in %2 s").arg(rowMoves).arg(seconds)));
    QVERIFY2(rowMoves < kEntries / 4, qPrintable(QString("%1 row moves").arg(rowMoves)));
    // The address box ends on the last entry, given to it a few times a second.
    QCOMPARE(win.find<QComboBox>("Combo1")->currentText(), site.url(QString("/p/%1").arg(kEntries)));
    QVERIFY2(addresses <= 4 * seconds + 3, qPrintable(QString("%1 addresses in %2 s").arg(addresses).arg(seconds)));
    QVERIFY2(addresses < kEntries / 4, qPrintable(QString("%1 addresses").arg(addresses)));
}

QTEST_MAIN(TstShellCollection)
#include "tst_shell_collection.moc"
