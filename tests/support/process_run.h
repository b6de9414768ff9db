#pragma once

// Running one of the programs as a child process while the test's event loop (and so its
// local HTTP server) keeps going.
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

struct ProcessResult {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
    // The lines of standard error, without empty ones.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline QString programPath(const QString &name) { return QStringLiteral(QM_BIN_DIR "/") + name; }

inline ProcessResult collect(QProcess &p, int timeoutMs)
{
    ProcessResult r;
    if (p.state() != QProcess::NotRunning) {
        QSignalSpy done(&p, &QProcess::finished);
        r.finished = done.wait(timeoutMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
    } else {
        r.finished = p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline ProcessResult runProgram(const QString &name, const QStringList &args, int timeoutMs = 120000,
                                const QString &workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty()) {
        p.setWorkingDirectory(workDir);
    }
    p.start(programPath(name), args);
    p.waitForStarted(10000);
    return collect(p, timeoutMs);
}
