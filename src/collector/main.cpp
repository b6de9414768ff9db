#include "collector/cli/collector_cli.h"
#include "collector/shell/window/main_window.h"
#include "collector/shell/window/single_instance.h"
#include "common/app/app_folders.h"
#include "common/net/proxy_settings.h"
#include "common/ui/message_prompter.h"
#include "common/ui/program_identity.h"
#include "common/web/engine_flags.h"
#include "common/webengine/browser_profile.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // With arguments: a command, run in the terminal without a window.
    if (argc > 1) {
        return quillmoss::cli::collectorMain(argc, argv, &common::folders::programFolder);
    }
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    common::addBrowserEngineFlags();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    common::ui::identifyProgram(QStringLiteral("quillmoss"));
    common::applyProxySettings(common::loadProxySettings());

    // One instance per user.
    quillmoss::shell::SingleInstance instance;
    common::MessagePrompter refusal(nullptr);
    if (!quillmoss::shell::SingleInstance::admit(instance, refusal)) {
        return 0;
    }

    // Logins last from one run to the next; the profile closes after the window's pages.
    common::BrowserProfile::Scope profile(QStringLiteral("quillmoss"));
    quillmoss::shell::MainWindow w;
    w.show();
    return app.exec();
}
