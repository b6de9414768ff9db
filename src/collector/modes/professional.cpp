#include "collector/modes/professional.h"

#include "collector/engine/saving.h"
#include "common/app/collection_record.h"
#include "common/extract/main_text.h"
#include "common/text/ansi_file.h"
#include "common/text/markers.h"
#include "common/text/text_tools.h"

#include <QTimer>
#include <QUrl>

namespace quillmoss::modes {

using engine::CollectionMode;
using engine::NamingRule;

QString articleText(const QString &page, const QString &textStart, const QString &textEnd, const QString &charsetName)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = common::FindStrMulti(page, textStart, textEnd, QString());
    text.replace(QStringLiteral("<br>"), crlf);
    text.replace(QStringLiteral("</p>"), crlf);
    // A "<" without a closing ">" leaves the text as it was.
    if (auto stripped = common::DelBetween(text, QStringLiteral("<"), QStringLiteral(">"), QString())) {
        text = *stripped;
    }
    if (text.contains(u'&')) { // most articles have no entity at all: four searches saved
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    }
    if (charsetName.toLower().contains(QStringLiteral("asc"))) {
        text = ascii2gbk(text);
    }
    return text;
}

QString professionalFileName(const engine::CollectorContext &ctx, const QString &page, int index)
{
    const engine::CollectionSettings &s = *ctx.settings;
    QString source;
    switch (s.namingRule()) {
    case NamingRule::BySerial:
        return QString::number(index + 1);
    case NamingRule::ByUrl:
        source = (ctx.urls && index >= 0 && index < ctx.urls->count()) ? ctx.urls->url(index) : s.startAddress();
        break;
    case NamingRule::ByTitle:
        source = common::FindStrMulti(page, QStringLiteral("<title>"), QStringLiteral("</title>"), QString());
        break;
    case NamingRule::ByBodyText:
        source = page;
        break;
    }
    return engine::fileNameFromSource(ctx, source);
}

ProfessionalRunner::ProfessionalRunner(common::HttpClient *http, QObject *parent)
    : QObject(parent), m_http(http ? http : new common::HttpClient(this))
{
    m_clock.start();
    m_writer.setMaxThreadCount(1);
    m_writer.setObjectName(QStringLiteral("professional writer"));
}

ProfessionalRunner::~ProfessionalRunner()
{
    // A file under way is finished: no file is left half written, no task outlives the runner.
    m_writer.waitForDone();
}

QString ProfessionalRunner::endMessage(int saved)
{
    return QStringLiteral(" 文章采集结束,共采集成功 %1 篇文章!    ").arg(saved);
}

bool ProfessionalRunner::jobIsOurs() const
{
    return m_driver && m_driver->job().running && m_driver->job().mode == CollectionMode::ProfessionalArticles;
}

const engine::FetchPolicy &ProfessionalRunner::policy() const
{
    static const engine::FetchPolicy defaults;
    return m_driver ? m_driver->policy() : defaults;
}

void ProfessionalRunner::start(engine::CollectionDriver &driver)
{
    m_driver = &driver;
    m_saved = 0;
    m_failed = 0;
    engine::CollectorContext &ctx = driver.context();
    if (!ctx.urls || ctx.urls->isEmpty()) {
        return; // nothing to walk: the job stays started until the execute button is pressed
    }
    if (!ctx.urls->hasCurrent()) {
        ctx.urls->setCurrentIndex(0);
    }
    ctx.settings->setStartAddress(ctx.urls->url(ctx.urls->currentIndex()));
    // Fetches still under way from before a pause carry on into the new walk.
    if (!m_walking) {
        m_window.clear();
        m_nextIndex = ctx.urls->currentIndex();
    }
    // A walk started on an entry not yet collected leaves the collected ones alone; one started
    // on a checked entry is asked to collect everything from there again.
    m_skipChecked = !ctx.urls->isChecked(ctx.urls->currentIndex());
    m_walking = true;
    QTimer::singleShot(0, this, &ProfessionalRunner::fill);
}

