#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The chapter audit: what is missing, doubled, cut short or not a chapter at all in a folder
// of saved chapters. Callable from the window, the end of a run and the command line.
namespace quillmoss::book {

enum class FindingKind {
    Gap,             // numbers missing from the sequence
    DoubledNumber,   // one number in two or more files
    DoubledText,     // the same text under two or more names
    Short,           // under 30 % of the median length
    Placeholder,     // a loading, busy or error page saved as a chapter
    NotCollected,    // a checked URL list entry with no file in the record
    Unreadable,      // a file that cannot be read or decoded
};

struct AuditFinding {
    FindingKind kind = FindingKind::Gap;
    // The chapter number as shown ("12", "卷2 第5", "5-7" for a run of missing numbers).
    QString number;
    QStringList files;
    // What is wrong, in words for the report.
    QString finding;
    // The recorded source addresses of the files (or the entry's address) to fetch again.
    QStringList addresses;
};

struct AuditReport {
    QList<AuditFinding> findings;
    int chapters = 0; // files read
};

struct AuditInput {
    QString folder;
    // File names in the folder; empty means every text file of it.
    QStringList files;
    // Addresses of the checked URL list entries; compared with the record when it exists.
    QStringList checkedAddresses;
};

// Chapters whose length is below this share of the median are reported as short.
inline constexpr double kShortShare = 0.3;

AuditReport auditChapters(const AuditInput &input);

// The words that mark a saved page as a placeholder or an error page.
const QStringList &placeholderMarkers();

// A one-line summary for a status panel: "章节检查：发现N处问题".
QString auditSummary(const AuditReport &report);

QString findingKindName(FindingKind kind);

} // namespace quillmoss::book
