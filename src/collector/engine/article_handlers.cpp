/*
 * Page handlers for the three article modes, plus a one-off test cut of the page on screen. For
 * each page the driver captures what captureSpec asks for and passes the snapshot to handlePage.
 * One-page articles save each entry's text; multi-page articles follow a next-page link and join
 * the pages into the editor before saving; page-by-page articles walk the next-page links through
 * the address box and save page by page or merged. When the main-text cut is on, a chapter split
 * over several pages is read page by page into the handler's m_chapter state, then joined and
 * saved as one file. Counters on the job and failure marks on the URL list record what was not
 * found or not saved.
 */
#include "collector/engine/article_handlers.h"

#include "collector/engine/saving.h"
#include "common/extract/chapter_pages.h"
#include "common/extract/main_text.h"
#include "common/text/markers.h"
#include "common/text/text_tools.h"
#include "common/web/page_settle.h"

#include <QFileInfo>
#include <QPointer>

#include <array>

namespace quillmoss::engine {

namespace {

// Put before the text GetHtml3 and the test extraction write to the editor.
const QString kIndent = QStringLiteral("    ");
// Joins merged pages and a chapter's pages.
const QString kCrLf = QStringLiteral("\r\n");

// The body text is always captured. Links are captured only for the modes that look for a
// next-page link, and the page model only when the main-text cut will read it. The junk tags are
// emptied only when "remove junk" is on.
common::CaptureSpec articleSpec(const CollectionSettings &settings, const QStringList &junkTags, bool links)
{
    common::CaptureSpec spec;
    if (settings.removeJunk()) {
        spec.emptyTags = junkTags;
    }
    spec.bodyText = true;
    spec.links = links;
    spec.pageModel = settings.autoMainTextCut();
    return spec;
}

// A page is judged (settled yet? a notice?) and then cut, each time from the same snapshot:
// its main text is worked out once.
const common::extract::MainText &mainTextOf(const common::PageSnapshot &page)
{
    // The snapshot is const but its mainText slot is filled on first use. The unsettled check, the
    // notice check and the final cut all run on one snapshot, so they share one extraction.
    if (!page.mainText) {
        page.mainText = std::make_shared<const common::extract::MainText>(
            common::extract::extractMainText(page.pageModel));
    }
    return *page.mainText;
}

QString reflowed(const QString &text, const CollectionSettings &settings)
{
    return common::ReflowText(text, settings.reflowOptions(), common::kCollectorMarker);
}

bool linkMentions(const common::LinkInfo &link, const QString &name)
{
    return link.innerText.contains(name) || link.innerHTML.contains(name);
}

// The next-page name a page suggests when the field is empty: a word of the body text, or
// failing that a word of the link's inner HTML.
QString bodyNextPageWord(const QString &body)
{
    // The first word found in the body wins, in this order, so a body holding both "下一页" and "下一章"
    // gives "下一页".
    static const std::array<QString, 4> words{QStringLiteral("下一页"), QStringLiteral("下一章"),
                                              QStringLiteral("下一节"), QStringLiteral("下页")};
    for (const QString &w : words) {
        if (body.contains(w)) {
            return w;
        }
    }
    return {};
}

QString linkNextPageWord(const common::LinkInfo &link)
{
    // Checked in a different order from the body words: here "下一章" comes first.
    static const std::array<QString, 3> words{QStringLiteral("下一章"), QStringLiteral("下一页"),
                                              QStringLiteral("下一篇")};
    for (const QString &w : words) {
        if (link.innerHTML.contains(w)) {
            return w;
        }
    }
    return {};
}

// Saves the editor's text as the current entry's file and empties the editor. An entry whose
// text was empty or could not be written stays unchecked, marked and counted, so that the next
// run takes it again. True when the file was written.
bool saveEntryText(CollectionDriver &driver)
{
    // Blank text counts as not found and is marked on the current row with kNoTextReason. Text
    // that could not be written goes through markCurrentFailed instead. Either way the editor is
    // emptied first, so the next entry starts clean.
    CollectorContext &ctx = driver.context();
    const bool noText = isBlankText(ctx.editor->text());
    const bool saved = !noText && !SaveEditorText(ctx).isEmpty();
    ctx.editor->setText(QString());
    if (noText) {
        ++driver.job().notFoundCount;
        if (ctx.urls->hasCurrent()) {
            ctx.urls->setFailure(ctx.urls->currentIndex(), kNoTextReason);
        }
    } else if (!saved) {
        driver.markCurrentFailed(kNotSavedReason);
    }
    return saved;
}

} // namespace

QString articleText(const common::PageSnapshot &page, const CollectionSettings &settings, bool trimBody,
                    bool reflow)
{
    QString text;
    // The main-text path needs a captured page model; with an empty model the marker cut is used
    // even when the automatic cut is on.
    if (settings.autoMainTextCut() && !page.pageModel.isEmpty()) {
        text = mainTextOf(page).text;
    } else {
        const QString body = trimBody ? common::trimSpaces(page.bodyText) : page.bodyText;
        text = common::FindStrMulti(body, settings.textStartMarker(), settings.textEndMarker(), QString());
    }
    // Reflow happens only when the caller asks for it and the "段落重排" box is on. The settle checks
    // pass false, so they judge the raw cut.
    if (reflow && settings.reflowAfterCollect()) {
        text = reflowed(text, settings);
    }
    return text;
}

bool articleShowsNotice(const common::PageSnapshot &page, const CollectionSettings &settings)
{
    const QString text = articleText(page, settings, true, false);
    // A cut that came out blank, such as markers that matched nothing, sends the notice search to
    // the whole body instead.
    return common::hasLoadingNotice(common::trimmed(text).isEmpty() ? page.bodyText : text);
}

bool articleUnsettled(const common::PageSnapshot &page, const CollectionSettings &settings)
{
    const QString text = articleText(page, settings, true, false);
    // A blank cut counts as unsettled. So a page whose markers never match keeps waiting until the
    // settle limit runs out.
    return common::trimmed(text).isEmpty() || common::hasLoadingNotice(text);
}

bool ArticleHandler::pageUnsettled(const common::PageSnapshot &page, const CollectorContext &ctx) const
{
    return articleUnsettled(page, *ctx.settings);
}

bool ArticleHandler::pageShowsNotice(const common::PageSnapshot &page, const CollectorContext &ctx) const
{
    return articleShowsNotice(page, *ctx.settings);
}

// ---- chapters over several pages

bool ChapterJoiningHandler::readChapterPage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    namespace ex = common::extract;
    CollectorContext &ctx = driver.context();
    const tasks::UrlList &urls = *ctx.urls;
    // -1 when the job runs from the address box and not from a list entry.
    const int row = urls.hasCurrent() ? urls.currentIndex() : -1;
    // A page belongs to the chapter under way only while the current row is unchanged. Any other
    // row starts a fresh chapter state.
    if (!m_chapter.active || m_chapter.row != row) {
        m_chapter = {};
        m_chapter.active = true;
        m_chapter.row = row;
        m_chapter.first = row >= 0 ? urls.url(row) : ctx.settings->startAddress();
        m_chapter.pending = m_chapter.first;
        m_chapter.fileTitle = ctx.web ? ctx.web->title() : page.title;
        // The list's other entries are other chapters, never a page of this one: the next
        // entry, and any entry whose address begins as this one's does (a list that names a
        // chapter's pages one by one).
        const qsizetype slash = m_chapter.first.lastIndexOf(u'/');
        const qsizetype dot = m_chapter.first.lastIndexOf(u'.');
        const QString stem = dot > slash ? m_chapter.first.left(dot) : m_chapter.first;
        for (int i = 0; i < urls.count(); ++i) {
            if (i != row && (i == row + 1 || urls.url(i).startsWith(stem))) {
                m_chapter.notChapter.insert(urls.url(i));
            }
        }
    }
    const ex::MainText &main = mainTextOf(page);
    // Both the address asked for and the one actually reached go into read, so chapterContinuation
    // never leads back to a page already taken.
    m_chapter.read.append(m_chapter.pending);
    if (!page.pageModel.url.isEmpty()) {
        m_chapter.read.append(page.pageModel.url); // where a redirect took it
    }
    m_chapter.pieces.append(main.text);
    m_chapter.titles.append(main.title);

