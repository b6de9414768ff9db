#include "collector/engine/collection_driver.h"

#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "common/web/page_settle.h"

#include <QPointer>
#include <QUrl>

#include <utility>

namespace quillmoss::engine {

namespace {

const QString kTextPattern = QStringLiteral("*.txt");

QString endMessage(int entries)
{
    return QStringLiteral("信息采集结束，共采集到信息：%1条    ").arg(entries);
}

const QString kChallengeMessage = QStringLiteral("网站要求验证，请在浏览器中完成验证后按执行命令继续");

} // namespace

void PageHandler::preparePage(CollectionDriver &, std::function<void()> ready)
{
    ready();
}

void PageHandler::pageFailed(const QString &reason, CollectionDriver &driver)
{
    driver.markCurrentFailed(reason);
    driver.AdvanceToNextEntry(false);
}

bool PageHandler::pageUnsettled(const common::PageSnapshot &page, const CollectorContext &ctx) const
{
    return pageShowsNotice(page, ctx);
}

bool PageHandler::pageShowsNotice(const common::PageSnapshot &page, const CollectorContext &) const
{
    return common::hasLoadingNotice(page.bodyText);
}

CollectionDriver::CollectionDriver(const CollectorContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    m_watchdog.setSingleShot(true);
    m_delay.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &CollectionDriver::onLoadTimeout);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            startLoad();
        }
    });
    if (m_ctx.web) {
        // A page the user opens by hand during a job is a page of the job too.
        connect(m_ctx.web, &common::WebView::downloadBegin, this, [this] {
            m_pageFresh = true;
            m_early.reset();
        });
        connect(m_ctx.web, &common::WebView::documentLoaded, this, &CollectionDriver::readEarly);
        connect(m_ctx.web, &common::WebView::documentComplete, this,
                [this](bool topLevel, const QString &) { DispatchPage(topLevel); });
    }
}

// The snapshot of an early reading, or the reader waiting for it.
struct CollectionDriver::EarlyRead {
    common::CaptureSpec spec;
    bool arrived = false;
    common::PageSnapshot page;
    common::WebView::CaptureDone waiting;

    void arrive(const common::PageSnapshot &snapshot)
    {
        page = snapshot;
        arrived = true;
        if (waiting) {
            std::exchange(waiting, nullptr)(page);
        }
    }
    void take(common::WebView::CaptureDone done)
    {
        if (arrived) {
            done(page);
        } else {
            waiting = std::move(done);
        }
    }
};

CollectionDriver::~CollectionDriver() = default;

void CollectionDriver::setPageHandler(CollectionMode mode, std::unique_ptr<PageHandler> handler)
{
    m_handlers[size_t(mode)] = std::move(handler);
}

void CollectionDriver::setModeRunner(CollectionMode mode, std::unique_ptr<ModeRunner> runner)
{
    m_runners[size_t(mode)] = std::move(runner);
}

PageHandler *CollectionDriver::pageHandler(CollectionMode mode) const { return m_handlers[size_t(mode)].get(); }

ModeRunner *CollectionDriver::modeRunner(CollectionMode mode) const { return m_runners[size_t(mode)].get(); }

void CollectionDriver::setRunning(bool running)
{
    const bool ended = m_ctx.job->running && !running;
    m_ctx.job->running = running;
    // Pages the user opens between runs are read only when asked.
    if (ended && m_ctx.web) {
        m_ctx.web->setLoadReading(std::nullopt);
    }
    // A run's files were renamed into place without waiting for the disk each: once it ends
    // they are, so that a crash of the system after it cannot take them back.
    if (ended && m_ctx.files) {
        common::syncFolderLater(m_ctx.files->saveFolder());
    }
    Q_EMIT runningChanged(running);
}

void CollectionDriver::showCounters()
{
    m_ctx.status->setPanel(1, QStringLiteral("采集网页数:%1").arg(m_ctx.job->pageCount));
    m_ctx.status->setPanel(2, QStringLiteral("采集链接数:%1").arg(m_ctx.job->itemCount));
}

