#pragma once

#include <QString>
#include <QUrl>

namespace olvane {

// Where the update files live, read from "olvane.ini" beside the program:
//
//     base=https://quillmoss.example
//     allowHttp=0
//
// Plain http is used only when the file switches it on; without the file the placeholder
// https site below is asked.
struct ServerSettings {
    static constexpr const char16_t *kFileName = u"olvane.ini";
    static constexpr const char16_t *kDefaultBase = u"https://quillmoss.example";

    QUrl base = QUrl(QString::fromUtf16(kDefaultBase));
    bool allowHttp = false;

    // The settings file beside the program, else the one in the updater's folder.
    static QString locate(const QString &programDir, const QString &updaterFolder);
    // Missing keys keep their defaults; a missing file gives the defaults.
    static ServerSettings load(const QString &iniPath);

    // Whether a transfer may use this address: https, or http when allowed.
    static bool schemeAllowed(const QUrl &url, bool allowHttp);
    // The address of a file under "/soft/" on the site; empty when the base is unusable.
    QUrl fileUrl(const QString &fileName) const;
};

} // namespace olvane
