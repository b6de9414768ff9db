#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

namespace common::cli {

// Progress of a command-line run on standard error: on a terminal one line that is
// rewritten in place (done/total, rate, time left); otherwise, for logs and pipes, one line
// per entry with the entry's label.
class TerminalProgress {
public:
    explicit TerminalProgress(std::FILE *out = stderr);
    // out nullptr: no stream, only the listener hears the progress (a window shows it).
    TerminalProgress(std::FILE *out, bool interactive);

    // Hears every step (with its figures line) and message as it is written.
    using Listener = std::function<void(const QString &line, bool isStep)>;
    void setListener(Listener listener) { m_listener = std::move(listener); }

    bool isInteractive() const { return m_interactive; }
    // Starts counting anew for a stage of total entries; -1: not known (a walk that follows
    // next-page links).
    void start(int total);
    int done() const { return m_done; }

    // One more entry done; label says which (an address, a file).
    void step(const QString &label);
    // A line of its own (a warning, the end summary), kept above the progress line.
    void message(const QString &text);
    // Ends the progress line on a terminal.
    void finish();

    // The figures part of a line: "12/200  10.5 个/秒  剩余 0:00:18"; without total and time
    // left when the total is not known, without rate before any time has passed.
    static QString figures(int done, int total, qint64 elapsedMs);
    static QString duration(qint64 seconds);

private:
    void write(const QString &text);

    std::FILE *m_out;
    Listener m_listener;
    bool m_interactive;
    bool m_lineOpen = false;
    int m_total = -1;
    int m_done = 0;
    QElapsedTimer m_clock;
};

} // namespace common::cli
