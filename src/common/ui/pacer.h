#pragma once

#include <QTimer>

#include <functional>

namespace common {

// Runs an update at most once per interval: the first request runs at once, the requests
// that follow within the interval fold into one run at its end, so the last state is always
// shown. A view fed thousands of changes a second redraws a few times a second instead.
class Pacer {
public:
    Pacer(int intervalMs, std::function<void()> update);
    Q_DISABLE_COPY_MOVE(Pacer)

    // Asks for the update: now, or at the end of the current interval.
    void request();
    // Runs a waiting update now (before reading what the view shows, or at the end of a run).
    void flush();
    // An update is waiting.
    bool pending() const { return m_pending; }
    // How many times the update ran.
    int runs() const { return m_runs; }

private:
    void run();

    std::function<void()> m_update;
    QTimer m_timer;
    bool m_pending = false;
    int m_runs = 0;
};

} // namespace common
