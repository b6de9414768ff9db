#pragma once

#include "collector/engine/collection_driver.h"

#include <QObject>
#include <QPointer>

#include <deque>

namespace common {
class Download;
class HttpClient;
struct DownloadResult;
} // namespace common

namespace quillmoss::modes {

// The page handler of BatchImages: downloads the pictures of a page whose address holds the
// filter and whose shown size reaches the minimum (Text3 1 and 2), one after the other with
// the window live, listing each in the editor, which is also the record of pictures already
// taken. Then walks the URL list, follows the next-page link, or, with neither, stays
// running for whatever page the user opens next.
class Getimg final : public QObject, public engine::PageHandler {
    Q_OBJECT
public:
    explicit Getimg(common::HttpClient &http, QObject *parent = nullptr);
    ~Getimg() override;

    common::CaptureSpec captureSpec(const engine::CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, engine::CollectionDriver &driver) override;

    // Pictures that could not be saved in the current job.
    int failedCount() const { return m_failed; }

Q_SIGNALS:
    // A page is done: its pictures fetched and the next page asked for (or the job ended).
    void pageDone();

private:
    struct PageWork {
        common::PageSnapshot page;
        qsizetype next = 0;
    };
    void nextImage();
    void onImageDone(const common::DownloadResult &result);
    void finishPage();
    void endJob(const QString &message);

    common::HttpClient &m_http;
    engine::CollectionDriver *m_driver = nullptr;
    std::deque<PageWork> m_pages;
    QPointer<common::Download> m_current;
    int m_failed = 0;
};

} // namespace quillmoss::modes