    ex::ChapterPagesState state;
    state.chapter = m_chapter.first;
    state.read = m_chapter.read;
    state.notChapter = m_chapter.notChapter;
    state.pageSaysGoesOn = ex::saysChapterGoesOn(page.pageModel);
    state.nextPageWord = ctx.settings->nextPageName();
    const QString next = ex::chapterContinuation(state, ex::pageLinks(page.pageModel));
    // No continuation means the chapter is complete: true tells the caller to finish it.
    if (next.isEmpty()) {
        return true;
    }
    m_chapter.continued = true;
    // At the page cap the pages read so far are finished with a failure reason. saveChapter then
    // marks the entry failed so a later run tries it again.
    if (m_chapter.pieces.size() >= ex::kMaxChapterPages) {
        m_chapter.failure = QStringLiteral("本章超过 %1 页，只读取了前 %1 页").arg(ex::kMaxChapterPages);
        return true;
    }
    m_chapter.pending = next;
    // After a stop no page is loaded, and the chapter stays unfinished with false returned.
    if (driver.job().running) {
        driver.load(next);
    }
    return false;
}

QString ChapterJoiningHandler::chapterHeading() const
{
    const QString heading = m_chapter.titles.value(0);
    // Only a joined chapter loses the page number in its heading; a single page keeps its title as
    // it came.
    return joined() ? common::extract::withoutPageNumber(heading) : heading;
}

