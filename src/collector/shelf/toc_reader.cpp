/*
 * Reads a book's table of contents one page at a time over HTTP and hands the chapter links to a
 * callback. A TocReader owns at most one Walk; read creates it, fetchNext waits as the shared
 * HostPacer requires, fetchNow requests the page and retries failures, and each reply either goes
 * through scanTocPage when the task has a link filter or feeds a TocPager through takeDetected.
 * Every timer and reply callback holds the Walk's raw pointer and compares it with m_walk, so a
 * cancelled or replaced read falls silent. end takes the Walk out of m_walk before it calls done.
 * HostPacer keeps, per lower-case host, the earliest time of the next request, and holds it across
 * books.
 */
#include "collector/shelf/toc_reader.h"

#include "collector/engine/link_extraction.h"
#include "collector/modes/http_fetch.h"
#include "common/clock.h"
#include "common/extract/chapter_list.h"
#include "common/extract/html_model.h"
#include "common/extract/page_model.h"
#include "common/net/http_client.h"

#include <QSet>
#include <QTimer>

namespace quillmoss::shelf {

using common::extract::PageModel;
using common::extract::Tag;

TocPage scanTocPage(const PageModel &page, const QString &linkFilter, const QString &nextPageName)
{
    TocPage out;
    const engine::TocLinkFilter filter(linkFilter);
    const QUrl pageUrl(page.url);
    const QUrl base = page.baseHref.isEmpty() ? pageUrl : pageUrl.resolved(QUrl(page.baseHref));
    for (qsizetype i = 0; i < page.nodes.size(); ++i) {
        const common::extract::PageNode &n = page.nodes.at(i);
        if (n.tag != Tag::A) {
            continue;
        }
        const auto attrs = page.attrsOf(i);
        const QString raw = attrs ? attrs->href.trimmed() : QString();
        // An empty href or one that is only a fragment points inside the same page, so it is
        // skipped.
        if (raw.isEmpty() || raw.startsWith(u'#')) {
            continue;
        }
        const QUrl resolved = base.resolved(QUrl(raw));
        const QString scheme = resolved.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            continue;
        }
        QString text;
        // The link text is the text of every node after the anchor up to its end index, so text
        // inside nested tags counts as well.
        for (qsizetype k = i + 1; k < n.end && k < page.nodes.size(); ++k) {
            const common::extract::PageNode &t = page.nodes.at(k);
            if (t.tag == Tag::Text && t.data >= 0) {
                text += page.texts.at(t.data);
            }
        }
        text = text.simplified();
        const QString href = resolved.toString();
        // The filter decides only which links enter the list; the next-page test below looks at
        // every link, so a next-page link can still be followed when the filter rejects it.
        if (filter.accepts(href)) {
            out.links.append({href, text});
        }
        // The last link named so wins, as in the browser's grab.
        if (!nextPageName.isEmpty() && text.contains(nextPageName)) {
            out.nextUrl = href;
        }
    }
    return out;
}

HostPacer::HostPacer(const engine::FetchPolicy &policy, common::RandomSource *random)
    : m_policy(policy.normalized()), m_random(random)
{
    // Hosts' next times are measured on this clock, so they are relative to when the pacer was
    // built.
    m_clock.start();
}

int HostPacer::waitMs(const QUrl &url) const
{
    // A host with no request yet gives 0. With a next time of 5000 ms and an elapsed time of 3200
    // ms, the wait is 1800 ms; a time already past gives 0.
    const qint64 at = m_nextAllowed.value(url.host().toLower(), 0);
    return int(qMax<qint64>(0, at - m_clock.elapsed()));
}

void HostPacer::used(const QUrl &url)
{
    // Without a random source the pause is the policy's minimum; for example pauseMinSec 2 gives
    // 2000 ms.
    const int pause = m_random ? m_policy.politePauseMs(*m_random) : int(m_policy.pauseMinSec * 1000);
    // The pause counts from the moment the request goes out, not from when its reply arrives.
    m_nextAllowed.insert(url.host().toLower(), m_clock.elapsed() + pause);
}

struct TocReader::Walk {
    TocSource source;
    std::function<void(const TocRead &)> done;
    TocRead result;
    QString current;
    // visited holds addresses exactly as fetched and stops next-page loops; seen removes duplicate
    // links.
    QSet<QString> visited;
    QSet<QString> seen; // lower-case addresses already taken
    // Without a filter: the book's chapter list as the pages show it, the way the contents grab
    // detects it in the browser.
    std::unique_ptr<common::extract::TocPager> pager;
};

TocReader::TocReader(common::HttpClient &http, HostPacer &pacer, QObject *parent)
    : QObject(parent), m_http(http), m_pacer(pacer)
{
}

TocReader::~TocReader() = default;

void TocReader::read(const TocSource &source, std::function<void(const TocRead &)> done)
{
    // Any read under way is dropped first, so its pending callbacks find a different Walk and
    // return.
    cancel();
    m_walk = std::make_unique<Walk>();
    m_walk->source = source;
    m_walk->done = std::move(done);
    m_walk->current = source.startAddress.trimmed();
    const QUrl start(m_walk->current);
    if (m_walk->current.isEmpty() || !start.isValid() || start.host().isEmpty()) {
        // Out of the caller's stack, as every other outcome.
        QTimer::singleShot(0, this, [this] { end(false, QStringLiteral("任务没有有效的起始网址")); });
        return;
    }
    fetchNext();
}

