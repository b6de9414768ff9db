#include "extractor/core/workflow.h"

#include "common/app/collection_record.h"
#include "common/net/http_client.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"
#include "common/text/file_names.h"
#include "common/text/text_tools.h"
#include "common/web/page_settle.h"
#include "common/web/web_view.h"
#include "extractor/core/file_naming.h"
#include "extractor/core/links.h"
#include "extractor/core/page_source.h"
#include "extractor/core/title.h"
#include "extractor/core/window_port.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace tendril::core {

namespace {

const QString kAboutBlank = QStringLiteral("about:blank");

QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QChar(u'/'))) {
        folder += QChar(u'/');
    }
    return folder;
}

} // namespace

Workflow::Workflow(const Services &services, QObject *parent)
    : QObject(parent), m_s(services), m_extraction(services.view, services.window, &m_state, this)
{
    common::WebView *v = m_s.view;
    connect(v, &common::WebView::documentComplete, this, &Workflow::onDocumentComplete);
    connect(v, &common::WebView::navigateComplete, this, &Workflow::onNavigateComplete);
    connect(v, &common::WebView::downloadBegin, this, &Workflow::onDownloadBegin);
    connect(v, &common::WebView::downloadComplete, this, &Workflow::onDownloadComplete);
    connect(v, &common::WebView::statusTextChanged, this, [this](const QString &t) { m_s.window->setStatusText(t); });
    connect(v, &common::WebView::newWindowRequested, this, [this](const QString &href) {
        if (!href.isEmpty()) {
            m_s.view->navigate(href);
        }
    });
    connect(v, &common::WebView::windowCloseRequested, this, [this] { m_s.view->navigate(kAboutBlank); });
    connect(&m_extraction, &Extraction::finished, this, &Workflow::afterExtraction);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &Workflow::onLoadTimeout);
}

QString Workflow::timeoutMessage(const QString &url)
{
    return QStringLiteral("网页载入超时，已停止：%1    ").arg(url);
}

QString Workflow::saveFailedMessage(const QString &path)
{
    return QStringLiteral("无法保存提取结果：%1    ").arg(path);
}

QString Workflow::notFoundMessage()
{
    return QStringLiteral("   可能你没有设置当前页的下页链接名称或者设置不对，或者是网页已经提取结束了，请检查!    ");
}

QString Workflow::tempFilePath() const { return withSlash(m_s.programFolder) + QStringLiteral("temp.htm"); }

void Workflow::resetWalk()
{
    m_visited.clear();
    m_pageOfPath.clear();
    m_fallbackOfPage.clear();
}

void Workflow::openAddress(const QString &url)
{
    resetWalk();
    m_targetUrl = url;
    OpenPage(url);
}

void Workflow::navigateDirect(const QString &url)
{
    resetWalk();
    m_state.pageTitle.clear();
    m_s.view->navigate(url);
}

void Workflow::OpenPage(const QString &url)
{
    // The fast engine's request keeps the window live while it waits; a click that arrives
    // meanwhile must not start a second, nested fetch.
    if (m_fetching) {
        return;
    }
    m_state.candidateLog.clear();
    m_state.pageTitle.clear();
    m_visited.insert(pageKey(url));
    if (m_s.window->options().standardEngine) {
        m_s.view->navigate(url);
        return;
    }
    const QString text = FetchSource(url);
    // The page is the site's that answered: after a redirect its scripts, cookies and links
    // belong to the final address, never to the one asked for.
    const QString origin = m_fetchedUrl.isEmpty() ? url : m_fetchedUrl;
    if (!m_fetchedUrl.isEmpty()) {
        m_targetUrl = m_fetchedUrl;
    }
    const QString path = tempFilePath();
    // Written as UTF-8 with a byte order mark: the mark outranks any charset the page
    // declares, so the browser reads back exactly the text that was decoded.
    if (!common::writeFileAtomic(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8())) {
        m_s.prompter->info(QStringLiteral("无法写入临时网页文件：") + path);
        return;
    }
    // Shown as the site's own page: its scripts must not run with the local disk's rights.
    m_s.view->showHtml(text, origin, path);
}

void Workflow::SplitBasePath(const QString &url) { m_baseSegments = core::SplitBasePath(url); }

