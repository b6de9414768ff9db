/*
 * Calls step on indices 0 to count − 1, one per queued call, counting successes and emitting
 * progress after each. finish emits finished and then runs the finishing function, and m_done
 * makes sure this happens once. cancel moves the next index to the end, so the following turn
 * finishes early.
 */
#include "collector/files/batch_job.h"

#include <QMetaObject>

namespace quillmoss::files {

BatchJob::BatchJob(int count, Step step, QObject *parent) : QObject(parent), m_count(count), m_step(std::move(step)) {}

void BatchJob::start()
{
    if (m_running || m_done) {
        return;
    }
    m_running = true;
    // Queued, so start returns before the first item runs.
    QMetaObject::invokeMethod(this, &BatchJob::runOne, Qt::QueuedConnection);
}

void BatchJob::cancel()
{
    if (!m_done) {
        m_next = m_count;
    }
}

void BatchJob::runToEnd()
{
    m_running = true;
    while (!m_done) {
        runOne();
    }
}

void BatchJob::runOne()
{
    if (m_done) {
        return;
    }
    if (m_next >= m_count) {
        finish();
        return;
    }
    const int i = m_next++;
    if (m_step(i)) {
        ++m_succeeded;
    }
    emit progress(i + 1, m_count);
    if (m_next >= m_count) {
        finish();
    } else if (m_running) {
        QMetaObject::invokeMethod(this, &BatchJob::runOne, Qt::QueuedConnection);
    }
}

void BatchJob::finish()
{
    if (m_done) {
        return;
    }
    m_done = true;
    m_running = false;
    // Listeners tidy up (cursor, caption) before the finishing step reports to the user.
    emit finished(m_succeeded);
    if (m_finish) {
        m_finish(m_succeeded);
    }
}

} // namespace quillmoss::files
