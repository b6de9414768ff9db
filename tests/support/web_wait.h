#pragma once

// Waiting on the real web view in tests: a full load of a page, a capture, any condition.
// The waits run an event loop and never sleep: Chromium's pages are fed through the main
// thread's events, and a wait that sleeps between its checks slows every load many times over.
#include "common/web/web_view.h"
#include "web_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the event loop until done() holds, checking it every few milliseconds; false when
// timeoutMs passes first. It waits for events instead of sleeping between checks, and
// deletes what was deleted later, as the test's own level of the loop would.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer poll; // wakes the wait to check again
    poll.start(5);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Navigates and waits for the full load of the top-level document.
inline bool loadAndWait(common::WebView &view, const QString &url, int timeoutMs = 20000)
{
    bool loaded = false;
    QEventLoop loop;
    QObject::connect(&view, &common::WebView::documentComplete, &loop, [&](bool topLevel, const QString &) {
        if (topLevel) {
            loaded = true;
            loop.quit();
        }
    });
    view.navigate(url);
    if (!loaded) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return loaded;
}

// One capture of the page shown, waited for. A late answer after the wait gave up lands in
// shared state, never in this frame.
inline common::PageSnapshot captureNow(common::WebView &view, const common::CaptureSpec &spec)
{
    struct State {
        common::PageSnapshot result;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    view.capture(spec, [state](const common::PageSnapshot &s) {
        state->result = s;
        state->done = true;
        if (state->loop) {
            state->loop->quit();
        }
    });
    if (!state->done) {
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->done) {
        qWarning("capture gave no answer");
    }
    return state->result;
}

// Event-loop forms of QM_TRY_VERIFY and QM_TRY_COMPARE, with the same default time-out of 5 s.
#define QM_TRY_VERIFY_WITH_TIMEOUT(expr, timeoutMs) QVERIFY(waitUntil([&] { return bool(expr); }, timeoutMs))
#define QM_TRY_VERIFY(expr) QM_TRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QM_TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                   \
    do {                                                                                            \
        waitUntil([&] { return (actual) == (expected); }, timeoutMs);                               \
        QCOMPARE(actual, expected);                                                                 \
    } while (false)
#define QM_TRY_COMPARE(actual, expected) QM_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

