// The command lines as a user runs them: `quillmoss run` over a 200-chapter task on a local
// site in one-page mode through the headless browser (chapters per second, start-up
// included), and `tendril extract` on a 1 MB page file (wall time per call, start-up
// included; the median of several calls).
#include "collector/tasks/task_file.h"
#include "local_http_server.h"
#include "novel_site.h"
#include "process_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The number of chapter pages the local site serves, the number of URLs written into the task, and
// so the number of files a complete run should leave in the output folder.
constexpr int kChapters = 200;

// Builds a task named "bench" in a temporary task folder, then times the whole `quillmoss run`
// process from launch to exit. The clock therefore includes program start-up, browser start-up and
// the writing of every file.
void benchRun(LocalHttpServer &site)
{
    novel_site::serveSerial(site, kChapters);
    QTemporaryDir home;
    QTemporaryDir out;
    quillmoss::tasks::TaskFile file(home.path());
    quillmoss::tasks::TaskRecord r;
    r.name = QStringLiteral("bench");
    r.textStartMarker = QStringLiteral("本章开始");
    r.textEndMarker = QStringLiteral("本章结束");
    // The URL list is stored under the record's name. That name, "bench", must match the one given
    // on the command line below, or the run would not find its URLs.
    file.prepend(r.toLine());
    QList<quillmoss::tasks::UrlEntry> entries;
    for (int i = 1; i <= kChapters; ++i) {
        entries.append({site.url(novel_site::serialPath(i)), false});
    }
    file.writeUrls(r.name, entries, true);

    QElapsedTimer t;
    t.start();
    // The last argument is the time limit in milliseconds: 600,000 ms is ten minutes for the whole
    // run.
    const ProcessResult res = runProgram(QStringLiteral("quillmoss"),
                                         {QStringLiteral("run"), QStringLiteral("bench"), QStringLiteral("--mode"),
                                          QStringLiteral("one-page"), QStringLiteral("--tasks-dir"), home.path(),
                                          QStringLiteral("--out"), out.path()},
                                         600000);
    const double s = t.elapsed() / 1000.0;
    // Only plain files directly in the output folder are counted. The rate below therefore falls
    // when chapters are not saved, instead of counting pages that failed.
    const int saved = int(QDir(out.path()).entryList(QDir::Files).size());
    // With 200 chapters saved in 16 s, this prints 12.5 chapters/s. Meeting the goal of 10 means
    // finishing 200 chapters within 20 s.
    std::printf("quillmoss run, one-page, %d chapters: exit %d, %d saved, %.2f s, %.1f chapters/s (goal >= 10)\n",
                kChapters, res.exitCode, saved, s, saved / s);
}

// Writes an HTML page of just over 1 MB (UTF-8) to the given folder and returns its path. The page
// has 400 link blocks before the article, so the extractor must pass over a large amount of
// navigation.
QString bigPage(const QString &folder)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>第一章 大页_小说网</title></head><body>");
    // Navigation and side blocks around the article, as a real page has them.
    for (int i = 0; i < 400; ++i) {
        html += QStringLiteral("<div class=\"side\"><a href=\"/s/%1\">推荐作品%1</a> <a href=\"/t/%1\">排行%1</a></div>").arg(i);
    }
    html += QStringLiteral("<div id=\"content\">");
    // The size is checked in UTF-8 bytes, not QString characters. The loop stops at the first
    // paragraph that reaches 1,000,000 bytes, so the page ends only a little above that size.
    while (html.toUtf8().size() < 1000000) {
        html += QStringLiteral("　　山中有雪，雪落无声。他慢慢地走回了家，一路上想着许多事情，天色渐渐暗了下来。<br>");
    }
    html += QStringLiteral("</div></body></html>");
    const QString path = folder + QStringLiteral("/big.html");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(html.toUtf8());
    }
    return path;
}

// Runs `tendril extract` on the same page five times with the given extra options. Each timing
// includes process start-up. The exit code and output size printed are those of the last call.
void benchExtract(const QStringList &options)
{
    QTemporaryDir dir;
    const QString page = bigPage(dir.path());
    QList<double> times;
    int code = -1;
    qsizetype chars = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const ProcessResult r = runProgram(QStringLiteral("tendril"), QStringList{QStringLiteral("extract"), page} + options);
        times.append(t.elapsed() / 1000.0);
        code = r.exitCode;
        chars = r.out.size();
    }
    // After sorting five times, index 5/2 = 2 is the median and index 0 is the best run.
    std::sort(times.begin(), times.end());
    std::printf("tendril extract %s on a %.2f MB file: exit %d, %lld characters out, median %.3f s, best %.3f s "
                "(goal < 0.5 s)\n",
                options.isEmpty() ? "(default)" : qPrintable(options.join(u' ')),
                QFileInfo(page).size() / 1e6, code, (long long)chars, times.at(times.size() / 2), times.first());
}

} // namespace

// Exits with 1 only when the local site cannot start. Otherwise it returns 0 whatever the measured
// times or exit codes, so this is a report, not a pass/fail check.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LocalHttpServer site;
    if (!site.start()) {
        return 1;
    }
    benchRun(site);
    benchExtract({});
    benchExtract({QStringLiteral("--classic")});
    benchExtract({QStringLiteral("--no-browser")});
    return 0;
}
