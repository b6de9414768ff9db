#include "common/app/app_folders.h"
#include "common/net/proxy_settings.h"
#include "common/clock.h"
#include "common/net/http_client.h"
#include "common/ui/message_prompter.h"
#include "common/ui/program_identity.h"
#include "common/web/engine_flags.h"
#include "common/web/open_browsers.h"
#include "common/webengine/browser_profile.h"
#include "common/webengine/web_engine_page_view.h"
#include "extractor/cli/tendril_cli.h"
#include "extractor/ui/frmmain.h"

#include <QApplication>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // With arguments: a command, run in the terminal without a window.
    if (argc > 1) {
        return tendril::cli::tendrilMain(argc, argv);
    }
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    common::addBrowserEngineFlags();
    QApplication app(argc, argv);
    common::ui::identifyProgram(QStringLiteral("tendril"));
    common::applyProxySettings(common::loadProxySettings());

    // Logins last from one run to the next; the profile closes after the window's pages.
    common::BrowserProfile::Scope profile(QStringLiteral("tendril"));
    common::WebEnginePageView view;
    auto *browser = new QWebEngineView;
    browser->setPage(view.page());
    common::HttpClient http;
    common::SystemClock clock;
    common::SystemRandom random;
    common::ChromiumOpenBrowsers openBrowsers(common::ChromiumOpenBrowsers::DefaultDebugPort, &http);
    common::MessagePrompter prompter;

    tendril::ui::Frmmain::Parts parts;
    parts.view = &view;
    parts.browser = browser;
    parts.prompter = &prompter;
    parts.http = &http;
    parts.clock = &clock;
    parts.random = &random;
    parts.openBrowsers = &openBrowsers;
    parts.programFolder = common::folders::programFolder();
    parts.saveFolder = common::folders::defaultSaveFolder();
    // The favorites kept where earlier versions kept them come along once.
    common::folders::carryOverNamedFiles({QStringLiteral("favorites.ini")});
    tendril::ui::Frmmain window(parts);
    prompter.setParentWidget(&window);
    window.show();
    window.start();
    return app.exec();
}
