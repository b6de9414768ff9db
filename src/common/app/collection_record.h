#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The collection record: one line per file a collection saved, appended to "采集记录.tsv" in the
// save folder. UTF-8 with a byte order mark (spreadsheet programs then read it right), fields
// separated by tabs: local time (ISO 8601), mode, source address, file name, characters, SHA-256
// of the file's bytes in hex.
//
// A line is appended with one write in append mode, so appends from two runs never interleave
// within a line and a crash leaves at most a partial last line; readers skip such lines.
namespace common {

QString collectionRecordName();
QString collectionRecordPath(const QString &folder);

struct RecordEntry {
    QDateTime time;
    QString mode;
    QString source;
    QString fileName;
    qint64 characters = 0;
    QByteArray sha256; // hex, lower case
};

// Records a file that was just saved: reads it back for its size in characters and its hash.
// Call it only after the save succeeded. False when the line could not be written (the saved
// file stands either way).
bool recordSavedFile(const QString &savedPath, const QString &mode, const QString &source);
// The same for a file just written with bytes, without reading it back.
bool recordSavedBytes(const QString &savedPath, const QByteArray &bytes, const QString &mode, const QString &source);

// Records a file that grows by appends (a merged file, one append per page) without reading
// the whole file again after every append: its hash and size in characters carry on from the
// last append. A file that changed in between by other hands is read afresh once.
class GrowingFileRecord {
public:
    GrowingFileRecord();
    ~GrowingFileRecord();
    GrowingFileRecord(const GrowingFileRecord &) = delete;
    GrowingFileRecord &operator=(const GrowingFileRecord &) = delete;

    // Call after appended was appended to the file at savedPath; as recordSavedFile.
    bool recordAppend(const QString &savedPath, QByteArrayView appended, const QString &mode, const QString &source);

private:
    struct Growth;
    QHash<QString, std::shared_ptr<Growth>> m_files;
};

// The line for an entry, ending in LF; tabs and line breaks inside fields become spaces.
QByteArray formatRecordLine(const RecordEntry &entry);
// nullopt for a line that is not a whole record line (a crash's partial line, a stray edit).
std::optional<RecordEntry> parseRecordLine(QStringView line);
// Appends the line in one write, creating the file with its byte order mark.
bool appendRecordLine(const QString &folder, const RecordEntry &entry);

// Every whole line of the folder's record, in file order; empty when there is none.
QList<RecordEntry> readCollectionRecord(const QString &folder);

// The file name the folder's record names last for source; "" when none or source is empty.
// Calls on a record that only grew since the last call read just the lines added.
QString lastRecordedFile(const QString &folder, const QString &source);

} // namespace common
