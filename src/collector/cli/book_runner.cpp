/*
 * Builds one `run` command per named book from the base command and runs it as a TaskRun, turning
 * the run's exit code into a shelf::BookRunResult for the caller's done callback. The run writes
 * its progress to the given terminal, or to one the runner creates and owns when none is given;
 * either way the terminal's listener is set to start's progress callback for the run's lifetime.
 * The run's own prepare failure is reported through done too, but only after start has returned.
 */
#include "collector/cli/book_runner.h"

#include "collector/book/epub_writer.h"
#include "collector/book/whole_book.h"
#include "collector/cli/task_run.h"
#include "collector/shelf/shelf_check.h"
#include "collector/tasks/task_file.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"

#include <QFileInfo>
#include <QTimer>

namespace quillmoss::cli {

TaskBookRunner::TaskBookRunner(const Command &base, const QString &taskFolder, common::WebView *web,
                               common::cli::TerminalProgress *progress)
    : m_base(base), m_folder(taskFolder), m_web(web), m_terminal(progress)
{
}

// The listener is cleared after the run is destroyed and not before, so anything written while the
// run is torn down still reaches the listener.
TaskBookRunner::~TaskBookRunner()
{
    // The run goes first: its last words still reach the listener.
    m_run.reset();
    if (m_terminal) {
        m_terminal->setListener({});
    }
}

void TaskBookRunner::start(const QString &name, Progress progress, Done done)
{
    Command c = m_base;
    c.kind = Command::Kind::Run;
    c.all = false;
    c.task = name;
    c.tasksDir = m_folder;
    if (m_epubWhereKept) {
        const std::optional<QStringList> fields = tasks::TaskFile(m_folder).findTask(name);
        const QString folder = shelf::bookFolder(fields.value_or(QStringList()));
        // The EPUB is rebuilt only where the book's folder already keeps one; a task that is not
        // found gives an empty field list to bookFolder.
        c.epub = QFileInfo::exists(book::keptEpubPath(folder, name));
    }
    if (!m_terminal) {
        // Kept in m_own: requestStop uses its presence to tell that no terminal was given.
        m_own = std::make_unique<common::cli::TerminalProgress>(nullptr, false);
        m_terminal = m_own.get();
    }
    m_progress = progress;
    m_terminal->setListener(progress);
    m_run = std::make_unique<TaskRun>(c, m_folder, *m_terminal);
    if (const int code = m_run->prepare(); code != ExitDone) {
        shelf::BookRunResult result;
        result.outcome = shelf::BookRunResult::Outcome::NotRun;
        result.error = m_run->error();
        m_run.reset();
        // Deferred with a zero timer, so done never runs before start has returned, even when the
        // run could not be prepared.
        QTimer::singleShot(0, [done, result] { done(result); });
        return;
    }
    if (m_policy) {
        m_run->setPolicy(*m_policy);
    }
    m_run->setUp(m_web);
    // The run itself is the connection's context, so the handler goes away with the run.
    QObject::connect(m_run.get(), &TaskRun::finished, m_run.get(), [this, done](int code) {
        shelf::BookRunResult result;
        result.entries = m_run->urls().entries();
        // ExitDone maps to Done, the interrupted exit code to Stopped, and any other code to
        // Failed.
        result.outcome = code == ExitDone                             ? shelf::BookRunResult::Outcome::Done
                         : code == common::cli::kInterruptedExitCode ? shelf::BookRunResult::Outcome::Stopped
                                                                     : shelf::BookRunResult::Outcome::Failed;
        done(result);
    });
    m_run->start();
}

void TaskBookRunner::requestStop(bool now)
{
    if (!m_run) {
        return;
    }
    if (m_own) {
        // The run's notice speaks of Ctrl-C; a window says in its own words that it stops.
        m_terminal->setListener({});
        m_run->requestStop(now);
        m_terminal->setListener(m_progress);
        return;
    }
    m_run->requestStop(now);
}

} // namespace quillmoss::cli
