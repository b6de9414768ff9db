#pragma once

// Waiting on the real web view in tests: a full load of a page, and a capture.
#include "common/web_view.h"

#include <QSignalSpy>
#include <QTest>

// Navigates and waits for the full load of the top-level document.
inline bool loadAndWait(common::WebView &view, const QString &url, int timeoutMs = 20000)
{
    QSignalSpy spy(&view, &common::WebView::documentComplete);
    view.navigate(url);
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : spy) {
                if (args.at(0).toBool()) {
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

// One capture of the page shown, waited for.
inline common::PageSnapshot captureNow(common::WebView &view, const common::CaptureSpec &spec)
{
    common::PageSnapshot result;
    bool done = false;
    view.capture(spec, [&](const common::PageSnapshot &s) {
        result = s;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 15000)) {
        qWarning("capture gave no answer");
    }
    return result;
}
