/*
 * Waits for a page whose text is filled in by script. captureSettled builds one shared SettleRun
 * and hands the first capture to onSnapshot. Each later capture comes from captureAgain, scheduled
 * on a timer tied to context. The run ends once done is called, or silently when the view or the
 * context is gone.
 */
#include "common/web/page_settle.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

namespace common {

bool hasLoadingNotice(const QString &bodyText)
{
    static const std::array<QString, 4> notices{QStringLiteral("正在加载"), QStringLiteral("加载中"),
                                                QStringLiteral("请稍候"), QStringLiteral("Loading")};
    for (const QString &n : notices) {
        // Case-sensitive substring test: "loading" in lower case does not count.
        if (bodyText.contains(n)) {
            return true;
        }
    }
    return false;
}

namespace {

// The run's state, kept alive only by the shared_ptr each pending callback holds. The QPointers
// turn a deleted view or context into an end of the run.
struct SettleRun {
    QPointer<WebView> web;
    QPointer<QObject> context;
    CaptureSpec spec;
    SettleOptions options;
    SettleCheck check;
    SettleDone done;
    QElapsedTimer started;
    QElapsedTimer sinceChange;
    QString lastText;
};

void captureAgain(const std::shared_ptr<SettleRun> &run);

void onSnapshot(const std::shared_ptr<SettleRun> &run, const PageSnapshot &page, bool first)
{
    if (!run->context) {
        return;
    }
    if (first) {
        // An invalid first snapshot never waits: done gets it at once, marked settled.
        const bool waiting = page.valid && run->check.waits(page);
        if (!waiting || run->options.limitMs <= 0) {
            run->done(page, false);
            return;
        }
        run->lastText = page.bodyText;
        run->sinceChange.start();
    } else if (page.valid) {
        // A change restarts the stable clock. For example, with intervalMs 250 and stableMs 500,
        // unchanged text ends the wait at the capture about 500 ms after it last changed.
        if (page.bodyText != run->lastText) {
            run->lastText = page.bodyText;
            run->sinceChange.restart();
        } else if (!run->check.notice(page) && run->sinceChange.elapsed() >= run->options.stableMs) {
            run->done(page, false);
            return;
        }
    }
    // An invalid later snapshot ends the run with unsettled false; past limitMs, unsettled tells
    // whether the notice still shows.
    if (!page.valid || run->started.elapsed() >= run->options.limitMs) {
        run->done(page, page.valid && run->check.notice(page));
        return;
    }
    // The timer is tied to context, so deleting context drops the next capture.
    QTimer::singleShot(run->options.intervalMs, run->context, [run] { captureAgain(run); });
}

void captureAgain(const std::shared_ptr<SettleRun> &run)
{
    // A gone view or context ends the run without calling done.
    if (!run->web || !run->context) {
        return;
    }
    run->web->capture(run->spec, [run](const PageSnapshot &page) { onSnapshot(run, page, false); });
}

} // namespace

void captureSettled(WebView &web, CaptureSpec spec, const SettleOptions &options, SettleCheck check,
                    QObject *context, SettleDone done)
{
    if (options.limitMs > 0) {
        spec.bodyText = true;
    }
    // The view is captured by reference, so it must outlive this first capture.
    const auto first = [&web, spec](WebView::CaptureDone read) { web.capture(spec, std::move(read)); };
    captureSettled(web, spec, options, std::move(check), context, std::move(done), first);
}

void captureSettled(WebView &web, CaptureSpec spec, const SettleOptions &options, SettleCheck check,
                    QObject *context, SettleDone done, const std::function<void(WebView::CaptureDone)> &first)
{
    auto run = std::make_shared<SettleRun>();
    run->web = &web;
    run->context = context;
    if (options.limitMs > 0) {
        spec.bodyText = true;
    }
    run->spec = spec;
    run->options = options;
    if (!check.notice) {
        // By default the notice test is hasLoadingNotice, and waits falls back to the same test.
        check.notice = [](const PageSnapshot &p) { return hasLoadingNotice(p.bodyText); };
    }
    if (!check.waits) {
        check.waits = check.notice;
    }
    run->check = std::move(check);
    run->done = std::move(done);
    run->started.start();
    first([run](const PageSnapshot &page) { onSnapshot(run, page, true); });
}

} // namespace common
