// The Qt WebEngine adapter against pages served on 127.0.0.1.
#include "common/webengine/web_engine_page_view.h"

#include "local_http_server.h"
#include "web_wait.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>

using common::CaptureSpec;
using common::PageSnapshot;
using common::WebEnginePageView;

namespace {

// Encodes as GBK, so the served bytes read correctly only if the browser honours the page's meta
// charset.
QByteArray gbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}



} // namespace

// One local server serves every test. initTestCase registers the shared pages, and tests that add
// their own pages use fresh numbered paths.
class TestWebEnginePageView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eventsOfAFullLoad();
    void captureReadsTheDocument();
    void emptyTagsRunBeforeReading();
    void pageScriptsCannotMisleadTheCapture_data();
    void pageScriptsCannotMisleadTheCapture();
    void shownHtmlIsRead_data();
    void shownHtmlIsRead();
    void pagesAreReadAtTheirLoadEvent_data();
    void pagesAreReadAtTheirLoadEvent();
    void blocksCarryTheirOwnHtml();
    void sharedTextsKeepTheirOwnForm();
    void selectionAndHtml();
    void failedLoadsStillComplete();
    void newerLoadReplacesTheOld();
    void newWindowIsRefusedAndReported();
    void scriptCloseIsReported();
    void silentModeAnswersDialogs();
    void historyStates();

private:
    LocalHttpServer m_server;
};

void TestWebEnginePageView::initTestCase()
{
    QVERIFY(m_server.start());
    // A GBK page holding a hidden font element, a line break inside a div, two links (one
    // relative, one with bold inner markup), a two-by-two table and an image with a set size.
    m_server.page("/gbk.html",
                  gbk("<html><head><meta charset=\"gb2312\"><title>第一章 开端</title></head><body>"
                      "<p>正文开始</p><p>第一段文字<font style=\"display:none\">乱码</font>。</p>"
                      "<div>第二段<br>换行</div><p>正文结束</p>"
                      "<a href=\"2.html\">下一页</a> <a href=\"/toc/index.html\"><b>目录</b></a>"
                      "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>"
                      "<img src=\"pic.png\" width=\"30\" height=\"20\" alt=\"图\">"
                      "</body></html>"));
    // Nested divs, a custom element whose name merely starts with td, an entity, a table cell and
    // a comment, for the block and HTML reads.
    m_server.page("/blocks.html",
                  "<html><body><div id=\"o\">x<div id=\"i\"><b>in</b> &amp; <td-like>t</td-like></div>y</div>"
                  "<table><tr><td>c&lt;1</td></tr></table><!-- note --></body></html>");
    // The link text sits in a pre with a raw newline, the text same appears three times, and a
    // script writes a lone surrogate into the empty paragraph.
    m_server.page("/shared.html", "<html><body><pre><a href=\"/x\">a\nb</a></pre><div>same</div><div>same</div>"
                                  "<table><tr><td>same</td></tr></table><p id=\"s\"></p><script>"
                                  "document.getElementById('s').textContent = 'x\\uD800y';</script></body></html>");
    m_server.page("/plain.html", "<html><body>plain <span>words</span></body></html>");
    m_server.page("/popup.html", "<html><body><a id=\"p\" href=\"/plain.html\" target=\"_blank\">open</a></body></html>");
    m_server.page("/closer.html", "<html><body>bye</body></html>");
    // The page writes the confirm dialog's answer into its title, so the answer can be read from
    // outside.
    m_server.page("/dialogs.html", "<html><body><script>var answer = confirm('sure?');"
                                   "document.title = 'answered ' + answer;</script></body></html>");
    LocalHttpServer::Response slow;
    slow.body = "<html><body>slow</body></html>";
    // Held back 3000 ms, long enough for a second navigation to overtake it.
    slow.delayMs = 3000;
    m_server.route("/slow.html", slow);
}

