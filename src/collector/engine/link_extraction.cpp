/*
 * Gathers table-of-contents links into the URL list in one of two ways, and detectsChapters
 * chooses between them on each page. In the first, each link that passes TocLinkFilter and is not
 * already covered by UrlPrefixIndex is appended, and the page's next-page link is followed. In the
 * second, a chapter list is detected, its further pages are walked through a TocPager, and the
 * finished list goes through mergeChapterList. Getlink keeps the pager and the address it waits
 * for between calls; finishDetected clears both, so the next job starts a new walk.
 */
#include "collector/engine/link_extraction.h"

#include "collector/tasks/url_list.h"

#include <QHash>

namespace quillmoss::engine {

UrlPrefixIndex::UrlPrefixIndex(const tasks::UrlList &urls)
{
    for (const tasks::UrlEntry &e : urls.entries()) {
        m_lower.insert(e.url.toLower());
    }
}

bool UrlPrefixIndex::hasEntryBeginningWith(const QString &text) const
{
    const QString key = text.toLower();
    // lower_bound lands on the first entry not below key, and any entry beginning with key sorts
    // right there, so one check is enough. With "a/b1" and "a/c" stored, key "a/b" lands on "a/b1"
    // and gives true.
    const auto it = m_lower.lower_bound(key);
    return it != m_lower.end() && it->startsWith(key);
}

void UrlPrefixIndex::add(const QString &url) { m_lower.insert(url.toLower()); }

TocLinkFilter::TocLinkFilter(const QString &filter)
    : m_filter(filter), m_isPattern(common::isWildcardFilter(filter)),
      m_pattern(m_isPattern ? filter : QString())
{
}

bool TocLinkFilter::accepts(const QString &href) const
{
    return m_isPattern ? m_pattern.matches(href) : href.contains(m_filter);
}

int mergeChapterList(tasks::UrlList &urls, const common::extract::ChapterList &list)
{
    QHash<QString, int> at;
    for (int i = 0; i < urls.count(); ++i) {
        at.insert(urls.url(i), i);
    }
    int added = 0;
    int previous = -1;
    for (const common::extract::ChapterLink &c : list.chapters) {
        const auto it = at.constFind(c.url);
        if (it != at.constEnd()) {
            previous = *it;
            tasks::UrlEntry e = urls.entries().at(previous);
            // A known row is rewritten only when its title or volume differ; its check mark is
            // never touched.
            if (e.title != c.text || e.volume != c.volume) {
                urls.setTitle(previous, c.text);
                urls.setVolume(previous, c.volume);
            }
            continue;
        }
        // A full list stops the whole merge, so later chapters, known ones included, are no longer
        // updated either.
        if (urls.room() <= 0) {
            break;
        }
        // Example: the list holds [A, B] and the chapters are [A, X, B, Y]. A sets previous to 0
        // and X goes in at row 1, moving B to 2. B then sets previous to 2 and Y goes in at 3,
        // giving [A, X, B, Y] and a return of 2.
        const int row = previous + 1;
        urls.insert(row, tasks::UrlEntry{c.url, false, {}, c.text, c.volume});
        // Everything from the new row on moved down by one.
        for (auto i = at.begin(); i != at.end(); ++i) {
            if (*i >= row) {
                ++*i;
            }
        }
        at.insert(c.url, row);
        previous = row;
        ++added;
    }
    return added;
}

namespace {

bool detectsChapters(const CollectorContext &ctx)
{
    return ctx.job->detectChapterList
        || (ctx.settings->linkFilter().isEmpty() && ctx.settings->flag(CollectionSettings::Flag::AutoToc));
}

} // namespace

common::CaptureSpec Getlink::captureSpec(const CollectorContext &ctx) const
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.links = true;
    spec.pageModel = detectsChapters(ctx);
    return spec;
}