void CollectionDriver::StartChapterListDetection()
{
    m_detectNext = true;
    StartCollection(CollectionMode::TocLinks);
}

void CollectionDriver::StartCollection(CollectionMode mode)
{
    CollectionJob &job = *m_ctx.job;
    tasks::UrlList &urls = *m_ctx.urls;
    StatusSink &status = *m_ctx.status;
    CollectionSettings &settings = *m_ctx.settings;

    job.mode = mode;
    // The size limit of the pages and pictures this job keeps in memory, as the user set it.
    common::HttpClient::setBodyLimit(policy().normalized().maxPageBytes());
    setRunning(true);
    job.pageCount = 0;
    job.itemCount = 0;
    job.failedCount = 0;
    job.notFoundCount = 0;
    job.challengePending = false;
    job.detectChapterList = std::exchange(m_detectNext, false) && mode == CollectionMode::TocLinks;
    job.fileTitle.clear();
    if (PageHandler *handler = m_handlers[size_t(mode)].get()) {
        handler->jobStarting();
    }
    if (!urls.isEmpty()) {
        status.setProgressMaximum(urls.count() - 1);
        status.setProgressVisible(true);
    }
    const ModeInfo &info = modeInfo(mode);
    status.setPanel(4, info.caption.left(info.caption.size() - 4));

    // Makes entry 0 current when none is, and copies the current entry into the address box.
    const auto takeCurrentEntry = [&] {
        if (!urls.hasCurrent()) {
            urls.setCurrentIndex(0);
        }
        settings.setStartAddress(urls.url(urls.currentIndex()));
    };

    switch (mode) {
    case CollectionMode::TocLinks:
        m_ctx.files->setPattern(kTextPattern);
        if (settings.clearListOnTocGrab()) {
            urls.clear();
        }
        loadAddressBox();
        status.setPanel(4, info.statusName);
        break;
    case CollectionMode::OnePageArticles:
        m_ctx.files->setPattern(kTextPattern);
        if (!urls.isEmpty()) {
            takeCurrentEntry();
            loadAddressBox();
            status.setPanel(4, info.statusName);
        }
        break;
    case CollectionMode::MultiPageArticles:
        m_ctx.files->setPattern(kTextPattern);
        if (!urls.isEmpty()) {
            takeCurrentEntry();
        }
        loadAddressBox();
        status.setPanel(4, info.statusName);
        break;
    case CollectionMode::ProfessionalArticles:
        m_ctx.files->setPattern(kTextPattern);
        if (!urls.isEmpty()) {
            takeCurrentEntry();
            status.setPanel(4, info.statusName);
            if (ModeRunner *runner = m_runners[size_t(mode)].get()) {
                runner->start(*this);
            }
        }
        break;
    case CollectionMode::PageByPageArticles:
        m_ctx.files->setPattern(kTextPattern);
        loadAddressBox();
        status.setPanel(4, info.statusName);
        break;
    case CollectionMode::PageByPageTables:
        m_ctx.files->setPattern(QStringLiteral("*.txt;*.csv"));
        if (settings.nextPageName().isEmpty()) {
            handleShownPage(mode);
            return;
        }
        loadAddressBox();
        status.setPanel(4, info.statusName);
        break;
    case CollectionMode::BatchImages:
        if (!urls.isEmpty()) {
            takeCurrentEntry();
        }
        m_ctx.files->setPattern(QStringLiteral("*.jpg;*.bmp;*.jpeg;*.png;*.gif;*.pic"));
        loadAddressBox();
        status.setPanel(4, info.statusName);
        status.setProgressVisible(false);
        break;
    case CollectionMode::FileDownload:
        m_ctx.files->setPattern(QStringLiteral("*.*"));
        status.setPanel(4, info.statusName);
        // The walk runs on from the event loop and hides the progress bar when it ends.
        if (ModeRunner *runner = m_runners[size_t(mode)].get()) {
            runner->start(*this);
        } else {
            status.setProgressVisible(false);
        }
        break;
    }
}

