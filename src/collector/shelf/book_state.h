#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the bookshelf remembers of one book between checks: "<task>.shelf" beside the task's
// URL file in the program folder, a small JSON file written whole through a temporary file.
namespace quillmoss::tasks {
class TaskFile;
}

namespace quillmoss::shelf {

// One link of a table of contents: its address and its text.
struct TocLink {
    QString url;
    QString title;
    bool operator==(const TocLink &) const = default;
};

enum class BookStatus {
    Unchecked, // never checked
    Ok,        // nothing new at the last check or after the last update
    News,      // the last check found chapters not yet collected
    Failed,    // the table of contents could not be read, or the update failed
};

struct BookState {
    int found = 0;        // chapters listed at the last check
    int newCount = 0;     // chapters to collect (new, not yet collected, placeholders)
    int vanished = 0;     // collected entries the site no longer lists (they stay in the book)
    int placeholders = 0; // saved placeholder pages among the new ones
    QDateTime lastCheck;  // invalid: never
    QDateTime lastUpdate; // invalid: never
    BookStatus status = BookStatus::Unchecked;
    QString error;        // why the last check or update failed
    // The table of contents as read at the last check: the titles let a chapter that moved to
    // a new address be recognised.
    QList<TocLink> chapters;
};

QString stateFilePath(const tasks::TaskFile &file, const QString &name);

// A missing or unreadable file gives a fresh state.
BookState loadBookState(const QString &path);
// Written whole through a temporary file: a failure leaves the old file as it was.
bool saveBookState(const QString &path, const BookState &state);

QString statusText(BookStatus status);

// An update of the book ended: uncollected entries are still to collect, failed says whether
// the run reported a failure.
void noteUpdate(BookState &state, int uncollected, bool failed, const QDateTime &when);

} // namespace quillmoss::shelf
