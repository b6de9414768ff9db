#include "common/ui/program_identity.h"

#include "common/app/app_folders.h"

#include <QApplication>
#include <QIcon>

namespace common::ui {

void identifyProgram(const QString &name)
{
    QApplication::setApplicationName(name);
    const QString id = folders::desktopIdPrefix() + name;
    QGuiApplication::setDesktopFileName(id);
    // A bare window manager leaves Qt with hicolor, which has no action icons: then those of
    // Adwaita, where it is installed, rather than none. (Before the first look-up: themes
    // read their fallback once.)
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor") {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
    if (QIcon::hasThemeIcon(id)) {
        QApplication::setWindowIcon(QIcon::fromTheme(id));
    }
}

} // namespace common::ui
