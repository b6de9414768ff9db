/*
 * Runs the windowless bookshelf commands. prepare picks the books and makes sure each one is in
 * the task file. start then builds a shelf::ShelfUpdate whose factory makes a TaskBookRunner for
 * each book, and the update's signals are turned into terminal output until finished carries the
 * exit code. The HTTP client, random source, clock and host pacer are built once in the
 * constructor, so one site's pauses carry over from book to book. The factory reads m_web when it
 * makes a runner, so setUp has to come before start. The two static helpers wrap a single `update
 * TASK`, one before its run and one after it.
 */
#include "collector/cli/shelf_run.h"

#include "collector/cli/book_runner.h"
#include "collector/engine/fetch_policy.h"
#include "collector/shelf/book_state.h"
#include "collector/tasks/task_file.h"
#include "common/cli/headless.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"
#include "common/clock.h"
#include "common/net/http_client.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace quillmoss::cli {

namespace {

// Takes the settings file only from the given folder; unlike TaskRun's fetchPolicyPath, it never
// falls back to the program folder.
QString policyFile(const QString &folder) { return QDir(folder).filePath(QStringLiteral("采集设置.ini")); }

// Builds one tab-separated line per book: name, collected, found, new, then the notes. A held book
// gets only the held note, even if its check also failed.
QString checkLine(const shelf::BookCheck &c)
{
    const shelf::TocComparison &cmp = c.comparison;
    QStringList notes;
    if (c.held) {
        notes.append(QStringLiteral("使用中：正被命令行采集使用，跳过"));
    } else if (!c.ok) {
        notes.append(QStringLiteral("失败：") + c.error);
    } else {
        if (cmp.vanished > 0) {
            notes.append(QStringLiteral("目录中消失 %1 章（已保留）").arg(cmp.vanished));
        }
        if (!cmp.placeholders.isEmpty()) {
            notes.append(QStringLiteral("占位章节 %1 章待重新采集").arg(cmp.placeholders.size()));
        }
        if (!cmp.moved.isEmpty()) {
            notes.append(QStringLiteral("换了网址的章节 %1 章（不重复采集）").arg(cmp.moved.size()));
        }
    }
    // Held or failed books print "-" for collected, plus the counts stored at the last check. For
    // example, a failed book that last showed found 40 and new 3 prints name, -, 40, 3 and the
    // failure note.
    if (!c.ok || c.held) {
        // What the book held at its last check.
        return QStringLiteral("%1\t-\t%2\t%3\t%4\n").arg(c.name).arg(c.state.found).arg(c.state.newCount).arg(notes.join(QStringLiteral("；")));
    }
    // A fresh comparison supplies all three counts. Vanished, placeholder and moved notes appear
    // only when they are non-zero or non-empty.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
        .arg(c.name)
        .arg(cmp.collected)
        .arg(cmp.found)
        .arg(cmp.newCount())
        .arg(notes.join(QStringLiteral("；")));
}

} // namespace

// The folder is tasksDir when one is given, else the program folder. The random source is seeded
// before the pacer takes it.
ShelfRun::ShelfRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
                   QObject *parent)
    : QObject(parent), m_cmd(command), m_folder(command.tasksDir.isEmpty() ? programFolder : command.tasksDir),
      m_progress(progress)
{
    m_http = std::make_unique<common::HttpClient>();
    m_random = std::make_unique<common::SystemRandom>();
    m_random->seedFromClock();
    m_clock = std::make_unique<common::SystemClock>();
    m_pacer = std::make_unique<shelf::HostPacer>(engine::FetchPolicy::load(policyFile(m_folder)), m_random.get());
}

ShelfRun::~ShelfRun() = default;

int ShelfRun::prepare()
{
    const tasks::TaskFile file(m_folder);
    const QStringList all = file.names();
    // Only check uses the named books; update --all always takes every task. Removing duplicates
    // means a name given twice is handled once.
    m_books = m_cmd.kind == Command::Kind::Check && !m_cmd.books.isEmpty() ? m_cmd.books : all;
    m_books.removeDuplicates();
    // The first unknown name stops prepare with ExitBadArguments, and the names after it go
    // unchecked.
    for (const QString &name : std::as_const(m_books)) {
        if (!all.contains(name)) {
            m_error = QStringLiteral("没有名为“%1”的任务（%2 中；quillmoss tasks 列出全部任务）")
                          .arg(name, QDir::toNativeSeparators(file.path()));
            return ExitBadArguments;
        }
    }
    return ExitDone;
}