void ProfessionalRunner::fill()
{
    if (!m_driver) {
        m_walking = false;
        return;
    }
    tasks::UrlList &urls = *m_driver->context().urls;
    const int perHost = policy().normalized().parallelPerHost;
    // Pages that arrive ahead of a slow one wait in memory; this bounds how many.
    const size_t window = size_t(perHost) * 4;
    // Written entries wait for the disk: they count too, so that a slow disk holds the fetches.
    while (jobIsOurs() && m_nextIndex < urls.count() && m_window.size() < window
           && m_window.size() + m_saving.size() < window + 16) {
        if (m_skipChecked && urls.isChecked(m_nextIndex)) {
            ++m_nextIndex;
            continue;
        }
        auto slot = std::make_shared<Slot>();
        slot->index = m_nextIndex;
        slot->url = urls.url(m_nextIndex);
        slot->host = QUrl(slot->url).host();
        int busy = 0;
        for (const SlotPtr &s : m_window) {
            busy += (!s->done && s->host == slot->host) ? 1 : 0;
        }
        if (busy >= perHost) {
            break;
        }
        ++m_nextIndex;
        m_window.push_back(slot);
        launch(slot, 0);
    }
    if (m_window.empty() && m_saving.empty()) {
        stopWalk(jobIsOurs() && m_nextIndex >= urls.count());
    }
}

void ProfessionalRunner::launch(const SlotPtr &slot, int delayMs)
{
    // Requests to one host keep the polite pause between their starts.
    const qint64 now = m_clock.elapsed();
    const qint64 at = qMax(now + delayMs, m_hostFree.value(slot->host, 0));
    const int pause = m_driver && m_driver->context().random ? policy().politePauseMs(*m_driver->context().random) : 0;
    m_hostFree.insert(slot->host, at + pause);
    Q_EMIT attemptScheduled(int(at - now));
    auto fetch = [this, slot] {
        m_http->get(pageRequest(slot->url, m_timeouts), this,
                    [this, slot](const common::HttpResult &answer) { onFetched(slot, answer); });
    };
    if (at <= now) {
        fetch(); // on its way at once: the network works while the last page is cut and saved
    } else {
        QTimer::singleShot(int(at - now), this, fetch);
    }
}

void ProfessionalRunner::onFetched(const SlotPtr &slot, const common::HttpResult &answer)
{
    const common::HttpResult &r = answer;
    if (!r.ok() && engine::isRetryableStatus(r.status) && slot->attempt < policy().retries && m_driver) {
        ++slot->attempt;
        const int backoff = policy().backoffMs(slot->attempt, r.retryAfterSec);
        m_driver->context().status->setPanel(3, QStringLiteral("%1，%2 秒后第 %3 次重试：%4")
                                                    .arg(engine::failureReason(r.status, r.error, r.timedOut))
                                                    .arg(backoff / 1000.0, 0, 'f', 1)
                                                    .arg(slot->attempt)
                                                    .arg(slot->url));
        launch(slot, backoff);
        return;
    }
    slot->done = true;
    slot->answer = answer;
    fill(); // the next request first, so that it is under way while this page is decoded and cut
    commitReady();
    fill();
}

void ProfessionalRunner::commitReady()
{
    while (!m_window.empty() && m_window.front()->done && m_driver) {
        const SlotPtr slot = m_window.front();
        m_window.pop_front();
        save(slot);
    }
    finishSaved();
}

