#pragma once

#include "collector/engine/collector_context.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace quillmoss::engine {

class CollectionDriver;

// The work a mode does on one completed page: first what it reads of the page, then what it
// does with the snapshot. It saves what it found and then loads the next page through the
// driver, or ends the job.
class PageHandler {
public:
    virtual ~PageHandler() = default;
    virtual common::CaptureSpec captureSpec(const CollectorContext &ctx) const = 0;
    virtual void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) = 0;
    // A job of the handler's mode starts: whatever the handler kept of an earlier job (one
    // paused halfway) goes.
    virtual void jobStarting() {}
    // Work on the shown page before it is read (such as scrolling it so that lazy pictures
    // load); calls ready once when done, within a bounded time. By default ready at once.
    virtual void preparePage(CollectionDriver &driver, std::function<void()> ready);
    // The page could not be loaded or read, after its last try. By default the current entry
    // of the URL list is marked as failed and the walk goes on with the next one.
    virtual void pageFailed(const QString &reason, CollectionDriver &driver);
    // Whether the page may still be filling in its content: then it is read again until it
    // settles. By default a page that shows a loading notice.
    virtual bool pageUnsettled(const common::PageSnapshot &page, const CollectorContext &ctx) const;
    // Whether the page still shows a loading notice; by default anywhere in its text.
    virtual bool pageShowsNotice(const common::PageSnapshot &page, const CollectorContext &ctx) const;
    // Whether a page whose notice outlasts the wait fails (article modes) or is handled as it is.
    virtual bool noticeFailsPage() const { return false; }
    // Whether the page is handled once its document is ready, whatever the settings say, as
    // a handler does whose preparePage waits, bounded, for the parts it needs: a part that
    // never arrives (a picture on a server that does not answer) then holds up nothing.
    virtual bool handlesAtDocumentReady() const { return false; }
};

// A mode that walks the URL list itself instead of reacting to page events (professional
// articles over HTTP, file downloads). start() does the first step and schedules the next
// from the event loop; each step reads the job's running flag.
class ModeRunner {
public:
    virtual ~ModeRunner() = default;
    virtual void start(CollectionDriver &driver) = 0;
};

// The event-driven collection driver: starts modes, hands counting document-complete events
// to the mode's page handler, moves through the URL list, pauses and ends jobs.
class CollectionDriver final : public QObject {
    Q_OBJECT
public:
    explicit CollectionDriver(const CollectorContext &ctx, QObject *parent = nullptr);
    ~CollectionDriver() override;

    CollectorContext &context() { return m_ctx; }
    CollectionJob &job() { return *m_ctx.job; }

    void setPageHandler(CollectionMode mode, std::unique_ptr<PageHandler> handler);
    void setModeRunner(CollectionMode mode, std::unique_ptr<ModeRunner> runner);
    PageHandler *pageHandler(CollectionMode mode) const;
    ModeRunner *modeRunner(CollectionMode mode) const;

    void StartCollection(CollectionMode mode);
    // "网址 → 自动识别章节目录": the contents grab on the address box's page that detects the
    // book's chapter list, whatever the link filter and the option say.
    void StartChapterListDetection();
    void PauseCollection();
    // Goes on with the page a verification stopped; false when no job waits for that.
    bool ResumeCollection();
    // The web view's document-complete event; topLevel is false for the earlier
    // document-ready event, which counts only while waitFullLoad is off.
    void DispatchPage(bool topLevel);
    // Checks the current entry (unless it failed) and loads the next unchecked one; ends the
    // job after the last.
    void AdvanceToNextEntry(bool checkCurrent = true);
    // The same walk without the end: false when no entry is left. countPage: the loaded
    // entry counts in pageCount and the panels show the counters.
    bool moveToNextEntry(bool checkCurrent, bool countPage = true);
    // Marks the current entry failed (when there is one) and counts the failure.
    void markCurrentFailed(const QString &reason);
    // Shows the message with the job's failures added, then returns the job to idle.
    void EndCollection(const QString &message);
    // A mode's end message with the counts of failed pages and of pages without text added
    // before its trailing spaces.
    QString withFailureCounts(const QString &message) const;

    const FetchPolicy &policy() const;
    // A load or read of the page under way failed: tried again after a pause when the failure
    // may pass and tries are left, else the mode's handler gets pageFailed.
    void failPage(const QString &reason, bool retryable, int retryAfterSec = 0);

    // Navigates the web view to url (no-op for an empty url).
    void load(const QString &url);
    // Loads the address box.
    void loadAddressBox() { load(m_ctx.settings->startAddress()); }
    // Runs the mode's page handler on the page the web view shows now, without loading.
    void handleShownPage(CollectionMode mode);

    bool isRunning() const { return m_ctx.job->running; }
    // The panels 1 and 2 progress texts.
    void showCounters();

Q_SIGNALS:
    // The execute button's caption follows this: running shows "暂停命令(&G)".
    void runningChanged(bool running);
    // A page handler finished one page (tests and the window's cache clearing use it).
    void pageHandled();
    // A page load was started (delayMs 0) or put off by delayMs: a retry's back-off or the
    // polite pause. A watcher of long runs counts it as a sign of life.
    void attemptScheduled(int delayMs);

private:
    void setRunning(bool running);
    void runHandler(PageHandler *handler);
    void readPage(PageHandler *handler);
    // The page's own load event: the first reading of a page that counts at the full load
    // starts now, and the handler gets it once the load is reported.
    void readEarly();
    // What the handler reads of the page, with the body text the settle check needs.
    common::CaptureSpec readSpec(PageHandler *handler, bool failed) const;
    // The handler of a run whose pages are read at their load event, else nullptr.
    PageHandler *earlyReader() const;
    std::optional<common::CaptureSpec> loadReading() const;
    void onPageRead(PageHandler *handler, const common::PageSnapshot &page, bool unsettled);
    void startLoad();
    void onLoadTimeout();
    void pauseForChallenge();
    // Whether the load of the page shown failed (an error or an HTTP status of 400 or more).
    bool loadFailed() const;

    CollectorContext m_ctx;
    std::array<std::unique_ptr<PageHandler>, kModeCount> m_handlers;
    std::array<std::unique_ptr<ModeRunner>, kModeCount> m_runners;
    bool m_pageFresh = false; // a load began whose page no handler has seen yet
    bool m_docReady = false;  // the page under way reached document-ready
    bool m_stoppedEarly = false; // the watchdog stopped it after document-ready
    bool m_detectNext = false;   // the next start is a chapter-list detection
    QString m_loadUrl;        // what load() asked for last
    int m_attempt = 0;        // retries of m_loadUrl so far
    QTimer m_watchdog;        // the page-load time-out
    QTimer m_delay;           // a retry's back-off or a polite pause before the next load
    QString m_lastHost;
    struct EarlyRead; // a reading of the page under way begun at its load event
    std::shared_ptr<EarlyRead> m_early;
    QElapsedTimer m_sinceLastLoad;
};

} // namespace quillmoss::engine
