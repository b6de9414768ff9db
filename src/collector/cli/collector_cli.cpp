#include "collector/cli/collector_cli.h"

#include "collector/cli/cli_options.h"
#include "collector/cli/task_run.h"
#include "collector/tasks/task_file.h"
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

    const bool browser = cmd.kind == Command::Kind::Update || TaskRun::needsBrowser(cmd.mode);
    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quillmoss"));

    // Declared before the run, so that the run's driver lets go of them first.
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<common::WebEnginePageView> view;
    common::cli::TerminalProgress progress(stderr);
    TaskRun run(cmd, programFolder(), progress);
    if (const int code = run.prepare(); code != ExitDone) {
        return fail(code, run.error());
    }
    if (browser) {
        // Its own profile kept in memory: the window may be open with the program's.
        profile = std::make_unique<QWebEngineProfile>();
        view = std::make_unique<common::WebEnginePageView>(profile.get());
    }
    // The logins of the window's browser, for this run alone.
    common::BrowserProfile::borrowLogins(QStringLiteral("quillmoss"), profile.get());
    run.setUp(view.get());
    common::cli::StopSignals stops;
    QObject::connect(&stops, &common::cli::StopSignals::stopRequested, &run,
                     [&run](int count) { run.requestStop(count > 1); });
    QObject::connect(&run, &TaskRun::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QMetaObject::invokeMethod(&run, &TaskRun::start, Qt::QueuedConnection);
    return app.exec();
}

} // namespace quillmoss::cli
