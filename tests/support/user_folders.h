#pragma once

// The per-user folders (data, cache, settings) of a test run in a temporary folder, so that
// nothing a named browser profile or the program writes there reaches the user's own.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Call before the application exists: from a test class's static initMain().
inline void useTemporaryUserFolders()
{
    static QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    }
}

// The programs started while it lives find their per-user data folder in a temporary one,
// and there the login that name's browser profile saved: cookie (a Set-Cookie line) for host.
struct SavedLogin {
    QTemporaryDir home;
    QByteArray before = qgetenv("XDG_DATA_HOME");
    QString file;

    SavedLogin(const QString &program, const QByteArray &cookie, const QString &host = QStringLiteral("127.0.0.1"))
    {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        const QString folder = home.path() + QLatin1Char('/') + program + QStringLiteral("/QtWebEngine/") + program;
        QDir().mkpath(folder);
        file = folder + QStringLiteral("/Cookies-http");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(cookie + "; domain=" + host.toLatin1() + '\n');
        }
    }
    ~SavedLogin()
    {
        if (before.isNull()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", before);
        }
    }
    QByteArray saved() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
