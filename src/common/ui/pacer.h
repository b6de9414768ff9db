#pragma once

#include <functional>

namespace common {

class PaceClock;

// Runs an update at most once per interval: the first request runs at once, the requests
// that follow fold into one run at the next tick, so the last state is always shown. A view
// fed thousands of changes a second redraws a few times a second instead.
//
// The pacers of one thread with the same interval share one clock: their waiting updates run
// together at its ticks, so a window with several paced panels repaints once per tick rather
// than once per panel. While the clock ticks (it stops at a tick that finds nothing waiting),
// a request waits for the next tick even if its own pacer has not run yet.
class Pacer {
public:
    Pacer(int intervalMs, std::function<void()> update);
    ~Pacer();
    Pacer(const Pacer &) = delete;
    Pacer &operator=(const Pacer &) = delete;

    // Asks for the update: now, or at the next tick.
    void request();
    // Runs a waiting update now (before reading what the view shows, or at the end of a run).
    void flush();
    // An update is waiting.
    bool pending() const { return m_pending; }
    // How many times the update ran.
    int runs() const { return m_runs; }

private:
    friend class PaceClock;
    void run();

    std::function<void()> m_update;
    PaceClock *m_clock;
    bool m_pending = false;
    int m_runs = 0;
};

} // namespace common
