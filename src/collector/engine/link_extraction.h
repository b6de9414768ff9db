#pragma once

#include "collector/engine/collection_driver.h"

#include "common/extract/chapter_list.h"
#include "common/text/wildcard.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace quillmoss::tasks {
class UrlList;
}

namespace quillmoss::engine {

// Answers "does some entry already begin with this address?" (letter case ignored) in
// logarithmic time: the lower-cased entries in sorted order, where every entry that begins
// with a text sits right at or after that text.
class UrlPrefixIndex {
public:
    explicit UrlPrefixIndex(const tasks::UrlList &urls);
    bool hasEntryBeginningWith(const QString &text) const;
    void add(const QString &url);

private:
    std::set<QString> m_lower;
};

// Whether href is a table-of-contents link for the filter: a whole-href pattern match when
// the filter holds "*", "?" or "#", otherwise plain containment (letter case counting).
class TocLinkFilter {
public:
    explicit TocLinkFilter(const QString &filter);
    bool accepts(const QString &href) const;

private:
    QString m_filter;
    bool m_isPattern;
    common::WildcardPattern m_pattern;
};

// Puts a detected chapter list into the URL list: a chapter already there keeps its place and
// check mark and takes the list's title and volume; a new one goes in right after the chapter
// before it (at the start for the first), so that chapters added to a book land at their
// places. Returns how many were added (fewer when the list is full).
int mergeChapterList(tasks::UrlList &urls, const common::extract::ChapterList &list);

// The page handler of TocLinks: appends the chapter links of a table-of-contents page to the
// URL list (no duplicates), then follows the page's next-page link or ends the job.
// With an empty link filter and "无过滤关键字时自动识别章节目录" on, it detects the book's
// chapter list instead of taking every link: the contents' further pages are read in turn
// and the whole list is merged into the URL list at the end.
class Getlink final : public PageHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    // A contents page that cannot be read ends the walk with the failure counted; the address
    // box keeps its address, so a new start goes on from there.
    void pageFailed(const QString &reason, CollectionDriver &driver) override;

    // The list the last detection found (the book's title and author with it).
    const common::extract::ChapterList &detectedList() const { return m_detected; }

private:
    void finish(CollectionDriver &driver);
    void handleDetected(const common::PageSnapshot &page, CollectionDriver &driver);
    void finishDetected(CollectionDriver &driver);

    std::unique_ptr<common::extract::TocPager> m_pager;
    QString m_pagerAddress; // the page the pager waits for
    common::extract::ChapterList m_detected;
};

} // namespace quillmoss::engine
