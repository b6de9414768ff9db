#pragma once

#include "common/extract/page_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One chapter spread over several pages: which link of a page leads to the chapter's next page,
// and what of each page's text belongs to the chapter once they are joined.
//
// How a continuation is told from the next chapter: by its address first. A further page of a
// chapter lives at the chapter's own address with a page number added (1001.html →
// 1001_2.html, 1001-2.html, 1001/2.html, 1001.html?page=2), on the same host; the next chapter
// has an address of its own (another chapter id) and is refused whatever its link says, as is
// the list's next entry and any page of the chapter read already (a loop). Among the links of
// that shape, one that says it leads to the next page (下一页, 下页, next page, rel="next")
// is taken; on a page that says the chapter goes on ("本章未完…") any link of that shape will
// do, the lowest page number first. A link that names the next chapter (下一章, 下一节 …) is
// never taken. Sites that number a chapter's second page like a chapter of its own cannot be
// told apart from the next chapter and are not joined.
//
// Works on the page model, so the browser's capture and the same page parsed from its bytes
// decide alike.
namespace common::extract {

// The most pages a reader of chapters follows for one chapter: a longer chain is more likely a
// loop of changing addresses than a chapter.
inline constexpr int kMaxChapterPages = 50;

struct PageLink {
    QString url;  // absolute, without a fragment
    QString text; // the visible text, white space simplified
    bool relNext = false;
};

// The visible links of a page (web addresses only), in document order.
QList<PageLink> pageLinks(const PageModel &page);

// Whether text, or the visible text of the page, says the chapter goes on on the next page.
bool saysChapterGoesOn(QStringView text);
bool saysChapterGoesOn(const PageModel &page);

// The page number address adds to the address of a chapter's first page (2 for 1001_2.html
// beside 1001.html), 0 when address is no further page of that chapter.
int continuationPageNumber(const QString &chapter, const QString &address);

struct ChapterPagesState {
    QString chapter;          // the chapter's first page
    QStringList read;         // the chapter's pages read so far, the first among them
    QSet<QString> notChapter; // addresses of other chapters (the list's other entries)
    bool pageSaysGoesOn = false; // the page just read says the chapter goes on
    QString nextPageWord;     // a next-page name the user gave besides the usual ones; "" for none
};

// The address of the chapter's next page among the links of the page just read, "" when the
// chapter ends there. (The count of pages is the caller's to bound.)
QString chapterContinuation(const ChapterPagesState &state, const QList<PageLink> &links);

// A page's text without the notices that send the reader to the next page ("本章未完，点击下
// 一页继续阅读", "（本章未完，请翻页）", "-->>" lines). Lines are joined by CR LF.
QString withoutContinuationNotices(const QString &text);

// A further page's text without the chapter's heading repeated at its top (with or without a
// page number such as "（2/3）"): a leading line equal to one of titles goes.
QString withoutRepeatedHeading(const QString &text, const QStringList &titles);

// A chapter title without the page number a page of it carries: "第一章 山雨（1/3）" →
// "第一章 山雨".
QString withoutPageNumber(const QString &title);

} // namespace common::extract
