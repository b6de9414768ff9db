#pragma once

#include "collector/engine/collector_context.h"

#include <QObject>

#include <array>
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
    void PauseCollection();
    // The web view's document-complete event; topLevel is false for the earlier
    // document-ready event, which counts only while waitFullLoad is off.
    void DispatchPage(bool topLevel);
    void AdvanceToNextEntry();
    // Shows the message, then returns the job to idle.
    void EndCollection(const QString &message);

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

private:
    void setRunning(bool running);
    void runHandler(PageHandler *handler);

    CollectorContext m_ctx;
    std::array<std::unique_ptr<PageHandler>, kModeCount> m_handlers;
    std::array<std::unique_ptr<ModeRunner>, kModeCount> m_runners;
    bool m_pageFresh = false; // a load began whose page no handler has seen yet
};

} // namespace quillmoss::engine
