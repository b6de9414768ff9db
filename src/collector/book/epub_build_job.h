#pragma once

#include "collector/book/epub_writer.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace quillmoss::book {

// An EPUB build off the window's thread: progress and the result arrive as signals on the
// thread that started it, so the window stays live while the book is compressed.
class EpubBuildJob final : public QObject {
    Q_OBJECT
public:
    explicit EpubBuildJob(EpubRequest request, QObject *parent = nullptr);
    ~EpubBuildJob() override;

    void start();
    // Stops before the next chapter; nothing is written.
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    const EpubRequest &request() const { return m_request; }

signals:
    void progress(int done, int total);
    void finished(const quillmoss::book::EpubResult &result);

private:
    EpubRequest m_request;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<std::atomic<int>> m_lastShown;
    bool m_running = false;
};

} // namespace quillmoss::book
