#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text files in the "ANSI code page" of the original platform, GBK. We read and write its
// superset GB18030 so that no character is lost, and write every file whole and atomically.
namespace common {

QByteArray toAnsi(QStringView text);
QString fromAnsi(const QByteArray &bytes);
// Display width as the GBK byte length of the text.
qsizetype ansiWidth(QStringView text);

std::optional<QString> readAnsiFile(const QString &path);
// Replaces the file whole, or leaves any existing file as it was and returns false.
bool writeAnsiFile(const QString &path, QStringView text);
bool writeFileAtomic(const QString &path, const QByteArray &bytes);

// How a whole-file write ends. Synced waits until the bytes are on the disk; Batch leaves that
// to the system, for runs over many files: the rename still means a reader (or a crash of the
// program) sees the old file or the whole new one, never a half-written one.
enum class WriteMode { Synced, Batch };
bool writeFileAtomic(const QString &path, const QByteArray &bytes, WriteMode mode);
bool writeAnsiFile(const QString &path, QStringView text, WriteMode mode);

// Waits until what was written to the file system holding folder is on the disk: the end of a
// run of Batch writes. False when the folder cannot be opened or the sync fails.
bool syncFolder(const QString &folder);
// The same on a worker thread, so that the caller's event loop goes on meanwhile.
void syncFolderLater(const QString &folder);

} // namespace common
