/*
 * Runs the file download walk as a chain of asynchronous steps. start resets the counters and
 * calls step; step skips checked entries and launches one download; onDone retries or records the
 * outcome and calls step again; finish reports the totals. m_driver is non-null while a walk runs,
 * m_current holds the download in flight, and m_index is the entry being worked on.
 */
#include "collector/modes/download_mode.h"

#include "collector/modes/media_names.h"
#include "common/net/download.h"

#include <QTimer>

namespace quillmoss::modes {

DownloadWalk::DownloadWalk(common::HttpClient &http, QObject *parent) : QObject(parent), m_http(http) {}

DownloadWalk::~DownloadWalk()
{
    if (m_current) {
        m_current->abort();
    }
}

void DownloadWalk::start(engine::CollectionDriver &driver)
{
    // Starting again begins a new walk; the download under way is dropped unwritten.
    if (m_current) {
        m_current->abort();
        m_current->deleteLater();
        m_current = nullptr;
    }
    m_driver = &driver;
    m_index = 0;
    // The count is fixed here, and step also stops at the list's present size, so entries added
    // later are not walked and a shortened list ends the walk early.
    m_count = driver.context().urls->count();
    m_saved = 0;
    m_failed = 0;
    step();
}

void DownloadWalk::step()
{
    engine::CollectorContext &ctx = m_driver->context();
    tasks::UrlList &urls = *ctx.urls;
    while (m_index < m_count && m_index < urls.count()) {
        urls.setCurrentIndex(m_index);
        ctx.status->setProgressValue(m_index);
        if (urls.isChecked(m_index)) {
            ++m_index;
            continue;
        }
        m_currentUrl = urls.url(m_index);
        const QString path = savePathIn(ctx.files->saveFolder(), lastUrlSegment(m_currentUrl));
        if (path.isEmpty()) {
            // An address ending in "/" names no file: nothing to fetch, nothing written.
            ++m_failed;
            ++m_index;
            continue;
        }
        m_currentPath = path;
        m_attempt = 0;
        startDownload();
        return;
    }
    finish();
}

void DownloadWalk::startDownload()
{
    m_current = common::Download::toFile(m_http, m_currentUrl, m_currentPath, -1, this);
    // Each attempt, retries included, makes a new Download and a new connection to onDone.
    connect(m_current, &common::Download::finished, this, &DownloadWalk::onDone);
}

void DownloadWalk::onDone(const common::DownloadResult &result)
{
    if (m_current) {
        m_current->deleteLater();
        m_current = nullptr;
    }
    engine::CollectorContext &ctx = m_driver->context();
    const engine::FetchPolicy &policy = m_driver->policy();
    // Example: with policy.retries at 2, one entry can be fetched three times; m_attempt is reset
    // only when step picks the next entry.
    if (!result.ok && engine::isRetryableStatus(result.status) && m_attempt < policy.retries) {
        ++m_attempt;
        QTimer::singleShot(policy.backoffMs(m_attempt, result.retryAfterSec), this, [this] {
            // The retry starts only while a walk is under way.
            if (m_driver) {
                startDownload();
            }
        });
        return;
    }
    if (result.ok) {
        ++m_saved;
        // The list may have been edited meanwhile; check the entry only where it still is.
        if (ctx.urls->url(m_index) == m_currentUrl) {
            ctx.urls->setChecked(m_index, true);
        }
        ctx.files->refresh();
    } else {
        ++m_failed;
        if (ctx.urls->url(m_index) == m_currentUrl) {
            ctx.urls->setFailure(m_index, engine::failureReason(result.status, result.error, false));
        }
    }
    // Success and failure both move on; only the retry path returns without advancing.
    ++m_index;
    step();
}

void DownloadWalk::finish()
{
    engine::CollectorContext &ctx = m_driver->context();
    ctx.status->setProgressVisible(false);
    ctx.status->setPanel(3, QStringLiteral("文件下载结束：成功%1个，失败%2个").arg(m_saved).arg(m_failed));
    if (m_failed > 0 && ctx.prompter) {
        ctx.prompter->info(QStringLiteral("文件下载结束，有%1个文件下载失败，其网址未打勾，可再次下载").arg(m_failed));
    }
    // Cleared before the signal so that isActive is already false for its receivers.
    m_driver = nullptr;
    Q_EMIT walkFinished(m_saved, m_failed);
}

} // namespace quillmoss::modes
