#pragma once

#include "collector/engine/collection_driver.h"
#include "collector/modes/http_fetch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QString>

#include <deque>
#include <memory>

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

// The walk itself. Started on an entry not yet checked, it passes over the checked ones;
// started on a checked entry, it collects every entry from there to the end again. Entries are
// fetched in list order, up to the policy's number of parallel
// fetches per host with its polite pause between requests to a host; a fetch that may pass on
// a later try (no answer, time-out, 429, 5xx) is tried again after the policy's back-off,
// honouring Retry-After. Results are saved, checked and made current strictly in list order,
// so the files and the list end as after a sequential walk. The next fetch is started from
// the event loop while the job runs, so the window stays live and the execute button pauses
// the walk: fetches under way still finish and are saved. The files and the collection record
// are written on a worker thread, one entry after the other in list order, so that the window
// goes on meanwhile; an entry is checked (or marked failed) once its file is written. A page
// that cannot be fetched is
// marked failed and stays unchecked; a page without the marked text writes nothing and stays
// unchecked too; the end message counts both.
class ProfessionalRunner final : public QObject, public engine::ModeRunner {
    Q_OBJECT
public:
    // Without a client the runner makes one of its own.
    explicit ProfessionalRunner(common::HttpClient *http = nullptr, QObject *parent = nullptr);
    ~ProfessionalRunner() override;

    void start(engine::CollectionDriver &driver) override;

    void setTimeouts(const FetchTimeouts &timeouts) { m_timeouts = timeouts; }
    FetchTimeouts timeouts() const { return m_timeouts; }

    // Entries saved and entries that failed (no page, or no text) since the walk last started.
    int savedCount() const { return m_saved; }
    int failedCount() const { return m_failed; }
    bool isWalking() const { return m_walking; }

    static QString endMessage(int saved);

Q_SIGNALS:
    // One entry is finished; path is "" when nothing was written.
    void entryDone(int index, const QString &path);
    // The walk stopped: after the last entry (finished true) or because the job was paused.
    void walkStopped(bool finished);
    // A fetch was started (delayMs 0) or put off by delayMs (a retry's back-off, a polite pause).
    void attemptScheduled(int delayMs);

private:
    struct Slot {
        int index = 0;
        QString url;
        QString host;
        int attempt = 0;
        bool done = false;
        common::HttpResult answer; // as it came, decoded once the entry's turn comes
        FetchedPage page;
        // Once taken out of the fetch window, in list order:
        bool noText = false;  // fetched, but no text to keep
        bool saving = false;  // its file is being written
        QString written;      // the file written, "" when none
    };
    using SlotPtr = std::shared_ptr<Slot>;

    void fill();
    void launch(const SlotPtr &slot, int delayMs);
    void onFetched(const SlotPtr &slot, const common::HttpResult &answer);
    void commitReady();
    void save(const SlotPtr &slot);
    void onSaved(const SlotPtr &slot, const QString &written);
    void finishSaved();
    void commit(const Slot &slot);
    void stopWalk(bool finished);
    bool jobIsOurs() const;
    const engine::FetchPolicy &policy() const;

    common::HttpClient *m_http = nullptr;
    QPointer<engine::CollectionDriver> m_driver;
    FetchTimeouts m_timeouts;
    int m_saved = 0;
    int m_failed = 0;
    bool m_walking = false;
    std::deque<SlotPtr> m_window; // entries taken in list order, not yet committed
    std::deque<SlotPtr> m_saving; // entries out of the window, in list order, until written
    QThreadPool m_writer;         // one thread: the files in list order
    int m_nextIndex = 0;          // the next entry to take
    bool m_skipChecked = false;   // the walk passes over entries already collected
    QHash<QString, qint64> m_hostFree; // when a host may get its next request (m_clock ms)
    QElapsedTimer m_clock;
};

} // namespace quillmoss::modes
