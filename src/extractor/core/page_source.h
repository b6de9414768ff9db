#pragma once

#include <QString>

namespace common {
class HttpClient;
}

namespace tendril::core {

struct FetchOutcome {
    bool ok = false;
    QString text;     // the decoded source as it arrived: its entities stay for the browser
    QString finalUrl; // where the source came from, after any redirect
    QString error;    // why it failed
};

// One synchronous GET: 10 s to reach the server and send the request, 30 s of silence while
// receiving. The page is decoded in its own charset, GB18030 when it names none.
FetchOutcome fetchPageSource(common::HttpClient &http, const QString &url);

} // namespace tendril::core
