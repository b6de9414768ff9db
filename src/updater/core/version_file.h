#pragma once

#include <QString>
#include <QStringList>

namespace olvane {

// A version file holds one comma-separated record: the version text, then the SHA-256 of the
// installer that goes with it. Readers that know only the first field keep working.
struct VersionRecord {
    QString version;
    QString sha256; // lower-case hex, "" when absent or not 64 hex digits
};

// The fields of one comma-separated text record: blanks around unquoted fields are dropped,
// a field in double quotes may hold commas ("" inside it is one quote).
QStringList parseRecord(QStringView line);

// The record of a version file's bytes: its first line, ANSI or UTF-8 with a byte order mark.
VersionRecord parseVersionFile(const QByteArray &bytes);
// A missing or unreadable file gives an empty record.
VersionRecord readVersionFile(const QString &path);

// Whether the server's version text is newer than the stored one: a plain comparison of
// character codes, so "3.3" is newer than "3.20"; the empty text is older than any other.
bool isNewerVersion(const QString &server, const QString &stored);

// The change list, every line followed by CR LF; "" for a missing file.
QString readChangeList(const QString &path);

} // namespace olvane
