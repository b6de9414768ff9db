#pragma once

#include "collector/engine/collection_driver.h"

#include <QSet>
#include <QString>
#include <QStringList>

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

// With both markers empty and the main-text engine on, an entry's chapter is read over all
// its pages: a page whose link continues the chapter (common/extract/chapter_pages.h) loads
// that page next, and the chapter's pages are joined into one text, without the notices that
// send the reader on and without the heading repeated on the further pages.
// A further page that cannot be read keeps the pages read before it: they are saved (unless a
// file of the chapter from an earlier run is there, which stays as it is) and the entry is
// marked failed and stays unchecked, so that a later run reads the whole chapter again. A
// chapter longer than the page limit is handled the same way.
class ChapterJoiningHandler : public ArticleHandler {
public:
    void jobStarting() override { m_chapter = {}; }

protected:
    // Takes the page as a page of the current entry's chapter. False when it loaded the
    // chapter's next page; true when the chapter is complete and joinedText() holds it.
    bool readChapterPage(const common::PageSnapshot &page, CollectionDriver &driver);
    QString joinedText() const;
    // The chapter went on past its first page (all of it read or not).
    bool joined() const { return m_chapter.continued; }
    // The title of the chapter's first page as the main-text engine found it.
    QString chapterHeading() const;
    // Saves the editor's text as the chapter's file and clears the chapter: true when written
    // and complete. A chapter cut short is saved only where no earlier file of it is, and its
    // entry marked failed.
    bool saveChapter(CollectionDriver &driver);
    // A further page of the chapter failed: the pages read are kept; false when no chapter was
    // under way (the page failed was an entry's first).
    bool chapterPageFailed(const QString &reason, CollectionDriver &driver);
    virtual void finishChapter(CollectionDriver &driver) = 0;

private:
    struct Chapter {
        bool active = false;
        int row = -1;
        QString first;          // the address of its first page
        QString pending;        // the further page loaded last
        QStringList read;       // addresses of its pages read
        QStringList pieces;     // the main text of each page
        QStringList titles;     // the main-text title of each page
        QString fileTitle;      // the first page's title, for files named by title
        QSet<QString> notChapter;
        QString failure;        // why the chapter is incomplete; "" when whole
        bool continued = false; // a further page was found
    };
    Chapter m_chapter;
};

// OnePageArticles: every list entry is one article on one page, saved to its own file.
class GetHtml1 final : public ChapterJoiningHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    void pageFailed(const QString &reason, CollectionDriver &driver) override;

protected:
    void finishChapter(CollectionDriver &driver) override;
};

// MultiPageArticles: the pages of an article gather in the editor while a next-page link is
// found; the page without one closes the article, which is saved as one file.
class GetHtml2 final : public ChapterJoiningHandler {
public:
    common::CaptureSpec captureSpec(const CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override;
    // Between markers, the article's pages gathered so far are dropped: a cut article is not
    // saved. (A chapter joined by the main-text engine keeps its pages, as said above.)
    void pageFailed(const QString &reason, CollectionDriver &driver) override;

protected:
    void finishChapter(CollectionDriver &driver) override;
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
    // With the main-text engine a chapter's further pages come next, whatever the next-page
    // name says, and the chapter is written as one piece (one file, or one part of the merged
    // text) once its last page is read. False when a further page was loaded.
    bool readChapterPage(const common::PageSnapshot &page, CollectionDriver &driver);
    // Writes the chapter's pages read so far, listed under its first page's address. (A walk
    // paused halfway through a chapter keeps its pages: they are written when the walk goes
    // on anywhere but at the chapter's next page.)
    void flushChapter(CollectionDriver &driver);

    struct Chapter {
        QString first;      // the address of its first page
        QString pending;    // the further page loaded last
        QStringList read;   // addresses of its pages read
        QStringList pieces; // the main text of each page
        QStringList titles; // the main-text title of each page
        QString fileTitle;  // the first page's title, for files named by title
    };
    Chapter m_chapter;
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
