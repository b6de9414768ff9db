#include "collector/shell/main_window.h"
#include "collector/shell/message_prompter.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmoss"));

    // One instance per user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QLockFile lock(QDir(runtime).filePath(QStringLiteral("quillmoss-%1.lock").arg(getuid())));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) {
        quillmoss::shell::MessagePrompter(nullptr).info(
            QStringLiteral("您已经打开了程序的一个副本，如果已经隐藏，请从任务管理器中结束任务。  "),
            QStringLiteral("提示"), common::Prompter::Icon::Information);
        return 0;
    }

    quillmoss::shell::MainWindow w;
    w.show();
    return app.exec();
}
