/*
 * Builds batch URL lists from a pattern whose "(*)" markers are replaced by counter values. The
 * range ends are texts read like Val() through leadingNumber, then rounded and clamped. Numbers
 * can be zero-padded, and letter ranges step through UTF-16 code units. The size functions count
 * the same range without the limit, so a caller can compare the two counts.
 */
#include "collector/tasks/url_batch.h"

#include <cmath>
#include <limits>

namespace quillmoss::tasks {

// Only the prefix of spaces and tabs, a sign, digits and an optional fraction is parsed: "
// -12.5abc" gives -12.5, and "abc" leaves an empty prefix that fails to parse and gives 0.
double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    // Only ASCII digits count; other Unicode digits end the number.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
        }
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toString().toDouble(&ok);
    // A result that does not parse or is not finite gives 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

namespace {

// Rounded and kept inside a range where the loop counter cannot overflow.
qint64 counterValue(QStringView text)
{
    const double v = std::round(leadingNumber(text));
    // With both ends within ±1e15, b - a + 1 and ++v stay far inside qint64. For example,
    // "99999999999999999999" becomes 1e15.
    constexpr double bound = 1e15;
    return qint64(qBound(-bound, v, bound));
}

QString fill(const QString &pattern, const QString &value)
{
    QString out = pattern;
    // Every marker in the pattern is replaced, not just the first.
    out.replace(kCounterMarker.toString(), value);
    return out;
}

} // namespace

qint64 numberRangeSize(QStringView first, QStringView last)
{
    const qint64 a = counterValue(first);
    const qint64 b = counterValue(last);
    // "3" to "7" gives 5; reversed ends give 0.
    return b >= a ? b - a + 1 : 0;
}

QStringList numberRangeUrls(const QString &pattern, QStringView first, QStringView last, QStringView width,
                            int limit)
{
    const qint64 a = counterValue(first);
    const qint64 b = counterValue(last);
    // The width is clamped to 0..kMaxNumberWidth; a negative or non-numeric width means no
    // padding.
    const int w = int(qBound<qint64>(0, counterValue(width), qint64(kMaxNumberWidth)));
    QStringList out;
    // The limit bounds the work, so a range of 1 to 1e15 with limit 1000 builds only 1000 strings.
    for (qint64 v = a; v <= b && out.size() < limit; ++v) {
        QString digits = QString::number(qAbs(v));
        // Padding counts digits only and the sign goes in front: width 3 gives "007" for 7 and
        // "-007" for -7.
        if (digits.size() < w) {
            digits.prepend(QString(w - digits.size(), u'0'));
        }
        if (v < 0) {
            digits.prepend(u'-');
        }
        out.append(fill(pattern, digits));
    }
    return out;
}

qint64 letterRangeSize(QStringView first, QStringView last)
{
    if (first.isEmpty() || last.isEmpty()) {
        return 0;
    }
    // Only the first UTF-16 unit of each field counts: "apple" to "zoo" gives 26.
    const int a = first[0].unicode();
    const int b = last[0].unicode();
    return b >= a ? b - a + 1 : 0;
}

QStringList letterRangeUrls(const QString &pattern, QStringView first, QStringView last, int limit)
{
    QStringList out;
    if (first.isEmpty() || last.isEmpty()) {
        return out;
    }
    const int a = first[0].unicode();
    const int b = last[0].unicode();
    for (int c = a; c <= b && out.size() < limit; ++c) {
        out.append(fill(pattern, QString(QChar(char16_t(c)))));
    }
    return out;
}

} // namespace quillmoss::tasks
