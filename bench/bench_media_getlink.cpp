// Getlink on a table of contents of 5,000 chapter links while the URL list already holds
// 20,000 entries (a quarter of the page's links are among them).
#include "collector/engine/collection_driver.h"
#include "collector/engine/link_extraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace quillmoss::engine;

// Builds a driver over in-memory parts with a link filter and a next-page name, then times Getlink
// on a fabricated page against a preloaded list.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PlainEditorBuffer editor;
    quillmoss::tasks::UrlList urls;
    MemorySettings settings;
    CollectionJob job;
    MemoryStatus status;
    FixedFolder files(QStringLiteral("/tmp"));
    settings.setText(CollectionSettings::Text::LinkFilter, QStringLiteral("*/book/#*/*.html"));
    settings.setText(CollectionSettings::Text::NextPageName, QStringLiteral("下一页"));
    CollectorContext ctx{&editor, &urls, &settings, &job, &status, &files, nullptr, nullptr, nullptr, nullptr};
    CollectionDriver driver(ctx);

    common::PageSnapshot page;
    page.valid = true;
    // The page holds 5,000 chapter links, one /nav/ link every 50 chapters (i = 0, 50, …, 4950, so
    // 100 of them), and the closing 下一页 link: 5,101 links in all.
    for (int i = 0; i < 5000; ++i) {
        page.links.append({QStringLiteral("http://www.example.com/book/12345/%1.html").arg(100000 + i),
                           QStringLiteral("第%1章 标题").arg(i + 1), QStringLiteral("第%1章 标题").arg(i + 1)});
        if (i % 50 == 0) {
            page.links.append({QStringLiteral("http://www.example.com/nav/%1").arg(i), QStringLiteral("导航"),
                               QStringLiteral("导航")});
        }
    }
    page.links.append({QStringLiteral("http://www.example.com/book/12345/index_2.html"), QStringLiteral("下一页"),
                       QStringLiteral("下一页")});

    double best = 1e9;
    double worst = 0;
    int appended = 0;
    // The list and the job are rebuilt every round, so all five rounds start from the same state.
    for (int round = 0; round < 5; ++round) {
        QList<quillmoss::tasks::UrlEntry> entries;
        for (int i = 0; i < 20000; ++i) {
            // 1,250 of the page's chapters are already listed (upper case, to exercise folding).
            const int n = i < 1250 ? 100000 + i * 4 : 500000 + i;
            entries.append({QStringLiteral("HTTP://WWW.EXAMPLE.COM/BOOK/12345/%1.HTML").arg(n), false});
        }
        urls.setEntries(entries);
        job = CollectionJob{};
        job.running = true;
        QElapsedTimer t;
        t.start();
        Getlink().handlePage(page, driver);
        const double ms = t.nsecsElapsed() / 1e6;
        best = qMin(best, ms);
        worst = qMax(worst, ms);
        // Only the last round's itemCount is kept as the appended count.
        appended = job.itemCount;
    }
    std::printf("getlink: 5,000 chapter links + 20,000 listed entries: best %.1f ms, worst %.1f ms "
                "(goal < 100 ms); %d appended, list now %d\n",
                best, worst, appended, int(urls.count()));
    return 0;
}
