#pragma once

#include <QString>

class QWebEngineProfile;

namespace common {

// The program's browser profile: one named profile that keeps its cookies (session ones too)
// and a disk cache in a folder only the user can read, shared by every web view of the
// program, so that a login lasts from one run to the next. While it is open, the program's
// own HTTP requests carry its cookies and, unless they name their own, its user agent.
class BrowserProfile final {
public:
    BrowserProfile() = delete;

    // Opens the program's profile for as long as it lives; declared before the windows, so
    // that their pages are gone when it closes.
    class Scope final {
    public:
        explicit Scope(const QString &storageName, const QString &folder = QString()) { open(storageName, folder); }
        ~Scope() { close(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    // Opens the profile the first time; later calls return the one already open. storageName
    // names it; folder holds it, its disk cache in "cache" there, "" for the engine's own
    // places for that name (a folder of the per-user data folder, and one of the cache folder).
    static QWebEngineProfile *open(const QString &storageName, const QString &folder = QString());
    // The open profile; nullptr when none is (web views then use Qt's default profile).
    static QWebEngineProfile *current();
    // Removes every cookie of profile; when it is the program's, from the jar of the HTTP
    // requests and from the program's copy on disk too, at once.
    static void clearLogins(QWebEngineProfile *profile);
    // Closes the profile, which writes its cookies out. No page may use it any more.
    static void close();
    // The program's own copy of the profile's cookies, in folder.
    static QString cookieFileIn(const QString &folder);
    // The folder of the profile named storageName when open() is given none.
    static QString defaultFolder(const QString &storageName);

    // For a run beside the program's window (a command line): the logins that the profile
    // named storageName keeps, for this run only. The run's HTTP requests carry them, and so
    // does profile (an in-memory one of the run's own) when given; nothing the run changes is
    // written back. They last as long as profile, or the application without one.
    static void borrowLogins(const QString &storageName, QWebEngineProfile *profile);
};

} // namespace common
