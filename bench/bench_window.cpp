// Collection through the shipped main window (its browser, editor, file pane, status bar and
// URL list) from a local server, beside the same run on the models alone:
//   professional mode over 1,000 entries of 10 KB, with one curl process over the same
//   addresses;
//   OnePageArticles in the browser over chapter pages (300 unless given), the models' run on
//   a page with no view.
// bench_window [professional|articles] [pages]: one of the two runs, or both. The articles are
// cut by text markers; with QM_BENCH_MAIN_TEXT set by the main-text engine. bench_window
// articles [pages] [rounds]: the window and the models taking turns at going first, with the
// medians (one run moves with what the host does meanwhile). QM_BENCH_TRACE prints where a
// page's time goes. QM_BENCH_ONLY=window or models runs that side alone (for a profiler), in
// either run; QM_BENCH_ONLY=alone the browser engine alone, in the articles run.
// QM_BENCH_THREADS gives, in the articles run, each side's processor time a page by thread of
// this process (the main thread is where the browser's own side runs too, beside the window).
// bench_window professional [rounds]: the professional run that many times (16 unless given),
// the window and the models taking turns at going first (window-models, models-window, ...),
// so that a slow spell of the shared machine falls on both sides alike. Each round prints both
// sides' wall and processor times; the end gives the window over the models as:
//   the median of the rounds' ratios: each ratio compares two runs seconds apart, so a slow
//     spell spanning a round cancels out, and the median drops the rounds it split;
//   the ratio of the medians: the typical run of each side, less sensitive to pairing;
//   the ratio of the best (least) times: other load only ever adds time, so the best run of
//     each side is the nearest to its own cost; but it rests on one lucky run of each side
//     and swings by tens of percent between runs of the bench;
//   processor time of the whole process, and of the main thread alone: what the window's own
//     work (layout, painting, the panes) costs, less moved by the machine than wall time;
//     the main thread is where the window works, so its figure shows that cost undiluted.
// The rounds' ratios are given with their middle half, to show how far one round can be trusted.
// The verdict on the goal takes the larger of the two wall medians (the rounds' and the
// sides'), not the kinder; the least times' ratio is given beside it, too unsteady to judge by.
// QM_BENCH_EVENTS (below) gives the window's own work directly, much steadier than any of these.
// With QM_BENCH_ONLY its side runs the rounds given.
// QM_BENCH_EVENTS adds to each side of a round the main thread's processor time in the events
// it handled, by receiver: widgets (painting, layout, a view's delayed item layout), timers
// (the paced panels' updates among them) and the rest (the network replies, the runner's
// calls). Processor time, not wall time: another process taking the core does not count.
#include "bench_server.h"
#include "bench_support.h"
#include "collector/shell/dialogs/book_commands.h"
#include "collector/shell/window/main_window.h"
#include "common/web/engine_flags.h"
#include "common/webengine/browser_profile.h"
#include "common/webengine/web_engine_page_view.h"
#include "novel_site.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <ctime>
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

// Processor seconds of the calling thread so far: on the main thread, the window's own work
// (its panes, layout and painting) besides the run's, without the worker threads'.
double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The main thread's processor seconds in the events it handled, each event's own (less the
// events handled inside it), by receiver.
struct EventTimes {
    double widgets = 0;
    double timers = 0;
    double other = 0;
};

class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool timing = false;
    EventTimes times;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        // Told before the event: the receiver may be deleted by it.
        double &into = receiver->isWidgetType() || receiver->isWindowType() ? times.widgets
                       : qobject_cast<QTimer *>(receiver)                   ? times.timers
                                                                            : times.other;
        const double start = threadClock();
        const double outerInner = std::exchange(m_inner, 0.0);
        const bool handled = QApplication::notify(receiver, event);
        const double whole = threadClock() - start;
        into += whole - m_inner;
        m_inner = outerInner + whole;
        return handled;
    }

private:
    static double threadClock()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    }
    double m_inner = 0; // the events' time handled inside the current one
};

TimingApplication *timingApp() { return static_cast<TimingApplication *>(QCoreApplication::instance()); }

// One /proc stat file (a process's or a thread's): its name, its parent and its processor
// seconds so far; nullopt when it cannot be read (the process ended meanwhile).
struct ProcStat {
    QString name;
    int parent = 0;
    double seconds = 0;
};

