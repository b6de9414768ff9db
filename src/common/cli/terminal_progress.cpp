/*
 * Prints progress for a run of entries. start resets the counter and clock; step counts one entry
 * and either rewrites one line on a terminal or writes a full line otherwise; message prints above
 * an open progress line; finish closes that line. A listener, when set, hears every step and
 * message, even with no stream.
 */
#include "common/cli/terminal_progress.h"

#include <unistd.h>

namespace common::cli {

TerminalProgress::TerminalProgress(std::FILE *out)
    : TerminalProgress(out, out != nullptr && ::isatty(::fileno(out)) != 0)
{
}

TerminalProgress::TerminalProgress(std::FILE *out, bool interactive) : m_out(out), m_interactive(interactive)
{
    m_clock.start();
}

// Hours do not wrap: 3725 seconds give "1:02:05".
QString TerminalProgress::duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TerminalProgress::figures(int done, int total, qint64 elapsedMs)
{
    QString out = total >= 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QString::number(done);
    if (elapsedMs <= 0 || done <= 0) {
        return out;
    }
    // The rate is entries per second since start. For example, 12 done in 1142 ms gives 10.5; with
    // a total of 200, the time left is 188 / 10.508 ≈ 17.9, rounded to 18 s.
    const double rate = done * 1000.0 / double(elapsedMs);
    out += QStringLiteral("  %1 个/秒").arg(rate, 0, 'f', 1);
    // An unknown total (-1) is below done, so no time left is shown.
    if (total >= done) {
        out += QStringLiteral("  剩余 ") + duration(qint64((total - done) / rate + 0.5));
    }
    return out;
}

void TerminalProgress::start(int total)
{
    // An open line from the previous stage is ended before counting starts again.
    finish();
    m_total = total;
    m_done = 0;
    m_clock.restart();
}

void TerminalProgress::step(const QString &label)
{
    ++m_done;
    const QString line = figures(m_done, m_total, m_clock.elapsed());
    if (m_listener) {
        m_listener(line + QStringLiteral("  ") + label, true);
    }
    if (m_interactive) {
        // Carriage return and erase-line: the same line shows the new figures.
        write(QStringLiteral("\r\x1b[K") + line);
        m_lineOpen = true;
    } else {
        write(line + QStringLiteral("  ") + label + QLatin1Char('\n'));
    }
}

void TerminalProgress::message(const QString &text)
{
    if (m_listener) {
        m_listener(text, false);
    }
    if (m_lineOpen) {
        // The message overwrites the progress line, and the figures are then redrawn on the next
        // line, so the progress line stays open below it.
        write(QStringLiteral("\r\x1b[K") + text + QLatin1Char('\n')
              + figures(m_done, m_total, m_clock.elapsed()));
        return;
    }
    write(text + QLatin1Char('\n'));
}

void TerminalProgress::finish()
{
    if (m_lineOpen) {
        write(QStringLiteral("\n"));
        m_lineOpen = false;
    }
}

void TerminalProgress::write(const QString &text)
{
    if (!m_out) {
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

} // namespace common::cli
