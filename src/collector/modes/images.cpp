#include "collector/modes/images.h"

#include "collector/modes/media_names.h"
#include "common/download.h"

namespace quillmoss::modes {

Getimg::Getimg(common::HttpClient &http, QObject *parent) : QObject(parent), m_http(http) {}

Getimg::~Getimg()
{
    if (m_current) {
        m_current->abort();
    }
}

common::CaptureSpec Getimg::captureSpec(const engine::CollectorContext &) const
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.images = true;
    spec.links = true;
    return spec;
}

void Getimg::handlePage(const common::PageSnapshot &page, engine::CollectionDriver &driver)
{
    m_driver = &driver;
    // A new job (its counters start at 0) starts a new failure count.
    if (driver.job().pageCount == 0 && m_pages.empty()) {
        m_failed = 0;
    }
    // A page the user opens while the pictures of the last one are still coming waits its turn.
    m_pages.push_back({page, 0});
    if (m_pages.size() == 1 && !m_current) {
        nextImage();
    }
}

void Getimg::nextImage()
{
    engine::CollectorContext &ctx = m_driver->context();
    engine::CollectionSettings &settings = *ctx.settings;
    PageWork &work = m_pages.front();
    const QList<common::ImageInfo> &images = work.page.images;
    while (work.next < images.size()) {
        const common::ImageInfo &img = images[work.next++];
        // Settings are read afresh for every picture: an edit counts from the next one.
        QString src = img.src;
        if (src.startsWith(QLatin1Char('/')) || !src.startsWith(QLatin1String("http"))) {
            const QString address = settings.startAddress();
            const qsizetype k = address.lastIndexOf(QLatin1Char('/'));
            if (k >= 8) {
                src = address.left(k + 1) + src;
            }
        }
        if (!src.contains(settings.linkFilter())) {
            continue;
        }
        if (img.width < leadingNumber(settings.textStartMarker()) ||
            img.height < leadingNumber(settings.textEndMarker())) {
            continue;
        }
        const QString listed = ctx.editor->text();
        if (listed.contains(src)) {
            continue;
        }
        ctx.editor->setSelection(int(listed.size()), 0);
        ctx.editor->replaceSelection(QStringLiteral("%1  (宽=%2-高=%3)\r\n").arg(src).arg(img.width).arg(img.height));

        const QString name = imageFileName(src, settings.nameStartMarker(), settings.nameEndMarker());
        const QString path = savePathIn(ctx.files->saveFolder(), name);
        if (path.isEmpty()) {
            ++m_failed; // no usable name: listed, not saved
            continue;
        }
        m_current = common::Download::toFile(m_http, src, path, -1, this);
        connect(m_current, &common::Download::finished, this, &Getimg::onImageDone);
        return;
    }
    finishPage();
}

void Getimg::onImageDone(const common::DownloadResult &result)
{
    if (m_current) {
        m_current->deleteLater();
        m_current = nullptr;
    }
    engine::CollectorContext &ctx = m_driver->context();
    if (result.ok) {
        ctx.files->refresh();
        ++m_driver->job().itemCount;
    } else {
        ++m_failed;
    }
    nextImage();
}

void Getimg::endJob(const QString &message)
{
    engine::CollectorContext &ctx = m_driver->context();
    // Idle first, so that no page event is taken as part of the job while the message shows.
    m_driver->PauseCollection();
    if (ctx.prompter) {
        ctx.prompter->info(message);
    }
    ctx.status->setPanel(1, QString());
    ctx.status->setPanel(2, QString());
}

void Getimg::finishPage()
{
    engine::CollectionDriver &driver = *m_driver;
    engine::CollectorContext &ctx = driver.context();
    engine::CollectionJob &job = driver.job();
    tasks::UrlList &urls = *ctx.urls;
    const common::PageSnapshot page = m_pages.front().page;
    m_pages.pop_front();

    ++job.pageCount;
    ctx.status->setPanel(1, QStringLiteral("采集网页数:%1").arg(job.pageCount));
    ctx.status->setPanel(2, QStringLiteral("采集图片数:%1").arg(job.itemCount));
    if (m_failed > 0) {
        ctx.status->setPanel(3, QStringLiteral("%1个图片未能保存").arg(m_failed));
    }

    const QString nextName = ctx.settings->nextPageName();
    if (!urls.isEmpty()) {
        int i = urls.currentIndex();
        if (urls.hasCurrent()) {
            urls.setChecked(i, true);
        }
        ctx.status->setProgressValue(qMax(i, 0));
        while (true) {
            ++i;
            if (i >= urls.count()) {
                endJob(QStringLiteral("信息采集结束，共采集了%1个网页上的%2个图片!     ")
                           .arg(job.pageCount)
                           .arg(job.itemCount));
                break;
            }
            urls.setCurrentIndex(i);
            if (urls.isChecked(i)) {
                continue;
            }
            ctx.settings->setStartAddress(urls.url(i));
            if (job.running) {
                driver.loadAddressBox();
            }
            break;
        }
    } else if (!nextName.isEmpty()) {
        job.nextPageFound = false;
        for (const common::LinkInfo &link : page.links) {
            if (link.innerText.contains(nextName) || link.innerHTML.contains(nextName)) {
                job.nextPageUrl = link.href;
                job.nextPageFound = true;
                break;
            }
        }
        if (job.nextPageFound) {
            ctx.settings->setStartAddress(job.nextPageUrl);
            if (job.running) {
                driver.loadAddressBox();
            }
        } else {
            endJob(QStringLiteral("图片采集结束，共采集了%1个网页上的%2个图片!     ")
                       .arg(job.pageCount)
                       .arg(job.itemCount));
        }
    } else {
        ctx.status->setPanel(3, QStringLiteral("当前图片采集模式结束与否需用户自己判断，结束后请点击暂停命令按钮"));
    }
    Q_EMIT pageDone();
    if (!m_pages.empty()) {
        nextImage();
    }
}

} // namespace quillmoss::modes
