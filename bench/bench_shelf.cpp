// The bookshelf's check of 100 books on a local site through the HTTP client: each book's
// table of contents holds 300 chapters (a site menu and a latest block around them), half of
// the tasks with a link filter and half without (the chapter list detected), each book with
// 290 chapters collected. Wall time of the whole check; goal <= 10 s.
#include "collector/engine/fetch_policy.h"
#include "collector/shelf/shelf_check.h"
#include "collector/tasks/task_file.h"
#include "common/clock.h"
#include "common/net/http_client.h"
#include "local_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kBooks = 100;
constexpr int kChapters = 300;
constexpr int kCollected = 290;

QByteArray toc(int book)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>书%1</title></head><body>"
                                  "<div class=\"nav\"><a href=\"/\">首页</a><a href=\"/xh/\">玄幻</a>"
                                  "<a href=\"/top/\">排行榜</a></div><h1>书%1</h1><div id=\"list\"><dl><dt>最新章节</dt>")
                       .arg(book);
    for (int i = kChapters; i > kChapters - 9; --i) {
        html += QStringLiteral("<dd><a href=\"/b/%1/%2.html\">第%2章 新</a></dd>").arg(book).arg(i);
    }
    html += QStringLiteral("<dt>正文卷</dt>");
    for (int i = 1; i <= kChapters; ++i) {
        html += QStringLiteral("<dd><a href=\"/b/%1/%2.html\">第%2章 风起云涌之时</a></dd>").arg(book).arg(i);
    }
    html += QStringLiteral("</dl></div></body></html>");
    return html.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LocalHttpServer site;
    if (!site.start()) {
        std::fprintf(stderr, "no local site\n");
        return 1;
    }
    QTemporaryDir home;
    quillmoss::tasks::TaskFile file(home.path());
    QStringList names;
    for (int b = 1; b <= kBooks; ++b) {
        site.page(QStringLiteral("/b/%1/").arg(b), toc(b), "text/html; charset=utf-8");
        quillmoss::tasks::TaskRecord r;
        r.name = QStringLiteral("书%1").arg(b);
        r.startAddress = site.url(QStringLiteral("/b/%1/").arg(b));
        r.linkFilter = b % 2 == 0 ? QStringLiteral("/b/%1/").arg(b) : QString();
        file.prepend(r.toLine());
        QList<quillmoss::tasks::UrlEntry> entries;
        for (int i = 1; i <= kCollected; ++i) {
            entries.append({site.url(QStringLiteral("/b/%1/%2.html").arg(b).arg(i)), true, {}});
        }
        file.writeUrls(r.name, entries, true);
        names.append(r.name);
    }

    common::HttpClient http;
    common::SystemClock clock;
    quillmoss::shelf::HostPacer pacer(quillmoss::engine::FetchPolicy{}, nullptr);
    quillmoss::shelf::ShelfCheck check(home.path(), http, pacer, clock);
    QEventLoop loop;
    QObject::connect(&check, &quillmoss::shelf::ShelfCheck::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    check.start(names);
    loop.exec();
    const double seconds = double(t.elapsed()) / 1000.0;

    int ok = 0;
    int withNews = 0;
    int wrong = 0;
    for (const quillmoss::shelf::BookCheck &c : check.results()) {
        ok += c.ok ? 1 : 0;
        withNews += c.comparison.newCount() > 0 ? 1 : 0;
        // The filter takes the latest block's links too (they are the same chapters).
        wrong += c.ok && c.comparison.newCount() != kChapters - kCollected ? 1 : 0;
    }
    std::printf("%d books, %d chapters each (%d collected), half without a filter\n", kBooks, kChapters, kCollected);
    std::printf("contents read: %d; books with news: %d; wrong counts: %d\n", ok, withNews, wrong);
    std::printf("whole check: %.2f s, %.1f ms a book (goal <= 10 s)\n", seconds, seconds * 1000.0 / kBooks);
    return ok == kBooks && wrong == 0 ? 0 : 1;
}