void ShelfRun::start()
{
    // An empty shelf finishes before m_shelf exists, so requestStop has to cope with a null
    // m_shelf.
    if (m_books.isEmpty()) {
        m_progress.message(QStringLiteral("书架上没有书（没有保存的任务）"));
        finish(ExitDone);
        return;
    }
    // Each runner gets the current browser pointer and the pacer's policy, so the collecting runs
    // pace themselves like the checks.
    m_shelf = std::make_unique<shelf::ShelfUpdate>(m_folder, *m_http, *m_pacer, *m_clock, [this] {
        auto runner = std::make_unique<TaskBookRunner>(m_cmd, m_folder, m_web, &m_progress);
        runner->setPolicy(m_pacer->policy());
        return runner;
    });
    connect(m_shelf.get(), &shelf::ShelfUpdate::bookChecked, this, &ShelfRun::onChecked);
    connect(m_shelf.get(), &shelf::ShelfUpdate::checkFinished, this, &ShelfRun::onCheckDone);
    connect(m_shelf.get(), &shelf::ShelfUpdate::bookStarted, this, [this](const QString &name, int index, int total) {
        m_progress.message(QStringLiteral("（第 %1/%2 本）更新《%3》").arg(index + 1).arg(total).arg(name));
    });
    connect(m_shelf.get(), &shelf::ShelfUpdate::bookUpdated, this,
            [this](const QString &name, const shelf::BookRunResult &result) {
                if (result.outcome == shelf::BookRunResult::Outcome::NotRun) {
                    m_progress.message(QStringLiteral("《%1》没有更新：%2").arg(name, result.error));
                }
            });
    connect(m_shelf.get(), &shelf::ShelfUpdate::finished, this, &ShelfRun::onFinished);
    // The total is the book count. In update mode onChecked steps the bar once per book; in check
    // mode it prints lines instead of stepping.
    m_progress.start(int(m_books.size()));
    if (m_cmd.kind == Command::Kind::Update) {
        m_shelf->update(m_books);
    } else {
        m_shelf->check(m_books);
    }
}

// For check, the lines go to standard output. During an update they only label progress steps,
// with the trailing newline trimmed.
void ShelfRun::onChecked(const shelf::BookCheck &check)
{
    if (m_cmd.kind == Command::Kind::Check) {
        common::cli::printOut(checkLine(check));
    } else {
        m_progress.step(checkLine(check).trimmed());
    }
}

void ShelfRun::onCheckDone(int total)
{
    m_progress.finish();
    // Prints the count only when the shelf is still running after its check, that is, when an
    // update goes on to collect.
    if (m_cmd.kind == Command::Kind::Update && m_shelf->isRunning()) {
        m_progress.message(QStringLiteral("检查了 %1 本书，%2 本有新章节").arg(m_books.size()).arg(total));
    }
}

void ShelfRun::onFinished(const shelf::ShelfSummary &s)
{
    // The summary is left out when a stop came before any book had news.
    if (m_cmd.kind == Command::Kind::Update && !(s.stopped && s.withNews == 0)) {
        m_progress.message(QStringLiteral("全部更新结束：更新了 %1 本书，%2 本有失败，%3 本目录读取失败")
                               .arg(s.updated)
                               .arg(s.failed)
                               .arg(s.unreadable));
    }
    // Example: updated 3, failed 0, unreadable 1 gives ExitSomeFailed. A stop overrides everything
    // else.
    finish(s.stopped                         ? common::cli::kInterruptedExitCode
           : s.failed > 0 || s.unreadable > 0 ? ExitSomeFailed
                                              : ExitDone);
}

void ShelfRun::requestStop(bool now)
{
    // A first signal only passes the stop on. A second one finishes at once unless a collecting
    // run is under way; in that case finished is not emitted here.
    if (m_shelf && m_shelf->isRunning()) {
        const bool collecting = m_shelf->isCollecting();
        m_shelf->requestStop(now);
        if (now && !collecting) {
            finish(common::cli::kInterruptedExitCode);
        }
    } else if (now) {
        finish(common::cli::kInterruptedExitCode);
    }
}

void ShelfRun::finish(int exitCode)
{
    // Both requestStop and onFinished can reach this point; only the first exit code is emitted.
    if (m_done) {
        return;
    }
    m_done = true;
    Q_EMIT finished(exitCode);
}

void ShelfRun::prepareUpdate(const QString &taskFolder, const QString &name)
{
    // Uses its own short-lived client, pacer and clock, because this runs before any TaskRun
    // exists. Its pauses do not carry into the run that follows.
    common::HttpClient http;
    common::SystemRandom random;
    random.seedFromClock();
    common::SystemClock clock;
    shelf::HostPacer pacer(engine::FetchPolicy::load(policyFile(taskFolder)), &random);
    shelf::ShelfCheck check(taskFolder, http, pacer, clock);
    // Makes the check write new, moved and placeholder chapters into the task's list.
    check.setApplyToList(true);
    // A nested event loop blocks the caller until the check's finished signal, so the application
    // object must already exist.
    QEventLoop loop;
    connect(&check, &shelf::ShelfCheck::finished, &loop, &QEventLoop::quit);
    check.start({name});
    loop.exec();
}

void ShelfRun::noteUpdate(const QString &taskFolder, const QString &name, const QList<tasks::UrlEntry> &entries,
                          int exitCode)
{
    // Any code other than ExitDone or the interrupted code counts as a failure, so ExitSomeFailed
    // and ExitTaskHeld both do and a Ctrl-C stop does not.
    shelf::noteBookUpdate(taskFolder, name, entries, exitCode != ExitDone && exitCode != common::cli::kInterruptedExitCode,
                          common::SystemClock().now());
}

} // namespace quillmoss::cli
