#pragma once

#include "common/extract/page_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A book's chapter list read from its table-of-contents page, without rules per site.
//
// How: the page's visible links are grouped by where they sit, that is by the path of their
// containers from the root (tags, with the id and class of the containers that are no list
// items, so that sibling rows of one list share a path while a side bar or a menu gets its
// own). Within a group the links are grouped again by the shape of their address (the path with
// every run of digits as one placeholder, on the same host); a digit run that holds one value
// for most of the links (the book's number) keeps out links with another value there (other
// books' chapters of the same shape). Each group is scored by its size, by how many link texts
// read as chapter titles (第…章/回/节/话/卷, 序章, 楔子, 番外, 尾声, 后记, Chapter N, bare
// numbers) and by whether its addresses lie in the book's folder; the best group, joined by
// other groups of the same address shape, is the book's list. Its links are then cut into
// runs by their list container and by the headings between them: a run marked as the latest
// chapters (a heading or a container named so) or made mostly of chapters that come again in
// another run is dropped, so every chapter keeps its place in the full list. A list whose
// chapter numbers (from the titles, else from the addresses) mostly fall is turned round.
// Headings between the links become volume names when they read as volumes or when there are
// two or more of them. Links to the table of contents itself (the page, its next page, the
// pages of its page chooser) and navigation words (目录, 首页, 下一页 …) are never chapters.
//
// Works on the page model, so a page read by the browser and the same page parsed from its
// bytes give the same list.
namespace common::extract {

struct ChapterLink {
    QString url;    // absolute, without a fragment
    QString text;   // the link's visible text, white space simplified
    QString volume; // the volume heading above it; "" when the list has no volumes
    bool operator==(const ChapterLink &) const = default;
};

struct ChapterList {
    QString bookTitle; // "" when the page does not show it
    QString author;    // "" when the page does not show it
    QList<ChapterLink> chapters; // in reading order
    // The pages of the table of contents' page chooser (a <select>) in their order, this page
    // among them; empty when it has none.
    QStringList pages;
    // The table of contents' next page by its next-page link; "" when there is none.
    QString nextPage;
    // The page listed its chapters newest first; chapters are turned round. Pages of such a
    // table of contents join in reverse.
    bool newestFirst = false;
    QString error; // noChapterListMessage() when the page holds no chapter list

    bool found() const { return !chapters.isEmpty(); }
};

QString noChapterListMessage();

// The chapter list of a table-of-contents page; address is the page's address ("" takes the
// model's). Never fails: a page without a list gives no chapters and the error.
ChapterList detectChapterList(const PageModel &page, const QString &address = QString());

// The lists of the pages of one table of contents, in page order, as one list: newest-first
// pages joined in reverse, a leading run of chapters that come again later dropped (a latest
// block), each chapter once, a volume carried over to the next page.
ChapterList joinChapterLists(const QList<ChapterList> &pages);

// Which pages of a paged table of contents to read, and when to stop: the pages of its page
// chooser in their order, else its next pages one after the other while they still list this
// book, each page once, at most maxPages.
class TocPager {
public:
    explicit TocPager(const QString &firstAddress, const ChapterList &first, int maxPages = 500);

    // The next page to read, "" when the table of contents is complete.
    QString nextAddress() const;
    // The list of the page nextAddress() gave (found or not).
    void addPage(const QString &address, const ChapterList &list);
    // The whole table of contents so far.
    ChapterList result() const;
    int pagesRead() const { return int(m_lists.size()); }

private:
    QStringList m_order;          // addresses in page order
    QList<ChapterList> m_lists;   // lists by m_order position; read ones only
    QList<bool> m_read;
    QSet<QString> m_seen;
    QString m_next;               // the next page of a next-link chain
    bool m_chooser = false;
    int m_maxPages;
    ChapterList m_first;
};

} // namespace common::extract
