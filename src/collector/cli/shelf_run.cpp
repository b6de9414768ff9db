#include "collector/cli/shelf_run.h"

#include "collector/cli/task_run.h"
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

QString policyFile(const QString &folder) { return QDir(folder).filePath(QStringLiteral("采集设置.ini")); }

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
    if (!c.ok || c.held) {
        // What the book held at its last check.
        return QStringLiteral("%1\t-\t%2\t%3\t%4\n").arg(c.name).arg(c.state.found).arg(c.state.newCount).arg(notes.join(QStringLiteral("；")));
    }
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
        .arg(c.name)
        .arg(cmp.collected)
        .arg(cmp.found)
        .arg(cmp.newCount())
        .arg(notes.join(QStringLiteral("；")));
}

} // namespace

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
    m_books = m_cmd.kind == Command::Kind::Check && !m_cmd.books.isEmpty() ? m_cmd.books : all;
    m_books.removeDuplicates();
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
    m_total = int(m_books.size());
    if (m_books.isEmpty()) {
        m_progress.message(QStringLiteral("书架上没有书（没有保存的任务）"));
        finish(ExitDone);
        return;
    }
    m_check = std::make_unique<shelf::ShelfCheck>(m_folder, *m_http, *m_pacer, *m_clock);
    m_check->setApplyToList(m_cmd.kind == Command::Kind::Update);
    connect(m_check.get(), &shelf::ShelfCheck::bookChecked, this, &ShelfRun::onChecked);
    connect(m_check.get(), &shelf::ShelfCheck::finished, this, &ShelfRun::onCheckDone);
    m_progress.start(m_total);
    m_check->start(m_books);
}

void ShelfRun::onChecked(const shelf::BookCheck &check)
{
    if (!check.ok && !check.held) {
        ++m_unreadable;
    }
    if (m_cmd.kind == Command::Kind::Check) {
        common::cli::printOut(checkLine(check));
    } else {
        m_progress.step(checkLine(check).trimmed());
        if (check.ok && !check.held && check.comparison.newCount() > 0) {
            m_queue.append(check.name);
        }
    }
}

void ShelfRun::onCheckDone()
{
    m_progress.finish();
    if (m_cmd.kind == Command::Kind::Check || m_stopRequested) {
        finish(m_stopRequested ? common::cli::kInterruptedExitCode : m_unreadable > 0 ? ExitSomeFailed : ExitDone);
        return;
    }
    m_progress.message(QStringLiteral("检查了 %1 本书，%2 本有新章节").arg(m_total).arg(m_queue.size()));
    m_total = int(m_queue.size());
    nextBook();
}

void ShelfRun::nextBook()
{
    if (m_stopRequested || m_queue.isEmpty()) {
        const QString summary = QStringLiteral("全部更新结束：更新了 %1 本书，%2 本有失败，%3 本目录读取失败")
                                    .arg(m_updated)
                                    .arg(m_failedBooks)
                                    .arg(m_unreadable);
        m_progress.message(summary);
        finish(m_stopRequested                          ? common::cli::kInterruptedExitCode
               : m_failedBooks > 0 || m_unreadable > 0 ? ExitSomeFailed
                                                       : ExitDone);
        return;
    }
    m_current = m_queue.takeFirst();
    const std::optional<QStringList> fields = tasks::TaskFile(m_folder).findTask(m_current);
    const QUrl site(fields ? fields->value(1) : QString());
    // The site's pause holds from the last book of the same site.
    if (const int wait = m_pacer->waitMs(site); wait > 0) {
        m_queue.prepend(m_current);
        QTimer::singleShot(wait + 1, this, &ShelfRun::nextBook);
        return;
    }

    Command c = m_cmd;
    c.kind = Command::Kind::Run;
    c.all = false;
    c.task = m_current;
    c.tasksDir = m_folder;
    m_progress.message(QStringLiteral("（第 %1/%2 本）更新《%3》").arg(m_total - m_queue.size()).arg(m_total).arg(m_current));
    m_run = std::make_unique<TaskRun>(c, m_folder, m_progress);
    if (const int code = m_run->prepare(); code != ExitDone) {
        m_progress.message(QStringLiteral("《%1》没有更新：%2").arg(m_current, m_run->error()));
        ++m_failedBooks;
        m_run.reset();
        QTimer::singleShot(0, this, &ShelfRun::nextBook);
        return;
    }
    m_run->setUp(m_web);
    connect(m_run.get(), &TaskRun::finished, this, [this, site](int code) {
        noteUpdate(m_folder, m_current, m_run->urls().entries(), code);
        m_pacer->used(site);
        if (code == common::cli::kInterruptedExitCode) {
            m_stopRequested = true;
        } else if (code != ExitDone) {
            ++m_failedBooks;
        } else {
            ++m_updated;
        }
        // Out of the run's own signal before it goes.
        QTimer::singleShot(0, this, [this] {
            m_run.reset();
            nextBook();
        });
    });
    m_run->start();
}

void ShelfRun::requestStop(bool now)
{
    m_stopRequested = true;
    if (m_check && m_check->isRunning()) {
        m_check->stop();
    }
    if (m_run) {
        m_run->requestStop(now);
    } else if (now) {
        finish(common::cli::kInterruptedExitCode);
    }
}

void ShelfRun::finish(int exitCode)
{
    if (m_done) {
        return;
    }
    m_done = true;
    Q_EMIT finished(exitCode);
}

void ShelfRun::prepareUpdate(const QString &taskFolder, const QString &name)
{
    common::HttpClient http;
    common::SystemRandom random;
    random.seedFromClock();
    common::SystemClock clock;
    shelf::HostPacer pacer(engine::FetchPolicy::load(policyFile(taskFolder)), &random);
    shelf::ShelfCheck check(taskFolder, http, pacer, clock);
    check.setApplyToList(true);
    QEventLoop loop;
    connect(&check, &shelf::ShelfCheck::finished, &loop, &QEventLoop::quit);
    check.start({name});
    loop.exec();
}

void ShelfRun::noteUpdate(const QString &taskFolder, const QString &name, const QList<tasks::UrlEntry> &entries,
                          int exitCode)
{
    const QString path = shelf::stateFilePath(tasks::TaskFile(taskFolder), name);
    shelf::BookState state = shelf::loadBookState(path);
    const int left = int(std::count_if(entries.begin(), entries.end(), [](const tasks::UrlEntry &e) { return !e.checked; }));
    shelf::noteUpdate(state, left, exitCode != ExitDone && exitCode != common::cli::kInterruptedExitCode,
                      common::SystemClock().now());
    shelf::saveBookState(path, state);
}

} // namespace quillmoss::cli
