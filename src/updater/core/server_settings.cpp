/*
 * Reads the server settings: locate picks the ini file, load fills a ServerSettings from it, and
 * fileUrl joins the base with a file name only after schemeAllowed accepts the base.
 */
#include "updater/core/server_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace olvane {

QString ServerSettings::locate(const QString &programDir, const QString &updaterFolder)
{
    const QString name = QString::fromUtf16(kFileName);
    const QString beside = QDir(programDir).filePath(name);
    return QFileInfo::exists(beside) ? beside : QDir(updaterFolder).filePath(name);
}

ServerSettings ServerSettings::load(const QString &iniPath)
{
    ServerSettings s;
    if (!QFileInfo::exists(iniPath)) {
        return s;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString base = ini.value(QStringLiteral("base")).toString().trimmed();
    if (!base.isEmpty()) {
        // StrictMode makes a malformed address invalid, which schemeAllowed then refuses, so
        // fileUrl gives an empty URL.
        s.base = QUrl(base, QUrl::StrictMode);
    }
    const QString http = ini.value(QStringLiteral("allowHttp")).toString().trimmed().toLower();
    // Any other value, including a missing key, leaves plain http off.
    s.allowHttp = http == u"1" || http == u"true" || http == u"yes";
    return s;
}

bool ServerSettings::schemeAllowed(const QUrl &url, bool allowHttp)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (allowHttp && scheme == u"http");
}

QUrl ServerSettings::fileUrl(const QString &fileName) const
{
    if (!schemeAllowed(base, allowHttp) || base.hasQuery() || base.hasFragment()) {
        return {};
    }
    QUrl url = base;
    QString path = url.path();
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/soft/") + fileName);
    return url;
}

} // namespace olvane
