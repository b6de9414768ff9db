/*
 * Records navigations and captures, completes a page from the event loop, and answers captures
 * from the test's page function, reporting the current location with each snapshot.
 */
#include "fake_web_view.h"

#include <QTimer>

void FakeWebView::navigate(const QString &url)
{
    navigations.append(url);
    m_location = url;
    // Without a failuresLeft entry a listed address fails every load; with one set to 2, two loads
    // fail and the third succeeds.
    m_failing = failures.contains(url) && failuresLeft.value(url, 1) > 0;
    if (m_failing && failuresLeft.contains(url)) {
        --failuresLeft[url];
    }
    m_busy = true;
    if (m_pages) {
        common::CaptureSpec spec;
        spec.bodyText = false;
        m_title = m_pages(url, spec).title;
    }
    if (m_autoComplete) {
        // Skipped if a later navigation has already moved the location.
        QTimer::singleShot(0, this, [this, url] {
            if (m_location == url) {
                complete(true);
            }
        });
    }
}

void FakeWebView::complete(bool topLevel)
{
    if (topLevel) {
        m_busy = false;
    }
    Q_EMIT documentComplete(topLevel, m_location);
}

void FakeWebView::capture(const common::CaptureSpec &spec, CaptureDone done)
{
    captures.append(spec);
    common::PageSnapshot snap;
    if (m_pages) {
        snap = m_pages(m_location, spec);
    } else {
        snap.valid = true; // a blank page
    }
    snap.url = m_location;
    // Falls back to the title set by navigate() or setTitle().
    if (snap.title.isEmpty()) {
        snap.title = m_title;
    }
    done(snap);
}
