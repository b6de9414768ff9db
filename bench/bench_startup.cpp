// Start-up of the collector to its first painted window: the time from the process start
// (as the kernel recorded it) to the end of the main window's first paint, split into the
// part before main() (loading the libraries), building the window, and showing it.
// Run it under Xvfb or with QT_QPA_PLATFORM=offscreen; it prints the figures and quits.
#include "collector/shell/window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the process started, from /proc (clock-tick resolution).
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray s = stat.readAll();
    // Fields after the command name, which may hold spaces, start after the last ')'.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the file
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

class PaintProbe final : public QObject {
public:
    explicit PaintProbe(QWidget *window) : m_window(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            painted = true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

int main(int argc, char *argv[])
{
    const double atMain = sinceProcessStart();
    QElapsedTimer clock;
    clock.start();
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the program does
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmoss"));
    const qint64 appMs = clock.elapsed();

    quillmoss::shell::MainWindow window;
    const qint64 builtMs = clock.elapsed();
    PaintProbe probe(&window);
    app.installEventFilter(&probe);
    window.show();

    qint64 paintedMs = -1;
    // Once the first paint has been handled, the frame is on the screen.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (probe.painted && paintedMs < 0) {
            paintedMs = clock.elapsed();
            QTimer::singleShot(0, &app, &QApplication::quit);
        }
    });
    poll.start(0);
    QTimer::singleShot(20000, &app, &QApplication::quit);
    app.exec();

    std::printf("process start -> main():        %7.1f ms\n", atMain);
    std::printf("main() -> QApplication:         %7lld ms\n", static_cast<long long>(appMs));
    std::printf("main window built:              %7lld ms\n", static_cast<long long>(builtMs - appMs));
    std::printf("shown -> first paint done:      %7lld ms\n", static_cast<long long>(paintedMs - builtMs));
    std::printf("process start -> first paint:   %7.1f ms (goal < 1500 ms)\n", atMain + double(paintedMs));
    return paintedMs < 0 ? 1 : 0;
}
