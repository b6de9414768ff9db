// The collection spine: (1) the capture of one page and the article handler's work on it,
// on a 200 KB chapter page with 500 links, without network (the page is set directly);
// (2) a run of OnePageArticles over 200 chapter pages served on 127.0.0.1.
#include "bench_support.h"
#include "common/cli/headless.h"
#include "common/webengine/web_engine_page_view.h"
#include "fake_web_view.h"
#include "local_http_server.h"
#include "novel_site.h"
#include "web_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>

using namespace quillmoss::engine;
using common::CaptureSpec;
using common::PageSnapshot;

namespace {

// About 200 KB of text in paragraphs, junk in font elements, 500 links around it.
QString bigChapter()
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>第一百章 大雪</title></head><body>");
    html += QStringLiteral("<div class=\"nav\">");
    for (int i = 0; i < 250; ++i) {
        html += QStringLiteral("<a href=\"/book/%1.html\">第%1章 章节名称</a> ").arg(i);
    }
    html += QStringLiteral("</div><div id=\"content\">本章开始<br>");
    const QString para = QStringLiteral("　　山中有雪，雪落无声，少年推门而出，望见远处灯火如豆。");
    // The bound counts UTF-16 units of the whole document so far, the first link bar included, not
    // bytes. Nearly every character here is CJK and takes three bytes in UTF-8, so the byte count
    // printed later is well above this figure.
    while (html.size() < 100000) {
        // Each round adds the paragraph twice with one junk character between them, wrapped in a
        // font element whose colour is white.
        html += para + QStringLiteral("<font style=\"color:#fff\">乱</font>") + para + QStringLiteral("<br><br>");
    }
    html += QStringLiteral("本章结束</div><div class=\"nav\">");
    // Links 250 to 498 here, plus the next-page link below, make 250 + 249 + 1 = 500 links in all.
    for (int i = 250; i < 499; ++i) {
        html += QStringLiteral("<a href=\"/book/%1.html\">第%1章 章节名称</a> ").arg(i);
    }
    // The link text is the same as the NextPageName that Models sets, so the handler can find a
    // next page on this chapter.
    html += QStringLiteral("<a href=\"/book/next.html\">下一页</a></div></body></html>");
    return html;
}

// The markers, junk removal and next-page name of the spine's pages.
struct Models : bench::Run {
    // Models fills in the markers through bench::Run's defaults, 本章开始 and 本章结束, and bigChapter
    // places those exact texts around its content div.
    Models()
    {
        settings.setText(CollectionSettings::Text::NextPageName, QStringLiteral("下一页"));
        settings.setFlag(CollectionSettings::Flag::RemoveJunk, true);
    }
};

