#pragma once

#include "common/text/file_names.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tendril::core {

// A page without a title is saved under "year-month-day-NNNN".
using common::fallbackFileName;

// The name cut so that name + suffix fits a file name of the file system (255 bytes).
QString fitFileName(const QString &name, const QString &suffix);

// The folder, created (one level) when missing, with "/" at its end; nullopt when it cannot be.
std::optional<QString> ensureSaveFolder(const QString &folder);

// The lines of "favorites.ini" in folder, blank lines left out; empty when there is no file.
QStringList readFavorites(const QString &folder);

} // namespace tendril::core