QString Workflow::ResolveLink(const QString &href) const { return core::ResolveLink(href, m_baseSegments); }

QString Workflow::FetchSource(const QString &url)
{
    SplitBasePath(url);
    m_fetchedUrl.clear();
    m_fetching = true;
    const FetchOutcome out = fetchPageSource(*m_s.http, url);
    m_fetching = false;
    if (!out.ok) {
        m_s.prompter->info(QStringLiteral("获取网页源码请求失败！\r\n") + out.error, QStringLiteral("tendril"),
                           common::Prompter::Icon::NoIcon);
        return {};
    }
    // Links resolve against the page that answered.
    if (out.finalUrl != url) {
        SplitBasePath(out.finalUrl);
    }
    m_fetchedUrl = out.finalUrl;
    return out.text;
}

void Workflow::extract() { m_extraction.start(); }

QString Workflow::currentPageKey() const
{
    if (m_s.window->options().standardEngine) {
        return pageKey(m_s.view->location());
    }
    return pageKey(m_targetUrl);
}

QString Workflow::saveName()
{
    // A save may come while the extraction still holds the page's raw title: the name is
    // cleaned here, whatever state the title is in.
    const QString title = common::usableFileName(cleanTitle(m_state.pageTitle));
    if (!title.isEmpty()) {
        return title;
    }
    // A page without a title still gets a file of its own, the same one on a second save.
    const QString page = currentPageKey();
    auto it = m_fallbackOfPage.constFind(page);
    if (it != m_fallbackOfPage.constEnd()) {
        return *it;
    }
    const QString name = fallbackFileName(*m_s.clock, *m_s.random);
    m_fallbackOfPage.insert(page, name);
    return name;
}

QString Workflow::save()
{
    const QString folder = withSlash(m_s.window->options().saveFolder);
    if (folder.isEmpty()) {
        m_s.prompter->info(saveFailedMessage(folder));
        Q_EMIT saveFailed(folder);
        return {};
    }
    const QString page = currentPageKey();
    const QString suffix = QStringLiteral(".txt");
    const QString base = fitFileName(saveName(), suffix);
    QString path = folder + base + suffix;
    // A file of this walk that holds another page is kept; this page gets the next number.
    for (int n = 2; m_pageOfPath.contains(path) && m_pageOfPath.value(path) != page; ++n) {
        const QString numbered = QStringLiteral("(%1)").arg(n) + suffix;
        path = folder + fitFileName(base, numbered) + numbered;
    }
    if (!common::writeAnsiFile(path, m_s.window->text() + common::kCrLf.toString())) {
        m_s.prompter->info(saveFailedMessage(path));
        Q_EMIT saveFailed(path);
        return {};
    }
    common::recordSavedFile(path, QStringLiteral("正文提取"), m_s.window->options().standardEngine ? m_s.view->location() : m_targetUrl);
    m_pageOfPath.insert(path, page);
    Q_EMIT saved(path);
    return path;
}

void Workflow::endWalk()
{
    m_s.prompter->info(notFoundMessage());
    m_s.window->focusNextName();
    Q_EMIT walkEnded();
}

void Workflow::nextPage()
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.links = true;
    // The view may answer after the walk is gone (a command line that stops at --max).
    m_s.view->capture(spec, [this, alive = QPointer<Workflow>(this)](const common::PageSnapshot &snap) {
        if (!alive) {
            return;
        }
        const qsizetype i = findNextLink(snap.links, m_s.window->options().nextName);
        if (i < 0) {
            endWalk();
            return;
        }
        followLink(i, snap.links.at(i).href);
    });
}

void Workflow::followLink(qsizetype index, const QString &href)
{
    const Options o = m_s.window->options();
    QString next = href;
    if (!o.standardEngine) {
        next = nextPageAddress(next, m_baseSegments, m_s.programFolder);
    }
    // A link back to a page already read would make a silent walk go round for ever.
    if (o.silentMode && m_visited.contains(pageKey(next))) {
        endWalk();
        return;
    }
    m_targetUrl = next;
    if (o.standardEngine) {
        m_visited.insert(pageKey(next));
        m_s.view->runScript(
            QStringLiteral("(function(){var a=document.links[%1];if(a){a.focus();a.click();}})();").arg(index));
        return;
    }
    OpenPage(m_targetUrl);
}

