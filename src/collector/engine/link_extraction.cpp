#include "collector/engine/link_extraction.h"

#include "collector/tasks/url_list.h"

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

common::CaptureSpec Getlink::captureSpec(const CollectorContext &) const
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.links = true;
    return spec;
}

void Getlink::handlePage(const common::PageSnapshot &page, CollectionDriver &driver)
{
    CollectorContext &ctx = driver.context();
    CollectionJob &job = driver.job();
    tasks::UrlList &urls = *ctx.urls;

    job.nextPageFound = false;
    const TocLinkFilter filter(ctx.settings->linkFilter());
    const QString nextName = ctx.settings->nextPageName();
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
    finish(driver);
}

} // namespace quillmoss::engine
