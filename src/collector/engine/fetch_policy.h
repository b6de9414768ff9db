#pragma once

#include <QString>

namespace common {
class RandomSource;
}

namespace quillmoss::engine {

// How a long run treats slow, failing and unfriendly sites: time-outs, retries, pauses
// between requests and the wait for pages that fill in their text by script. The collection
// settings dialog edits it; it is remembered in an ini file of the program folder.
struct FetchPolicy {
    // A page load that has not completed by then is stopped and counts as a failed try; 0 waits
    // without limit.
    int pageTimeoutSec = 60;
    // Further tries after a failed load or fetch that may pass (network error, time-out, 5xx, 429).
    int retries = 2;
    // The first pause before a retry; each further one is four times longer (2 s, 8 s, ...).
    int retryBaseMs = 2000;
    // A random pause between requests to the same host, in seconds; both 0: no pause.
    double pauseMinSec = 0;
    double pauseMaxSec = 0;
    // Parallel fetches per host in the professional mode.
    int parallelPerHost = 1;
    // How long a page may take to settle (text filled in by script, loading notice gone); 0 = off.
    int settleLimitSec = 10;
    // The largest page (or picture read for its size) kept in memory, in MB; 0 = no limit.
    // Files downloaded to disk have none.
    int maxPageMB = 64;

    static constexpr int kMaxParallel = 8;

    // Values forced into their ranges.
    FetchPolicy normalized() const;
    int pageTimeoutMs() const { return pageTimeoutSec * 1000; }
    qint64 maxPageBytes() const { return qint64(maxPageMB) * 1024 * 1024; }
    // The pause before retry number attempt (1-based); a server's Retry-After (seconds, > 0)
    // wins when longer.
    int backoffMs(int attempt, int retryAfterSec = 0) const;
    // The pause before the next request to a host; 0 when off.
    int politePauseMs(common::RandomSource &random) const;

    // Missing keys keep their defaults.
    static FetchPolicy load(const QString &iniPath);
    bool save(const QString &iniPath) const;
    bool operator==(const FetchPolicy &) const = default;
};

// Whether a failed try may pass on a later try: no answer at all, a time-out, 429 or 5xx.
// Other 4xx answers are final.
bool isRetryableStatus(int httpStatus);

// The reason text of a failed load or fetch, shown in the URL list's tooltip.
QString failureReason(int httpStatus, const QString &error, bool timedOut);

// Whether a page is a verification or rate-limit page that a person can pass in the browser:
// its text holds one of the notices, and either the server refused with 403, 429 or 503, or
// the page is short (a chapter that merely mentions such a phrase is long).
bool looksLikeChallenge(int httpStatus, const QString &bodyText);

} // namespace quillmoss::engine