void Getlink::handleDetected(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    const QString address = ctx.settings->startAddress();
    const common::extract::ChapterList list = common::extract::detectChapterList(page.pageModel, address);
    // The first page of a job starts a walk; a further page is the one the walk asked for.
    if (job.pageCount == 0 || !m_pager || address != m_pagerAddress) {
        // A page other than the one the pager waits for drops the earlier pages and starts the
        // walk over from this page.
        m_pager = std::make_unique<common::extract::TocPager>(address, list);
    } else {
        m_pager->addPage(address, list);
    }
    ++job.pageCount;
    driver.showCounters();
    // An empty next address means the contents end here; a stopped job also ends the walk, keeping
    // the pages read so far.
    m_pagerAddress = m_pager->nextAddress();
    if (!m_pagerAddress.isEmpty() && job.running) {
        ctx.settings->setStartAddress(m_pagerAddress);
        driver.loadAddressBox();
        return;
    }
    finishDetected(driver);
}

void Getlink::finishDetected(CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    // Without a pager the list is empty, so found() fails and the job ends with the no-list
    // message.
    m_detected = m_pager ? m_pager->result() : common::extract::ChapterList();
    m_pager.reset();
    m_pagerAddress.clear();
    if (!m_detected.found()) {
        m_detected.error = common::extract::noChapterListMessage();
        ++job.failedCount;
        driver.EndCollection(m_detected.error + QStringLiteral("!     "));
        ctx.status->setPanel(1, QString());
        ctx.status->setPanel(2, QString());
        return;
    }
    job.itemCount += mergeChapterList(*ctx.urls, m_detected);
    ctx.urls->fitExtent();
    finish(driver);
}

void Getlink::handlePage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    if (detectsChapters(ctx)) {
        handleDetected(page, driver);
        return;
    }
    CollectionJob &job = driver.job();
    tasks::UrlList &urls = *ctx.urls;

    // Reset on every page, so a page without a next-page link ends the job.
    job.nextPageFound = false;
    const TocLinkFilter filter(ctx.settings->linkFilter());
    const QString nextName = ctx.settings->nextPageName();
    // Built from the list as it stands and extended with each append, so a link repeated on the
    // page is taken once.
    UrlPrefixIndex known(urls);

    // The scan works on a snapshot and does no I/O, so it runs to its end in one go; a pause
    // meanwhile would not stop it anyway.
    for (const common::LinkInfo &link : page.links) {
        if (filter.accepts(link.href) && !known.hasEntryBeginningWith(link.href)) {
            urls.append(link.href);
            known.add(link.href);
            ++job.itemCount;
        }
        // The last qualifying link wins; it may be a chapter link as well.
        if (!nextName.isEmpty() && (link.innerText.contains(nextName) || link.innerHTML.contains(nextName))) {
            job.nextPageUrl = link.href;
            job.nextPageFound = true;
        }
    }

    ++job.pageCount;
    driver.showCounters();
    if (job.nextPageFound) {
        ctx.settings->setStartAddress(job.nextPageUrl);
        driver.loadAddressBox();
    } else {
        finish(driver);
    }
    urls.fitExtent();
}

void Getlink::finish(CollectionDriver &driver)
{
    const CollectionJob &job = driver.job();
    driver.EndCollection(
        QStringLiteral("链接采集结束，共采集了%1个网页上的%2个链接!     ").arg(job.pageCount).arg(job.itemCount));
    driver.context().status->setPanel(1, QString());
    driver.context().status->setPanel(2, QString());
}

void Getlink::pageFailed(const QString &, CollectionDriver &driver)
{
    ++driver.job().failedCount;
    // Once a page has been read with a pager, the pages so far are merged as the list, with the
    // failure still counted.
    if (m_pager && driver.job().pageCount > 0) {
        // A further page of the contents failed: the pages read so far still make a list.
        finishDetected(driver);
        return;
    }
    m_pager.reset();
    finish(driver);
}

} // namespace quillmoss::engine
