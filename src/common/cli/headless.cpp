/*
 * Sets up a process to run the browser engine with no display, and writes the command's output to
 * stdout and stderr as UTF-8. prepareHeadless always forces the offscreen platform; the other
 * variables are set only when the user left them unset. It must run before the application object
 * is created.
 */
#include "common/cli/headless.h"

#include "common/web/engine_flags.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace common::cli {

namespace {
void print(std::FILE *f, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Raw bytes are flushed at once, so lines appear immediately even when the stream is a pipe.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}
} // namespace

void printOut(const QString &text) { print(stdout, text); }
void printErr(const QString &text) { print(stderr, text); }

void prepareHeadless()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update");
    }
    addBrowserEngineFlags();
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false;qt.webenginecontext.debug=false");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The terminal shows the command's own lines; the toolkit's and the browser engine's
    // notes (no runtime folder, sandbox off, no GPU) would only bury them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Only critical and fatal messages reach stderr; warnings, info and debug messages are
        // dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            printErr(message + QLatin1Char('\n'));
        }
    });
}


} // namespace common::cli