std::optional<ProcStat> readProcStat(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray stat = f.readAll();
    // "pid (name) state ppid ...": the fields after the name's closing parenthesis, counted
    // from the state, hold utime at 11 and stime at 12.
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (open < 0 || close < open || fields.size() < 13) {
        return std::nullopt;
    }
    static const long tick = sysconf(_SC_CLK_TCK);
    return ProcStat{QString::fromUtf8(stat.mid(open + 1, close - open - 1)), fields.at(1).toInt(),
                    (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick};
}

// Processor seconds of each of the browser engine's processes (the renderer, the zygotes: every
// process descended from this one), which getrusage does not see while they run.
QHash<int, double> engineProcessCpu()
{
    QHash<int, int> parent;
    QHash<int, double> seconds;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (!ok) {
            continue;
        }
        const std::optional<ProcStat> stat = readProcStat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat) {
            continue;
        }
        parent.insert(pid, stat->parent);
        seconds.insert(pid, stat->seconds);
    }
    const int self = int(getpid());
    QHash<int, double> engine;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        for (int p = it.value(), hops = 0; p > 1 && hops < 8; p = parent.value(p), ++hops) {
            if (p == self) {
                engine.insert(it.key(), seconds.value(it.key()));
                break;
            }
        }
    }
    return engine;
}

// The engine's processor seconds since before (a process that ended meanwhile is not counted).
double engineCpuSince(const QHash<int, double> &before)
{
    const QHash<int, double> now = engineProcessCpu();
    double total = 0;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        total += it.value() - before.value(it.key());
    }
    return total;
}

// Processor seconds of this process's threads so far, summed by thread name (the main thread
// by the program's name): where the process's time goes, with QM_BENCH_THREADS set.
QHash<QString, double> threadCpu()
{
    QHash<QString, double> byName;
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (const std::optional<ProcStat> stat = readProcStat(QStringLiteral("/proc/self/task/%1/stat").arg(tid))) {
            byName[stat->name] += stat->seconds;
        }
    }
    return byName;
}

