#pragma once

#include "collector/modes/charset.h"
#include "common/net/http_client.h"

#include <QObject>
#include <QString>

#include <functional>

// Plain HTTP fetches of pages that are decoded without the browser.
namespace quillmoss::modes {

// 10 s to reach the server and send the request, then 30 s without any data ends the transfer.
struct FetchTimeouts {
    int connectMs = 10000;
    int transferMs = 30000;
};

struct FetchedPage {
    common::HttpResult result; // its body already decoded into text and let go
    PageCharset charset;
    QString text; // the body decoded in charset
    // An answer with a status below 400; a refused connection, a time-out or an error page is not.
    bool ok() const { return result.ok(); }
};

common::HttpRequest pageRequest(const QString &url, const FetchTimeouts &timeouts);

// The answer decoded in the page's own charset (detectCharset over its bytes), its body let go.
FetchedPage decodeFetched(common::HttpResult result);

// Fetches url once and decodes the body in the page's own charset (detectCharset over the
// same bytes). done runs once from the event loop, unless context is gone by then.
void fetchPage(common::HttpClient &client, const QString &url, const FetchTimeouts &timeouts, QObject *context,
               std::function<void(const FetchedPage &)> done);

// The body of url decoded in encoding; "" when the fetch fails, the server answers with an
// error status, the body is empty or the charset is unknown.
void GetResponse(common::HttpClient &client, const QString &url, const QString &encoding, QObject *context,
                 std::function<void(const QString &)> done, const FetchTimeouts &timeouts = {});

} // namespace quillmoss::modes