void TestWebEnginePageView::eventsOfAFullLoad()
{
    WebEnginePageView view;
    QCOMPARE(view.location(), QString("about:blank"));
    // All the spies are attached before the load so that no early signal is lost.
    QSignalSpy complete(&view, &common::WebView::documentComplete);
    QSignalSpy begin(&view, &common::WebView::downloadBegin);
    QSignalSpy end(&view, &common::WebView::downloadComplete);
    QSignalSpy progress(&view, &common::WebView::progressChanged);
    QSignalSpy titles(&view, &common::WebView::titleChanged);
    QList<bool> busyAtReady;
    QStringList order;
    // Records the busy state and an order entry at each documentComplete; the first argument tells
    // whether the full load is meant.
    connect(&view, &common::WebView::documentComplete, this, [&](bool top, const QString &) {
        busyAtReady.append(top ? view.isBusy() : view.isBusy());
        order.append(top ? "full load" : "document ready");
    });
    connect(&view, &common::WebView::documentLoaded, this,
            [&] { order.append(view.isBusy() ? "load event, busy" : "load event, idle"); });

    const QString url = m_server.url("/gbk.html");
    QVERIFY(loadAndWait(view, url));
    // The document-ready moment comes first, while still busy, then the full load.
    QCOMPARE(complete.size(), 2);
    QCOMPARE(complete.at(0).at(0).toBool(), false);
    QCOMPARE(complete.at(1).at(0).toBool(), true);
    QCOMPARE(complete.at(1).at(1).toString(), url);
    QCOMPARE(busyAtReady, (QList<bool>{true, false}));
    // The page's own load event comes between the two, before the load is reported.
    QCOMPARE(order, (QStringList{"document ready", "load event, busy", "full load"}));
    // Download and progress signals are only checked loosely: at least one each, with progress
    // ending at 100.
    QVERIFY(begin.size() >= 1);
    QVERIFY(end.size() >= 1);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(1).toInt(), 100);
    QCOMPARE(view.location(), url);
    // The title is polled, since it may be reported after the load completes.
    QVERIFY(waitUntil([&] { return view.title() == QString("第一章 开端"); }, 5000));
}

void TestWebEnginePageView::captureReadsTheDocument()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/gbk.html")));
    CaptureSpec spec;
    // Blocks and HTML are not asked for, so both must come back empty below.
    spec.links = spec.tables = spec.images = true;
    const PageSnapshot s = captureNow(view, spec);
    QVERIFY(s.valid);
    QVERIFY(s.hasBody);
    QCOMPARE(s.title, QString("第一章 开端"));
    QCOMPARE(s.url, m_server.url("/gbk.html"));
    // GBK decoded, line breaks as CR LF, no lone LF left.
    QVERIFY2(s.bodyText.contains("正文开始\r\n"), qPrintable(s.bodyText));
    QVERIFY(s.bodyText.contains("第二段\r\n换行"));
    QVERIFY(!s.bodyText.contains(QRegularExpression("[^\r]\n")));
    QCOMPARE(s.links.size(), 2);
    // Link targets come back absolute, resolved against the page address.
    QCOMPARE(s.links[0].href, m_server.url("/2.html"));
    QCOMPARE(s.links[0].innerText, QString("下一页"));
    QCOMPARE(s.links[1].href, m_server.url("/toc/index.html"));
    QCOMPARE(s.links[1].innerHTML, QString("<b>目录</b>"));
    QCOMPARE(s.tables.size(), 1);
    QCOMPARE(s.tables[0].rows, (QList<QStringList>{{"a1", "b1"}, {"a2", "b2"}}));
    QVERIFY(s.tables[0].outerHTML.startsWith("<table>"));
    QCOMPARE(s.images.size(), 1);
    QCOMPARE(s.images[0].src, m_server.url("/pic.png"));
    QCOMPARE(s.images[0].width, 30);
    QCOMPARE(s.images[0].height, 20);
    QCOMPARE(s.images[0].alt, QString("图"));
    QVERIFY(s.blocks.isEmpty());
    QVERIFY(s.html.isEmpty());
}

