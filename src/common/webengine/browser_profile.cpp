/*
 * Keeps the program's one browser profile and its cookie jar in file-level guarded pointers and
 * ties both to the HTTP client. open builds the profile once, forces persistent cookies and a disk
 * cache, and makes its storage folder user-only. It then hands HttpClient a jar that saves to that
 * folder, along with the profile's user agent. close takes both back from HttpClient before
 * deleting the profile, which also deletes the jar as its child.
 */
#include "common/webengine/browser_profile.h"

#include "common/net/http_client.h"
#include "common/webengine/profile_cookie_jar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace common {

namespace {

QPointer<QWebEngineProfile> g_profile;
QPointer<ProfileCookieJar> g_jar;

constexpr QFile::Permissions kUserOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kUserOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// The browser engine writes some of its files with the user's umask: the folder keeps
// everyone else out whatever it does, and its files are set right where they exist.
void keepPrivate(const QString &folder)
{
    QFile::setPermissions(folder, kUserOnlyFolder);
    const QDir dir(folder);
    // Only files directly in the folder are reset; anything in subfolders is covered by the
    // folder's own mode.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile::setPermissions(dir.filePath(name), kUserOnlyFile);
    }
}

} // namespace

QString BrowserProfile::cookieFileIn(const QString &folder)
{
    return folder + QStringLiteral("/Cookies-http");
}

QString BrowserProfile::defaultFolder(const QString &storageName)
{
    // Where the engine puts a named profile whose folder it is not told.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QtWebEngine/")
        + storageName;
}

void BrowserProfile::borrowLogins(const QString &storageName, QWebEngineProfile *profile)
{
    // The jar is owned by the profile when one is given, else by the application, so it lives as
    // long as the header promises.
    QObject *owner = profile ? static_cast<QObject *>(profile) : QCoreApplication::instance();
    auto *jar = new ProfileCookieJar(profile ? profile->cookieStore() : nullptr,
                                     cookieFileIn(defaultFolder(storageName)), ProfileCookieJar::Changes::KeepFile, owner);
    HttpClient::shareCookieJar(jar);
    if (profile) {
        HttpClient::setDefaultUserAgent(profile->httpUserAgent().toLatin1());
    }
}

QWebEngineProfile *BrowserProfile::open(const QString &storageName, const QString &folder)
{
    // A later call gets the first profile even if it names another storageName or folder.
    if (g_profile) {
        return g_profile;
    }
    auto *profile = new QWebEngineProfile(storageName, QCoreApplication::instance());
    if (!folder.isEmpty()) {
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(folder + QStringLiteral("/cache"));
    }
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    // This is the folder that was given, or the engine's default for the name when none was.
    const QString storage = profile->persistentStoragePath();
    QDir().mkpath(storage);
    keepPrivate(storage);
    g_profile = profile;
    g_jar = new ProfileCookieJar(profile->cookieStore(), cookieFileIn(storage), ProfileCookieJar::Changes::SaveToFile,
                                 profile);
    HttpClient::shareCookieJar(g_jar);
    HttpClient::setDefaultUserAgent(profile->httpUserAgent().toLatin1());
    return profile;
}

QWebEngineProfile *BrowserProfile::current()
{
    return g_profile;
}

void BrowserProfile::clearLogins(QWebEngineProfile *profile)
{
    profile->cookieStore()->deleteAllCookies();
    // For any other profile only its store is emptied; the jar and its file follow the program's
    // profile alone.
    if (profile == g_profile && g_jar) {
        g_jar->clear();
    }
}

void BrowserProfile::close()
{
    if (!g_profile) {
        return;
    }
    const QString folder = g_profile->persistentStoragePath();
    // HttpClient lets go of the jar before deleting the profile destroys it.
    HttpClient::shareCookieJar(nullptr);
    HttpClient::setDefaultUserAgent({});
    delete g_profile;
    // This runs after the delete so that files the engine writes while closing are made user-only
    // too.
    keepPrivate(folder);
}

} // namespace common
