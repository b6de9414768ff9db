#include "collector/shelf/toc_compare.h"

#include "collector/book/chapter_number.h"

#include <set>

namespace quillmoss::shelf {

namespace {

// "Does an entry begin with this address?", letter case ignored: the rule that keeps an address
// out of the list when the contents are grabbed, so that the check counts what an update adds.
class PrefixSet {
public:
    void add(const QString &url) { m_lower.insert(url.toLower()); }
    bool hasEntryBeginningWith(const QString &url) const
    {
        const QString key = url.toLower();
        const auto it = m_lower.lower_bound(key);
        return it != m_lower.end() && it->startsWith(key);
    }

private:
    std::set<QString> m_lower;
};

bool sameChapter(const QString &a, const QString &b)
{
    if (titleKey(a) != titleKey(b) || titleKey(a).isEmpty()) {
        return false;
    }
    const auto na = book::chapterNumberInText(a);
    const auto nb = book::chapterNumberInText(b);
    return na.has_value() == nb.has_value() && (!na || *na == *nb);
}

} // namespace

QString titleKey(const QString &title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        if (!c.isSpace() && c != QChar(0x3000)) {
            out.append(c);
        }
    }
    return out;
}

TocComparison compareToc(const QList<TocLink> &toc, const QList<tasks::UrlEntry> &entries,
                         const QList<TocLink> &titles, const QSet<QString> &placeholderUrls)
{
    TocComparison cmp;
    cmp.found = int(toc.size());

    QSet<QString> listed; // the contents' addresses, lower case
    for (const TocLink &l : toc) {
        listed.insert(l.url.toLower());
    }
    QSet<QString> placeholders;
    for (const QString &u : placeholderUrls) {
        placeholders.insert(u.toLower());
    }
    QHash<QString, QString> titleOf;
    for (const TocLink &t : titles) {
        if (!t.title.isEmpty()) {
            titleOf.insert(t.url.toLower(), t.title);
        }
    }

    PrefixSet inList;
    QList<int> gone; // entries the contents do not list: candidates for a moved chapter
    for (int i = 0; i < entries.size(); ++i) {
        const tasks::UrlEntry &e = entries[i];
        inList.add(e.url);
        const QString key = e.url.toLower();
        if (!e.checked) {
            cmp.unchecked.append(i);
        } else if (placeholders.contains(key)) {
            cmp.placeholders.append(i);
        } else {
            ++cmp.collected;
        }
        if (!listed.contains(key)) {
            gone.append(i);
        }
    }

    QSet<int> movedFrom;
    for (const TocLink &l : toc) {
        if (inList.hasEntryBeginningWith(l.url)) {
            continue;
        }
        // A new address with the title of an entry the contents no longer list: the chapter
        // moved. Taken only when exactly one such entry has that title.
        int match = -1;
        int matches = 0;
        for (int i : std::as_const(gone)) {
            if (!movedFrom.contains(i) && sameChapter(titleOf.value(entries[i].url.toLower()), l.title)) {
                match = i;
                ++matches;
            }
        }
        if (matches == 1) {
            movedFrom.insert(match);
            cmp.moved.insert(match, l.url);
        } else {
            cmp.added.append(l);
        }
        inList.add(l.url);
    }
    cmp.vanished = int(gone.size() - movedFrom.size());
    return cmp;
}

void applyComparison(const TocComparison &cmp, QList<tasks::UrlEntry> &entries)
{
    for (auto it = cmp.moved.cbegin(); it != cmp.moved.cend(); ++it) {
        if (it.key() >= 0 && it.key() < entries.size()) {
            entries[it.key()].url = it.value();
        }
    }
    for (int i : cmp.placeholders) {
        if (i >= 0 && i < entries.size()) {
            entries[i].checked = false;
        }
    }
    for (const TocLink &l : cmp.added) {
        if (entries.size() >= tasks::UrlList::MaxEntries) {
            break;
        }
        entries.append({l.url, false, {}});
    }
}

} // namespace quillmoss::shelf