void TestWebEnginePageView::emptyTagsRunBeforeReading()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/gbk.html")));
    CaptureSpec spec;
    // Every font and span element is emptied before reading, which drops the hidden text and joins
    // the sentence around it.
    spec.emptyTags = QStringList{"font", "span"};
    spec.html = true;
    const PageSnapshot s = captureNow(view, spec);
    QVERIFY(s.bodyText.contains("第一段文字。"));
    QVERIFY(!s.html.contains("乱码"));
    // The page itself keeps the change.
    const PageSnapshot again = captureNow(view, CaptureSpec{});
    QVERIFY(!again.bodyText.contains("乱码"));
}

void TestWebEnginePageView::pageScriptsCannotMisleadTheCapture_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("isolated"); // read in the isolated world instead of the page's
    QTest::addColumn<QByteArray>("policy"); // the page's Content-Security-Policy
    // Whether the document's ready and load moments are told before the engine's full load: a
    // page sandboxed without scripts runs none of ours in its world either, and is read at the
    // full load.
    QTest::addColumn<bool>("told");
    QTest::newRow("nothing changed") << "" << false << QByteArray() << true;
    QTest::newRow("no scripts by the page's policy") << "" << false << QByteArray("script-src 'none'") << true;
    // The sandbox policy stops the view's own scripts too: the capture is counted as isolated and
    // only the full load is told.
    QTest::newRow("a sandbox without scripts") << "" << true << QByteArray("sandbox") << false;
    QTest::newRow("console silenced") << "console.info = function () {};" << false << QByteArray() << true;
    // Each row from here replaces a built-in the capture could use, and expects one capture in the
    // isolated world.
    QTest::newRow("forEach") << "Array.prototype.forEach = function () {};" << true << QByteArray() << true;
    QTest::newRow("Map") << "window.Map = function () { throw 1; };" << true << QByteArray() << true;
    QTest::newRow("JSON") << "JSON.stringify = function () { return '\"x\"'; };" << true << QByteArray() << true;
    QTest::newRow("regular expressions") << "RegExp.prototype.exec = function () { return null; };" << true << QByteArray() << true;
    QTest::newRow("call") << "Function.prototype.call = function () {};" << true << QByteArray() << true;
    QTest::newRow("innerText") << "Object.defineProperty(HTMLElement.prototype, 'innerText',"
                                  "{ get: function () { return 'fake'; }, set: function () {}, configurable: true });"
                               << true << QByteArray() << true;
    QTest::newRow("firstChild") << "Object.defineProperty(Node.prototype, 'firstChild',"
                                   "{ get: function () { return null; }, configurable: true });"
                                << true << QByteArray() << true;
    QTest::newRow("document.body") << "Object.defineProperty(document, 'body', { get: function () { return null; } });"
                                   << true << QByteArray() << true;
    QTest::newRow("a field of the answer") << "Object.defineProperty(Object.prototype, 'bodyText',"
                                              "{ set: function () {}, get: function () { return 7; } });"
                                           << true << QByteArray() << true;
}

