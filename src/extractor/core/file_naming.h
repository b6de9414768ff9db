#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {
class Clock;
class RandomSource;
} // namespace common

namespace tendril::core {

// "year-month-day-NNNN" with a random NNNN from 1000 to 9999, for a page without a title.
QString fallbackFileName(common::Clock &clock, common::RandomSource &random);

// The name cut so that name + suffix fits a file name of the file system (255 bytes).
QString fitFileName(const QString &name, const QString &suffix);

// The folder, created (one level) when missing, with "/" at its end; nullopt when it cannot be.
std::optional<QString> ensureSaveFolder(const QString &folder);

// The lines of "favorites.ini" in folder, blank lines left out; empty when there is no file.
QStringList readFavorites(const QString &folder);

} // namespace tendril::core
