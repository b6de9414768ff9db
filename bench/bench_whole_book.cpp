// A whole book from its address through the headless browser: `book URL` as the command line
// runs it, in process, over a local copy of a novel site (a latest block above the list, two
// volumes, two contents pages, every tenth chapter on two pages, ad lines in every chapter).
// Chapters a second from the start to the written EPUB; goal >= 10 a second.
#include "collector/cli/book_run.h"
#include "common/cli/headless.h"
#include "common/cli/terminal_progress.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "whole_book_site.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <cstdio>

int main(int argc, char *argv[])
{
    constexpr int kChapters = 200;
    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    LocalHttpServer site;
    if (!site.start()) {
        std::fprintf(stderr, "no local site\n");
        return 1;
    }
    whole_book_site::serve(site, kChapters);
    QTemporaryDir home;
    QTemporaryDir out;

    QWebEngineProfile profile;
    common::WebEnginePageView view(&profile);
    common::cli::TerminalProgress progress(nullptr, false);
    quillmoss::cli::Command cmd;
    cmd.kind = quillmoss::cli::Command::Kind::Book;
    cmd.address = site.url(whole_book_site::kTocPath);
    cmd.out = out.path();
    cmd.tasksDir = home.path();
    cmd.epub = true;
    quillmoss::cli::BookRun run(cmd, home.path(), progress);
    run.setUp(&view);

    QEventLoop loop;
    int code = -1;
    QObject::connect(&run, &quillmoss::cli::BookRun::finished, &loop, [&](int c) {
        code = c;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    QMetaObject::invokeMethod(&run, &quillmoss::cli::BookRun::start, Qt::QueuedConnection);
    loop.exec();
    const double seconds = double(t.elapsed()) / 1000.0;

    const auto &s = run.summary();
    const int pages = int(site.requests().size());
    std::printf("%d chapters (%d split over two pages), 2 contents pages: %d requests\n", kChapters, kChapters / 10,
                pages);
    std::printf("exit %d; saved %d, failed %d; EPUB %s\n", code, s.saved, s.failed,
                QFileInfo::exists(s.epubPath) ? "written" : "missing");
    std::printf("whole book: %.2f s, %.1f chapters/s (goal >= 10)\n", seconds, kChapters / seconds);
    return code == 0 && s.saved == kChapters ? 0 : 1;
}
