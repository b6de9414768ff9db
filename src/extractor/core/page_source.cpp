#include "extractor/core/page_source.h"

#include "common/net/http_client.h"
#include "common/text/charset.h"

#include <QUrl>

namespace tendril::core {

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kTransferTimeoutMs = 30000;

} // namespace

QString replaceEntities(QString text)
{
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    return text;
}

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
    out.text = replaceEntities(common::decodePage(r.body, r.contentType));
    return out;
}

} // namespace tendril::core
