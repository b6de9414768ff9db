// Throughput of the reflow tools on a generated Chinese novel: the five-tool pipeline and each
// tool alone, in MB/s of GBK text, at 5, 50 and 500 MB to show how the cost grows.
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace common;

namespace {

QString makeNovel(qsizetype gbkBytes)
{
    static const QString words = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳，。！？“”");
    QRandomGenerator rng(42);
    QString s;
    s.reserve(gbkBytes / 2 + 1024);
    qsizetype bytes = 0;
    int chapter = 1;
    while (bytes < gbkBytes) {
        const QString title = QStringLiteral("第%1章 风起\r\n\r\n").arg(chapter++);
        s += title;
        bytes += title.size() * 2;
        for (int p = 0; p < 40 && bytes < gbkBytes; ++p) {
            const int indent = int(rng.bounded(3));
            s += indent == 0 ? QString() : indent == 1 ? QStringLiteral("\u3000\u3000") : QStringLiteral("    ");
            const int len = 40 + int(rng.bounded(160));
            for (int i = 0; i < len; ++i) {
                s += words[rng.bounded(int(words.size()))];
            }
            s += rng.bounded(4) == 0 ? QStringLiteral("  \r\n\r\n") : QStringLiteral("\r\n");
            bytes += 2 * (len + 4);
        }
    }
    return s;
}

// The median of several runs, so that one stray page-fault storm or a busy neighbour on the
// machine does not decide the figure.
template <typename Fn> double secondsFor(Fn &&fn)
{
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        runs.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    const ReflowOptions all;
    double pipeline[3] = {0, 0, 0};
    int k = 0;
    for (qsizetype mb : {5, 50, 500}) {
        const QString text = makeNovel(mb * 1000 * 1000);
        const double megabytes = double(toAnsi(text).size()) / 1e6;
        std::printf("text: %.1f MB GBK, %lld UTF-16 units\n", megabytes, (long long)text.size());
        volatile qsizetype sink = 0;
        auto report = [&](const char *name, double secs) {
            std::printf("  %-12s %8.1f MB/s  (%.3f s)\n", name, megabytes / secs, secs);
        };
        report("DelSpace", secondsFor([&] { sink = sink + DelSpace(text).size(); }));
        report("DellSpace", secondsFor([&] { sink = sink + DellSpace(text).size(); }));
        report("DelrSpace", secondsFor([&] { sink = sink + DelrSpace(text).size(); }));
        report("addSpace", secondsFor([&] { sink = sink + addSpace(text).size(); }));
        report("dlcp", secondsFor([&] { sink = sink + dlcp(text, kCollectorMarker).size(); }));
        const double secs = secondsFor([&] { sink = sink + ReflowText(text, all, kCollectorMarker).size(); });
        report("ReflowText", secs);
        pipeline[k++] = secs;
    }
    // 5 MB still fits the caches and reuses heap memory; 50 and 500 MB both pay for fresh pages,
    // so the second ratio is the one that shows how the work itself grows.
    std::printf("pipeline: 5 -> 50 MB costs %.2fx the time; 50 -> 500 MB costs %.2fx (goal: at most 11x)\n",
                pipeline[1] / pipeline[0], pipeline[2] / pipeline[1]);
    return 0;
}
