#pragma once

#include <QString>

namespace common {
class HttpClient;
}

namespace tendril::core {

// The five entity replacements made on a fetched source, in this order: &amp; &nbsp; &gt;
// &lt; &apos;.
QString replaceEntities(QString text);

struct FetchOutcome {
    bool ok = false;
    QString text;  // the decoded source, entities replaced
    QString error; // why it failed
};

// One synchronous GET: 10 s to reach the server and send the request, 30 s of silence while
// receiving. The page is decoded in its own charset, GB18030 when it names none.
FetchOutcome fetchPageSource(common::HttpClient &http, const QString &url);

} // namespace tendril::core