void CollectionDriver::PauseCollection()
{
    m_watchdog.stop();
    m_delay.stop();
    setRunning(false);
    m_ctx.status->setProgressVisible(false);
    m_ctx.status->setPanel(1, QString());
    m_ctx.status->setPanel(2, QString());
}

void CollectionDriver::DispatchPage(bool topLevel)
{
    common::WebView *web = m_ctx.web;
    if (!web || web->location() == QLatin1String("about:blank")) {
        return;
    }
    if (!topLevel && m_pageFresh) {
        m_docReady = true;
    }
    PageHandler *handler = m_handlers[size_t(m_ctx.job->mode)].get();
    const bool early = !m_ctx.settings->waitFullLoad() || (handler && handler->handlesAtDocumentReady());
    const bool counts = early || (topLevel && !web->isBusy());
    if (!counts || !m_ctx.job->running) {
        return;
    }
    // The browser reports a page more than once (document ready, then the full load); the
    // handler works on the whole page, so it runs once per load.
    if (!m_pageFresh || !handler) {
        return;
    }
    m_pageFresh = false;
    m_watchdog.stop();
    runHandler(handler);
}

void CollectionDriver::handleShownPage(CollectionMode mode)
{
    if (PageHandler *handler = m_handlers[size_t(mode)].get()) {
        runHandler(handler);
    }
}

void CollectionDriver::runHandler(PageHandler *handler)
{
    QPointer<CollectionDriver> self(this);
    handler->preparePage(*this, [self, handler] {
        if (self) {
            self->readPage(handler);
        }
    });
}

common::CaptureSpec CollectionDriver::readSpec(PageHandler *handler, bool failed) const
{
    common::CaptureSpec spec = handler->captureSpec(m_ctx);
    // An error page is read whole: it may be a verification page.
    if (failed || policy().settleLimitSec > 0) {
        spec.bodyText = true;
    }
    return spec;
}

PageHandler *CollectionDriver::earlyReader() const
{
    // The engine reports the end of a load a few milliseconds after the page's load event;
    // the page, whole by then, is read meanwhile. A page read at document ready, or readied
    // first by its handler, is not.
    PageHandler *handler = m_handlers[size_t(m_ctx.job->mode)].get();
    const bool early = m_ctx.job->running && handler && m_ctx.settings->waitFullLoad()
        && !handler->handlesAtDocumentReady();
    return early ? handler : nullptr;
}

std::optional<common::CaptureSpec> CollectionDriver::loadReading() const
{
    // What readEarly will ask for when the page loads well; the view reads it ahead.
    PageHandler *handler = earlyReader();
    return handler ? std::optional(readSpec(handler, false)) : std::nullopt;
}

void CollectionDriver::readEarly()
{
    PageHandler *handler = earlyReader();
    if (!handler || !m_pageFresh || m_early) {
        return;
    }
    auto early = std::make_shared<EarlyRead>();
    early->spec = readSpec(handler, !m_ctx.web->lastLoadError().isEmpty());
    m_early = early;
    m_ctx.web->capture(early->spec, [early](const common::PageSnapshot &page) { early->arrive(page); });
}

void CollectionDriver::readPage(PageHandler *handler)
{
    const common::CaptureSpec spec = readSpec(handler, !m_ctx.web->lastLoadError().isEmpty());
    // The early reading serves when the load succeeded and the handler still reads the same.
    const std::shared_ptr<EarlyRead> early = std::exchange(m_early, nullptr);
    const bool useEarly = early && !loadFailed() && early->spec == spec;
    common::SettleOptions settle;
    // A page that failed to load is read once as it stands: it is no chapter, and waiting for
    // its text to settle would only hold up the retry.
    settle.limitMs = loadFailed() ? 0 : policy().settleLimitSec * 1000;
    const CollectorContext &ctx = m_ctx;
    common::SettleCheck check;
    check.waits = [handler, &ctx](const common::PageSnapshot &page) { return handler->pageUnsettled(page, ctx); };
    check.notice = [handler, &ctx](const common::PageSnapshot &page) { return handler->pageShowsNotice(page, ctx); };
    auto done = [this, handler](const common::PageSnapshot &page, bool unsettled) {
        onPageRead(handler, page, unsettled && handler->noticeFailsPage());
    };
    if (useEarly) {
        common::captureSettled(*m_ctx.web, spec, settle, check, this, done,
                               [early](common::WebView::CaptureDone read) { early->take(std::move(read)); });
    } else {
        common::captureSettled(*m_ctx.web, spec, settle, check, this, done);
    }
}

