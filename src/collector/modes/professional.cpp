#include "collector/modes/professional.h"

#include "collector/engine/saving.h"
#include "common/ansi_file.h"
#include "common/collection_record.h"
#include "common/extract/main_text.h"
#include "common/markers.h"
#include "common/text_tools.h"

#include <QTimer>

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
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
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
}

QString ProfessionalRunner::endMessage(int saved, int failed)
{
    QString msg = QStringLiteral(" 文章采集结束,共采集成功 %1 篇文章!    ").arg(saved);
    if (failed > 0) {
        msg += QStringLiteral("\r\n %1 篇网页未能下载或保存,仍未勾选,可再次采集。    ").arg(failed);
    }
    return msg;
}

bool ProfessionalRunner::jobIsOurs() const
{
    return m_driver && m_driver->job().running && m_driver->job().mode == CollectionMode::ProfessionalArticles;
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
    // A fetch still under way from before a pause carries on into the new walk.
    if (!m_walking) {
        scheduleStep();
    }
}

void ProfessionalRunner::scheduleStep()
{
    m_walking = true;
    QTimer::singleShot(0, this, &ProfessionalRunner::step);
}

void ProfessionalRunner::step()
{
    if (!jobIsOurs()) {
        m_walking = false;
        Q_EMIT walkStopped(false);
        return;
    }
    tasks::UrlList &urls = *m_driver->context().urls;
    if (urls.isEmpty()) {
        m_walking = false;
        Q_EMIT walkStopped(false);
        return;
    }
    if (!urls.hasCurrent()) {
        urls.setCurrentIndex(0);
    }
    const int index = urls.currentIndex();
    const QString url = urls.url(index);
    m_inFlight = true;
    fetchPage(*m_http, url, m_timeouts, this,
              [this, index, url](const FetchedPage &page) { onFetched(index, url, page); });
}

void ProfessionalRunner::onFetched(int index, const QString &url, const FetchedPage &page)
{
    m_inFlight = false;
    if (!m_driver) {
        m_walking = false;
        return;
    }
    engine::CollectorContext &ctx = m_driver->context();
    tasks::UrlList &urls = *ctx.urls;

    QString written;
    if (page.ok()) {
        const engine::CollectionSettings &s = *ctx.settings;
        const QString text = s.autoMainTextCut()
                                 ? common::extract::extractMainText(page.text, url).text
                                 : articleText(page.text, s.textStartMarker(), s.textEndMarker(), page.charset.name);
        // An empty article (nothing fetched, markers not found) must not replace a good file.
        if (!common::trimmed(text).isEmpty()) {
            ctx.editor->setText(text);
            const QString path = ctx.files->saveFolder() + professionalFileName(ctx, page.text, index)
                                 + QStringLiteral(".txt");
            if (common::writeAnsiFile(path, text + QStringLiteral("\r\n"))) {
                written = path;
                common::recordSavedFile(path, engine::recordMode(ctx), url);
            }
            ctx.files->refresh();
        }
    }
    // The entry may have moved while the page was on its way; check the one fetched.
    int done = index;
    if (done >= urls.count() || urls.url(done) != url) {
        done = -1;
        for (int i = 0; i < urls.count(); ++i) {
            if (urls.url(i) == url) {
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
    }
    Q_EMIT entryDone(done, written);

    if (done < 0) {
        done = qMin(index, urls.count()) - 1;
    }
    if (done + 1 < urls.count()) {
        const int next = done + 1;
        urls.setCurrentIndex(next);
        ctx.settings->setStartAddress(urls.url(next));
        ctx.status->setProgressValue(next);
        if (jobIsOurs()) {
            scheduleStep();
            return;
        }
        m_walking = false;
        Q_EMIT walkStopped(false);
        return;
    }
    m_walking = false;
    // Another mode started meanwhile owns the job and its end.
    if (m_driver->job().mode == CollectionMode::ProfessionalArticles) {
        const QString message = endMessage(m_saved, m_failed);
        ctx.status->setProgressVisible(false);
        m_driver->EndCollection(message);
        ctx.status->setProgressVisible(false);
    }
    Q_EMIT walkStopped(true);
}

} // namespace quillmoss::modes
