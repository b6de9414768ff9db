/*
 * Holds the fetch policy's arithmetic and its ini storage: load reads the collection group and
 * forces values into range through normalized, while the back-off, polite pause, retry test,
 * failure text and verification-page test are stateless functions called for each try.
 */
#include "collector/engine/fetch_policy.h"

#include "common/clock.h"

#include <QSettings>

#include <array>
#include <cmath>

namespace quillmoss::engine {

namespace {

const QString kGroup = QStringLiteral("collection");

} // namespace

FetchPolicy FetchPolicy::normalized() const
{
    FetchPolicy p = *this;
    p.pageTimeoutSec = qBound(0, p.pageTimeoutSec, 3600);
    p.retries = qBound(0, p.retries, 10);
    p.retryBaseMs = qBound(0, p.retryBaseMs, 600000);
    p.pauseMinSec = qBound(0.0, p.pauseMinSec, 3600.0);
    // pauseMax is clamped after pauseMin and from it, so the maximum never ends below the minimum:
    // min 5 with max 2 gives 5 and 5.
    p.pauseMaxSec = qBound(p.pauseMinSec, p.pauseMaxSec, 3600.0);
    p.parallelPerHost = qBound(1, p.parallelPerHost, kMaxParallel);
    p.settleLimitSec = qBound(0, p.settleLimitSec, 600);
    p.maxPageMB = qBound(0, p.maxPageMB, 4096);
    return p;
}

int FetchPolicy::backoffMs(int attempt, int retryAfterSec) const
{
    double ms = retryBaseMs;
    // Attempt 1 waits the base and each later one four times more: with 2000 ms, attempts 1, 2 and
    // 3 wait 2000, 8000 and 32000 ms; attempt 0 or less also gets the base.
    for (int i = 1; i < attempt; ++i) {
        ms *= 4;
    }
    const double server = retryAfterSec > 0 ? retryAfterSec * 1000.0 : 0.0;
    // A Retry-After of 30 s turns an 8000 ms back-off into 30000 ms; the one-hour cap also keeps
    // the result within int.
    return int(qMin(qMax(ms, server), 3600000.0));
}

int FetchPolicy::politePauseMs(common::RandomSource &random) const
{
    if (pauseMaxSec <= 0) {
        return 0;
    }
    // qMin covers a policy that skipped normalized with min above max; with min 1, max 3 and a
    // draw of 0.5 the pause is 2000 ms.
    const double lo = qMin(pauseMinSec, pauseMaxSec);
    const double sec = lo + (pauseMaxSec - lo) * random.next();
    return int(std::lround(sec * 1000));
}

FetchPolicy FetchPolicy::load(const QString &iniPath)
{
    // Each key falls back to the value already in p; retryBaseMs is neither read here nor written
    // by save.
    FetchPolicy p;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    p.pageTimeoutSec = ini.value(QStringLiteral("pageTimeout"), p.pageTimeoutSec).toInt();
    p.retries = ini.value(QStringLiteral("retries"), p.retries).toInt();
    p.pauseMinSec = ini.value(QStringLiteral("pauseMin"), p.pauseMinSec).toDouble();
    p.pauseMaxSec = ini.value(QStringLiteral("pauseMax"), p.pauseMaxSec).toDouble();
    p.parallelPerHost = ini.value(QStringLiteral("parallelPerHost"), p.parallelPerHost).toInt();
    p.settleLimitSec = ini.value(QStringLiteral("settleLimit"), p.settleLimitSec).toInt();
    p.maxPageMB = ini.value(QStringLiteral("maxPageMB"), p.maxPageMB).toInt();
    return p.normalized();
}

bool FetchPolicy::save(const QString &iniPath) const
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.setValue(QStringLiteral("pageTimeout"), pageTimeoutSec);
    ini.setValue(QStringLiteral("retries"), retries);
    ini.setValue(QStringLiteral("pauseMin"), pauseMinSec);
    ini.setValue(QStringLiteral("pauseMax"), pauseMaxSec);
    ini.setValue(QStringLiteral("parallelPerHost"), parallelPerHost);
    ini.setValue(QStringLiteral("settleLimit"), settleLimitSec);
    ini.setValue(QStringLiteral("maxPageMB"), maxPageMB);
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool isRetryableStatus(int httpStatus)
{
    // A status of 0 or less stands for no HTTP answer at all.
    return httpStatus <= 0 || httpStatus == 429 || httpStatus >= 500;
}

QString failureReason(int httpStatus, const QString &error, bool timedOut)
{
    // A time-out wins over any status, and a status of 400 or more wins over the error text.
    if (timedOut) {
        return QStringLiteral("超时未响应");
    }
    if (httpStatus >= 400) {
        return QStringLiteral("服务器返回 HTTP %1").arg(httpStatus);
    }
    return error.isEmpty() ? QStringLiteral("网页未能载入") : QStringLiteral("网络错误：%1").arg(error);
}

bool looksLikeChallenge(int httpStatus, const QString &bodyText)
{
    static const std::array<QString, 5> notices{QStringLiteral("验证码"), QStringLiteral("访问过于频繁"),
                                                QStringLiteral("请稍后再试"), QStringLiteral("Just a moment"),
                                                QStringLiteral("Checking your browser")};
    constexpr qsizetype kShortPage = 2000;
    const bool refused = httpStatus == 403 || httpStatus == 429 || httpStatus == 503;
    // Without a refusing status, only pages of at most 2000 characters are searched, so a long
    // chapter quoting a notice is not taken for one.
    if (!refused && bodyText.size() > kShortPage) {
        return false;
    }
    for (const QString &n : notices) {
        if (bodyText.contains(n, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace quillmoss::engine
