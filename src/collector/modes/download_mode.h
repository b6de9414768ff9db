#pragma once

#include "collector/engine/collection_driver.h"

#include <QObject>
#include <QPointer>

namespace common {
class Download;
class HttpClient;
struct DownloadResult;
} // namespace common

namespace quillmoss::modes {

// The FileDownload mode: walks the URL list once, from the first entry to the entry count
// taken at the start, and downloads every unchecked entry into the save folder under the
// last segment of its URL; one download at a time, the window live in between. A saved file
// checks its entry; a failure writes nothing, keeps any older file and leaves the entry
// unchecked for another run, marked with the reason. A failure that may pass (no answer,
// 429, 5xx) is tried again after the policy's back-off, honouring Retry-After. The walk does not look at the running flag: a pause returns the
// button to idle and the walk still goes on; when it ends the job is left as it is.
class DownloadWalk final : public QObject, public engine::ModeRunner {
    Q_OBJECT
public:
    explicit DownloadWalk(common::HttpClient &http, QObject *parent = nullptr);
    ~DownloadWalk() override;

    void start(engine::CollectionDriver &driver) override;
    bool isActive() const { return m_driver != nullptr; }

Q_SIGNALS:
    void walkFinished(int saved, int failed);

private:
    void step();
    void onDone(const common::DownloadResult &result);
    void startDownload();
    void finish();

    common::HttpClient &m_http;
    engine::CollectionDriver *m_driver = nullptr;
    QPointer<common::Download> m_current;
    QString m_currentUrl;
    QString m_currentPath;
    int m_attempt = 0; // retries of the current entry so far
    int m_index = 0;
    int m_count = 0;
    int m_saved = 0;
    int m_failed = 0;
};

} // namespace quillmoss::modes