// What the page does to its own world changes neither what the capture reads nor the moments
// the view tells.
void TestWebEnginePageView::pageScriptsCannotMisleadTheCapture()
{
    QFETCH(QString, script);
    QFETCH(bool, isolated);
    QFETCH(QByteArray, policy);
    QFETCH(bool, told);
    // A fresh path for each row, since the shared server keeps every route it is given.
    static int serial = 0;
    const QString path = QString("/tampered%1.html").arg(++serial);
    LocalHttpServer::Response page;
    page.body = ("<html><head><meta charset=\"utf-8\"><script>" + script + "</script></head><body><p>正文</p>"
                 "<a href=\"/x\">下一页</a></body></html>").toUtf8();
    if (!policy.isEmpty()) {
        // The header is sent only for rows that name a policy.
        page.headers.append({"Content-Security-Policy", policy});
    }
    m_server.route(path, page);
    WebEnginePageView view;
    QSignalSpy complete(&view, &common::WebView::documentComplete);
    QSignalSpy loaded(&view, &common::WebView::documentLoaded);
    QVERIFY(loadAndWait(view, m_server.url(path)));
    // When told: a ready moment that is not the full load, one load event, then the full load.
    // Otherwise only the full load is reported.
    QCOMPARE(complete.size(), told ? 2 : 1);
    QCOMPARE(complete.at(0).at(0).toBool(), !told);
    QCOMPARE(loaded.size(), told ? 1 : 0);
    CaptureSpec spec;
    spec.links = spec.pageModel = true;
    const PageSnapshot s = captureNow(view, spec);
    QVERIFY(s.valid);
    // The paragraph and the link are expected to be separated by an empty line, CR LF twice.
    QCOMPARE(s.bodyText, QString("正文\r\n\r\n下一页"));
    QCOMPARE(s.links.size(), 1);
    QCOMPARE(s.links[0].href, m_server.url("/x"));
    QCOMPARE(s.links[0].innerText, QString("下一页"));
    QVERIFY(s.pageModel.texts.contains("正文"));
    // Rows that tamper with built-ins expect exactly one isolated capture; the rest expect none.
    QCOMPARE(view.isolatedCaptures(), isolated ? 1 : 0);
}

void TestWebEnginePageView::shownHtmlIsRead_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("scripts"); // a web page's own scripts run; a local one's do not
    QTest::newRow("web page") << m_server.url("/shown/") << true;
    // A file URL as base makes the shown text a local page, where page scripts are expected not to
    // run.
    QTest::newRow("local page") << QUrl::fromLocalFile("/tmp/shown.html").toString() << false;
}

// Text handed to the browser (not loaded from an address) has its moments told and is read,
// with the page's scripts running or not.
void TestWebEnginePageView::shownHtmlIsRead()
{
    QFETCH(QString, base);
    QFETCH(bool, scripts);
    WebEnginePageView view;
    QSignalSpy complete(&view, &common::WebView::documentComplete);
    QSignalSpy loaded(&view, &common::WebView::documentLoaded);
    // The text is handed over with a base address and an empty third argument.
    view.showHtml("<html><body><p id=\"p\">甲</p><script>document.getElementById('p').textContent += '乙';</script>"
                  "</body></html>",
                  base, QString());
    // Waits up to 20 s for the documentComplete whose first argument is true, which marks the full
    // load.
    QVERIFY(waitUntil([&] { return !complete.isEmpty() && complete.last().at(0).toBool(); }, 20000));
    QCOMPARE(complete.size(), 2);
    QCOMPARE(loaded.size(), 1);
    // The script adds its character only where page scripts ran.
    QCOMPARE(captureNow(view, CaptureSpec{}).bodyText, scripts ? QString("甲乙") : QString("甲"));
}

void TestWebEnginePageView::pagesAreReadAtTheirLoadEvent_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("sameSpec"); // the capture asks for what the view reads ahead
    QTest::addColumn<bool>("served");   // answered from the reading at the load event
    // The load handler appends a second character, which a reading taken before the handler ran
    // would miss.
    const QString filler = "<p id=\"p\">甲</p><script>window.addEventListener('load', function () {"
                           "document.getElementById('p').textContent += '乙'; });</script>";
    QTest::newRow("filled in by its load handler") << filler << true << true;
    QTest::newRow("another spec asked") << filler << false << false;
    QTest::newRow("a lone surrogate") << "<p id=\"p\"></p><script>document.getElementById('p').textContent ="
                                         " 'x\\uD800y';</script>" << true << true;
    // Far more than one console message is likely to carry: read ahead or asked, the same text.
    QTest::newRow("a very long page") << "<p>" + QString("长文").repeated(600000) + "</p>" << true << true;
    // With forEach replaced by the load handler, the capture is expected not to be answered from
    // the reading ahead.
    QTest::newRow("changed by its load handler")
        << "<p>甲</p><script>window.addEventListener('load', function () {"
           "Array.prototype.forEach = function () {}; });</script>" << true << false;
}

