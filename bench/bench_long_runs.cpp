// Long runs: the professional mode with 4 parallel fetches against 1, on a local server that
// answers every page after 50 ms (the files must be byte-identical); and OnePageArticles in
// the real browser over 200 static chapter pages with the wait for late text on and off.
#include "bench_support.h"
#include "common/cli/headless.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"

#include <QApplication>

#include <cstdio>

namespace {

QByteArray chapterPage(int n)
{
    QByteArray text;
    for (int i = 0; i < 40; ++i) {
        text += "第" + QByteArray::number(i + 1) + "段：天下大势，分久必合，合久必分。<br>";
    }
    return "<html><head><meta charset=\"utf-8\"><title>第" + QByteArray::number(n) + "章</title></head><body>"
           "<div>导航 首页</div>本章开始<br>" + text + "本章结束<div>下一页</div></body></html>";
}

double professional(LocalHttpServer &server, int entries, int parallel, QHash<QString, QByteArray> &files)
{
    bench::Run run;
    run.policy.parallelPerHost = parallel;
    for (int i = 0; i < entries; ++i) {
        run.urls.append(server.url(QStringLiteral("/p/%1").arg(i)));
    }
    const double secs = bench::runProfessional(run);
    files = run.savedFiles();
    return secs;
}

// OnePageArticles in the browser over the pages /c/0 ... with the settling limit given; the
// seconds it took.
double browserRun(common::WebView &web, LocalHttpServer &server, int pages, int settleSec)
{
    bench::Run run;
    run.policy.settleLimitSec = settleSec;
    for (int i = 0; i < pages; ++i) {
        run.urls.append(server.url(QStringLiteral("/c/%1").arg(i)));
    }
    const double secs = bench::runOnePageArticles(run, web);
    const int saved = int(run.savedFiles().size());
    if (saved != pages) {
        std::printf("  WARNING: saved %d of %d\n", saved, pages);
    }
    return secs;
}

} // namespace

int main(int argc, char **argv)
{
    common::cli::prepareHeadless();
    QApplication app(argc, argv);

    LocalHttpServer server;
    server.start();
    server.setFallback([](const LocalHttpServer::Request &req) {
        LocalHttpServer::Response r;
        r.contentType = "text/html; charset=utf-8";
        r.body = chapterPage(req.path.section(QLatin1Char('/'), -1).toInt());
        if (req.path.startsWith(QLatin1String("/p/"))) {
            r.delayMs = 50;
        }
        return r;
    });

    constexpr int kEntries = 200;
    std::printf("bench_long_runs: professional mode, %d entries, server answers after 50 ms\n", kEntries);
    QHash<QString, QByteArray> one;
    QHash<QString, QByteArray> four;
    const double t1 = professional(server, kEntries, 1, one);
    std::printf("  1 fetch per host       %7.3f s  %8.1f entries/s\n", t1, kEntries / t1);
    const double t4 = professional(server, kEntries, 4, four);
    std::printf("  4 fetches per host     %7.3f s  %8.1f entries/s\n", t4, kEntries / t4);
    std::printf("  speed-up %.2fx (goal >= 3), files %s\n", t1 / t4,
                one == four && one.size() == kEntries ? "byte-identical" : "DIFFER");

    // Off and on alternate (off, on, on, off, off, on) in one browser, so that a drift of the
    // machine's load falls on both alike.
    constexpr int kPages = 200;
    std::printf("OnePageArticles in the browser, %d static pages, settling off (0) and on (10 s)\n", kPages);
    common::WebEnginePageView web;
    browserRun(web, server, 5, 0); // warm up the engine
    double off = 0;
    double on = 0;
    for (const int settle : {0, 10, 10, 0, 0, 10}) {
        const double secs = browserRun(web, server, kPages, settle);
        std::printf("  settling %-3s           %7.3f s  %8.1f pages/s\n", settle ? "on" : "off", secs, kPages / secs);
        (settle ? on : off) += secs;
    }
    std::printf("  settling off           %8.1f pages/s (over three runs)\n", 3 * kPages / off);
    std::printf("  settling on            %8.1f pages/s (over three runs)\n", 3 * kPages / on);
    std::printf("  difference %.1f %% (goal <= 5 %%)\n", 100.0 * (on - off) / off);
    return 0;
}
