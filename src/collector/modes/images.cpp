#include "collector/modes/images.h"

#include "collector/modes/media_names.h"
#include "common/media/image_size.h"
#include "common/net/download.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace quillmoss::modes {

namespace {

// The longest a picture may take, its retries included, when the page time-out is off.
constexpr int kPictureLimitMs = 60000;

} // namespace

Getimg::Getimg(common::HttpClient &http, QObject *parent) : QObject(parent), m_http(http)
{
    m_pictureTimer.setSingleShot(true);
    connect(&m_pictureTimer, &QTimer::timeout, this, &Getimg::onPictureTimeout);
}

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

namespace {

// One scroll step of most of a window; "end" once the bottom is reached or nothing moves.
const QString kScrollStep = QStringLiteral(
    "(function(){var e=document.scrollingElement||document.documentElement;if(!e)return 'end';"
    "var before=e.scrollTop;window.scrollBy(0,Math.max(200,Math.floor((window.innerHeight||400)*0.8)));"
    "return (e.scrollTop===before||e.scrollTop+(window.innerHeight||0)>=e.scrollHeight-2)?'end':'more';})()");
// How many pictures with an address are still on their way.
const QString kPendingPictures = QStringLiteral(
    "String(Array.prototype.filter.call(document.images,function(i){return !i.complete&&!!(i.currentSrc||i.src);})"
    ".length)");
constexpr int kStepMs = 100;
constexpr int kMaxSteps = 80;
constexpr int kPictureWaitMs = 10000;

struct LazyLoad {
    QPointer<common::WebView> web;
    QPointer<QObject> context;
    std::function<void()> ready;
    int steps = 0;
    int quietCounts = 0; // counts in a row that found no picture on its way
    QElapsedTimer waited;
    int limitMs = kPictureWaitMs;
};

// Evaluates expression in the page, again every intervalMs while more(answer) holds, then
// goes on with then.
void repeatWhile(const std::shared_ptr<LazyLoad> &run, const QString &expression, int intervalMs,
                 const std::function<bool(const QString &)> &more, const std::function<void()> &then)
{
    if (!run->web || !run->context) {
        return;
    }
    run->web->evaluate(expression, [=](const QString &answer) {
        if (!run->context) {
            return;
        }
        if (!more(answer)) {
            then();
            return;
        }
        QTimer::singleShot(intervalMs, run->context, [=] { repeatWhile(run, expression, intervalMs, more, then); });
    });
}

// Scrolls to the end in steps, then waits for the pictures that started loading.
void loadLazyPictures(const std::shared_ptr<LazyLoad> &run)
{
    repeatWhile(
        run, kScrollStep, kStepMs,
        [run](const QString &state) { return state == QLatin1String("more") && ++run->steps < kMaxSteps; },
        [run] {
            run->waited.start();
            if (!run->context) {
                return;
            }
            // The loaders that the last step brought into view run with the page's next
            // frames: wait a step before counting, and until two counts in a row find no
            // picture on its way.
            QTimer::singleShot(kStepMs, run->context, [run] {
                repeatWhile(
                    run, kPendingPictures, 2 * kStepMs,
                    [run](const QString &pending) {
                        run->quietCounts = pending.toInt() > 0 ? 0 : run->quietCounts + 1;
                        return run->quietCounts < 2 && run->waited.elapsed() < run->limitMs;
                    },
                    run->ready);
            });
        });
}

} // namespace

void Getimg::preparePage(engine::CollectionDriver &driver, std::function<void()> ready)
{
    auto run = std::make_shared<LazyLoad>();
    run->web = driver.context().web;
    run->context = this;
    run->ready = std::move(ready);
    const int timeout = driver.policy().pageTimeoutMs();
    if (timeout > 0) {
        run->limitMs = qMin(run->limitMs, timeout);
    }
    if (!run->web) {
        run->ready();
        return;
    }
    loadLazyPictures(run);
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
        QString src = img.address.isEmpty() ? img.src : img.address;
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
        // The picture's own size when it is known. A lazy picture whose real one is not shown
        // yet has only its placeholder's size: its size is read from its bytes instead.
        m_minWidth = leadingNumber(settings.textStartMarker());
        m_minHeight = leadingNumber(settings.textEndMarker());
        const bool sizeFromBytes = !img.address.isEmpty() && img.address != img.src && img.naturalWidth <= 0;
        const int width = img.naturalWidth > 0 ? img.naturalWidth : img.width;
        const int height = img.naturalHeight > 0 ? img.naturalHeight : img.height;
        if (!sizeFromBytes && (width < m_minWidth || height < m_minHeight)) {
            continue;
        }
        if (ctx.editor->text().contains(src)) {
            continue;
        }
        const QString name = imageFileName(src, settings.nameStartMarker(), settings.nameEndMarker());
        const QString path = savePathIn(ctx.files->saveFolder(), name);
        if (path.isEmpty()) {
            listPicture(src, width, height);
            ++m_failed; // no usable name: listed, not saved
            continue;
        }
        if (!sizeFromBytes) {
            listPicture(src, width, height);
        }
        m_src = src;
        m_path = path;
        m_sizeFromBytes = sizeFromBytes;
        m_attempt = 0;
        ++m_picture;
        const int limit = m_driver->policy().pageTimeoutMs();
        m_pictureTimer.start(limit > 0 ? limit : kPictureLimitMs);
        startDownload();
        return;
    }
    finishPage();
}

