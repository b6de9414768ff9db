// Professional collection over plain HTTP: 1,000 entries of 10 KB pages from a local server,
// fetched, decoded, cut, saved and checked, against a sequential curl over the same URLs.
#include "bench_server.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillmoss;
using bench::kEntries;
using bench::ServerThread;

namespace {

// Collects every entry's URL, with the marker pair bounding the text to cut, and returns the
// seconds the professional run takes end to end.
double runOurs(ServerThread &server)
{
    bench::Run run(QStringLiteral("<!--s-->"), QStringLiteral("<!--e-->"));
    for (int i = 0; i < kEntries; ++i) {
        run.urls.append(server.url(i));
    }
    return bench::runProfessional(run);
}

// Starts one curl process per URL, one after another, and discards each body. The time therefore
// includes a process start for every entry; waitForFinished(-1) waits with no time limit.
double runCurlPerUrl(ServerThread &server, const QString &curl)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kEntries; ++i) {
        QProcess p;
        p.start(curl, {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), server.url(i)});
        p.waitForFinished(-1);
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServerThread server;
    std::printf("bench_direct: %d entries, %lld bytes a page\n", kEntries, server.pageBytes());

    const double ours = runOurs(server);
    std::printf("  professional mode      %7.3f s  %8.1f entries/s\n", ours, kEntries / ours);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // Without curl on the PATH there is nothing to compare with, so the program still exits with 0
    // after printing its own figure.
    if (curl.isEmpty()) {
        std::printf("  curl not found: no reference figure\n");
        return 0;
    }
    const double one = runCurlOneProcess(server, curl);
    std::printf("  curl, one process      %7.3f s  %8.1f entries/s\n", one, kEntries / one);
    const double each = runCurlPerUrl(server, curl);
    std::printf("  curl, one run per URL  %7.3f s  %8.1f entries/s\n", each, kEntries / each);
    const double best = qMin(one, each);
    // The faster curl's seconds divided by ours. With curl at 2.0 s and ours at 3.0 s the ratio is
    // 0.67; the goal of 0.50 means taking at most twice as long as the faster curl.
    std::printf("  ratio to the faster curl: %.2f (goal >= 0.50)\n", best / ours);
    return 0;
}
