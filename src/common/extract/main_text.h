#pragma once

#include "common/extract/page_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The main text of a page: the article or chapter a reader came for, without menus, lists of
// links, comments, ads and hidden junk.
//
// How it is found:
// 1. What the reader cannot see goes first: elements hidden by style, text too small to read or
//    coloured like its background; but hiding that covers most of the page's text is a
//    script's veil that did not lift, and what it covers is read. A formula in MathML is text
//    (its symbols as words), its TeX source is not; a box clipped to 1px is kept for screen
//    readers and read too (MathJax keeps its formulas' MathML there).
// 2. The page is cut into lines as a browser shows them. Every line long enough to be a sentence
//    scores for the block around it (more for punctuation and length) and, less and less, for
//    the blocks further out; class and id names that speak of articles or of sidebars, comments
//    and ads move a block's score up or down, and links weigh it down. Regions named as
//    comments, sidebars or menus are left out unless one holds most of the text (never the
//    comments). Notes and references do not score (a long list of them must not win), but
//    inside the chosen article they are part of it.
// 3. The best block wins; an ancestor wins instead when it holds several near-best blocks or
//    when the score rises again on the way up. When the page's headline (an h1 that is its
//    title) lies outside the winner and another block scoring a fair part of it stands nearer
//    the headline, that block is the article: a stream of teasers outscores a short news
//    text, and the chosen block never grows to take the stream in. Siblings that score near
//    it or read like paragraphs join it (a second pass over the winner's siblings).
// 4. Inside the chosen blocks, widgets, the headline and link-heavy or ill-named containers go,
//    and so does a gallery or slide show whose captions run long (it never scores either). A
//    list whose items run long beside their links (a change log naming people and issues) is
//    text, not a list of links; so is a table of data (most rows of two cells or more) unless
//    it is nearly all links, and its linked values do not frame the text at its edges.
// 5. The lines at the head and the tail are read one by one: a line that frames the article
//    rather than belongs to it goes with everything beyond it, and so does a region at either
//    end made mostly of such lines. Framing lines: source, date, views, editor, share and
//    print buttons, copyright, address and telephone, "related articles", chapter navigation,
//    read, share and comment counts, reading time, offers of alerts, sponsored and partner
//    blocks, trackback, notices to read on a phone, a bare chapter number ("第3章"), in
//    simplified or traditional characters; lines mostly of links; the headline again, in one
//    line or set over several. Short lines between the text and the frame stay. The head goes
//    up to the last framing line before the first real paragraph (a short question is a
//    headline's), and past up to three short lines right under the headline (its subtitles),
//    bylines kept; at the tail, a line that closes an article (editor's credit, copyright or
//    reprint notice, comments, further reading, "more stories") ends it once half the text
//    lies above it. Anywhere in the text, a line with the site's address that asks the reader
//    to come back ("本站网址…", "更多内容请关注…") goes, and so does a long run of tiny lines
//    outside tables, lists and code: a chart's labels. An answer made mostly of links is a
//    list of links and gives no text; an anchor that only runs a script ("javascript:") leads
//    nowhere and does not count as one.
// 6. When the answer is short beside the page, the hints may have misled: the search runs again
//    without them and the longest answer is kept.
// 7. The author and the date come from the page's declarations or the byline next to the
//    headline (page_metadata.h).
namespace common::extract {

struct NextLink {
    QString url;  // absolute
    QString text; // the link's visible text
    bool relNext = false; // marked rel="next" by the page itself
};

struct MainText {
    QString title; // the page title without the site's name and the like
    QString author; // as the page names it; "" when it does not
    QString date;   // of publication: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM"; "" when not shown
    QString text;  // one paragraph per line, lines joined by CR LF; "" when the page has none
    QList<NextLink> nextLinks; // the page's next-page links, the likeliest first
};

// HTML bytes in any charset (byte order mark, <meta> declaration, else UTF-8 when valid,
// else GB18030) and the page's address (for relative links). Never fails: a page without
// text gives an empty text.
MainText extractMainText(const QByteArray &html, const QString &url);
MainText extractMainText(const QString &html, const QString &url);
// A page model captured from the browser or parsed before.
MainText extractMainText(const PageModel &page);

} // namespace common::extract