QString ChapterJoiningHandler::joinedText() const
{
    namespace ex = common::extract;
    if (!joined()) {
        return m_chapter.pieces.value(0); // a page of its own, as it always was
    }
    QStringList parts;
    for (qsizetype i = 0; i < m_chapter.pieces.size(); ++i) {
        QString piece = ex::withoutContinuationNotices(m_chapter.pieces.at(i));
        if (i > 0) {
            // Later pages drop a heading that repeats the first page's title or their own.
            piece = ex::withoutRepeatedHeading(piece, {m_chapter.titles.first(), m_chapter.titles.at(i)});
        }
        if (!isBlankText(piece)) {
            parts.append(piece);
        }
    }
    return parts.join(kCrLf);
}

bool ChapterJoiningHandler::saveChapter(CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    // The file title applies to this save only and is cleared below, so the next entry does not
    // inherit it.
    job.fileTitle = joined() ? common::extract::withoutPageNumber(m_chapter.fileTitle) : QString();
    const QString failure = m_chapter.failure;
    bool saved = false;
    if (failure.isEmpty()) {
        saved = saveEntryText(driver);
    } else {
        // Part of a chapter never replaces the file of it an earlier run saved.
        const bool earlier = ctx.urls->hasCurrent()
                             && QFileInfo::exists(chapterFilePath(ctx, recordSource(ctx), fileNameForEditorText(ctx)));
        // With a failure the partial text is still written when no file exists yet. The entry is
        // marked failed in every case so the next run takes it again.
        if (!earlier && !isBlankText(ctx.editor->text())) {
            SaveEditorText(ctx);
        }
        ctx.editor->setText(QString());
        driver.markCurrentFailed(failure);
    }
    job.fileTitle.clear();
    // Reset so the next entry starts a new chapter.
    m_chapter = {};
    return saved;
}

bool ChapterJoiningHandler::chapterPageFailed(const QString &reason, CollectionDriver &driver)
{
    // With no chapter under way, no page of it read yet, or the automatic cut turned off, the
    // caller handles the failure the ordinary way; the chapter state is dropped.
    if (!m_chapter.active || m_chapter.pieces.isEmpty() || !driver.context().settings->autoMainTextCut()) {
        m_chapter = {};
        return false;
    }
    // pieces.size() + 1 is the page that failed: with two pages read the reason names page 3.
    m_chapter.failure = QStringLiteral("本章第 %1 页未能读取（%2）").arg(m_chapter.pieces.size() + 1).arg(reason);
    // The pages read are saved under this failure and the entry is marked failed.
    finishChapter(driver);
    return true;
}

// ---- GetHtml1

common::CaptureSpec GetHtml1::captureSpec(const CollectorContext &ctx) const
{
    // No links: this mode never follows a next-page link.
    return articleSpec(*ctx.settings, {QStringLiteral("font")}, false);
}

void GetHtml1::handlePage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    if (ctx.settings->autoMainTextCut() && !page.pageModel.isEmpty()) {
        // false means another page of the chapter is loading; the entry finishes later.
        if (readChapterPage(page, driver)) {
            finishChapter(driver);
        }
        return;
    }
    ctx.editor->setText(articleText(page, *ctx.settings, true, true));
    const bool saved = saveEntryText(driver);
    // Counted also when the markers found nothing and no file was written.
    ++driver.job().itemCount;
    // Whether the file was written goes to the driver with the advance.
    driver.AdvanceToNextEntry(saved);
}

