#pragma once

// The per-user folders (data, cache, settings) of a test run in a temporary folder, so that
// nothing a named browser profile or the program writes there reaches the user's own.
#include <QByteArray>
#include <QTemporaryDir>

// Call before the application exists: from a test class's static initMain().
inline void useTemporaryUserFolders()
{
    static QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    }
}