// A page read ahead at its load event gives the capture asked for at that moment the same
// snapshot that asking the page gives, after the page's own load handlers have run.
void TestWebEnginePageView::pagesAreReadAtTheirLoadEvent()
{
    QFETCH(QString, body);
    QFETCH(bool, sameSpec);
    QFETCH(bool, served);
    static int serial = 0;
    const QString path = QString("/ahead%1.html").arg(++serial);
    m_server.page(path, ("<html><head><meta charset=\"utf-8\"><title>章</title></head><body>" + body
                         + "<a href=\"/x\">下一页</a></body></html>").toUtf8());
    CaptureSpec spec;
    spec.links = spec.pageModel = true;
    spec.emptyTags = QStringList{"font"};
    // The asked spec equals the read-ahead spec unless the row wants them to differ, in which case
    // images are added.
    CaptureSpec asked = spec;
    asked.images = !sameSpec;
    WebEnginePageView view;
    // Sets the spec read ahead at load events; std::nullopt further down turns it off.
    view.setLoadReading(spec);
    PageSnapshot early;
    bool answeredAtOnce = false;
    // At the load event the capture is asked for. If the read-ahead serves it, the callback runs
    // inside capture, and early is already valid on return.
    const QMetaObject::Connection reader = connect(&view, &common::WebView::documentLoaded, this, [&] {
        view.capture(asked, [&](const PageSnapshot &s) { early = s; });
        answeredAtOnce = early.valid;
    });
    QVERIFY(loadAndWait(view, m_server.url(path)));
    QVERIFY(waitUntil([&] { return early.valid; }));
    QCOMPARE(answeredAtOnce, served);
    // A capture taken after the full load gives the reference that each early field is compared
    // with.
    const PageSnapshot now = captureNow(view, asked);
    QCOMPARE(early.title, QString("章"));
    QCOMPARE(early.bodyText, now.bodyText);
    QCOMPARE(early.links.size(), 1);
    QCOMPARE(early.links[0].href, now.links[0].href);
    QCOMPARE(early.pageModel.texts, now.pageModel.texts);
    // Bodies with the first character check that the page's load handler ran before the reading:
    // the text starts with both characters exactly when the body holds the second.
    if (body.contains("甲")) {
        QVERIFY2(early.bodyText.startsWith("甲乙") == body.contains("乙"), qPrintable(early.bodyText.left(40)));
    }
    // The reading is for the moment of the load event only.
    QCOMPARE(view.loadReadingsServed(), served ? 1 : 0);
    disconnect(reader);
    // With reading ahead off and the reader disconnected, a second load must not raise the served
    // count.
    view.setLoadReading(std::nullopt);
    QVERIFY(loadAndWait(view, m_server.url(path)));
    QCOMPARE(view.loadReadingsServed(), served ? 1 : 0);
}

