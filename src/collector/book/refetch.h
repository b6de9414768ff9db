#pragma once

#include <QStringList>

namespace quillmoss::tasks {
class UrlList;
}

namespace quillmoss::book {

// Unchecks the URL list entries whose address is one of addresses, so that the next run of the
// same mode fetches exactly those pages again. Nothing is removed. Returns how many entries
// were unchecked (entries already unchecked do not count).
int uncheckForRefetch(tasks::UrlList &urls, const QStringList &addresses);

} // namespace quillmoss::book
