#pragma once

#include "collector/cli/cli_options.h"
#include "collector/engine/fetch_policy.h"
#include "collector/shelf/shelf_update.h"

#include <memory>
#include <optional>

namespace common {
class WebView;
namespace cli {
class TerminalProgress;
}
} // namespace common

namespace quillmoss::cli {

class TaskRun;

// A book of the bookshelf collected by the same run as `run TASK`: the unchecked entries of
// its list, with the task's saved settings and base's options (mode, EPUB, …).
class TaskBookRunner final : public shelf::BookRunner {
public:
    // progress: the terminal the run writes to; nullptr for a run that only reports to start's
    // progress callback. web: the browser of modes that need one.
    TaskBookRunner(const Command &base, const QString &taskFolder, common::WebView *web,
                   common::cli::TerminalProgress *progress = nullptr);
    ~TaskBookRunner() override;

    // Rebuild the book's EPUB only where its folder holds one already.
    void setEpubWhereKept(bool on) { m_epubWhereKept = on; }
    // The collection settings' time-outs, retries and pauses for the book's pages.
    void setPolicy(const engine::FetchPolicy &policy) { m_policy = policy; }

    void start(const QString &name, Progress progress, Done done) override;
    void requestStop(bool now) override;

private:
    Command m_base;
    QString m_folder;
    common::WebView *m_web;
    common::cli::TerminalProgress *m_terminal;
    std::unique_ptr<common::cli::TerminalProgress> m_own;
    std::unique_ptr<TaskRun> m_run;
    Progress m_progress;
    std::optional<engine::FetchPolicy> m_policy;
    bool m_epubWhereKept = false;
};

} // namespace quillmoss::cli
