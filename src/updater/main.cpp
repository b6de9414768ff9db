/*
 * Builds the updater from its parts and runs it. Folders and server settings come first, then the
 * HTTP client, transfer, launcher and prompter. Then come the Updater and its window, before the
 * event loop starts.
 */
#include "common/app/app_folders.h"
#include "common/net/http_client.h"
#include "common/ui/message_prompter.h"
#include "common/ui/program_identity.h"
#include "updater/core/installer_launcher.h"
#include "updater/core/internet_transfer.h"
#include "updater/core/server_settings.h"
#include "updater/core/updater.h"
#include "updater/ui/update_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::ui::identifyProgram(QStringLiteral("olvane"));

    // olvane.ini may ship beside the program; the version files are data, kept in the
    // program folder, and the one of an earlier version comes along once.
    const QString programDir = common::folders::executableFolder();
    const QString folder = common::folders::programFolder();
    common::folders::carryOverNamedFiles({QString::fromUtf16(olvane::Updater::kOldVersionFile)});
    const olvane::ServerSettings settings =
        olvane::ServerSettings::load(olvane::ServerSettings::locate(programDir, folder));
    // Probing with the version file name tells whether the base is usable. The program still
    // starts either way, and each fetch then fails.
    if (settings.fileUrl(QString::fromUtf16(olvane::Updater::kNewVersionFile)).isEmpty()) {
        qWarning("olvane: the server address in olvane.ini is not used: give an https address, "
                 "or set allowHttp=1 for a plain http one");
    }

    // All parts live on main's stack and are declared before the updater and window that point at
    // them, so they are destroyed after them.
    common::HttpClient http;
    olvane::InternetTransfer transfer(&http);
    transfer.setObjectName(QStringLiteral("Inet1"));
    // The transfer gets the same allowHttp setting, so its own scheme check agrees with fileUrl's.
    transfer.setAllowHttp(settings.allowHttp);
    olvane::DetachedInstallerLauncher launcher;
    common::MessagePrompter prompter;
    olvane::Updater updater(folder, settings, &transfer, &launcher, &prompter);

    olvane::ui::UpdateWindow window(&updater);
    prompter.setParentWidget(&window);
    window.show();
    return app.exec();
}