void Getimg::listPicture(const QString &src, int width, int height)
{
    engine::EditorBuffer &editor = *m_driver->context().editor;
    editor.setSelection(int(editor.text().size()), 0);
    editor.replaceSelection(QStringLiteral("%1  (宽=%2-高=%3)\r\n").arg(src).arg(width).arg(height));
}

void Getimg::startDownload()
{
    m_current = m_sizeFromBytes ? common::Download::toMemory(m_http, m_src, -1, this)
                                : common::Download::toFile(m_http, m_src, m_path, -1, this);
    connect(m_current, &common::Download::finished, this, &Getimg::onImageDone);
}

void Getimg::onImageDone(const common::DownloadResult &result)
{
    QByteArray bytes;
    if (m_current) {
        bytes = m_current->bytes();
        m_current->deleteLater();
        m_current = nullptr;
    }
    engine::CollectorContext &ctx = m_driver->context();
    const engine::FetchPolicy &policy = m_driver->policy();
    if (!result.ok && engine::isRetryableStatus(result.status) && m_attempt < policy.retries) {
        ++m_attempt;
        const int picture = m_picture;
        QTimer::singleShot(policy.backoffMs(m_attempt, result.retryAfterSec), this, [this, picture] {
            // (The picture's time may have run out during the pause.)
            if (m_picture == picture) {
                startDownload();
            }
        });
        return;
    }
    m_pictureTimer.stop();
    bool saved = result.ok;
    if (saved && m_sizeFromBytes) {
        const common::ImageSize size = common::ReadImageSize(QByteArrayView(bytes));
        if (size.width < m_minWidth || size.height < m_minHeight) {
            nextImage(); // smaller than asked for: not taken
            return;
        }
        listPicture(m_src, size.width, size.height);
        saved = common::SaveBytes(bytes, m_path);
    }
    if (saved) {
        ctx.files->refresh();
        ++m_driver->job().itemCount;
    } else {
        ++m_failed;
    }
    nextImage();
}

void Getimg::onPictureTimeout()
{
    if (m_current) {
        m_current->abort();
        m_current->deleteLater();
        m_current = nullptr;
    }
    ++m_picture; // a retry still waiting goes nowhere
    ++m_failed;
    nextImage();
}

void Getimg::endJob(const QString &message)
{
    engine::CollectorContext &ctx = m_driver->context();
    const QString shown = m_driver->withFailureCounts(message);
    // Idle first, so that no page event is taken as part of the job while the message shows.
    m_driver->PauseCollection();
    if (ctx.prompter) {
        ctx.prompter->info(shown);
    }
    ctx.status->setPanel(1, QString());
    ctx.status->setPanel(2, QString());
}

void Getimg::nextEntry(bool checkCurrent)
{
    // Pages are counted as their pictures are done, not as they are loaded.
    if (!m_driver->moveToNextEntry(checkCurrent, false)) {
        const engine::CollectionJob &job = m_driver->job();
        endJob(QStringLiteral("信息采集结束，共采集了%1个网页上的%2个图片!     ").arg(job.pageCount).arg(job.itemCount));
    }
}

void Getimg::pageFailed(const QString &reason, engine::CollectionDriver &driver)
{
    m_driver = &driver;
    engine::CollectorContext &ctx = driver.context();
    if (!ctx.urls->isEmpty()) {
        driver.markCurrentFailed(reason);
        nextEntry(false);
    } else if (!ctx.settings->nextPageName().isEmpty()) {
        ++driver.job().failedCount;
        endJob(QStringLiteral("图片采集结束，共采集了%1个网页上的%2个图片!     ")
                   .arg(driver.job().pageCount)
                   .arg(driver.job().itemCount));
    } else {
        ++driver.job().failedCount; // the user leads this walk and sees the reason in panel 3
    }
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
        nextEntry(true);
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