void TestWebEnginePageView::blocksCarryTheirOwnHtml()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/blocks.html")));
    CaptureSpec spec;
    spec.blocks = true;
    spec.html = true;
    const PageSnapshot s = captureNow(view, spec);
    // Three blocks: the outer div, the inner div and the table cell; the custom element and the
    // comment count as none.
    QCOMPARE(s.blocks.size(), 3);
    QCOMPARE(s.blocks[0].tagName, QString("DIV"));
    // innerHTML keeps entities and markup as the page holds them, while innerText decodes them, as
    // in c<1.
    QCOMPARE(s.blocks[0].innerHTML, QString("x<div id=\"i\"><b>in</b> &amp; <td-like>t</td-like></div>y"));
    QCOMPARE(s.blocks[1].innerHTML, QString("<b>in</b> &amp; <td-like>t</td-like>"));
    QCOMPARE(s.blocks[2].tagName, QString("TD"));
    QCOMPARE(s.blocks[2].innerHTML, QString("c&lt;1"));
    QCOMPARE(s.blocks[2].innerText, QString("c<1"));
    // The markers are gone from the page and from the returned document.
    QVERIFY(s.html.startsWith("<html><head></head><body><div id=\"o\">x<div"));
    QVERIFY(s.html.contains("<!-- note -->"));
    QVERIFY(!s.html.contains("<!--qm"));
    CaptureSpec htmlOnly;
    htmlOnly.html = true;
    // An HTML-only capture gives the same document, so the block pass leaves nothing behind in the
    // page.
    QCOMPARE(captureNow(view, htmlOnly).html, s.html);
}

// The page sends each distinct text once; every field still gets its own form of it.
void TestWebEnginePageView::sharedTextsKeepTheirOwnForm()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/shared.html")));
    CaptureSpec spec;
    spec.links = spec.tables = spec.blocks = true;
    const PageSnapshot s = captureNow(view, spec);
    QCOMPARE(s.links.size(), 1);
    // Only the text form turns the newline into CR LF; the HTML form keeps the bare LF.
    QCOMPARE(s.links[0].innerText, QString("a\r\nb"));
    QCOMPARE(s.links[0].innerHTML, QString("a\nb"));
    QCOMPARE(s.blocks.size(), 3);
    // Both divs and the cell share one text, yet each block still gets both forms.
    for (const common::ElementInfo &b : s.blocks) {
        QCOMPARE(b.innerText, QString("same"));
        QCOMPARE(b.innerHTML, QString("same"));
    }
    QCOMPARE(s.blocks[2].tagName, QString("TD"));
    QCOMPARE(s.tables.size(), 1);
    QCOMPARE(s.tables[0].rows, (QList<QStringList>{{"same"}}));
    QVERIFY(s.bodyText.startsWith("a\r\nb\r\n"));
    // A lone surrogate comes through as it is, not as U+FFFD.
    QVERIFY(s.bodyText.contains(QString("x") + QChar(0xD800) + QString("y")));
}

void TestWebEnginePageView::selectionAndHtml()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/plain.html")));
    // Selects the span's contents through a script run in the page.
    view.runScript("var r = document.createRange(); r.selectNodeContents(document.querySelector('span'));"
                   "getSelection().removeAllRanges(); getSelection().addRange(r);");
    CaptureSpec spec;
    spec.selection = true;
    // Polled, since the selection may not exist yet when the first capture is asked for.
    QVERIFY(waitUntil([&] { return captureNow(view, spec).selectionText == "words"; }, 5000));
    QCOMPARE(captureNow(view, spec).selectionHtml, QString("words"));
}

void TestWebEnginePageView::failedLoadsStillComplete()
{
    // A port nobody listens on: connection refused.
    QTcpServer probe;
    // Binding and then closing a probe yields a port with nothing listening.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = probe.serverPort();
    probe.close();

    WebEnginePageView view;
    const QString refused = QString("http://127.0.0.1:%1/x.html").arg(deadPort);
    // A refused load still completes: loadAndWait succeeds and the view is no longer busy.
    QVERIFY(loadAndWait(view, refused));
    QVERIFY(!view.isBusy());
    const PageSnapshot s = captureNow(view, CaptureSpec{});
    Q_UNUSED(s) // whatever the error page holds, the capture answers

    QVERIFY(loadAndWait(view, m_server.url("/missing.html")));
    // An unregistered path is expected to read as the text not found, captured like any other
    // page.
    QCOMPARE(captureNow(view, CaptureSpec{}).bodyText, QString("not found"));
}

