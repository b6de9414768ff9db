#pragma once

#include <QObject>

class QSocketNotifier;

namespace common::cli {

// SIGINT and SIGTERM delivered as a Qt signal on the event loop. The handler only writes a
// byte to a pipe; the pipe's notifier emits stopRequested() from the event loop, where
// everything may be done safely. One instance per process.
class StopSignals final : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    bool isActive() const { return m_notifier != nullptr; }
    // How many stop signals arrived so far.
    int count() const { return m_count; }

Q_SIGNALS:
    // count is 1 for the first signal, 2 for the second and so on.
    void stopRequested(int count);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    int m_count = 0;
};

// The exit code of a command ended by a stop signal (128 + SIGINT, as shells report it).
inline constexpr int kInterruptedExitCode = 130;

} // namespace common::cli