void GetHtml1::finishChapter(CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    QString text = joinedText();
    if (ctx.settings->reflowAfterCollect()) {
        text = reflowed(text, *ctx.settings);
    }
    tasks::UrlList &urls = *ctx.urls;
    if (urls.hasCurrent() && !common::trimmed(text).isEmpty()) {
        // The chapter keeps its title with its entry: the table of contents' link text, else the
        // page's own. A chapter of a detected list starts its text with it.
        const int row = urls.currentIndex();
        const QString title = common::trimSpaces(urls.title(row));
        if (title.isEmpty()) {
            // The entry's title is filled from the page heading. The text gets no prefix because
            // title is still empty here.
            urls.setTitle(row, chapterHeading());
        }
        const qsizetype firstEnd = text.indexOf(u'\n');
        const QString first = common::trimSpaces(firstEnd < 0 ? text : text.left(firstEnd));
        if (!title.isEmpty() && first != title) {
            text = title + kCrLf + text;
        }
    }
    ctx.editor->setText(text);
    const bool saved = saveChapter(driver);
    // Counted also when nothing was found and no file was written.
    ++driver.job().itemCount;
    driver.AdvanceToNextEntry(saved);
}

void GetHtml1::pageFailed(const QString &reason, CollectionDriver &driver)
{
    if (!chapterPageFailed(reason, driver)) {
        ArticleHandler::pageFailed(reason, driver);
    }
}

// ---- GetHtml2

common::CaptureSpec GetHtml2::captureSpec(const CollectorContext &ctx) const
{
    return articleSpec(*ctx.settings, {QStringLiteral("font")}, true);
}

void GetHtml2::handlePage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    const CollectionSettings &settings = *ctx.settings;

    if (settings.autoMainTextCut() && !page.pageModel.isEmpty()) {
        // Counted per page read in the chapter path, not per chapter.
        ++job.itemCount;
        if (readChapterPage(page, driver)) {
            finishChapter(driver);
        }
        return;
    }
    // Cleared so a link found on an earlier page cannot carry over.
    job.nextPageFound = false;
    // Pages join without a separator; the article is reflowed as a whole at its end.
    ctx.editor->setText(ctx.editor->text() + articleText(page, settings, true, false));
    ++job.itemCount;

    const QString name = settings.nextPageName();
    const QString filter = settings.linkFilter();
    for (const common::LinkInfo &link : page.links) {
        // The last matching link wins. An empty name and an empty filter match every link, so the
        // page's last link is taken.
        if (linkMentions(link, name) && link.href.contains(filter)) {
            job.nextPageUrl = link.href;
            job.nextPageFound = true;
        }
    }

    if (job.nextPageFound) {
        // The next page is reached through the address box, and the entry stays current until the
        // article ends.
        ctx.settings->setStartAddress(job.nextPageUrl);
        driver.loadAddressBox();
        return;
    }
    // No next link: the article is complete, reflowed once as a whole and saved.
    QString article = ctx.editor->text();
    if (settings.reflowAfterCollect()) {
        article = reflowed(article, settings);
    }
    ctx.editor->setText(article);
    driver.AdvanceToNextEntry(saveEntryText(driver));
}

void GetHtml2::finishChapter(CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    QString text = joinedText();
    if (ctx.settings->reflowAfterCollect()) {
        text = reflowed(text, *ctx.settings);
    }
    ctx.editor->setText(text);
    driver.AdvanceToNextEntry(saveChapter(driver));
}

void GetHtml2::pageFailed(const QString &reason, CollectionDriver &driver)
{
    if (chapterPageFailed(reason, driver)) {
        return;
    }
    // The pages gathered so far for this article are discarded.
    driver.context().editor->setText(QString());
    PageHandler::pageFailed(reason, driver);
}

// ---- GetHtml3

common::CaptureSpec GetHtml3::captureSpec(const CollectorContext &ctx) const
{
    return articleSpec(*ctx.settings, {QStringLiteral("span")}, true);
}

