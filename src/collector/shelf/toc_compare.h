#pragma once

#include "collector/shelf/book_state.h"
#include "collector/tasks/url_list.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A book's table of contents as read now against its URL list: what is new, what vanished,
// what moved to another address, and which saved chapters are placeholders to fetch again.
// Nothing here removes an entry: a chapter the site no longer lists stays in the book.
namespace quillmoss::shelf {

struct TocComparison {
    int found = 0;              // chapters the table of contents lists
    int collected = 0;          // checked entries, placeholders left out
    QList<TocLink> added;       // listed, in no entry: appended in the order of the contents
    QList<int> unchecked;       // entries not collected yet (a new chapter of an earlier grab, a failure)
    QList<int> placeholders;    // checked entries whose saved page is a placeholder
    QHash<int, QString> moved;  // entry -> its new address (the same title under a new address)
    int vanished = 0;           // entries the contents no longer list

    // The chapters an update collects: new ones, ones not collected yet and placeholders.
    int newCount() const { return int(added.size() + unchecked.size() + placeholders.size()); }
};

// titles: what is known of the entries' titles by address (the contents read at the last check).
// placeholderUrls: the addresses of saved pages the chapter audit finds to be placeholders.
TocComparison compareToc(const QList<TocLink> &toc, const QList<tasks::UrlEntry> &entries,
                         const QList<TocLink> &titles, const QSet<QString> &placeholderUrls);

// Puts the comparison into the list: moved entries take their new address (keeping their check
// mark), placeholders are unchecked, new chapters are appended unchecked. The list never shrinks.
void applyComparison(const TocComparison &cmp, QList<tasks::UrlEntry> &entries);

// A title as compared: without spaces of any width.
QString titleKey(const QString &title);

} // namespace quillmoss::shelf
