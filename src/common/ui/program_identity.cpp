#include "common/ui/program_identity.h"

#include "common/app_folders.h"

#include <QApplication>
#include <QIcon>

namespace common::ui {

void identifyProgram(const QString &name)
{
    QApplication::setApplicationName(name);
    const QString id = folders::desktopIdPrefix() + name;
    QGuiApplication::setDesktopFileName(id);
    if (QIcon::hasThemeIcon(id)) {
        QApplication::setWindowIcon(QIcon::fromTheme(id));
    }
}

} // namespace common::ui
