#pragma once

#include "common/web/web_view.h"

#include <functional>

// Pages that fill in their text by script after the load event: the page is read again until
// it has settled, so that the reader gets the text rather than "正在加载中……".
namespace common {

// Whether a page's text holds a loading notice ("正在加载", "加载中", "请稍候", "Loading").
bool hasLoadingNotice(const QString &bodyText);

struct SettleOptions {
    int limitMs = 10000;   // 0: one capture, no waiting
    int intervalMs = 250;  // between captures
    int stableMs = 500;    // the text must stay the same this long
};

// The outcome handed to done: the last snapshot, and whether it still showed a loading notice
// when the limit passed.
using SettleDone = std::function<void(const PageSnapshot &page, bool unsettled)>;

// What the reader of a page counts as unsettled.
struct SettleCheck {
    // Whether the first capture is worth waiting on (for example: no text yet, or a notice).
    std::function<bool(const PageSnapshot &)> waits;
    // Whether a capture still shows a loading notice; by default hasLoadingNotice(bodyText).
    std::function<bool(const PageSnapshot &)> notice;
};

// Captures the page with spec (body text included). When check.waits(page) is false at once,
// done runs with that first snapshot and nothing waits. Otherwise the page is captured again
// every intervalMs until it shows no notice and its body text has not changed for stableMs,
// or until limitMs has passed. An invalid snapshot ends the wait at once. done runs once,
// unless context is gone by then.
void captureSettled(WebView &web, CaptureSpec spec, const SettleOptions &options, SettleCheck check,
                    QObject *context, SettleDone done);
// The same with the first snapshot from first (a capture of the page begun earlier), which
// hands it to the CaptureDone it is given, now or later; spec is that capture's (body text
// included when the options wait).
void captureSettled(WebView &web, CaptureSpec spec, const SettleOptions &options, SettleCheck check,
                    QObject *context, SettleDone done, const std::function<void(WebView::CaptureDone)> &first);

} // namespace common
