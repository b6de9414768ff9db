#pragma once

#include <QObject>

#include <functional>

// A batch file operation done one item per turn of the event loop, so the window repaints
// and stays responsive between files.
namespace quillmoss::files {

class BatchJob final : public QObject {
    Q_OBJECT
public:
    // step(i) works on item i and says whether it succeeded; a failed item is skipped.
    using Step = std::function<bool(int index)>;
    // Runs once after the last item (or after cancel), just after finished(); gets the number
    // of items that succeeded.
    using Finish = std::function<void(int succeeded)>;

    BatchJob(int count, Step step, QObject *parent = nullptr);

    void setFinish(Finish finish) { m_finish = std::move(finish); }
    int count() const { return m_count; }
    int succeeded() const { return m_succeeded; }
    bool isRunning() const { return m_running; }
    bool isDone() const { return m_done; }

    // Schedules the first step; each step schedules the next one.
    void start();
    // Stops before the next item; finish still runs.
    void cancel();
    // Runs every remaining item now, without the event loop (tests and benchmarks).
    void runToEnd();

signals:
    // done items of total, after each item.
    void progress(int done, int total);
    void finished(int succeeded);

private:
    void runOne();
    void finish();

    int m_count;
    Step m_step;
    Finish m_finish;
    int m_next = 0;
    int m_succeeded = 0;
    bool m_running = false;
    bool m_done = false;
};

} // namespace quillmoss::files
