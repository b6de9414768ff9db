#include "common/ui/pacer.h"

namespace common {

Pacer::Pacer(int intervalMs, std::function<void()> update) : m_update(std::move(update))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_pending) {
            run();
        }
    });
}

void Pacer::request()
{
    if (m_timer.isActive()) {
        m_pending = true;
        return;
    }
    run();
}

void Pacer::flush()
{
    if (m_pending) {
        run();
    }
}

void Pacer::run()
{
    m_pending = false;
    ++m_runs;
    // The interval counts from this run, so a trailing run also opens a new quiet interval.
    m_timer.start();
    m_update();
}

} // namespace common
