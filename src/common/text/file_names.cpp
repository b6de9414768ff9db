/*
 * Turns a title or a cut-out text into a file name: cleanFileName drops the characters listed in
 * the switch, usableFileName trims the cleaned name and rejects one made only of dots, and
 * fallbackFileName builds a dated name with a four-digit random suffix.
 */
#include "common/text/file_names.h"

#include "common/clock.h"
#include "common/text/text_tools.h"

#include <cmath>

namespace common {

QString cleanFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u'|':
        case u'*':
        case u'?':
        case u':':
        case u'<':
        case u'>':
        case u'\r':
        case u'\n':
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString usableFileName(const QString &name)
{
    const QString n = trimSpaces(cleanFileName(name));
    for (QChar c : n) {
        if (c != QLatin1Char('.')) {
            return n;
        }
    }
    // Reached for an empty name or one of dots alone, such as "..".
    return {};
}

QString fallbackFileName(Clock &clock, RandomSource &random)
{
    random.seedFromClock();
    // With next() from 0 to 1 this spans 1000 to 9999; for example 0.5 gives 5499.5, which llrint
    // rounds to 5500.
    const double r = 1000.0 + 8999.0 * random.next();
    const long long n = std::llrint(r); // the default rounding mode rounds ties to even
    const QDate d = clock.now().date();
    return QStringLiteral("%1-%2-%3-%4").arg(d.year()).arg(d.month()).arg(d.day()).arg(n);
}

} // namespace common