void GetHtml3::handlePage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    CollectionSettings &settings = *ctx.settings;
    tasks::UrlList &urls = *ctx.urls;

    job.nextPageFound = false;
    // The body does not change during the scan: look for its next-page word once.
    std::optional<QString> bodyWord;
    for (const common::LinkInfo &link : page.links) {
        // Read again at every link: once a word has been stored, later links are no longer used
        // for detection.
        if (settings.nextPageName().isEmpty()) {
            if (!bodyWord) {
                bodyWord = bodyNextPageWord(page.bodyText);
            }
            const QString word = bodyWord->isEmpty() ? linkNextPageWord(link) : *bodyWord;
            if (!word.isEmpty()) {
                settings.setText(CollectionSettings::Text::NextPageName, word);
            }
        }
        // An empty name is in every link: then the page's last link is the next page.
        if (linkMentions(link, settings.nextPageName())) {
            job.nextPageUrl = link.href;
            job.nextPageFound = true;
        }
    }

    const bool merge = settings.mergeAfterCollect();
    if (settings.autoMainTextCut() && !page.pageModel.isEmpty()) {
        // false means the chapter's next page is loading, so the link scan's result is not acted
        // on yet.
        if (!readChapterPage(page, driver)) {
            urls.fitExtent();
            return;
        }
    } else {
        const QString piece = articleText(page, settings, false, true);
        if (common::trimmed(piece).isEmpty()) {
            // Counted, but the empty piece still goes to the editor or merge below.
            ++job.notFoundCount;
        }
        if (merge) {
            ctx.editor->setText(ctx.editor->text() + piece + kCrLf);
        } else {
            ctx.editor->setText(kIndent + piece);
            // Each page is its own file. A page that failed to save gets its own failed row in the
            // list.
            if (!common::trimmed(piece).isEmpty() && SaveEditorText(ctx).isEmpty()) {
                pageNotSaved(driver);
            }
        }
    }

    if (job.nextPageFound) {
        settings.setStartAddress(job.nextPageUrl);
        if (job.running) {
            driver.loadAddressBox();
        }
    } else {
        // End of the walk: merged text is saved once and listed under the current address. The row
        // is marked failed only when there was text to lose.
        if (merge) {
            ctx.editor->setText(kIndent + ctx.editor->text());
            const bool saved = !SaveEditorText(ctx).isEmpty();
            const int row = urls.append(settings.startAddress());
            if (!saved && !common::trimmed(ctx.editor->text()).isEmpty()) {
                ++job.failedCount;
                urls.setFailure(row, kNotSavedReason);
            }
        }
        finish(driver);
    }
    urls.fitExtent();
}

bool GetHtml3::readChapterPage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    namespace ex = common::extract;
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    CollectionSettings &settings = *ctx.settings;
    const QString here = settings.startAddress();
    // A page that is not the one this chapter asked for ends the old chapter first.
    if (!m_chapter.pieces.isEmpty() && here != m_chapter.pending) {
        flushChapter(driver);
    }
    if (m_chapter.pieces.isEmpty()) {
        m_chapter.first = here;
        m_chapter.fileTitle = ctx.web ? ctx.web->title() : page.title;
    }
    const ex::MainText &main = mainTextOf(page);
    if (common::trimmed(main.text).isEmpty()) {
        ++job.notFoundCount;
    }
    m_chapter.read.append(here);
    if (!page.pageModel.url.isEmpty()) {
        m_chapter.read.append(page.pageModel.url);
    }
    m_chapter.pieces.append(main.text);
    m_chapter.titles.append(main.title);

    ex::ChapterPagesState state;
    state.chapter = m_chapter.first;
    state.read = m_chapter.read;
    state.pageSaysGoesOn = ex::saysChapterGoesOn(page.pageModel);
    state.nextPageWord = settings.nextPageName();
    const QString next = ex::chapterContinuation(state, ex::pageLinks(page.pageModel));
    // At the page limit the chapter is written as it is and the walk goes on by its name.
    if (!next.isEmpty() && m_chapter.pieces.size() < ex::kMaxChapterPages) {
        job.nextPageUrl = next;
        job.nextPageFound = true;
        m_chapter.pending = next;
        settings.setStartAddress(next);
        if (job.running) {
            driver.loadAddressBox();
        }
        return false;
    }
    flushChapter(driver);
    return true;
}

void GetHtml3::flushChapter(CollectionDriver &driver)
{
    namespace ex = common::extract;
    if (m_chapter.pieces.isEmpty()) {
        return;
    }
    CollectorContext &ctx = driver.context();
    CollectionSettings &settings = *ctx.settings;
    // A single page is kept exactly as cut, blank or not. Only joined pages are cleaned and have
    // blank parts dropped.
    const bool joined = m_chapter.pieces.size() > 1;
    QStringList parts;
    for (qsizetype i = 0; i < m_chapter.pieces.size(); ++i) {
        QString piece = m_chapter.pieces.at(i);
        if (joined) {
            piece = ex::withoutContinuationNotices(piece);
            if (i > 0) {
                piece = ex::withoutRepeatedHeading(piece, {m_chapter.titles.first(), m_chapter.titles.at(i)});
            }
        }
        if (!joined || !isBlankText(piece)) {
            parts.append(piece);
        }
    }
    QString text = parts.join(kCrLf);
    if (settings.reflowAfterCollect()) {
        text = reflowed(text, settings);
    }
    if (settings.mergeAfterCollect()) {
        ctx.editor->setText(ctx.editor->text() + text + kCrLf);
    } else {
        ctx.editor->setText(kIndent + text);
        if (!common::trimmed(text).isEmpty()) {
            // Listed and recorded under the chapter's first page, named by its first title.
            const QString here = settings.startAddress();
            // The start address is switched to the chapter's first page for the save and restored
            // afterwards. pageNotSaved also lists that first page.
            settings.setStartAddress(m_chapter.first);
            driver.job().fileTitle = joined ? ex::withoutPageNumber(m_chapter.fileTitle) : QString();
            if (SaveEditorText(ctx).isEmpty()) {
                pageNotSaved(driver);
            }
            driver.job().fileTitle.clear();
            settings.setStartAddress(here);
        }
    }
    m_chapter = {};
}

