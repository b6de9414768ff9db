#include "common/net/web_address.h"

namespace common {

namespace {

constexpr QLatin1String kHttp("http://");
constexpr QLatin1String kHttps("https://");

} // namespace

bool isWebAddress(QStringView text, Qt::CaseSensitivity cs)
{
    return text.startsWith(kHttp, cs) || text.startsWith(kHttps, cs);
}

qsizetype indexOfWebAddress(QStringView text, Qt::CaseSensitivity cs, qsizetype from)
{
    const qsizetype plain = text.indexOf(kHttp, from, cs);
    const qsizetype secure = text.indexOf(kHttps, from, cs);
    // With one scheme absent its index is -1, so qMax returns the other (or -1 when neither
    // occurs); with both present the earlier one wins.
    if (plain < 0 || secure < 0) {
        return qMax(plain, secure);
    }
    return qMin(plain, secure);
}

} // namespace common