void TocReader::cancel()
{
    m_walk.reset();
}

void TocReader::fetchNext()
{
    Walk *w = m_walk.get();
    // The page counts as visited before the wait, so a next link that points back to it ends the
    // chain.
    w->visited.insert(w->current);
    const int wait = m_pacer.waitMs(QUrl(w->current));
    if (wait > 0) {
        // w is only compared here; it is never used if the Walk was replaced during the wait.
        QTimer::singleShot(wait, this, [this, w] {
            if (m_walk.get() == w) {
                fetchNow(0);
            }
        });
    } else {
        fetchNow(0);
    }
}

void TocReader::fetchNow(int attempt)
{
    Walk *w = m_walk.get();
    const engine::FetchPolicy &policy = m_pacer.policy();
    modes::FetchTimeouts timeouts;
    if (policy.pageTimeoutSec > 0) {
        timeouts.transferMs = policy.pageTimeoutMs();
    }
    // Every attempt, retries included, moves the host's next allowed time.
    m_pacer.used(QUrl(w->current));
    modes::fetchPage(m_http, w->current, timeouts, this, [this, w, attempt](const modes::FetchedPage &page) {
        if (m_walk.get() != w) {
            return;
        }
        if (!page.ok()) {
            const engine::FetchPolicy &policy = m_pacer.policy();
            // attempt starts at 0, so retries 2 allows up to three requests. A retry waits only
            // for the backoff, which honours Retry-After; it does not go back through the pacer's
            // wait.
            if (attempt < policy.retries && engine::isRetryableStatus(page.result.status)) {
                const int pause = policy.backoffMs(attempt + 1, page.result.retryAfterSec);
                QTimer::singleShot(pause, this, [this, w, attempt] {
                    if (m_walk.get() == w) {
                        fetchNow(attempt + 1);
                    }
                });
                return;
            }
            // When the retries are used up, or the status is not retryable, the whole read fails,
            // even when earlier pages already gave links.
            end(false, QStringLiteral("目录页读取失败：%1（%2）")
                           .arg(engine::failureReason(page.result.status, page.result.error, page.result.timedOut),
                                w->current));
            return;
        }
        // The address after redirects serves as the base for resolving links.
        const QString address = page.result.finalUrl.isValid() ? page.result.finalUrl.toString() : w->current;
        const PageModel model = common::extract::modelFromHtml(page.text, address);
        if (w->source.linkFilter.isEmpty()) {
            takeDetected(model, address);
            return;
        }
        const TocPage toc = scanTocPage(model, w->source.linkFilter, w->source.nextPageName);
        ++w->result.pages;
        // Duplicates are removed across pages by lower-case address; the first occurrence keeps
        // its place.
        for (const TocLink &l : toc.links) {
            const QString key = l.url.toLower();
            if (!w->seen.contains(key)) {
                w->seen.insert(key);
                w->result.links.append(l);
            }
        }
        // A contents chain that comes back to a page already read ends there.
        if (toc.nextUrl.isEmpty() || w->visited.contains(toc.nextUrl) || w->result.pages >= kMaxPages) {
            end(true, {});
            return;
        }
        w->current = toc.nextUrl;
        fetchNext();
    });
}

void TocReader::takeDetected(const PageModel &model, const QString &address)
{
    Walk *w = m_walk.get();
    const common::extract::ChapterList list = common::extract::detectChapterList(model, address);
    ++w->result.pages;
    if (!w->pager) {
        // Each page's detected list goes into the pager; links are taken only once, from its
        // combined result, when the chain ends.
        w->pager = std::make_unique<common::extract::TocPager>(w->current, list, kMaxPages);
    } else {
        w->pager->addPage(w->current, list);
    }
    const QString next = w->pager->nextAddress();
    if (next.isEmpty() || w->result.pages >= kMaxPages) {
        for (const common::extract::ChapterLink &c : w->pager->result().chapters) {
            const QString key = c.url.toLower();
            if (!w->seen.contains(key)) {
                w->seen.insert(key);
                w->result.links.append({c.url, c.text});
            }
        }
        end(true, {});
        return;
    }
    w->current = next;
    fetchNext();
}

void TocReader::end(bool ok, const QString &error)
{
    // m_walk is already empty when done runs, so a done that calls read starts a fresh Walk, and a
    // second end returns at once.
    std::unique_ptr<Walk> w = std::move(m_walk);
    if (!w) {
        return;
    }
    w->result.ok = ok;
    w->result.error = error;
    // A successful read with no links counts as a failure, and the message depends on whether a
    // filter was set.
    if (ok && w->result.links.isEmpty()) {
        w->result.ok = false;
        w->result.error = w->source.linkFilter.isEmpty()
                              ? QStringLiteral("%1（%2）").arg(common::extract::noChapterListMessage(), w->source.startAddress)
                              : QStringLiteral("目录页上没有符合过滤关键字的章节链接（%1）").arg(w->source.startAddress);
    }
    if (w->done) {
        w->done(w->result);
    }
}

} // namespace quillmoss::shelf
