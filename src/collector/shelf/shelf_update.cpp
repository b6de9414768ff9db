/*
 * Drives a check or an update of several books. begin starts a ShelfCheck that writes into URL
 * lists only for an update. onChecked tallies each result and queues the books with new chapters.
 * onCheckDone either finishes or starts nextBook. nextBook waits for the site's pause, makes a
 * runner for one book, and that runner's result records the outcome in the book's state file and
 * in the summary before the next book starts. begin is ignored while a run is under way.
 */
#include "collector/shelf/shelf_update.h"

#include "collector/tasks/task_file.h"
#include "common/clock.h"

#include <QTimer>
#include <QUrl>

namespace quillmoss::shelf {

void noteBookUpdate(const QString &taskFolder, const QString &name, const QList<tasks::UrlEntry> &entries,
                    bool failed, const QDateTime &when)
{
    const QString path = stateFilePath(tasks::TaskFile(taskFolder), name);
    BookState state = loadBookState(path);
    // Every unchecked entry counts as still to collect: 10 entries with 3 unchecked give 3.
    const int left = int(std::count_if(entries.begin(), entries.end(), [](const tasks::UrlEntry &e) { return !e.checked; }));
    noteUpdate(state, left, failed, when);
    saveBookState(path, state);
}

ShelfUpdate::ShelfUpdate(const QString &taskFolder, common::HttpClient &http, HostPacer &pacer, common::Clock &clock,
                         BookRunnerFactory runners, QObject *parent)
    : QObject(parent), m_folder(taskFolder), m_pacer(pacer), m_clock(clock), m_runners(std::move(runners)),
      m_check(taskFolder, http, pacer, clock)
{
    connect(&m_check, &ShelfCheck::bookChecked, this, &ShelfUpdate::onChecked);
    connect(&m_check, &ShelfCheck::finished, this, &ShelfUpdate::onCheckDone);
}

ShelfUpdate::~ShelfUpdate() = default;

void ShelfUpdate::check(const QStringList &names) { begin(names, false); }

void ShelfUpdate::update(const QStringList &names) { begin(names, true); }

void ShelfUpdate::begin(const QStringList &names, bool update)
{
    // A second call while checking or updating is ignored; the summary of the run under way is
    // kept.
    if (m_running) {
        return;
    }
    m_running = true;
    m_update = update;
    m_summary = ShelfSummary();
    m_summary.books = int(names.size());
    m_queue.clear();
    m_check.setApplyToList(update);
    m_check.start(names);
}

void ShelfUpdate::onChecked(const BookCheck &check)
{
    // Held books count neither as unreadable nor as having news.
    if (!check.ok && !check.held) {
        ++m_summary.unreadable;
    }
    if (check.ok && !check.held && check.comparison.newCount() > 0) {
        ++m_summary.withNews;
        m_queue.append(check.name);
    }
    Q_EMIT bookChecked(check);
}

void ShelfUpdate::onCheckDone()
{
    // A plain check, or a stop during the check, ends here with nothing to update.
    if (!m_update || m_summary.stopped) {
        m_queue.clear();
        Q_EMIT checkFinished(0);
        finish();
        return;
    }
    m_total = int(m_queue.size());
    Q_EMIT checkFinished(m_total);
    nextBook();
}

void ShelfUpdate::nextBook()
{
    if (m_summary.stopped || m_queue.isEmpty()) {
        finish();
        return;
    }
    m_current = m_queue.takeFirst();
    const std::optional<QStringList> fields = tasks::TaskFile(m_folder).findTask(m_current);
    // An unknown task gives an empty URL, so its site has no pause to wait for.
    const QUrl site(fields ? fields->value(1) : QString());
    // The site's pause holds from the last book of the same site.
    if (const int wait = m_pacer.waitMs(site); wait > 0) {
        // The book goes back to the head of the queue and is tried again just after the pause
        // ends.
        m_queue.prepend(m_current);
        QTimer::singleShot(wait + 1, this, &ShelfUpdate::nextBook);
        return;
    }
    // Emitted only once the wait is over, so a book waiting for its site is announced once.
    Q_EMIT bookStarted(m_current, m_total - int(m_queue.size()) - 1, m_total);
    m_runner = m_runners();
    const QString name = m_current;
    m_runner->start(
        name, [this, name](const QString &line, bool isStep) { Q_EMIT bookProgress(name, line, isStep); },
        [this, name, site](const BookRunResult &result) {
            using Outcome = BookRunResult::Outcome;
            // A run that did not happen leaves the state file and the site's pause untouched, but
            // still counts as failed.
            if (result.outcome != Outcome::NotRun) {
                noteBookUpdate(m_folder, name, result.entries, result.outcome == Outcome::Failed, m_clock.now());
                // Marks the site as used, so the next book of the same site waits out its pause.
                m_pacer.used(site);
            }
            switch (result.outcome) {
            case Outcome::Done: ++m_summary.updated; break;
            case Outcome::Stopped: m_summary.stopped = true; break;
            case Outcome::Failed:
            case Outcome::NotRun: ++m_summary.failed; break;
            }
            Q_EMIT bookUpdated(name, result);
            // Out of the runner's own call before it goes.
            QTimer::singleShot(0, this, [this] {
                // The runner is released on a later turn of the event loop, after its own callback
                // has returned.
                m_runner.reset();
                nextBook();
            });
        });
}

void ShelfUpdate::requestStop(bool now)
{
    // Stopping during the check ends it after the book under way, and onCheckDone then skips the
    // updates.
    m_summary.stopped = true;
    if (m_check.isRunning()) {
        m_check.stop();
    }
    if (m_runner) {
        m_runner->requestStop(now);
    }
}

void ShelfUpdate::finish()
{
    // finished is emitted once per run, even if several paths lead here.
    if (!m_running) {
        return;
    }
    m_running = false;
    Q_EMIT finished(m_summary);
}

} // namespace quillmoss::shelf
