/*
 * Unchecks each checked entry whose address is among the given ones and counts only those; a
 * duplicate address in addresses still unchecks each matching entry once.
 */
#include "collector/book/refetch.h"

#include "collector/tasks/url_list.h"

#include <QSet>

namespace quillmoss::book {

int uncheckForRefetch(tasks::UrlList &urls, const QStringList &addresses)
{
    const QSet<QString> wanted(addresses.cbegin(), addresses.cend());
    int n = 0;
    for (int i = 0; i < urls.count(); ++i) {
        if (urls.isChecked(i) && wanted.contains(urls.url(i))) {
            urls.setChecked(i, false);
            ++n;
        }
    }
    return n;
}

} // namespace quillmoss::book
