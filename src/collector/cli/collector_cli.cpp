#include "collector/cli/collector_cli.h"

#include "collector/cli/book_run.h"
#include "collector/cli/cli_options.h"
#include "collector/cli/shelf_run.h"
#include "collector/cli/task_run.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "common/cli/headless.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"
#include "common/net/proxy_settings.h"
#include "common/webengine/browser_profile.h"
#include "common/webengine/web_engine_page_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWebEngineProfile>

#include <memory>

namespace quillmoss::cli {

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList out;
    for (int i = 0; i < argc; ++i) {
        out.append(QString::fromLocal8Bit(argv[i]));
    }
    return out;
}

int fail(int code, const QString &message)
{
    common::cli::printErr(QStringLiteral("quillmoss: ") + message + QLatin1Char('\n'));
    return code;
}

int listTasks(const tasks::TaskFile &file)
{
    for (const QString &name : file.names()) {
        const QStringList fields = file.findTask(name).value_or(QStringList());
        int entries = 0;
        int checked = 0;
        for (const tasks::UrlEntry &e : file.readUrls(name).value_or(QList<tasks::UrlEntry>())) {
            ++entries;
            checked += e.checked ? 1 : 0;
        }
        common::cli::printOut(QStringLiteral("%1\t%2\t%3\t%4\n").arg(name).arg(entries).arg(checked).arg(fields.value(1)));
    }
    return ExitDone;
}

// The headless browser of a run (when it needs one): its own profile kept in memory, since the
// window may be open with the program's; and the logins of the window's browser, for this run
// alone (its plain HTTP requests included).
struct RunBrowser {
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<common::WebEnginePageView> view;

    void open(bool browser)
    {
        if (browser) {
            profile = std::make_unique<QWebEngineProfile>();
            view = std::make_unique<common::WebEnginePageView>(profile.get());
        }
        common::BrowserProfile::borrowLogins(QStringLiteral("quillmoss"), profile.get());
    }
};

// Runs a command until it finishes: a stop signal ends it after the entry under way, a second
// one at once; its exit code is the program's.
template <typename Run>
int runToEnd(Run &run)
{
    common::cli::StopSignals stops;
    QObject::connect(&stops, &common::cli::StopSignals::stopRequested, &run,
                     [&run](int count) { run.requestStop(count > 1); });
    QObject::connect(&run, &Run::finished, QCoreApplication::instance(), [](int code) { QCoreApplication::exit(code); });
    QMetaObject::invokeMethod(&run, &Run::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

// check and update --all: the bookshelf's commands.
int shelfMain(int argc, char *argv[], const Command &cmd, QString (*programFolder)())
{
    const bool browser = cmd.kind == Command::Kind::Update && TaskRun::needsBrowser(cmd.mode);
    if (browser) {
        common::cli::prepareHeadless();
    }
    std::unique_ptr<QCoreApplication> app = browser ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmoss"));
    RunBrowser web; // before the run, so that the run lets go of it first
    common::cli::TerminalProgress progress(stderr);
    ShelfRun run(cmd, programFolder(), progress);
    if (const int code = run.prepare(); code != ExitDone) {
        return fail(code, run.error());
    }
    web.open(browser);
    run.setUp(web.view.get());
    return runToEnd(run);
}

// book URL: the contents and every chapter through the headless browser.
int bookMain(int argc, char *argv[], const Command &cmd, QString (*programFolder)())
{
    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quillmoss"));
    RunBrowser web; // before the run, so that the run lets go of it first
    common::cli::TerminalProgress progress(stderr);
    BookRun run(cmd, programFolder(), progress);
    web.open(true);
    run.setUp(web.view.get());
    return runToEnd(run);
}

} // namespace

int collectorMain(int argc, char *argv[], QString (*programFolder)())
{
    QStringList args = argumentsOf(argc, argv);
    QString proxyError;
    const std::optional<common::ProxySettings> proxy = common::takeProxyOption(args, &proxyError);
    if (!proxy) {
        return fail(ExitBadArguments, proxyError);
    }
    common::applyProxySettings(*proxy);
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.command) {
        return fail(ExitBadArguments, parsed.error);
    }
    const Command &cmd = *parsed.command;
    if (cmd.kind == Command::Kind::Help) {
        common::cli::printOut(cmd.helpText);
        return ExitDone;
    }
    if (cmd.kind == Command::Kind::Tasks) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quillmoss"));
        return listTasks(tasks::TaskFile(cmd.tasksDir.isEmpty() ? programFolder() : cmd.tasksDir));
    }

    if (cmd.kind == Command::Kind::Book) {
        return bookMain(argc, argv, cmd, programFolder);
    }
    if (cmd.kind == Command::Kind::Check || (cmd.kind == Command::Kind::Update && cmd.all)) {
        return shelfMain(argc, argv, cmd, programFolder);
    }

    const bool browser = cmd.kind == Command::Kind::Update || TaskRun::needsBrowser(cmd.mode);
    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quillmoss"));

    // Declared before the run, so that the run's driver lets go of it first.
    RunBrowser web;
    common::cli::TerminalProgress progress(stderr);
    const QString taskFolder = cmd.tasksDir.isEmpty() ? programFolder() : cmd.tasksDir;
    if (cmd.kind == Command::Kind::Update && !tasks::TaskLock::heldByOther(tasks::TaskFile(taskFolder), cmd.task)) {
        // New chapters, moved ones and placeholders into the list first, read over HTTP.
        ShelfRun::prepareUpdate(taskFolder, cmd.task);
    }
    TaskRun run(cmd, programFolder(), progress);
    if (const int code = run.prepare(); code != ExitDone) {
        return fail(code, run.error());
    }
    web.open(browser);
    run.setUp(web.view.get());
    if (cmd.kind == Command::Kind::Update) {
        QObject::connect(&run, &TaskRun::finished, &run, [&](int code) {
            ShelfRun::noteUpdate(taskFolder, cmd.task, run.urls().entries(), code);
        });
    }
    return runToEnd(run);
}

} // namespace quillmoss::cli