void CollectionDriver::onPageRead(PageHandler *handler, const common::PageSnapshot &page, bool unsettled)
{
    const int status = m_ctx.web->lastHttpStatus();
    if (!page.valid) {
        // No document or no answer from it: nothing of the page may count as collected.
        failPage(QStringLiteral("网页内容未能读取"), true);
    } else if (looksLikeChallenge(status, page.bodyText)) {
        pauseForChallenge();
    } else if (loadFailed()) {
        failPage(failureReason(status, m_ctx.web->lastLoadError(), false), isRetryableStatus(status));
    } else if (unsettled) {
        failPage(QStringLiteral("网页内容一直未加载完成"), false);
    } else {
        handler->handlePage(page, *this);
    }
    Q_EMIT pageHandled();
}

bool CollectionDriver::loadFailed() const
{
    // (Our own stop of a page whose document was there is no failure of the page.)
    return !m_ctx.web->lastLoadError().isEmpty() && !(m_stoppedEarly && m_ctx.web->lastHttpStatus() < 400);
}

const FetchPolicy &CollectionDriver::policy() const
{
    static const FetchPolicy defaults;
    return m_ctx.policy ? *m_ctx.policy : defaults;
}

void CollectionDriver::failPage(const QString &reason, bool retryable, int retryAfterSec)
{
    m_watchdog.stop();
    m_pageFresh = false;
    if (!isRunning()) {
        return; // paused meanwhile: the entry stays current and unchecked for the next start
    }
    if (retryable && m_attempt < policy().retries && !m_loadUrl.isEmpty()) {
        ++m_attempt;
        const int pause = policy().backoffMs(m_attempt, retryAfterSec);
        m_ctx.status->setPanel(3, QStringLiteral("%1，%2 秒后第 %3 次重试：%4")
                                      .arg(reason)
                                      .arg(pause / 1000.0, 0, 'f', 1)
                                      .arg(m_attempt)
                                      .arg(m_loadUrl));
        m_delay.start(pause);
        Q_EMIT attemptScheduled(pause);
        return;
    }
    m_ctx.status->setPanel(3, QStringLiteral("%1：%2").arg(reason, m_loadUrl));
    if (PageHandler *handler = m_handlers[size_t(m_ctx.job->mode)].get()) {
        handler->pageFailed(reason, *this);
    }
}

void CollectionDriver::onLoadTimeout()
{
    if (!m_pageFresh || !isRunning()) {
        return;
    }
    PageHandler *handler = m_handlers[size_t(m_ctx.job->mode)].get();
    // The document is there and only some part of it hangs (a picture, a script): stop the
    // rest and read what arrived.
    if (m_docReady && handler) {
        m_pageFresh = false;
        m_stoppedEarly = true;
        m_ctx.web->stop();
        runHandler(handler);
        return;
    }
    m_ctx.web->stop();
    failPage(failureReason(0, QString(), true), true);
}

void CollectionDriver::pauseForChallenge()
{
    m_watchdog.stop();
    m_delay.stop();
    m_ctx.job->challengePending = true;
    setRunning(false);
    m_ctx.status->setPanel(3, kChallengeMessage);
    if (m_ctx.prompter && !m_ctx.job->unattended) {
        m_ctx.prompter->info(kChallengeMessage);
    }
}

