#pragma once

#include "collector/engine/fetch_policy.h"
#include "collector/shelf/book_state.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace common {
class HttpClient;
class RandomSource;
namespace extract {
struct PageModel;
}
} // namespace common

// Reading a book's table of contents over plain HTTP, the way the contents grab reads it in the
// browser: every link the task's filter accepts, in page order, without duplicates, following
// the last link named like the task's next page until a page has none; without a filter, the
// book's chapter list detected on its pages (paged contents followed as the grab follows them).
namespace quillmoss::shelf {

struct TocPage {
    QList<TocLink> links; // accepted by the filter, in document order (duplicates included)
    QString nextUrl;      // "" when the page has no next-page link
};

// The links of one contents page. Addresses are resolved against the page (its <base> first);
// links that lead nowhere a chapter can be (javascript:, mailto:, "#…") are left out.
TocPage scanTocPage(const common::extract::PageModel &page, const QString &linkFilter, const QString &nextPageName);

// The pauses between requests to one host, held across books: a second book of the same site
// waits as a second page of one book would.
class HostPacer {
public:
    HostPacer(const engine::FetchPolicy &policy, common::RandomSource *random);
    // How long to wait before the next request to the host of url.
    int waitMs(const QUrl &url) const;
    // A request to the host of url goes out now.
    void used(const QUrl &url);
    const engine::FetchPolicy &policy() const { return m_policy; }
    // Later pauses follow the new policy; the hosts' next times stay.
    void setPolicy(const engine::FetchPolicy &policy) { m_policy = policy.normalized(); }

private:
    engine::FetchPolicy m_policy;
    common::RandomSource *m_random;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_nextAllowed; // host -> earliest time on m_clock
};

struct TocSource {
    QString startAddress;
    QString linkFilter;
    QString nextPageName;
};

struct TocRead {
    bool ok = false;
    QString error;        // why the contents could not be read
    QList<TocLink> links; // the book's chapters, without duplicates
    int pages = 0;        // contents pages read
};

// Reads one table of contents at a time.
class TocReader final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 500;

    TocReader(common::HttpClient &http, HostPacer &pacer, QObject *parent = nullptr);
    ~TocReader() override;

    void read(const TocSource &source, std::function<void(const TocRead &)> done);
    // Drops the read under way: its callback never runs.
    void cancel();

private:
    struct Walk;
    void fetchNext();
    void fetchNow(int attempt);
    void takeDetected(const common::extract::PageModel &model, const QString &address);
    void end(bool ok, const QString &error);

    common::HttpClient &m_http;
    HostPacer &m_pacer;
    std::unique_ptr<Walk> m_walk;
};

} // namespace quillmoss::shelf
