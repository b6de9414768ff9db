#pragma once

#include "collector/engine/collection_driver.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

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
    // Scrolls the page to its end in steps as a reader would, so that scroll and intersection
    // loaders fire, then waits for the pictures that started loading.
    void preparePage(engine::CollectionDriver &driver, std::function<void()> ready) override;
    // The entry is marked failed and the walk goes on; a next-page walk ends there.
    void pageFailed(const QString &reason, engine::CollectionDriver &driver) override;
    // The page is read once its document is ready: preparePage's bounded wait for the
    // pictures stands in for the full load, which a picture that never arrives holds up.
    bool handlesAtDocumentReady() const override { return true; }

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
    void startDownload();
    // Lists a picture in the editor, the record of the pictures taken.
    void listPicture(const QString &src, int width, int height);
    void onImageDone(const common::DownloadResult &result);
    // The picture took longer than its time: dropped, counted as not saved.
    void onPictureTimeout();
    void finishPage();
    // Checks the current entry when asked and loads the next unchecked one, or ends the job.
    void nextEntry(bool checkCurrent);
    void endJob(const QString &message);

    common::HttpClient &m_http;
    engine::CollectionDriver *m_driver = nullptr;
    std::deque<PageWork> m_pages;
    QPointer<common::Download> m_current;
    QString m_src;  // the picture on its way, and where it goes
    QString m_path;
    int m_attempt = 0;
    int m_picture = 0; // counts the pictures started, so that a late retry knows its own
    bool m_sizeFromBytes = false; // a lazy picture: fetched into memory, its size read, then saved
    int m_minWidth = 0;
    int m_minHeight = 0;
    int m_failed = 0;
    QTimer m_pictureTimer; // bounds one picture, its retries included
};

} // namespace quillmoss::modes