bool CollectionDriver::ResumeCollection()
{
    CollectionJob &job = *m_ctx.job;
    if (!job.challengePending || isRunning()) {
        return false;
    }
    job.challengePending = false;
    setRunning(true);
    m_ctx.status->setPanel(3, QString());
    load(m_loadUrl);
    return true;
}

void CollectionDriver::markCurrentFailed(const QString &reason)
{
    tasks::UrlList &urls = *m_ctx.urls;
    ++m_ctx.job->failedCount;
    if (urls.hasCurrent()) {
        urls.setFailure(urls.currentIndex(), reason);
    }
}

QString CollectionDriver::withFailureCounts(const QString &message) const
{
    const CollectionJob &job = *m_ctx.job;
    QString added;
    if (job.failedCount > 0) {
        added += QStringLiteral("，%1 个网址采集失败，仍未勾选，可再次采集").arg(job.failedCount);
    }
    if (job.notFoundCount > 0) {
        added += QStringLiteral("，%1 个网页未找到正文").arg(job.notFoundCount);
    }
    if (added.isEmpty()) {
        return message;
    }
    qsizetype end = message.size();
    while (end > 0 && message.at(end - 1).isSpace()) {
        --end;
    }
    return message.left(end) + added + message.mid(end);
}

bool CollectionDriver::moveToNextEntry(bool checkCurrent, bool countPage)
{
    tasks::UrlList &urls = *m_ctx.urls;
    CollectionJob &job = *m_ctx.job;
    if (checkCurrent && urls.hasCurrent()) {
        urls.setChecked(urls.currentIndex(), true);
    }
    int i = urls.currentIndex();
    m_ctx.status->setProgressValue(qMax(i, 0));
    while (true) {
        ++i;
        if (i >= urls.count()) {
            return false;
        }
        urls.setCurrentIndex(i);
        if (urls.isChecked(i)) {
            continue;
        }
        m_ctx.settings->setStartAddress(urls.url(i));
        if (countPage) {
            ++job.pageCount;
            showCounters();
        }
        if (job.running) {
            loadAddressBox();
        }
        return true;
    }
}

void CollectionDriver::AdvanceToNextEntry(bool checkCurrent)
{
    if (moveToNextEntry(checkCurrent)) {
        return;
    }
    EndCollection(endMessage(m_ctx.urls->count()));
    m_ctx.status->setProgressVisible(false);
    m_ctx.status->setPanel(1, QString());
    m_ctx.status->setPanel(2, QString());
}

void CollectionDriver::EndCollection(const QString &message)
{
    m_watchdog.stop();
    m_delay.stop();
    if (m_ctx.prompter) {
        m_ctx.prompter->info(withFailureCounts(message));
    }
    setRunning(false);
}

void CollectionDriver::load(const QString &url)
{
    if (url.isEmpty() || !m_ctx.web) {
        return;
    }
    m_loadUrl = url;
    m_attempt = 0;
    m_delay.stop();
    // Requests to the same host keep the polite pause between them.
    const QString host = QUrl(url).host();
    int pause = 0;
    if (isRunning() && host == m_lastHost && m_sinceLastLoad.isValid() && m_ctx.random) {
        pause = policy().politePauseMs(*m_ctx.random) - int(m_sinceLastLoad.elapsed());
    }
    m_lastHost = host;
    if (pause > 0) {
        m_pageFresh = false;
        m_delay.start(pause);
        Q_EMIT attemptScheduled(pause);
        return;
    }
    startLoad();
}

void CollectionDriver::startLoad()
{
    m_pageFresh = true;
    m_early.reset();
    m_docReady = false;
    m_stoppedEarly = false;
    m_sinceLastLoad.start();
    if (policy().pageTimeoutSec > 0) {
        m_watchdog.start(policy().pageTimeoutMs());
    } else {
        m_watchdog.stop();
    }
    Q_EMIT attemptScheduled(0);
    m_ctx.web->setLoadReading(loadReading());
    m_ctx.web->navigate(m_loadUrl);
}

} // namespace quillmoss::engine