void TestWebEnginePageView::newerLoadReplacesTheOld()
{
    WebEnginePageView view;
    QSignalSpy complete(&view, &common::WebView::documentComplete);
    // The slow page is still waiting for its answer when the second navigation starts 200 ms
    // later.
    view.navigate(m_server.url("/slow.html"));
    QTest::qWait(200);
    QVERIFY(loadAndWait(view, m_server.url("/plain.html")));
    // A further 300 ms gives any late signal from the abandoned load time to arrive before the
    // check.
    QTest::qWait(300);
    for (const QList<QVariant> &args : complete) {
        QCOMPARE(args.at(1).toString(), m_server.url("/plain.html"));
    }
    QCOMPARE(captureNow(view, CaptureSpec{}).bodyText, QString("plain words"));
}

void TestWebEnginePageView::newWindowIsRefusedAndReported()
{
    WebEnginePageView view;
    QVERIFY(loadAndWait(view, m_server.url("/popup.html")));
    QSignalSpy spy(&view, &common::WebView::newWindowRequested);
    // Focus and click follow the _blank link, which asks for a new window.
    view.runScript("var a = document.getElementById('p'); a.focus(); a.click();");
    QVERIFY(spy.wait(5000));
    // The signal carries the address the new window would have opened.
    QCOMPARE(spy.at(0).at(0).toString(), m_server.url("/plain.html"));
    // The refused window leaves this view on its own page.
    QCOMPARE(view.location(), m_server.url("/popup.html"));
}

void TestWebEnginePageView::scriptCloseIsReported()
{
    WebEnginePageView view;
    // Not the first page: Chromium itself would ignore the close of such a window.
    QVERIFY(loadAndWait(view, m_server.url("/plain.html")));
    QVERIFY(loadAndWait(view, m_server.url("/closer.html")));
    QSignalSpy spy(&view, &common::WebView::windowCloseRequested);
    view.runScript("window.close();");
    QVERIFY(spy.wait(5000));
}

void TestWebEnginePageView::silentModeAnswersDialogs()
{
    WebEnginePageView view;
    // In silent mode the page's confirm is expected to be answered false, as the title then shows.
    view.setSilent(true);
    QVERIFY(view.isSilent());
    QVERIFY(loadAndWait(view, m_server.url("/dialogs.html")));
    // Polled, since the title changes only after the page's script has run.
    QVERIFY(waitUntil([&] { return view.title() == "answered false"; }, 5000));
}

void TestWebEnginePageView::historyStates()
{
    WebEnginePageView view;
    QSignalSpy states(&view, &common::WebView::commandStateChanged);
    QVERIFY(loadAndWait(view, m_server.url("/plain.html")));
    QVERIFY(loadAndWait(view, m_server.url("/closer.html")));
    // Waits for a commandStateChanged whose arguments are 2 and true after the second load.
    QVERIFY(waitUntil(
        [&] {
            return std::any_of(states.begin(), states.end(),
                               [](const QList<QVariant> &a) { return a.at(0).toInt() == 2 && a.at(1).toBool(); });
        },
        5000));
    QSignalSpy before(&view, &common::WebView::beforeNavigate);
    view.back();
    QVERIFY(waitUntil([&] { return view.location() == m_server.url("/plain.html"); }, 5000));
    // After going back, waits in the same way for arguments 1 and true.
    QVERIFY(waitUntil(
        [&] {
            return std::any_of(states.begin(), states.end(),
                               [](const QList<QVariant> &a) { return a.at(0).toInt() == 1 && a.at(1).toBool(); });
        },
        5000));
}

// The web engine needs a GUI application, which QTEST_MAIN creates and QTEST_GUILESS_MAIN does
// not.
QTEST_MAIN(TestWebEnginePageView)
#include "tst_web_engine_page_view.moc"
