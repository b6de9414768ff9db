// Professional collection through the shipped main window (its editor, file pane, status bar
// and URL list) over 1,000 entries of 10 KB from a local server, beside the same run on the
// models alone and one curl process over the same addresses.
#include "bench_server.h"
#include "bench_support.h"
#include "collector/shell/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace quillmoss;
using bench::kEntries;

namespace {

// Processor seconds of the whole process (every thread) so far: on a busy machine the wall
// time of a run moves with the other load, its processor time less.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The window as a user starts it, with its default settings, saving into a fresh folder.
double runWindow(bench::ServerThread &server, int *saved, double *cpu)
{
    QTemporaryDir dir;
    bench::SilentPrompter prompter;
    shell::MainWindow::Setup setup;
    setup.prompter = &prompter;
    setup.programFolder = dir.path();
    setup.saveFolder = dir.path();
    setup.openStartPage = false;
    shell::MainWindow window(setup);
    window.fetchPolicy() = {};
    window.show();
    window.settings().setText(engine::CollectionSettings::Text::TextStart, QStringLiteral("<!--s-->"));
    window.settings().setText(engine::CollectionSettings::Text::TextEnd, QStringLiteral("<!--e-->"));
    for (int i = 0; i < kEntries; ++i) {
        window.urls().append(server.url(i));
    }
    QEventLoop loop;
    QObject::connect(&window.driver(), &engine::CollectionDriver::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    QAction *start = window.findChild<QAction *>(
        QStringLiteral("menuzqfs_%1").arg(int(engine::CollectionMode::ProfessionalArticles)));
    QElapsedTimer t;
    const double cpu0 = cpuSeconds();
    t.start();
    start->trigger();
    if (window.driver().isRunning()) {
        loop.exec();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    *saved = int(QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
    return secs;
}

double runModels(bench::ServerThread &server)
{
    bench::Run run(QStringLiteral("<!--s-->"), QStringLiteral("<!--e-->"));
    for (int i = 0; i < kEntries; ++i) {
        run.urls.append(server.url(i));
    }
    return bench::runProfessional(run);
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the program does
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // tasks and settings away from the user's
    bench::ServerThread server;
    std::printf("bench_window: %d entries, %lld bytes a page, professional mode\n", kEntries, server.pageBytes());

    int saved = 0;
    double windowCpu = 0;
    const double window = runWindow(server, &saved, &windowCpu);
    if (saved != kEntries) {
        std::printf("  WARNING: the window saved %d of %d\n", saved, kEntries);
    }
    const double cpu1 = cpuSeconds();
    const double models = runModels(server);
    const double modelsCpu = cpuSeconds() - cpu1;
    std::printf("  through the window     %7.3f s  %8.1f entries/s\n", window, kEntries / window);
    std::printf("  models alone           %7.3f s  %8.1f entries/s\n", models, kEntries / models);
    std::printf("  window over models: %+.1f %% (goal <= +10 %%)\n", (window / models - 1) * 100);
    std::printf("  processor time, all threads: window %.3f s, models %.3f s (%+.1f %%)\n", windowCpu, modelsCpu,
                (windowCpu / modelsCpu - 1) * 100);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::printf("  curl not found: no reference figure\n");
        return 0;
    }
    const double one = bench::runCurlOneProcess(server, curl);
    std::printf("  curl, one process      %7.3f s  %8.1f entries/s\n", one, kEntries / one);
    std::printf("  window to curl: %.3f (goal >= 0.2), entries/s goal >= 1000\n", one / window);
    return 0;
}
