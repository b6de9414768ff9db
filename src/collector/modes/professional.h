#pragma once

#include "collector/engine/collection_driver.h"
#include "collector/modes/http_fetch.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Professional article collection: every entry of the URL list is fetched over plain HTTP,
// decoded in the page's own charset, cut down to the marked text and saved as one file.
namespace quillmoss::modes {

// The article of a raw page: every stretch between the text markers, line-break and paragraph
// tags made line ends, the other tags removed, the four common entities resolved, and numeric
// references turned into characters on pages that declare a US-ASCII charset.
QString articleText(const QString &page, const QString &textStart, const QString &textEnd, const QString &charsetName);

// The file name (without ".txt") of the entry at index under the current naming rule: the
// naming source is the entry's URL, the page's <title> or the raw page; BySerial gives the
// 1-based position of the entry.
QString professionalFileName(const engine::CollectorContext &ctx, const QString &page, int index);

// The walk itself. One entry per step: fetch, save, check, move the current entry on, then the
// next step is queued on the event loop while the job runs, so the window stays live and the
// execute button pauses between entries. A page that cannot be fetched (no connection, a
// time-out, an error status) or yields no text writes nothing and stays unchecked; the end
// message counts them.
class ProfessionalRunner final : public QObject, public engine::ModeRunner {
    Q_OBJECT
public:
    // Without a client the runner makes one of its own.
    explicit ProfessionalRunner(common::HttpClient *http = nullptr, QObject *parent = nullptr);

    void start(engine::CollectionDriver &driver) override;

    void setTimeouts(const FetchTimeouts &timeouts) { m_timeouts = timeouts; }
    FetchTimeouts timeouts() const { return m_timeouts; }

    // Entries saved and entries that failed since the walk last started.
    int savedCount() const { return m_saved; }
    int failedCount() const { return m_failed; }
    bool isWalking() const { return m_walking; }

    static QString endMessage(int saved, int failed);

Q_SIGNALS:
    // One entry is finished; path is "" when nothing was written.
    void entryDone(int index, const QString &path);
    // The walk stopped: after the last entry (finished true) or because the job was paused.
    void walkStopped(bool finished);

private:
    void scheduleStep();
    void step();
    void onFetched(int index, const QString &url, const FetchedPage &page);
    bool jobIsOurs() const;

    common::HttpClient *m_http = nullptr;
    QPointer<engine::CollectionDriver> m_driver;
    FetchTimeouts m_timeouts;
    int m_saved = 0;
    int m_failed = 0;
    bool m_walking = false;  // a step is queued or a fetch is under way
    bool m_inFlight = false; // a fetch is under way
};

} // namespace quillmoss::modes