// Prints the threads' processor time a page since before, the largest first.
void printThreadCpu(const char *side, const QHash<QString, double> &before, int pages)
{
    if (!qEnvironmentVariableIsSet("QM_BENCH_THREADS")) {
        return;
    }
    const QHash<QString, double> now = threadCpu();
    QList<std::pair<double, QString>> rows;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const double ms = (it.value() - before.value(it.key())) * 1000 / pages;
        if (ms >= 0.05) {
            rows.append({ms, it.key()});
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("    %s, this process's threads, ms a page:", side);
    for (const auto &[ms, name] : rows) {
        std::printf(" %s %.1f;", qPrintable(name), ms);
    }
    std::printf("\n");
}

// The seconds and processor seconds of one side of the comparison, with the end of its run's
// disk sync, so that the sync does not fall into the other side's run.
struct Timed {
    double secs = 0;
    double cpu = 0;
    double mainCpu = 0;
    EventTimes events;
    double audit = 0; // the window's audit of the run's files, after the run
};

// With QM_BENCH_EVENTS set, times the main thread's events over a run.
class EventTiming {
public:
    explicit EventTiming(Timed *into) : m_into(into)
    {
        timingApp()->times = {};
        timingApp()->timing = on();
    }
    ~EventTiming()
    {
        timingApp()->timing = false;
        m_into->events = timingApp()->times;
    }
    Q_DISABLE_COPY_MOVE(EventTiming)
    static bool on() { return qEnvironmentVariableIsSet("QM_BENCH_EVENTS"); }

private:
    Timed *m_into;
};

void printEvents(const char *side, const EventTimes &e)
{
    std::printf("    %-7s events: widgets %6.1f ms, timers %6.1f ms, the rest %6.1f ms\n", side, e.widgets * 1000,
                e.timers * 1000, e.other * 1000);
}

// Starts a mode from the window's menu as a user does and waits for the run's end: its wall
// seconds, and the processor seconds into cpu (the main thread's into mainCpu when given).
double runMode(shell::MainWindow &window, engine::CollectionMode mode, double *cpu, double *mainCpu = nullptr)
{
    QEventLoop loop;
    QObject::connect(&window.driver(), &engine::CollectionDriver::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    QAction *start = window.findChild<QAction *>(QStringLiteral("menuzqfs_%1").arg(int(mode)));
    QElapsedTimer t;
    const double cpu0 = cpuSeconds();
    const double main0 = threadCpuSeconds();
    t.start();
    start->trigger();
    if (window.driver().isRunning()) {
        loop.exec();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    if (mainCpu) {
        *mainCpu = threadCpuSeconds() - main0;
    }
    return secs;
}

// The window as a user starts it, with its default settings and no pauses, shown, saving
// into a fresh folder of its own.
struct ShownWindow {
    QTemporaryDir dir;
    bench::SilentPrompter prompter;
    std::unique_ptr<shell::MainWindow> window;

    ShownWindow()
    {
        shell::MainWindow::Setup setup;
        setup.prompter = &prompter;
        setup.programFolder = dir.path();
        setup.saveFolder = dir.path();
        setup.openStartPage = false;
        window = std::make_unique<shell::MainWindow>(setup);
        window->fetchPolicy() = {};
        window->show();
    }
    int savedFiles() const { return int(QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).size()); }
};

// The window audits a run's files once the run has ended, on a thread of its own: waited for
// after each run of the window, so that it does not fall into the other side's run; its
// seconds.
double waitForRunAudit(shell::MainWindow &window)
{
    auto *books = window.findChild<shell::BookCommands *>();
    if (!books) {
        return 0;
    }
    QEventLoop audit;
    QObject::connect(books, &shell::BookCommands::runChecked, &audit, &QEventLoop::quit);
    QTimer::singleShot(10000, &audit, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    audit.exec();
    return t.nsecsElapsed() / 1e9;
}

double runWindow(bench::ServerThread &server, int *saved, Timed *timed)
{
    ShownWindow shown;
    shell::MainWindow &window = *shown.window;
    window.settings().setText(engine::CollectionSettings::Text::TextStart, QStringLiteral("<!--s-->"));
    window.settings().setText(engine::CollectionSettings::Text::TextEnd, QStringLiteral("<!--e-->"));
    for (int i = 0; i < kEntries; ++i) {
        window.urls().append(server.url(i));
    }
    // As a user has the window when starting a run: shown, laid out and painted, its browser
    // started. The window's first second is no part of a run.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    double secs = 0;
    {
        const EventTiming events(timed);
        secs = runMode(window, engine::CollectionMode::ProfessionalArticles, &timed->cpu, &timed->mainCpu);
    }
    timed->audit = waitForRunAudit(window);
    *saved = shown.savedFiles();
    return secs;
}

// The run's processor times as the window's are taken: around the run alone, without making
// and removing its folder of 1,000 files.
double runModels(bench::ServerThread &server, Timed *timed)
{
    bench::Run run(QStringLiteral("<!--s-->"), QStringLiteral("<!--e-->"));
    // Files named by the program's default rule, as the window names them: both sides do the
    // same work.
    run.settings.setNamingRule(engine::MemorySettings().namingRule());
    for (int i = 0; i < kEntries; ++i) {
        run.urls.append(server.url(i));
    }
    const EventTiming events(timed);
    const double cpu0 = cpuSeconds();
    const double main0 = threadCpuSeconds();
    const double secs = bench::runProfessional(run);
    timed->cpu = cpuSeconds() - cpu0;
    timed->mainCpu = threadCpuSeconds() - main0;
    return secs;
}

// ---- OnePageArticles in the browser

constexpr int kChapterLines = 60;

// Chapter pages of the novel test site (markers, junk font elements, a next-page link), about
// 6 KB of GBK each.
QList<QByteArray> chapterPages(int count)
{
    QList<QByteArray> pages;
    for (int i = 0; i < count; ++i) {
        novel_site::Chapter c;
        c.path = QStringLiteral("/p/%1").arg(i);
        c.title = QStringLiteral("第%1章").arg(i + 1);
        for (int l = 0; l < kChapterLines; ++l) {
            c.lines.append(
                QStringLiteral("第%1章第%2段，山中有雪，雪落无声，少年推门而出，望见远处灯火如豆。").arg(i + 1).arg(l));
        }
        c.next = i + 1 < count ? QStringLiteral("/p/%1").arg(i + 1) : QString();
        pages.append(novel_site::gbk(novel_site::chapterHtml(c)));
    }
    return pages;
}

// Loads url into web and waits for the load's end: the engine's start-up and the site's first
// connection stay out of the timed runs.
void warmUp(common::WebView &web, const QString &url)
{
    QEventLoop loop;
    const QMetaObject::Connection c = QObject::connect(&web, &common::WebView::documentComplete, &loop,
                                                       [&loop](bool top, const QString &) {
                                                           if (top) {
                                                               loop.quit();
                                                           }
                                                       });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    web.navigate(url);
    loop.exec();
    QObject::disconnect(c);
}

// Whether the saved files are the chapters, each whole and in list order.
bool chaptersSaved(const QString &folder, int count)
{
    const QDir d(folder);
    for (int i = 0; i < count; ++i) {
        QFile f(d.filePath(QStringLiteral("%1.txt").arg(i + 1)));
        if (!f.open(QIODevice::ReadOnly)) {
            std::printf("  WARNING: no file %d.txt\n", i + 1);
            return false;
        }
        const QByteArray bytes = f.readAll();
        const QByteArray first = novel_site::gbk(QStringLiteral("第%1章第0段").arg(i + 1));
        const QByteArray last = novel_site::gbk(QStringLiteral("第%1章第%2段").arg(i + 1).arg(kChapterLines - 1));
        if (!bytes.contains(first) || !bytes.contains(last)) {
            std::printf("  WARNING: %d.txt is not chapter %d\n", i + 1, i + 1);
            return false;
        }
    }
    return true;
}

// With QM_BENCH_TRACE set: where a page's time goes, as medians over the run. The marks are
// the driver's start of a load (navigate), the engine's start of the load, the document
// ready, the page's load event (where the page is read), the engine's full load, and the next
// page's navigate (the page's capture and handler).
class Trace {
public:
    Trace(common::WebView &web, engine::CollectionDriver &driver)
    {
        if (!qEnvironmentVariableIsSet("QM_BENCH_TRACE")) {
            return;
        }
        m_clock.start();
        QObject::connect(&driver, &engine::CollectionDriver::attemptScheduled, &m_context, [this](int delay) {
            if (delay == 0) {
                mark(Navigate);
            }
        });
        QObject::connect(&web, &common::WebView::downloadBegin, &m_context, [this] { mark(Started); });
        QObject::connect(&web, &common::WebView::documentComplete, &m_context,
                         [this](bool top, const QString &) { mark(top ? Loaded : Ready); });
        QObject::connect(&web, &common::WebView::documentLoaded, &m_context, [this] { mark(LoadEvent); });
    }
    void print() const
    {
        if (m_pages.isEmpty()) {
            return;
        }
        const char *names[] = {"navigate -> load started", "load started -> document ready",
                               "document ready -> the page's load event", "load event -> the engine's full load",
                               "full load -> next navigate (capture, save)"};
        for (int step = 0; step < kMarks; ++step) {
            QList<double> ms;
            for (qsizetype i = 0; i + 1 < m_pages.size(); ++i) {
                const auto &p = m_pages.at(i);
                const double from = p[step];
                const double to = step + 1 < kMarks ? p[step + 1] : m_pages.at(i + 1)[Navigate];
                if (from >= 0 && to >= 0) {
                    ms.append(to - from);
                }
            }
            if (ms.isEmpty()) {
                continue;
            }
            std::sort(ms.begin(), ms.end());
            double sum = 0;
            for (double v : ms) {
                sum += v;
            }
            std::printf("    %-44s median %6.2f ms, mean %6.2f ms, 90th %6.2f ms\n", names[step], ms.at(ms.size() / 2),
                        sum / ms.size(), ms.at(ms.size() * 9 / 10));
        }
    }

private:
    enum Mark { Navigate, Started, Ready, LoadEvent, Loaded, kMarks };
    void mark(Mark m)
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        if (m == Navigate) {
            m_pages.append({now, -1, -1, -1, -1});
        } else if (m == Loaded && m_pages.size() > 1 && m_pages.last()[Started] < 0) {
            // The driver handled the page and moved on within the full load's own signal,
            // before this slot ran: the full load is the page before's (the step after it
            // then shows as about 0).
            if (m_pages[m_pages.size() - 2][Loaded] < 0) {
                m_pages[m_pages.size() - 2][Loaded] = now;
            }
        } else if (!m_pages.isEmpty() && m_pages.last()[m] < 0) {
            m_pages.last()[m] = now;
        }
    }
    QObject m_context;
    QElapsedTimer m_clock;
    QList<std::array<double, kMarks>> m_pages;
};

// The text markers; with QM_BENCH_MAIN_TEXT set none, so that the main-text engine cuts the
// article (the window's default).
QString startMarker()
{
    return qEnvironmentVariableIsSet("QM_BENCH_MAIN_TEXT") ? QString() : QStringLiteral("本章开始");
}
QString endMarker()
{
    return qEnvironmentVariableIsSet("QM_BENCH_MAIN_TEXT") ? QString() : QStringLiteral("本章结束");
}

double runWindowArticles(bench::ServerThread &server, int pages, int *saved, double *cpu, double *engineCpu)
{
    ShownWindow shown;
    shell::MainWindow &window = *shown.window;
    using Text = engine::CollectionSettings::Text;
    window.settings().setText(Text::TextStart, startMarker());
    window.settings().setText(Text::TextEnd, endMarker());
    window.settings().setText(Text::NextPageName, QStringLiteral("下一页"));
    window.findChild<QCheckBox *>(QStringLiteral("Check1_0"))->setChecked(true); // remove junk
    // Files by serial number, as the models' run names them.
    window.findChild<QRadioButton *>(QStringLiteral("Optname_3"))->setChecked(true);
    for (int i = 0; i < pages; ++i) {
        window.urls().append(server.url(i));
    }
    warmUp(window.web(), server.url(pages));
    Trace trace(window.web(), window.driver());
    const QHash<int, double> engine0 = engineProcessCpu();
    const QHash<QString, double> threads0 = threadCpu();
    const double secs = runMode(window, engine::CollectionMode::OnePageArticles, cpu);
    *engineCpu = engineCpuSince(engine0);
    printThreadCpu("window", threads0, pages);
    waitForRunAudit(window);
    *saved = shown.savedFiles();
    if (*saved == pages) {
        chaptersSaved(shown.dir.path(), pages);
    }
    trace.print();
    return secs;
}

double runModelsArticles(bench::ServerThread &server, int pages, int *saved, double *cpu, double *engineCpu)
{
    bench::Run run(startMarker(), endMarker());
    run.settings.setText(engine::CollectionSettings::Text::NextPageName, QStringLiteral("下一页"));
    run.settings.setFlag(engine::CollectionSettings::Flag::RemoveJunk, true);
    for (int i = 0; i < pages; ++i) {
        run.urls.append(server.url(i));
    }
    common::WebEnginePageView view;
    warmUp(view, server.url(pages));
    // As bench::runOnePageArticles, with the trace on the driver.
    engine::CollectionDriver driver(run.context(&view));
    engine::installArticleHandlers(driver);
    Trace trace(view, driver);
    QEventLoop loop;
    QObject::connect(&driver, &engine::CollectionDriver::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    QElapsedTimer t;
    const QHash<int, double> engine0 = engineProcessCpu();
    // Around the run alone, as the window's: not the warm-up, nor the removal of the folder.
    const double cpu0 = cpuSeconds();
    const QHash<QString, double> threads0 = threadCpu();
    t.start();
    driver.StartCollection(engine::CollectionMode::OnePageArticles);
    if (run.job.running) {
        loop.exec();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    *engineCpu = engineCpuSince(engine0);
    printThreadCpu("models", threads0, pages);
    *saved = int(run.savedFiles().size());
    if (*saved == pages) {
        chaptersSaved(run.dir.path(), pages);
    }
    trace.print();
    return secs;
}

// The yardstick: the browser engine alone walking the same pages in a shown view of the
// window's browser size, with the program's profile, each next page asked for at the end of the
// last one's load: no capture, no script of ours, no handler, no file. What the window does
// beyond this is ours to cut; up to this, the engine's navigation is the floor.
double runEngineAlone(bench::ServerThread &server, int pages, const QSize &size, double *engineCpu, double *cpu)
{
    QWebEngineView view;
    auto *page = new QWebEnginePage(common::BrowserProfile::current(), &view);
    view.setPage(page);
    view.resize(size);
    view.show();
    int next = 0;
    QEventLoop loop;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool) {
        if (next >= pages) {
            loop.quit();
            return;
        }
        page->load(QUrl(server.url(next++)));
    });
    {
        // The warm-up page: the engine's start and the first connection stay out of the time.
        QEventLoop warm;
        const QMetaObject::Connection c = QObject::connect(page, &QWebEnginePage::loadFinished, &warm, &QEventLoop::quit);
        page->load(QUrl(server.url(pages)));
        warm.exec();
        QObject::disconnect(c);
    }
    const QHash<int, double> engine0 = engineProcessCpu();
    const double cpu0 = cpuSeconds();
    const QHash<QString, double> threads0 = threadCpu();
    QElapsedTimer t;
    t.start();
    page->load(QUrl(server.url(next++)));
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds() - cpu0;
    *engineCpu = engineCpuSince(engine0);
    printThreadCpu("engine alone", threads0, pages);
    return secs;
}

void benchArticles(int pages, int rounds)
{
    // One page more than the run: the warm-up's.
    bench::ServerThread server(chapterPages(pages + 1));
    std::printf("bench_window: OnePageArticles, %d chapter pages of %lld bytes, %s, %d round(s)\n", pages,
                server.pageBytes(), startMarker().isEmpty() ? "main-text engine" : "text markers", rounds);
    struct Side {
        QList<double> secs, cpu, engine;
        int requests = 0;
        int stray = 0;
    };
    Side window, models;
    const auto timeSide = [&](bool isWindow) {
        Side &side = isWindow ? window : models;
        int saved = 0;
        double engine = 0;
        const int requests0 = server.requests();
        const int stray0 = server.strayRequests();
        double cpu = 0;
        const double secs = isWindow ? runWindowArticles(server, pages, &saved, &cpu, &engine)
                                     : runModelsArticles(server, pages, &saved, &cpu, &engine);
        side.cpu.append(cpu);
        side.secs.append(secs);
        side.engine.append(engine);
        side.requests = server.requests() - requests0;
        side.stray = server.strayRequests() - stray0;
        if (saved != pages) {
            std::printf("  WARNING: the %s saved %d of %d\n", isWindow ? "window" : "models", saved, pages);
        }
    };
    // For a profiler: one side alone.
    const QString only = qEnvironmentVariable("QM_BENCH_ONLY");
    if (only == QLatin1String("window") || only == QLatin1String("models")) {
        timeSide(only == QLatin1String("window"));
        const Side &side = only == QLatin1String("window") ? window : models;
        std::printf("  %-22s %7.3f s  %8.1f pages/s, processor %.3f s, engine's processes %.3f s\n", qPrintable(only),
                    side.secs.last(), pages / side.secs.last(), side.cpu.last(), side.engine.last());
        return;
    }
    QSize browserSize(800, 600);
    {
        ShownWindow shown;
        if (auto *view = shown.window->findChild<QWebEngineView *>()) {
            browserSize = view->size();
        }
    }
    QList<double> alone, aloneEngine, aloneCpu;
    if (only == QLatin1String("alone")) {
        double engine = 0;
        double cpu = 0;
        const double secs = runEngineAlone(server, pages, browserSize, &engine, &cpu);
        std::printf("  engine alone %7.3f s  %8.1f pages/s, processor %.3f s, engine's processes %.3f s (%.1f ms a page)\n",
                    secs, pages / secs, cpu, engine, engine * 1000 / pages);
        return;
    }
    for (int r = 0; r < rounds; ++r) {
        // Taking turns at going first, as the professional rounds do.
        timeSide(r % 2 == 0);
        timeSide(r % 2 != 0);
        double engine = 0;
        double cpu = 0;
        alone.append(runEngineAlone(server, pages, browserSize, &engine, &cpu));
        aloneEngine.append(engine);
        aloneCpu.append(cpu);
        if (rounds > 1) {
            std::printf("  round %d: window %.1f pages/s, models %.1f pages/s, engine alone %.1f pages/s\n", r + 1,
                        pages / window.secs.last(), pages / models.secs.last(), pages / alone.last());
        }
    }
    const auto middle = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    const char *of = rounds > 1 ? " (medians)" : "";
    const double w = middle(window.secs), m = middle(models.secs);
    std::printf("  through the window     %7.3f s  %8.1f pages/s (goal >= 40)%s\n", w, pages / w, of);
    std::printf("  models alone           %7.3f s  %8.1f pages/s\n", m, pages / m);
    const double a = middle(alone);
    std::printf("  engine alone           %7.3f s  %8.1f pages/s (a shown view of %dx%d, nothing of ours)\n", a,
                pages / a, browserSize.width(), browserSize.height());
    std::printf("  window over models: %+.1f %%; the window at %.2f of the engine alone's rate\n", (w / m - 1) * 100,
                a / w);
    const double wc = middle(window.cpu), mc = middle(models.cpu);
    std::printf("  processor time, all threads: window %.3f s, models %.3f s (%+.1f %%), engine alone %.3f s\n", wc, mc,
                (wc / mc - 1) * 100, middle(aloneCpu));
    const double we = middle(window.engine), me = middle(models.engine);
    const double ae = middle(aloneEngine);
    std::printf("  engine's processes (renderer, zygotes): window %.3f s, models %.3f s, engine alone %.3f s; a page "
                "%.1f / %.1f / %.1f ms\n",
                we, me, ae, we * 1000 / pages, me * 1000 / pages, ae * 1000 / pages);
    std::printf("  requests (last round): window %d (%d for no page), models %d (%d for no page)\n", window.requests,
                window.stray, models.requests, models.stray);
}

Timed timeWindow(bench::ServerThread &server)
{
    Timed t;
    int saved = 0;
    t.secs = runWindow(server, &saved, &t);
    if (saved != kEntries) {
        std::printf("  WARNING: the window saved %d of %d\n", saved, kEntries);
    }
    QThreadPool::globalInstance()->waitForDone();
    return t;
}

Timed timeModels(bench::ServerThread &server)
{
    Timed t;
    t.secs = runModels(server, &t);
    QThreadPool::globalInstance()->waitForDone();
    return t;
}

// The value below which the given share of v lies, by nearest rank.
double quantile(QList<double> v, double share)
{
    if (v.isEmpty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.at(qBound(qsizetype(0), qsizetype(share * v.size()), v.size() - 1));
}
double median(QList<double> v)
{
    if (v.isEmpty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}
double least(const QList<double> &v) { return v.isEmpty() ? 0 : *std::min_element(v.cbegin(), v.cend()); }

double percentOver(double a, double b) { return (a / b - 1) * 100; }

// One measure of both sides over the rounds: the window over the models three ways.
struct Sides {
    QList<double> window, models, overs;
    void add(double w, double m)
    {
        window.append(w);
        models.append(m);
        overs.append(percentOver(w, m));
    }
    double ofMedians() const { return percentOver(median(window), median(models)); }
    double ofLeast() const { return percentOver(least(window), least(models)); }
    void print(const char *what) const
    {
        std::printf("  window over models, %-17s median of the rounds %+6.1f %% (middle half %+.1f .. %+.1f %%), "
                    "of the medians %+6.1f %%, of the least %+6.1f %%\n",
                    what, median(overs), quantile(overs, 0.25), quantile(overs, 0.75), ofMedians(), ofLeast());
    }
};

void benchProfessional(int rounds)
{
    bench::ServerThread server;
    std::printf("bench_window: %d entries, %lld bytes a page, professional mode, %d round(s)\n", kEntries,
                server.pageBytes(), rounds);
    // The process's first requests (the network thread's start, the converters' tables) go to
    // neither side.
    {
        bench::Run warm(QStringLiteral("<!--s-->"), QStringLiteral("<!--e-->"));
        for (int i = 0; i < 20; ++i) {
            warm.urls.append(server.url(i));
        }
        bench::runProfessional(warm);
        QThreadPool::globalInstance()->waitForDone();
    }
    const QString only = qEnvironmentVariable("QM_BENCH_ONLY");
    if (only == QLatin1String("window") || only == QLatin1String("models")) {
        for (int r = 0; r < rounds; ++r) {
            const Timed t = only == QLatin1String("window") ? timeWindow(server) : timeModels(server);
            std::printf("  %-22s %7.3f s  %8.1f entries/s, processor %.3f s, main thread %.3f s\n", qPrintable(only),
                        t.secs, kEntries / t.secs, t.cpu, t.mainCpu);
            if (EventTiming::on()) {
                printEvents(qPrintable(only), t.events);
            }
        }
        return;
    }
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    Sides wall, cpu, mainCpu;
    QList<double> ratios, widgetEvents, ownEvents, ownShares, audits;
    for (int r = 0; r < rounds; ++r) {
        // Taking turns at going first: whatever the machine does meanwhile falls on both.
        Timed w, m;
        if (r % 2 == 0) {
            w = timeWindow(server);
            m = timeModels(server);
        } else {
            m = timeModels(server);
            w = timeWindow(server);
        }
        const double one = curl.isEmpty() ? 0 : bench::runCurlOneProcess(server, curl);
        std::printf("  round %d: window %.3f s (%.1f/s), models %.3f s (%.1f/s), window over models %+.1f %%, "
                    "processor %.3f s vs %.3f s (%+.1f %%), main thread %.3f s vs %.3f s (%+.1f %%)",
                    r + 1, w.secs, kEntries / w.secs, m.secs, kEntries / m.secs, percentOver(w.secs, m.secs), w.cpu,
                    m.cpu, percentOver(w.cpu, m.cpu), w.mainCpu, m.mainCpu, percentOver(w.mainCpu, m.mainCpu));
        if (one > 0) {
            std::printf(", curl %.3f s (%.1f/s), window to curl %.3f", one, kEntries / one, one / w.secs);
            ratios.append(one / w.secs);
        }
        std::printf("\n");
        if (EventTiming::on()) {
            printEvents("window", w.events);
            printEvents("models", m.events);
            widgetEvents.append(w.events.widgets * 1000);
            ownEvents.append((w.events.widgets + w.events.timers - m.events.widgets - m.events.timers) * 1000);
            ownShares.append((w.events.widgets + w.events.timers - m.events.widgets - m.events.timers) / w.secs * 100);
        }
        audits.append(w.audit);
        wall.add(w.secs, m.secs);
        cpu.add(w.cpu, m.cpu);
        mainCpu.add(w.mainCpu, m.mainCpu);
    }
    std::printf("  through the window     %7.3f s  %8.1f entries/s (median; goal >= 1000), least %.3f s\n",
                median(wall.window), kEntries / median(wall.window), least(wall.window));
    std::printf("  models alone           %7.3f s  %8.1f entries/s (median), least %.3f s\n", median(wall.models),
                kEntries / median(wall.models), least(wall.models));
    wall.print("wall time:");
    cpu.print("processor time:");
    mainCpu.print("main thread:");
    if (EventTiming::on()) {
        // The rest (the network replies, the runner) is the same work on both sides and moves
        // with the machine by more than the window's own work: it is left out.
        std::printf("  the window's own events (medians): widgets %.1f ms; widgets and timers over the models' "
                    "%.1f ms, %.1f %% of the window's run\n",
                    median(widgetEvents), median(ownEvents), median(ownShares));
    }
    std::printf("  after its run the window audits the run's files for %.0f ms (median; outside the run's time)\n",
                median(audits) * 1000);
    const double worst = std::max(median(wall.overs), wall.ofMedians());
    std::printf("  window over models: %+.1f %%, the larger wall median (goal <= +10 %%: %s); least times %+.1f %%\n",
                worst, worst <= 10 ? "met" : "not met", wall.ofLeast());
    if (curl.isEmpty()) {
        std::printf("  curl not found: no reference figure\n");
    } else {
        std::printf("  window to curl: %.3f (median of the rounds; goal >= 0.2)\n", median(ratios));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    common::addBrowserEngineFlags(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Removed after the application: the engine writes into the profile's folder until it
    // shuts down.
    QTemporaryDir profileDir;
    TimingApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // tasks and settings away from the user's
    const QStringList args = app.arguments().mid(1);
    const QString which = args.value(0);
    const int pages = args.value(1).toInt() > 0 ? args.value(1).toInt() : 300;
    // The program's own browser profile (disk cache, cookies), in a folder of the run.
    common::BrowserProfile::Scope profile(QStringLiteral("quillmoss-bench"), profileDir.path());
    if (which.isEmpty() || which == QLatin1String("professional")) {
        // Sixteen rounds by default: one round alone swings by tens of percent on a shared
        // machine, and the medians of ten still moved by several.
        benchProfessional(args.value(1).toInt() > 0 ? args.value(1).toInt() : 16);
    }
    if (which.isEmpty() || which == QLatin1String("articles")) {
        benchArticles(pages, qMax(1, args.value(2).toInt()));
    }
    return 0;
}
