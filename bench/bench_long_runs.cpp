// Long runs: the professional mode with 4 parallel fetches against 1, on a local server that
// answers every page after 50 ms (the files must be byte-identical); and OnePageArticles in
// the real browser over 200 static chapter pages with the wait for late text on and off.
#include "collector/engine/article_handlers.h"
#include "collector/engine/collection_driver.h"
#include "collector/modes/professional.h"
#include "common/web/web_engine_page_view.h"
#include "local_http_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace quillmoss;

namespace {

struct SilentPrompter : common::Prompter {
    void info(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, bool) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
};

// The in-memory models of one run, saving into a folder of its own.
struct Run {
    QTemporaryDir dir;
    engine::PlainEditorBuffer editor;
    tasks::UrlList urls;
    engine::MemorySettings settings;
    engine::CollectionJob job;
    engine::MemoryStatus status;
    engine::FixedFolder files{dir.path()};
    common::SystemClock clock;
    common::SystemRandom random;
    SilentPrompter prompter;
    engine::FetchPolicy policy;

    engine::CollectorContext context(common::WebView *web)
    {
        engine::CollectorContext ctx;
        ctx.editor = &editor;
        ctx.urls = &urls;
        ctx.settings = &settings;
        ctx.job = &job;
        ctx.status = &status;
        ctx.files = &files;
        ctx.web = web;
        ctx.prompter = &prompter;
        ctx.clock = &clock;
        ctx.random = &random;
        ctx.policy = &policy;
        return ctx;
    }
};

QByteArray chapterPage(int n)
{
    QByteArray text;
    for (int i = 0; i < 40; ++i) {
        text += "第" + QByteArray::number(i + 1) + "段：天下大势，分久必合，合久必分。<br>";
    }
    return "<html><head><meta charset=\"utf-8\"><title>第" + QByteArray::number(n) + "章</title></head><body>"
           "<div>导航 首页</div>本章开始<br>" + text + "本章结束<div>下一页</div></body></html>";
}

QHash<QString, QByteArray> filesOf(const QString &folder)
{
    QHash<QString, QByteArray> out;
    const QDir d(folder);
    for (const QString &name : d.entryList(QDir::Files)) {
        QFile f(d.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            out.insert(name, f.readAll());
        }
    }
    return out;
}

double professional(LocalHttpServer &server, int entries, int parallel, QHash<QString, QByteArray> &files)
{
    Run run;
    run.policy.parallelPerHost = parallel;
    run.settings.setNamingRule(engine::NamingRule::BySerial);
    run.settings.setText(engine::CollectionSettings::Text::TextStart, QStringLiteral("本章开始"));
    run.settings.setText(engine::CollectionSettings::Text::TextEnd, QStringLiteral("本章结束"));
    for (int i = 0; i < entries; ++i) {
        run.urls.append(server.url(QStringLiteral("/p/%1").arg(i)));
    }
    engine::CollectionDriver driver(run.context(nullptr));
    auto owned = std::make_unique<modes::ProfessionalRunner>();
    modes::ProfessionalRunner *runner = owned.get();
    driver.setModeRunner(engine::CollectionMode::ProfessionalArticles, std::move(owned));
    QEventLoop loop;
    QObject::connect(runner, &modes::ProfessionalRunner::walkStopped, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    driver.StartCollection(engine::CollectionMode::ProfessionalArticles);
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    if (runner->savedCount() != entries) {
        std::printf("  WARNING: saved %d of %d\n", runner->savedCount(), entries);
    }
    files = filesOf(run.dir.path());
    return secs;
}

// OnePageArticles in a real browser over count pages under prefix; the seconds it took.
double collectInBrowser(Run &run, LocalHttpServer &server, const QString &prefix, int count)
{
    run.settings.setNamingRule(engine::NamingRule::BySerial);
    run.settings.setText(engine::CollectionSettings::Text::TextStart, QStringLiteral("本章开始"));
    run.settings.setText(engine::CollectionSettings::Text::TextEnd, QStringLiteral("本章结束"));
    for (int i = 0; i < count; ++i) {
        run.urls.append(server.url(prefix + QString::number(i)));
    }
    common::WebEnginePageView web;
    engine::CollectionDriver driver(run.context(&web));
    engine::installArticleHandlers(driver);
    QEventLoop loop;
    QObject::connect(&driver, &engine::CollectionDriver::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    QElapsedTimer t;
    t.start();
    driver.StartCollection(engine::CollectionMode::OnePageArticles);
    loop.exec();
    return t.nsecsElapsed() / 1e9;
}

double browserRun(LocalHttpServer &server, int pages, int settleSec)
{
    Run run;
    run.policy.settleLimitSec = settleSec;
    const double secs = collectInBrowser(run, server, QStringLiteral("/c/"), pages);
    const int saved = int(filesOf(run.dir.path()).size());
    if (saved != pages) {
        std::printf("  WARNING: saved %d of %d\n", saved, pages);
    }
    return secs;
}

// 1,000 entries; the server fails 10 % of requests (500 or a dropped connection) and never
// answers 1 %. The run must end by itself with every entry either saved and checked or
// unchecked and marked.
void soak(LocalHttpServer &server, int entries)
{
    Run run;
    run.policy.pageTimeoutSec = 2;
    run.policy.retryBaseMs = 100;
    const double secs = collectInBrowser(run, server, QStringLiteral("/r/"), entries);
    const QHash<QString, QByteArray> files = filesOf(run.dir.path());
    int checkedSaved = 0;
    int failedMarked = 0;
    int lost = 0;
    for (int i = 0; i < entries; ++i) {
        const bool saved = files.contains(QStringLiteral("%1.txt").arg(i + 1));
        if (run.urls.isChecked(i) && saved) {
            ++checkedSaved;
        } else if (!run.urls.isChecked(i) && !saved && !run.urls.failure(i).isEmpty()) {
            ++failedMarked;
        } else {
            ++lost;
        }
    }
    std::printf("  ended by itself after %.1f s: %d saved and checked, %d unchecked and marked, %d lost; "
                "failures counted %d\n",
                secs, checkedSaved, failedMarked, lost, run.job.failedCount);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        if (req.path.startsWith(QLatin1String("/r/"))) {
            // Drawn afresh for every request, so a retry may pass where the first try failed.
            const quint32 roll = QRandomGenerator::global()->bounded(1000);
            if (roll < 10) {
                r.neverAnswer = true;
            } else if (roll < 60) {
                r.status = 500;
                r.body = "error";
            } else if (roll < 110) {
                r.closeWithoutAnswer = true;
            }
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

    constexpr int kPages = 200;
    std::printf("OnePageArticles in the browser, %d static pages\n", kPages);
    browserRun(server, 5, 0); // warm up the engine
    const double off = browserRun(server, kPages, 0);
    const double on = browserRun(server, kPages, 10);
    std::printf("  settling off           %7.3f s  %8.1f pages/s\n", off, kPages / off);
    std::printf("  settling on            %7.3f s  %8.1f pages/s\n", on, kPages / on);
    std::printf("  difference %.1f %% (goal <= 5 %%)\n", 100.0 * (on - off) / off);

    std::printf("OnePageArticles in the browser, 1000 entries, 10 %% of requests fail, 1 %% never answer\n");
    soak(server, 1000);
    return 0;
}
