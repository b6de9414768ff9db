/*
 * Runs the bookshelf check on a timer. setIntervalHours sets the next due time, and each tick
 * starts a ShelfCheck over every task name once that time has passed and nothing else is busy.
 * When the check finishes, onFinished turns the results into one tray message and the checked
 * signal. Before each check, the new-chapter count saved for every book is kept in m_before, so
 * that only books whose count grew are reported.
 */
#include "collector/shelf/background_check.h"

#include "collector/tasks/task_file.h"
#include "common/clock.h"

namespace quillmoss::shelf {

namespace {

// How many books the message names one by one; the books after them are summed into a single
// clause.
constexpr int kNamedBooks = 3;

} // namespace

BackgroundCheck::BackgroundCheck(const QString &taskFolder, common::HttpClient &http, HostPacer &pacer,
                                 common::Clock &clock, TrayNotice &notice, QObject *parent)
    : QObject(parent), m_folder(taskFolder), m_clock(clock), m_notice(notice), m_check(taskFolder, http, pacer, clock)
{
    connect(&m_check, &ShelfCheck::finished, this, &BackgroundCheck::onFinished);
}

void BackgroundCheck::setIntervalHours(int hours)
{
    // A negative interval counts as 0, and with 0 m_due is made invalid, so tick does nothing
    // until a positive interval is set. For example, 6 hours set at 10:00 makes the first check
    // due at 16:00.
    m_hours = qMax(0, hours);
    m_due = m_hours > 0 ? m_clock.now().addSecs(qint64(m_hours) * 3600) : QDateTime();
}

void BackgroundCheck::tick()
{
    if (m_hours <= 0 || !m_due.isValid() || m_check.isRunning() || m_clock.now() < m_due) {
        return;
    }
    if (m_busy && m_busy()) {
        return;
    }
    const tasks::TaskFile file(m_folder);
    const QStringList names = file.names();
    // The next due time is moved before the empty-list return, so an empty task file is read again
    // only one interval later.
    m_due = m_clock.now().addSecs(qint64(m_hours) * 3600);
    if (names.isEmpty()) {
        return;
    }
    m_before.clear();
    for (const QString &name : names) {
        // A book without a state file reads as a fresh state, so its count before is 0.
        m_before.insert(name, loadBookState(stateFilePath(file, name)).newCount);
    }
    m_check.start(names);
}

void BackgroundCheck::onFinished()
{
    // A book is told of when it has more new chapters than before: the same news is not
    // repeated every interval while the reader has not updated yet.
    QList<QPair<QString, int>> news;
    for (const BookCheck &c : m_check.results()) {
        // Held books and books whose contents could not be read are left out. A name missing from
        // m_before compares against 0.
        if (c.ok && !c.held && c.state.newCount > m_before.value(c.name)) {
            news.append({c.name, c.state.newCount});
        }
    }
    const QString message = newsMessage(news);
    if (!message.isEmpty()) {
        m_notice.notify(QStringLiteral("书架"), message);
    }
    Q_EMIT checked(message);
}

QString BackgroundCheck::newsMessage(const QList<QPair<QString, int>> &books)
{
    QStringList parts;
    for (qsizetype i = 0; i < books.size() && i < kNamedBooks; ++i) {
        parts.append(QStringLiteral("《%1》有 %2 个新章节").arg(books[i].first).arg(books[i].second));
    }
    QString out = parts.join(QStringLiteral("；"));
    // For example, five books with 2, 1, 4, 3 and 5 new chapters name the first three and add "另有
    // 2 本书共 8 个新章节".
    if (books.size() > kNamedBooks) {
        int more = 0;
        for (qsizetype i = kNamedBooks; i < books.size(); ++i) {
            more += books[i].second;
        }
        out += QStringLiteral("；另有 %1 本书共 %2 个新章节").arg(books.size() - kNamedBooks).arg(more);
    }
    return out;
}

} // namespace quillmoss::shelf
