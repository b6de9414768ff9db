#include "extractor/core/page_source.h"

#include "common/net/http_client.h"
#include "common/text/charset.h"

#include <QUrl>

namespace tendril::core {

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kTransferTimeoutMs = 30000;

} // namespace

FetchOutcome fetchPageSource(common::HttpClient &http, const QString &url)
{
    common::HttpRequest request;
    // An address typed without its scheme is a web address.
    request.url = QUrl::fromUserInput(url.trimmed());
    request.timeoutMs = kTransferTimeoutMs;
    request.connectTimeoutMs = kConnectTimeoutMs;
    FetchOutcome out;
    if (!request.url.isValid() || request.url.isEmpty()) {
        out.error = QStringLiteral("无效的网址：") + url;
        return out;
    }
    const common::HttpResult r = http.getBlocking(request);
    // Any complete answer counts, an error page included; only a failed transfer fails. A
    // local file (a page dropped on the address box) has no HTTP status.
    const bool answered = r.connected || (request.url.isLocalFile() && r.error.isEmpty());
    if (!answered || !r.error.isEmpty()) {
        out.error = r.error.isEmpty() ? QStringLiteral("没有应答") : r.error;
        return out;
    }
    out.ok = true;
    // Entities are left to the browser: unescaped before display, "&lt;img onerror=...&gt;" in
    // a chapter or a comment would become a live element.
    out.text = common::decodePage(r.body, r.contentType);
    out.finalUrl = (r.finalUrl.isValid() && !r.finalUrl.isEmpty() ? r.finalUrl : request.url).toString();
    return out;
}

} // namespace tendril::core
