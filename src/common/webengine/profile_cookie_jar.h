#pragma once

#include "common/net/cookie_jar.h"

#include <QNetworkCookie>
#include <QString>

class QTimer;
class QWebEngineCookieStore;

namespace common {

// The browser profile's cookies as a jar for the program's own HTTP requests. It follows the
// profile's cookie store, and cookies that answers set go into the store too, so that the
// browser and the requests act as one. The jar's rules decide which host gets which cookie
// (only the hosts that set them, by domain, path, the secure flag and expiry; Secure cookies
// only from secure answers).
//
// The browser engine reports the cookies that change while it runs, not the ones it reads
// back from its own database at start; so the jar keeps its own copy of the cookies in file
// (in the profile's folder, readable by the user only), reads it at start and hands those
// cookies to the store as well, which then holds at least what the jar holds.
class ProfileCookieJar final : public CookieJar {
    Q_OBJECT
public:
    // KeepFile: the run's changes stay in memory (a run beside the program that owns the file).
    enum class Changes { SaveToFile, KeepFile };

    // store: nullptr for a jar of the HTTP requests alone.
    ProfileCookieJar(QWebEngineCookieStore *store, const QString &file, Changes changes = Changes::SaveToFile,
                     QObject *parent = nullptr);
    ~ProfileCookieJar() override;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;
    // Forgets every cookie of the jar and of its file (the store is cleared by its owner).
    void clear();
    // Writes the cookies out now (the store's own file aside); false when that fails or the
    // jar keeps its file as it is, and the file keeps what it held. Changes are written by
    // themselves shortly after they happen (a burst of them at once).
    bool save();

    // The address a cookie of the jar belongs to, for the store: its host (or its domain's),
    // https for a secure cookie, and its path.
    static QUrl originOf(const QNetworkCookie &cookie);

Q_SIGNALS:
    // The file was written (ok) or could not be.
    void saved(bool ok);

private:
    void load();
    void saveLater();

    QWebEngineCookieStore *m_store;
    QString m_file;
    Changes m_changes;
    QTimer *m_saveTimer;
};

} // namespace common