void GetHtml3::pageNotSaved(CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    ++driver.job().failedCount;
    // A page that was not saved is added as a new row of its own, carrying the reason.
    const int row = ctx.urls->append(ctx.settings->startAddress());
    ctx.urls->setFailure(row, kNotSavedReason);
}

void GetHtml3::finish(CollectionDriver &driver)
{
    // The count is the list's rows at the end, failed rows included.
    driver.EndCollection(
        QStringLiteral("信息采集结束，共采集到信息：%1条    ").arg(driver.context().urls->count()));
}

void GetHtml3::pageFailed(const QString &reason, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    tasks::UrlList &urls = *ctx.urls;
    // A chapter's further page failed: the pages of it read are kept.
    flushChapter(driver);
    if (ctx.settings->mergeAfterCollect() && !common::trimmed(ctx.editor->text()).isEmpty()) {
        ctx.editor->setText(kIndent + ctx.editor->text());
        if (SaveEditorText(ctx).isEmpty()) {
            // Counted on top of the failed page itself below.
            ++driver.job().failedCount; // the pages read so far are lost: say so
        }
    }
    ++driver.job().failedCount;
    const int row = urls.append(ctx.settings->startAddress());
    urls.setFailure(row, reason);
    finish(driver);
    urls.fitExtent();
}

// ---- test extraction

common::CaptureSpec CmdtxtCaptureSpec(const CollectionSettings &settings)
{
    return articleSpec(settings, {QStringLiteral("font"), QStringLiteral("span")}, false);
}

void Cmdtxt(CollectorContext &ctx, const common::PageSnapshot &page)
{
    const QString text = articleText(page, *ctx.settings, true, true);
    ctx.editor->setText(kIndent + common::trimSpaces(text));
}

void runTestExtraction(CollectorContext &ctx)
{
    if (!ctx.web) {
        return;
    }
    // The context is a copy of pointers the window owns; the web view may go first.
    QPointer<common::WebView> web(ctx.web);
    CollectorContext copy = ctx;
    common::SettleOptions settle;
    // Seconds from the policy, or from FetchPolicy's default when there is none, turned to
    // milliseconds: 15 gives 15000.
    settle.limitMs = (ctx.policy ? ctx.policy->settleLimitSec : FetchPolicy().settleLimitSec) * 1000;
    common::SettleCheck check;
    const CollectionSettings *settings = ctx.settings;
    // The checks keep only the settings pointer. The result callback works on a copy of the
    // context, guarded by the QPointer.
    check.waits = [settings](const common::PageSnapshot &p) { return articleUnsettled(p, *settings); };
    check.notice = [settings](const common::PageSnapshot &p) { return articleShowsNotice(p, *settings); };
    common::captureSettled(*ctx.web, CmdtxtCaptureSpec(*ctx.settings), settle, check, ctx.web,
                           [copy, web](const common::PageSnapshot &page, bool) mutable {
                               // A web view destroyed before the capture ended leaves the QPointer
                               // null, and the result is dropped.
                               if (web) {
                                   Cmdtxt(copy, page);
                               }
                           });
}

void installArticleHandlers(CollectionDriver &driver)
{
    // Each article mode gets a fresh handler, so the chapter state of one mode is never shared
    // with another.
    driver.setPageHandler(CollectionMode::OnePageArticles, std::make_unique<GetHtml1>());
    driver.setPageHandler(CollectionMode::MultiPageArticles, std::make_unique<GetHtml2>());
    driver.setPageHandler(CollectionMode::PageByPageArticles, std::make_unique<GetHtml3>());
}

} // namespace quillmoss::engine
