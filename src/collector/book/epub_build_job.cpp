/*
 * Runs writeEpub on a QThread of its own and posts progress and the result back to this object
 * through queued calls. Each call is guarded by a QPointer, so nothing is emitted once the job is
 * gone. The progress callback reads the cancel flag to stop the build. The destructor sets that
 * flag and waits for the thread before freeing it.
 */
#include "collector/book/epub_build_job.h"

#include <QPointer>
#include <QThread>

namespace quillmoss::book {

EpubBuildJob::EpubBuildJob(EpubRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_lastShown(std::make_shared<std::atomic<int>>(-1))
{
}

EpubBuildJob::~EpubBuildJob()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void EpubBuildJob::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    QPointer<EpubBuildJob> self(this);
    auto lastShown = m_lastShown;
    m_thread = QThread::create([this, self, lastShown] {
        const EpubResult result = writeEpub(m_request, [&](int done, int total) {
            // About a hundred updates whatever the size of the book.
            const int step = qMax(1, total / 100);
            // lastShown starts at -1. With 1000 chapters the step is 10, so updates go out at done
            // 9, 19, 29 and so on, and once more when done reaches total.
            if (done == total || done - lastShown->load() >= step) {
                lastShown->store(done);
                QMetaObject::invokeMethod(
                    this, [self, done, total] {
                        if (self) {
                            Q_EMIT self->progress(done, total);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return !m_cancel.load();
        });
        QMetaObject::invokeMethod(
            this, [self, result] {
                if (self) {
                    self->m_running = false;
                    Q_EMIT self->finished(result);
                }
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

} // namespace quillmoss::book
