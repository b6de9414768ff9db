// Chapter-list detection without a browser on a 5,000-chapter table of contents (a latest block
// above the full list, a site menu, a pager): milliseconds for the page model from the page's
// bytes, for the detection on it, and for both; the median of the runs, in the thread's CPU
// time (the machine is shared, so wall time says more of the neighbours) and in wall time.
// Goal: both <= 50 ms.
#include "common/extract/chapter_list.h"
#include "common/extract/html_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace {

QByteArray bigToc(int chapters)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>万卷书最新章节列表_万卷书全文阅读"
                                  "</title></head><body><div class=\"nav\"><a href=\"/\">首页</a><a href=\"/xh/\">玄幻</a>"
                                  "<a href=\"/top/\">排行榜</a></div><div id=\"info\"><h1>万卷书</h1><p>作者：某人</p></div>"
                                  "<div id=\"list\"><dl><dt>《万卷书》最新章节</dt>");
    for (int i = chapters; i > chapters - 9; --i) {
        html += QStringLiteral("<dd><a href=\"/b/77/%1.html\">第%1章 新</a></dd>").arg(100000 + i);
    }
    html += QStringLiteral("<dt>《万卷书》正文卷</dt>");
    for (int i = 1; i <= chapters; ++i) {
        html += QStringLiteral("<dd><a href=\"/b/77/%1.html\">第%2章 风起云涌之时</a></dd>").arg(100000 + i).arg(i);
    }
    html += QStringLiteral("</dl></div><div class=\"page\"><a href=\"/b/77/index_2.html\">下一页</a></div></body></html>");
    return html.toUtf8();
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray page = bigToc(5000);
    const QString url = QStringLiteral("http://novel.test/b/77/");
    QList<double> parse;
    QList<double> detect;
    QList<double> both;
    QList<double> wall;
    qsizetype found = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        const common::extract::PageModel model = common::extract::modelFromHtml(page, url);
        const double c1 = cpuMs();
        const common::extract::ChapterList list = common::extract::detectChapterList(model, url);
        const double c2 = cpuMs();
        found = list.chapters.size();
        if (run > 0) { // the first run warms the caches
            parse.append(c1 - c0);
            detect.append(c2 - c1);
            both.append(c2 - c0);
            wall.append(double(t.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("table of contents: %d KiB, 5,009 chapter links; chapters found: %lld\n", int(page.size() / 1024),
                static_cast<long long>(found));
    std::printf("CPU time: page model (parsed) %.1f ms, detection %.1f ms, both %.1f ms (goal <= 50 ms)\n",
                median(parse), median(detect), median(both));
    std::printf("wall time of both: %.1f ms\n", median(wall));
    return found == 5000 ? 0 : 1;
}