void perPage()
{
    common::WebEnginePageView view;
    bool loaded = false;
    // Only a completion with top set counts; a frame completing with top false leaves loaded as it
    // was.
    QObject::connect(&view, &common::WebView::documentComplete, [&](bool top, const QString &) { loaded |= top; });
    const QString html = bigChapter();
    view.page()->setHtml(html, QUrl(QStringLiteral("http://127.0.0.1/book/100.html")));
    if (!waitUntil([&] { return loaded; }, 20000)) {
        std::printf("page did not load\n");
        return;
    }

    // The handler's driver loads into a fake view, so that the real page stays put.
    Models m;
    FakeWebView sink;
    sink.setAutoComplete(false);
    CollectionDriver driver(m.context(&sink));
    // It is set by hand because StartCollection is never called here; the handler is driven
    // directly with snapshots.
    m.job.running = true;
    GetHtml3 handler;
    // The spec comes from the handler, so each capture collects just what GetHtml3 reads from a
    // snapshot.
    const CaptureSpec spec = handler.captureSpec(driver.context());

    // Forty rounds; after sorting, median() reads element 20, the upper of the two middle values.
    const int rounds = 40;
    QList<double> captureMs;
    QList<double> handlerMs;
    PageSnapshot last;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        bool done = false;
        // The capture answers asynchronously. The timer keeps running through waitUntil, so the
        // figure covers the script, the transfer and the parse into a snapshot.
        view.capture(spec, [&](const PageSnapshot &s) {
            last = s;
            done = true;
        });
        waitUntil([&] { return done; }, 20000);
        captureMs.append(t.nsecsElapsed() / 1e6);
        t.restart();
        // The handler is timed apart from the capture, on the snapshot the round just produced.
        handler.handlePage(last, driver);
        handlerMs.append(t.nsecsElapsed() / 1e6);
    }
    // Where the capture's time goes: a bare script round trip, the script alone in the page,
    // and the C++ parse of its answer.
    {
        QList<double> trip;
        QList<double> inPage;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            bool done = false;
            QVariant answer;
            // An empty script gives the fixed cost of a round trip to the page and back.
            view.page()->runJavaScript(QStringLiteral("1"), [&](const QVariant &) { done = true; });
            waitUntil([&] { return done; }, 20000);
            trip.append(t.nsecsElapsed() / 1e6);
            done = false;
            // The capture script is wrapped so that the page measures its own running time. It
            // returns [milliseconds inside the page, number of strings], which leaves the transfer
            // of the full answer out of the figure.
            const QString script = QStringLiteral("(function(){var t0=performance.now();var r=")
                + common::WebEnginePageView::captureScript(spec, QStringLiteral("qmtoken"))
                + QStringLiteral(";return [performance.now()-t0, r.strings.length];})()");
            view.page()->runJavaScript(script, 1, [&](const QVariant &v) {
                answer = v;
                done = true;
            });
            waitUntil([&] { return done; }, 20000);
            // Element 0 of the returned list is the in-page time.
            inPage.append(answer.toList().value(0).toDouble());
        }
        // With 20 samples, index 10 after sorting is the figure printed as the median.
        std::sort(trip.begin(), trip.end());
        std::sort(inPage.begin(), inPage.end());
        bool done = false;
        QVariant answer;
        // The answer is fetched once and then parsed 20 times. The parse figure is the mean of
        // those 20 runs, not a median.
        view.page()->runJavaScript(common::WebEnginePageView::captureScript(spec, QStringLiteral("qmtoken")), 1,
                                   [&](const QVariant &v) {
                                       answer = v;
                                       done = true;
                                   });
        waitUntil([&] { return done; }, 20000);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i) {
            common::WebEnginePageView::parseCapture(answer, QStringLiteral("qmtoken"));
        }
        std::printf("  empty script round trip median %.2f ms; capture script in the page median %.2f ms;"
                    " parse of its answer %.2f ms\n",
                    trip.at(trip.size() / 2), inPage.at(inPage.size() / 2),
                    t.nsecsElapsed() / 1e6 / 20);
    }
    std::sort(captureMs.begin(), captureMs.end());
    std::sort(handlerMs.begin(), handlerMs.end());
    // For the 40 rounds this reads element 20 of the sorted list. After sorting, first() and
    // last() are the minimum and the maximum.
    const auto median = [](const QList<double> &v) { return v.at(v.size() / 2); };
    // Bytes are counted on the UTF-8 form. The link and text counts come from the snapshot of the
    // last round.
    std::printf("page: %lld bytes of HTML, %lld links, body text %lld chars\n", qlonglong(html.toUtf8().size()),
                qlonglong(last.links.size()), qlonglong(last.bodyText.size()));
    std::printf("capture (script, JSON, parse)   median %.2f ms  (min %.2f, max %.2f)\n", median(captureMs),
                captureMs.first(), captureMs.last());
    std::printf("GetHtml3 on the snapshot (save) median %.2f ms  (min %.2f, max %.2f)\n", median(handlerMs),
                handlerMs.first(), handlerMs.last());
    // This adds two separate medians, which need not equal the median of the per-page sums.
    std::printf("capture + handler per page      median %.2f ms  (goal <= 20 ms)\n",
                median(captureMs) + median(handlerMs));

    // The blocks capture that the extractor uses, on the same page.
    CaptureSpec blocks;
    blocks.blocks = true;
    QElapsedTimer t;
    t.start();
    bool done = false;
    view.capture(blocks, [&](const PageSnapshot &s) {
        last = s;
        done = true;
    });
    waitUntil([&] { return done; }, 20000);
    std::printf("blocks capture (%lld td/div)     %.2f ms\n", qlonglong(last.blocks.size()), t.nsecsElapsed() / 1e6);
}

void run200()
{
    LocalHttpServer site;
    if (!site.start()) {
        std::printf("no server\n");
        return;
    }
    Models m;
    const int pages = 200;
    // Pages 1 to 200 each carry 60 numbered lines, and each one links to the page after it.
    for (int i = 1; i <= pages; ++i) {
        novel_site::Chapter c;
        c.path = QStringLiteral("/book/%1.html").arg(i);
        c.title = QStringLiteral("第%1章").arg(i);
        for (int l = 0; l < 60; ++l) {
            c.lines.append(QStringLiteral("第%1章第%2段，山中有雪，雪落无声，少年推门而出，望见远处灯火如豆。").arg(i).arg(l));
        }
        // Page 200 gets an empty next, which ends the chain.
        c.next = i < pages ? QStringLiteral("/book/%1.html").arg(i + 1) : QString();
        novel_site::serve(site, c);
        // m.urls receives every address in order; it is the list runOnePageArticles walks.
        m.urls.append(site.url(c.path));
    }
    common::WebEnginePageView view;
    const double secs = bench::runOnePageArticles(m, view);
    // The job counts as ended once running is false again after the run returns.
    const bool ended = !m.job.running;
    const int files = int(m.savedFiles().size());
    // The rate divides all 200 pages by the wall time, whether or not every page was saved.
    std::printf("OnePageArticles over %d local pages: %s in %.2f s, %d files, %.1f pages/s\n", pages,
                ended ? "ended" : "DID NOT END", secs, files, pages / secs);
}

} // namespace

int main(int argc, char **argv)
{
    // It is called before QApplication is constructed.
    common::cli::prepareHeadless();
    QApplication app(argc, argv);
    // Each stage builds its own view, so the in-memory page of perPage plays no part in run200.
    perPage();
    run200();
    return 0;
}
