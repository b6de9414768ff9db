/*
 * Builds plain HTTP GET requests with the given time-outs and turns their answers into text.
 * fetchPage decodes the text in the charset detected from the page's bytes and content type,
 * through decodeFetched, and GetResponse decodes it in a charset the caller names. A failed or
 * empty answer yields empty text.
 */
#include "collector/modes/http_fetch.h"

namespace quillmoss::modes {

common::HttpRequest pageRequest(const QString &url, const FetchTimeouts &timeouts)
{
    common::HttpRequest req;
    req.url = QUrl(url);
    req.connectTimeoutMs = timeouts.connectMs;
    req.timeoutMs = timeouts.transferMs;
    return req;
}

void fetchPage(common::HttpClient &client, const QString &url, const FetchTimeouts &timeouts, QObject *context,
               std::function<void(const FetchedPage &)> done)
{
    client.get(pageRequest(url, timeouts), context,
               [done = std::move(done)](const common::HttpResult &r) { done(decodeFetched(r)); });
}

FetchedPage decodeFetched(common::HttpResult result)
{
    FetchedPage page;
    page.result = std::move(result);
    const common::HttpResult &r = page.result;
    // An error status or an empty body leaves charset and text at their defaults, while result
    // still carries the status.
    if (r.ok() && !r.body.isEmpty()) {
        page.charset = detectCharset(r.body, r.contentType);
        page.text = EncodingConvertor(r.body, QString::fromLatin1(page.charset.codec));
    }
    // Pages that arrive ahead of a slow one wait in memory: only their text is kept.
    page.result.body.clear();
    return page;
}

void GetResponse(common::HttpClient &client, const QString &url, const QString &encoding, QObject *context,
                 std::function<void(const QString &)> done, const FetchTimeouts &timeouts)
{
    client.get(pageRequest(url, timeouts), context, [encoding, done = std::move(done)](const common::HttpResult &r) {
        done(r.ok() && !r.body.isEmpty() ? EncodingConvertor(r.body, encoding) : QString());
    });
}

} // namespace quillmoss::modes
