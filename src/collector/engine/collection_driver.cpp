#include "collector/engine/collection_driver.h"

#include <QPointer>

namespace quillmoss::engine {

namespace {

const QString kTextPattern = QStringLiteral("*.txt");

QString endMessage(int entries)
{
    return QStringLiteral("信息采集结束，共采集到信息：%1条    ").arg(entries);
}

} // namespace

CollectionDriver::CollectionDriver(const CollectorContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    if (m_ctx.web) {
        // A page the user opens by hand during a job is a page of the job too.
        connect(m_ctx.web, &common::WebView::downloadBegin, this, [this] { m_pageFresh = true; });
        connect(m_ctx.web, &common::WebView::documentComplete, this,
                [this](bool topLevel, const QString &) { DispatchPage(topLevel); });
    }
}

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
    m_ctx.job->running = running;
    Q_EMIT runningChanged(running);
}

void CollectionDriver::showCounters()
{
    m_ctx.status->setPanel(1, QStringLiteral("采集网页数:%1").arg(m_ctx.job->pageCount));
    m_ctx.status->setPanel(2, QStringLiteral("采集链接数:%1").arg(m_ctx.job->itemCount));
}

void CollectionDriver::StartCollection(CollectionMode mode)
{
    CollectionJob &job = *m_ctx.job;
    tasks::UrlList &urls = *m_ctx.urls;
    StatusSink &status = *m_ctx.status;
    CollectionSettings &settings = *m_ctx.settings;

    job.mode = mode;
    setRunning(true);
    job.pageCount = 0;
    job.itemCount = 0;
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
        if (ModeRunner *runner = m_runners[size_t(mode)].get()) {
            runner->start(*this);
        }
        status.setProgressVisible(false);
        status.setPanel(4, info.statusName);
        break;
    }
}

void CollectionDriver::PauseCollection()
{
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
    const bool counts = !m_ctx.settings->waitFullLoad() || (topLevel && !web->isBusy());
    if (!counts || !m_ctx.job->running) {
        return;
    }
    // The browser reports a page more than once (document ready, then the full load); the
    // handler works on the whole page, so it runs once per load.
    if (!m_pageFresh) {
        return;
    }
    PageHandler *handler = m_handlers[size_t(m_ctx.job->mode)].get();
    if (!handler) {
        return;
    }
    m_pageFresh = false;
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
    m_ctx.web->capture(handler->captureSpec(m_ctx), [self, handler](const common::PageSnapshot &page) {
        if (!self) {
            return;
        }
        handler->handlePage(page, *self);
        Q_EMIT self->pageHandled();
    });
}

void CollectionDriver::AdvanceToNextEntry()
{
    tasks::UrlList &urls = *m_ctx.urls;
    CollectionJob &job = *m_ctx.job;
    if (urls.hasCurrent()) {
        urls.setChecked(urls.currentIndex(), true);
    }
    int i = urls.currentIndex();
    m_ctx.status->setProgressValue(qMax(i, 0));
    while (true) {
        ++i;
        if (i >= urls.count()) {
            EndCollection(endMessage(urls.count()));
            m_ctx.status->setProgressVisible(false);
            m_ctx.status->setPanel(1, QString());
            m_ctx.status->setPanel(2, QString());
            return;
        }
        urls.setCurrentIndex(i);
        if (urls.isChecked(i)) {
            continue;
        }
        m_ctx.settings->setStartAddress(urls.url(i));
        ++job.pageCount;
        showCounters();
        if (job.running) {
            loadAddressBox();
        }
        return;
    }
}

void CollectionDriver::EndCollection(const QString &message)
{
    if (m_ctx.prompter) {
        m_ctx.prompter->info(message);
    }
    setRunning(false);
}

void CollectionDriver::load(const QString &url)
{
    if (url.isEmpty() || !m_ctx.web) {
        return;
    }
    m_pageFresh = true;
    m_ctx.web->navigate(url);
}

} // namespace quillmoss::engine
