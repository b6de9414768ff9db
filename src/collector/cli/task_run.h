#pragma once

#include "collector/cli/cli_options.h"
#include "collector/engine/collection_driver.h"
#include "collector/engine/fetch_policy.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "collector/tasks/url_list.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace common {
class HttpClient;
class WebView;
namespace cli {
class TerminalProgress;
}
} // namespace common

namespace quillmoss::cli {

// One `run` or `update` of a saved task without a window: the task's fields and URL list in
// the in-memory models, the same driver and page handlers as the window, the check marks
// written back to the task as entries finish and at the end.
class TaskRun final : public QObject {
    Q_OBJECT
public:
    TaskRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
            QObject *parent = nullptr);
    ~TaskRun() override;

    // Reads the task and takes its lock. Returns ExitDone when the run may start, otherwise
    // the exit code, with the reason in error().
    int prepare();
    QString error() const { return m_error; }
    // Builds the driver and its handlers over web: the headless browser, or nullptr for a
    // command whose modes need none.
    void setUp(common::WebView *web);
    // Time-outs, retries and pauses of the run ("采集设置"), in place of the saved ones that
    // prepare() reads; before setUp.
    void setPolicy(const engine::FetchPolicy &policy) { m_policy = policy; }
    void start();
    // Ends after the entry under way (the first stop signal), or at once (the second).
    void requestStop(bool now);

    const tasks::UrlList &urls() const { return m_urls; }

    // Whether a mode loads pages in the browser.
    static bool needsBrowser(engine::CollectionMode mode);

Q_SIGNALS:
    void finished(int exitCode);

private:
    enum class Phase { Idle, Toc, Collect, Done };

    void startToc();
    void startCollect();
    void onJobIdle();
    void onEntryChecked(int row);
    void onUnit(const QString &label, bool collected = true);
    void onAttempt(int delayMs);
    // How long a run may go without a sign of life: the --timeout, but never less than one try.
    qint64 stallLimitMs() const;
    void stallCheck();
    void saveUrls(bool force);
    void finish(int exitCode);
    // The book of the save folder's chapters rebuilt (update --epub); false when it failed.
    bool buildBook();
    // The index of the first unchecked entry, -1 when all are checked.
    int firstUnchecked() const;

    Command m_cmd;
    QString m_programFolder;
    tasks::TaskFile m_file;
    tasks::TaskLock m_lock;
    common::cli::TerminalProgress &m_progress;

    engine::PlainEditorBuffer m_editor;
    tasks::UrlList m_urls;
    engine::MemorySettings m_settings;
    engine::CollectionJob m_job;
    engine::MemoryStatus m_status;
    std::unique_ptr<engine::FixedFolder> m_folder;
    common::WebView *m_web = nullptr;
    std::unique_ptr<common::Prompter> m_prompter;
    std::unique_ptr<common::Clock> m_clock;
    std::unique_ptr<common::RandomSource> m_random;
    common::HttpClient *m_http = nullptr;
    std::optional<engine::FetchPolicy> m_policy;
    std::unique_ptr<engine::CollectionDriver> m_driver;

    Phase m_phase = Phase::Idle;
    QSet<QString> m_pending; // addresses this phase is to collect
    bool m_walksList = false; // the collecting stage walks the list, not from the address box
    int m_failed = 0;
    int m_tocStartCount = 0;
    int m_collected = 0; // entries (or pages) done in the collecting stage
    bool m_saveFailed = false;
    bool m_stopRequested = false;
    bool m_stalled = false;
    QString m_error;
    QTimer m_stallTimer;
    QElapsedTimer m_sinceUnit; // since the last sign of life
    qint64 m_waitEndMs = 0;    // a back-off or pause under way ends this long after it
    QElapsedTimer m_sinceSave;
};

} // namespace quillmoss::cli
