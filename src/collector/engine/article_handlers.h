#pragma once

#include "collector/engine/collection_driver.h"

#include <QString>

namespace quillmoss::engine {

// The article text of a page: the body text (trimmed or not), cut between the text markers,
// reflowed when the reflow option is on.
QString articleText(const common::PageSnapshot &page, const CollectionSettings &settings, bool trimBody,
                    bool reflow);

// An article page's loading notice is looked for in its text between the markers, or in the
// whole body while the markers find nothing: a comment box elsewhere that never stops
// "loading" must not fail every chapter.
bool articleShowsNotice(const common::PageSnapshot &page, const CollectionSettings &settings);
// Whether an article page may still be filling in its text: nothing between the markers yet,
// or a loading notice.
bool articleUnsettled(const common::PageSnapshot &page, const CollectionSettings &settings);

// The article handlers read the page again while it fills in its text, and a page whose
// notice never goes away is not saved.
class ArticleHandler : public PageHandler {
public:
    bool pageUnsettled(const common::PageSnapshot &page, const CollectorContext &ctx) const override;
    bool pageShowsNotice(const common::PageSnapshot &page, const CollectorContext &ctx) const override;
    bool noticeFailsPage() const override { return true; }
};

// OnePageArticles: every list entry is one article on one page, saved to its own file.
class GetHtml1 final : public ArticleHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
};

// MultiPageArticles: the pages of an article gather in the editor while a next-page link is
// found; the page without one closes the article, which is saved as one file.
class GetHtml2 final : public ArticleHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    // The article's pages gathered so far are dropped: a cut article is not saved.
    void pageFailed(const QString &reason, CollectionDriver &driver) override;
};

// PageByPageArticles: from the address box page after page by the next-page link; a file per
// page, or one file for the whole run when merging.
class GetHtml3 final : public ArticleHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    // The chain cannot go on without the page's next link: the job ends, the merged pages so
    // far are saved, and the failed address is listed, marked, for a later run.
    void pageFailed(const QString &reason, CollectionDriver &driver) override;

private:
    // A page read but not written: listed, marked and counted as failed.
    void pageNotSaved(CollectionDriver &driver);
    void finish(CollectionDriver &driver);
};

// The test extraction of the marker bar: what it reads of the shown page, and what it makes
// of it (the editor gets the article text; nothing is saved, the job is not touched).
common::CaptureSpec CmdtxtCaptureSpec(const CollectionSettings &settings);
void Cmdtxt(CollectorContext &ctx, const common::PageSnapshot &page);
// Both steps on the web view of the context.
void runTestExtraction(CollectorContext &ctx);

// Registers GetHtml1, GetHtml2 and GetHtml3 for their modes.
void installArticleHandlers(CollectionDriver &driver);

} // namespace quillmoss::engine