void ProfessionalRunner::save(const SlotPtr &slot)
{
    engine::CollectorContext &ctx = m_driver->context();
    m_saving.push_back(slot);
    slot->page = decodeFetched(std::exchange(slot->answer, {}));
    FetchedPage &page = slot->page;
    if (!page.ok()) {
        return;
    }
    const engine::CollectionSettings &s = *ctx.settings;
    QString text = s.autoMainTextCut()
                       ? common::extract::extractMainText(page.text, slot->url).text
                       : articleText(page.text, s.textStartMarker(), s.textEndMarker(), page.charset.name);
    // An empty article (nothing found to keep) must not replace a good file.
    slot->noText = engine::isBlankText(text);
    if (slot->noText) {
        return;
    }
    ctx.editor->setText(text);
    const QString folder = ctx.files->saveFolder();
    const QString name = professionalFileName(ctx, page.text, slot->index);
    const QString mode = engine::recordMode(ctx);
    const QString url = slot->url;
    page.text.clear(); // the page is done with; only its text waits for the disk
    slot->saving = true;
    m_writer.start([this, slot, folder, name, mode, url, text = std::move(text)] {
        // The entry's own earlier file is replaced; any other file stays as it is. Earlier
        // entries' files and record lines are in place by now: one thread writes them in order.
        const QString path = engine::chapterFilePath(folder, url, name);
        const QByteArray bytes = common::toAnsi(text + QStringLiteral("\r\n"));
        QString written;
        // A run writes an entry after the other: waiting for the disk after each file cost
        // more than everything else an entry does; the rename still keeps any file whole, and
        // the run's end waits for the disk once.
        if (common::writeFileAtomic(path, bytes, common::WriteMode::Batch)) {
            written = path;
            common::recordSavedBytes(path, bytes, mode, url);
        }
        QMetaObject::invokeMethod(this, [this, slot, written] { onSaved(slot, written); }, Qt::QueuedConnection);
    });
}

void ProfessionalRunner::onSaved(const SlotPtr &slot, const QString &written)
{
    slot->saving = false;
    slot->written = written;
    if (m_driver) {
        if (written.isEmpty()) {
            m_driver->context().files->refresh();
        } else {
            m_driver->context().files->fileSaved(written);
        }
    }
    finishSaved();
    fill();
}

void ProfessionalRunner::finishSaved()
{
    while (!m_saving.empty() && !m_saving.front()->saving && m_driver) {
        const SlotPtr slot = m_saving.front();
        m_saving.pop_front();
        commit(*slot);
    }
}

void ProfessionalRunner::commit(const Slot &slot)
{
    engine::CollectorContext &ctx = m_driver->context();
    engine::CollectionJob &job = m_driver->job();
    tasks::UrlList &urls = *ctx.urls;
    const FetchedPage &page = slot.page;
    const QString &written = slot.written;
    const bool noText = slot.noText;
    // The list may have been edited while the page was on its way; mark the entry fetched.
    int done = slot.index;
    if (done >= urls.count() || urls.url(done) != slot.url) {
        done = -1;
        for (int i = 0; i < urls.count(); ++i) {
            if (urls.url(i) == slot.url) {
                done = i;
                break;
            }
        }
    }
    if (!written.isEmpty()) {
        ++m_saved;
        if (done >= 0) {
            urls.setChecked(done, true);
        }
    } else {
        ++m_failed;
        if (!page.ok()) {
            ++job.failedCount;
            if (done >= 0) {
                urls.setFailure(done, engine::failureReason(page.result.status, page.result.error,
                                                            page.result.timedOut));
            }
        } else if (noText) {
            ++job.notFoundCount;
            if (done >= 0) {
                urls.setFailure(done, engine::kNoTextReason);
            }
        } else {
            ++job.failedCount; // fetched, but the file could not be written
            if (done >= 0) {
                urls.setFailure(done, engine::kNotSavedReason);
            }
        }
    }
    Q_EMIT entryDone(done, written);

    if (done < 0) {
        done = qMin(slot.index, urls.count()) - 1;
    }
    int next = done + 1;
    while (m_skipChecked && next < urls.count() && urls.isChecked(next)) {
        ++next; // a pause then starts again on the next entry to collect
    }
    if (next < urls.count()) {
        urls.setCurrentIndex(next);
        ctx.settings->setStartAddress(urls.url(next));
        ctx.status->setProgressValue(next);
    }
}

void ProfessionalRunner::stopWalk(bool finished)
{
    m_walking = false;
    if (!finished) {
        Q_EMIT walkStopped(false);
        return;
    }
    engine::CollectorContext &ctx = m_driver->context();
    // Another mode started meanwhile owns the job and its end.
    if (m_driver->job().mode == CollectionMode::ProfessionalArticles) {
        ctx.status->setProgressVisible(false);
        m_driver->EndCollection(endMessage(m_saved));
        ctx.status->setProgressVisible(false);
    }
    Q_EMIT walkStopped(true);
}

} // namespace quillmoss::modes
