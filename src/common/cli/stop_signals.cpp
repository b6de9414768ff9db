/*
 * Turns SIGINT and SIGTERM into a Qt signal through a pipe held by the whole process. The handler
 * writes one byte, a notifier on the read end wakes the event loop, and onReadable counts the
 * signal and emits it.
 */
#include "common/cli/stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace common::cli {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a stop is already pending.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // If a pipe is already open (another instance) or pipe() fails, this instance stays inactive
    // with a null notifier.
    if (g_pipe[0] >= 0 || ::pipe(g_pipe) != 0) {
        return;
    }
    // Non-blocking ends keep both the handler's write and the drain loop's read from blocking;
    // close-on-exec keeps the pipe out of child processes.
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onReadable);

    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls restart instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

StopSignals::~StopSignals()
{
    // An inactive instance installed no handlers, so it must not reset them or close the pipe
    // another instance owns.
    if (!m_notifier) {
        return;
    }
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::onReadable()
{
    char buf[16];
    // Each read takes up to 16 bytes, so several signals that piled up before the loop ran count
    // as one.
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        ++m_count;
        Q_EMIT stopRequested(m_count);
    }
}

} // namespace common::cli
