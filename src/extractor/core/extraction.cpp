#include "extractor/core/extraction.h"

#include "common/extract/main_text.h"
#include "common/text/markers.h"
#include "extractor/core/scoring.h"
#include "extractor/core/title.h"
#include "extractor/core/window_port.h"

#include <QPointer>
#include <QTimer>

namespace tendril::core {

namespace {
constexpr int kReadyPollMs = 50;
}

Extraction::Extraction(common::WebView *view, WindowPort *window, PageState *state, QObject *parent)
    : QObject(parent), m_view(view), m_window(window), m_state(state)
{
}

Extraction::~Extraction() = default;

void Extraction::start()
{
    const quint64 run = ++m_run;
    m_running = true;
    m_scorer.reset();
    waitUntilReady(run);
}

void Extraction::waitUntilReady(quint64 run)
{
    if (run != m_run) {
        return;
    }
    // No time limit: a page that never completes keeps us waiting, as the user can see.
    if (m_view->isBusy()) {
        QTimer::singleShot(kReadyPollMs, this, [this, run] { waitUntilReady(run); });
        return;
    }
    m_savedSilent = m_view->isSilent();
    m_view->setSilent(false);
    const Options o = m_window->options();
    const bool custom = o.customCondition && !o.startKeyword.isEmpty() && !o.endKeyword.isEmpty();
    common::CaptureSpec spec;
    spec.bodyText = true;
    spec.blocks = !custom && !o.enhanced;
    // The density scoring also takes the page model: its text stands in when no block passes.
    spec.pageModel = !custom;
    m_view->capture(spec, [this, alive = QPointer<Extraction>(this), run, custom](const common::PageSnapshot &snap) {
        if (alive) {
            onSnapshot(run, custom, snap);
        }
    });
}

void Extraction::onSnapshot(quint64 run, bool custom, const common::PageSnapshot &snap)
{
    if (run != m_run) {
        return;
    }
    m_rawTitle = snap.valid ? snap.title : m_view->title();
    m_state->pageTitle = m_rawTitle;
    if (custom) {
        const Options o = m_window->options();
        m_main = {};
        finish(common::FindStrMulti(snap.bodyText, o.startKeyword, o.endKeyword, QString()));
        return;
    }
    m_state->candidateLog.clear();
    m_engineText.clear();
    m_main = {};
    if (!snap.pageModel.isEmpty()) {
        m_main = common::extract::extractMainText(snap.pageModel);
        m_engineText = m_main.text;
    }
    if (m_window->options().enhanced) {
        finish(engineResult());
        return;
    }
    m_scorer = std::make_unique<DensityScorer>(snap.bodyText, snap.blocks);
    scoreSlice(run);
}

void Extraction::scoreSlice(quint64 run)
{
    if (run != m_run || !m_scorer) {
        return;
    }
    QElapsedTimer slice;
    slice.start();
    const qsizetype n = m_scorer->count();
    while (!m_scorer->atEnd()) {
        m_window->setCaption(progressCaption(m_rawTitle, m_scorer->position(), n));
        // Candidates are where the time goes; after one, let the window breathe if due.
        if (m_scorer->step() && slice.elapsed() >= kSliceMs) {
            QTimer::singleShot(0, this, [this, run] { scoreSlice(run); });
            return;
        }
    }
    m_state->candidateLog = m_scorer->candidateLog();
    QString text = m_scorer->result();
    m_scorer.reset();
    // No block passed: the engine's text rather than a chapter of the title alone.
    if (text.isEmpty()) {
        text = engineResult();
    }
    finish(text);
}

QString Extraction::engineResult() const
{
    // Framed like a density result: the text between two line breaks.
    return m_engineText.isEmpty() ? QString() : QStringLiteral("\r\n") + m_engineText + QStringLiteral("\r\n");
}

void Extraction::finish(const QString &text)
{
    const QString title = cleanTitle(m_state->pageTitle);
    m_state->pageTitle = title;
    m_found = text;
    m_window->setText(composeResult(title, text, m_window->options().reflow));
    m_window->setCaption(title + QStringLiteral(" - 提取结束"));
    m_view->setSilent(m_savedSilent);
    m_running = false;
    Q_EMIT finished();
}

} // namespace tendril::core
