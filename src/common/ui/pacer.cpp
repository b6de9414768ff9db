#include "common/ui/pacer.h"

#include <QHash>
#include <QList>
#include <QTimer>

namespace common {

// The tick shared by the pacers of one interval in one thread. It runs while updates come:
// each tick runs every waiting update, and a tick with none waiting stops it.
class PaceClock {
public:
    explicit PaceClock(int intervalMs) : m_interval(intervalMs)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }

    static PaceClock *join(int intervalMs, Pacer *pacer)
    {
        PaceClock *&clock = clocks()[intervalMs];
        if (!clock) {
            clock = new PaceClock(intervalMs);
        }
        clock->m_pacers.append(pacer);
        return clock;
    }
    void leave(Pacer *pacer)
    {
        m_pacers.removeOne(pacer);
        if (m_pacers.isEmpty()) {
            clocks().remove(m_interval);
            delete this;
        }
    }

    bool ticking() const { return m_timer.isActive(); }
    void start() { m_timer.start(); }

private:
    static QHash<int, PaceClock *> &clocks()
    {
        thread_local QHash<int, PaceClock *> byInterval;
        return byInterval;
    }

    void tick()
    {
        // An update may make another pacer wait, or delete one: each is looked up before it runs.
        bool ran = false;
        const QList<Pacer *> pacers = m_pacers;
        for (Pacer *p : pacers) {
            if (m_pacers.contains(p) && p->m_pending) {
                ran = true;
                p->run();
            }
        }
        if (!ran) {
            m_timer.stop();
        }
    }

    const int m_interval;
    QTimer m_timer;
    QList<Pacer *> m_pacers;
};

Pacer::Pacer(int intervalMs, std::function<void()> update)
    : m_update(std::move(update)), m_clock(PaceClock::join(intervalMs, this))
{
}

Pacer::~Pacer() { m_clock->leave(this); }

void Pacer::request()
{
    if (m_clock->ticking()) {
        m_pending = true;
        return;
    }
    // A quiet clock: the update runs now and the clock starts, so that the requests that follow
    // wait a whole interval.
    m_clock->start();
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
    m_update();
}

} // namespace common
