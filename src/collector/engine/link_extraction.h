#pragma once

#include "collector/engine/collection_driver.h"

#include "common/text/wildcard.h"

#include <QString>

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

// The page handler of TocLinks: appends the chapter links of a table-of-contents page to the
// URL list (no duplicates), then follows the page's next-page link or ends the job.
class Getlink final : public PageHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    // A contents page that cannot be read ends the walk with the failure counted; the address
    // box keeps its address, so a new start goes on from there.
    void pageFailed(const QString &reason, CollectionDriver &driver) override;

private:
    void finish(CollectionDriver &driver);
};

} // namespace quillmoss::engine