void Workflow::afterExtraction()
{
    Q_EMIT extracted();
    const bool wanted = m_s.window->options().silentMode ||
                        m_s.prompter->confirm(QStringLiteral("本页分析提取完毕，要保存提取结果吗？     "));
    // A chapter that could not be written is not walked past: the walk would go on losing them.
    if (wanted && save().isEmpty()) {
        return;
    }
    if (m_s.window->options().silentMode) {
        nextPage();
    } else if (m_s.prompter->confirm(QStringLiteral("提取结果保存完毕，要继续分析下页吗？     "))) {
        nextPage();
    }
}

void Workflow::onLoadTimeout()
{
    // A page that never finishes loading must not hold the walk: stop it, read what arrived.
    m_s.view->stop();
    readLoadedPage(true);
}

void Workflow::onDocumentComplete(bool topLevel, const QString &url)
{
    Q_UNUSED(url);
    if (!topLevel) {
        return;
    }
    m_watchdog.stop();
    readLoadedPage(false);
}

void Workflow::readLoadedPage(bool timedOut)
{
    if (m_s.window->options().standardEngine) {
        const QString here = m_s.view->location();
        if (here != kAboutBlank && !here.isEmpty()) {
            m_visited.insert(pageKey(here));
        }
    }
    common::CaptureSpec spec;
    spec.bodyText = true;
    common::SettleOptions settle;
    settle.limitMs = m_settleLimitMs;
    // A page that still shows a loading notice is read again until its text settles, within
    // the limit; the extraction then reads the settled page. (An empty page is a blank one.)
    common::SettleCheck check;
    const QString here = m_s.view->location();
    const bool blank = here.isEmpty() || here == kAboutBlank;
    // An error page (404, a refused connection) is no chapter: nothing is read from it.
    if (!blank && !timedOut && !m_s.view->lastLoadError().isEmpty()) {
        m_s.window->setCaption(defaultCaption());
        Q_EMIT pageFailed(QStringLiteral("%1：%2").arg(here, m_s.view->lastLoadError()));
        return;
    }
    common::captureSettled(*m_s.view, spec, settle, check, this, [this, timedOut, blank, here](const common::PageSnapshot &snap, bool) {
        if (!snap.valid || !snap.hasBody || common::trimmed(snap.bodyText).isEmpty()) {
            m_s.window->setCaption(defaultCaption());
            if (timedOut) {
                m_s.prompter->info(timeoutMessage(m_s.view->location()));
                Q_EMIT pageFailed(timeoutMessage(here).trimmed());
            } else if (!blank) {
                Q_EMIT pageFailed(QStringLiteral("%1：%2").arg(here, snap.valid ? QStringLiteral("网页上没有文字")
                                                                               : QStringLiteral("无法读取网页")));
            }
            return;
        }
        if (m_s.window->options().silentMode) {
            extract();
            return;
        }
        // Asked from the event loop rather than inside the view's callback.
        QTimer::singleShot(0, this, [this] {
            if (m_s.prompter->confirm(QStringLiteral("网页加载完毕，要分析本页吗？     "))) {
                extract();
            }
        });
    });
}

void Workflow::onNavigateComplete(bool topLevel, const QString &url)
{
    Q_UNUSED(topLevel);
    Q_UNUSED(url);
    // Pages get no dialogs and open no windows, whatever the options say.
    static const char *const kStatements[] = {"function showModalDialog(){return;}", "window.alert=null;",
                                              "window.confirm=null;", "window.showModaldialog=null;",
                                              "window.open=null;"};
    for (const char *s : kStatements) {
        m_s.view->runScript(QString::fromLatin1(s));
    }
}

void Workflow::onDownloadBegin()
{
    if (m_pageTimeoutMs > 0) {
        m_watchdog.start(m_pageTimeoutMs);
    }
    if (m_s.window->options().blockPopups) {
        m_s.view->setSilent(true);
    }
}

void Workflow::onDownloadComplete()
{
    m_watchdog.stop();
    const Options o = m_s.window->options();
    if (o.blockPopups) {
        m_s.view->setSilent(true);
    }
    m_s.window->setAddress(o.standardEngine ? m_s.view->location() : m_targetUrl);
}

} // namespace tendril::core
