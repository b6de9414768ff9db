#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Lines that a site repeats in every chapter (its ad and address lines), found across the
// files of a folder and removed from all of them with one undo.
namespace quillmoss::book {

// A line, spaces of both kinds trimmed, counts when it is at most this long...
inline constexpr int kRepeatedLineMaxChars = 80;
// ...and occurs in at least this many files and this share of them.
inline constexpr int kRepeatedMinFiles = 3;
inline constexpr double kRepeatedMinShare = 0.3;

struct RepeatedLine {
    QString text;        // trimmed
    int files = 0;       // files holding it
    int occurrences = 0; // lines in all files
    QString exampleFile;
    // Ticked by default: it passed the count rule. A line offered only because it carries a
    // web address or a site phrase is shown unticked.
    bool ticked = true;
};

struct RepeatedScan {
    QList<RepeatedLine> candidates; // most files first
    int files = 0;                  // files read
    QStringList unreadable;         // not GB18030 or UTF-8 text: reported and never changed
};

// Whether a line carries a web address, a domain or a site's reading-hint phrase.
bool looksLikeSiteLine(QStringView line);

// Scans the named files of the folder.
RepeatedScan scanRepeatedLines(const QString &folder, const QStringList &files);

struct CleanResult {
    QStringList changed;    // rewritten files
    QStringList failed;     // could not be written: left as they were
    QStringList unreadable; // not text in a known encoding: left as they were
    int linesRemoved = 0;
};

// Removes every line whose trimmed text is one of lines from the named files. A changed file is
// replaced atomically and its previous version kept for undoLastClean; a file with none of the
// lines is not touched. The undo of any earlier clean of the folder is replaced.
CleanResult removeRepeatedLines(const QString &folder, const QStringList &files, const QSet<QString> &lines);

// Whether the folder holds the previous versions of a clean.
bool canUndoClean(const QString &folder);

struct UndoResult {
    QStringList restored;
    QStringList failed;
};

// Puts back the previous version of every file the last clean changed, byte for byte.
UndoResult undoLastClean(const QString &folder);

// The folder that keeps the previous versions (hidden, inside the chapter folder).
QString cleanUndoFolder(const QString &folder);

} // namespace quillmoss::book
