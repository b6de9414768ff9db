#pragma once

// Waiting on the real web view in tests: a full load of a page, a capture, any condition.
// The waits run an event loop and never sleep: Chromium's pages are fed through the main
// thread's events, and a wait that sleeps between its checks slows every load many times over.
#include "common/web_view.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the event loop until done() holds, checking it every few milliseconds; false when
// timeoutMs passes first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(timeoutMs);
    loop.exec();
    return done();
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
