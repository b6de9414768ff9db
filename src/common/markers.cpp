/*
 * Extracts and removes text between literal start and end markers. FindStrMulti collects the
 * stretches between marker pairs, or cuts at the one marker given; DelBetween replaces whole
 * stretches, markers included, until no start marker is left.
 */
#include "common/markers.h"

namespace common {

QString FindStrMulti(const QString &Strall, const QString &FirstStr, const QString &EndStr, const QString &SplitStr)
{
    // With "[" and "]" and SplitStr "," the text "a[1]b[2]c[" gives "1,2": the last "[" has no "]"
    // after it, which ends the search and keeps what was found.
    if (!FirstStr.isEmpty() && !EndStr.isEmpty()) {
        QString result;
        qsizetype p = 0;
        while (true) {
            qsizetype s = Strall.indexOf(FirstStr, p);
            if (s < 0) {
                break;
            }
            s += FirstStr.size();
            const qsizetype e = Strall.indexOf(EndStr, s);
            if (e < 0) {
                break;
            }
            if (!result.isEmpty()) {
                result += SplitStr;
            }
            result += QStringView(Strall).mid(s, e - s);
            // The next start marker is searched from where this end marker was found.
            p = e;
        }
        return result;
    }
    if (!FirstStr.isEmpty()) {
        const qsizetype s = Strall.indexOf(FirstStr);
        return s < 0 ? QString() : Strall.mid(s + FirstStr.size());
    }
    if (!EndStr.isEmpty()) {
        const qsizetype e = Strall.indexOf(EndStr);
        return e < 0 ? QString() : Strall.left(e);
    }
    return Strall;
}

std::optional<QString> DelBetween(const QString &text, const QString &startMarker, const QString &endMarker,
                                  const QString &replacement)
{
    // An empty marker or a replacement that brings the start marker back would never end.
    if (startMarker.isEmpty() || endMarker.isEmpty() || replacement.contains(startMarker)) {
        return text;
    }
    QString s = text;
    while (true) {
        const qsizetype a = s.indexOf(startMarker);
        if (a < 0) {
            return s;
        }
        const qsizetype b = s.indexOf(endMarker, a + 1);
        if (b < 0) {
            return std::nullopt;
        }
        const QString stretch = s.mid(a, b + endMarker.size() - a);
        // replace changes every copy of this exact stretch, not only the one at a; the loop then
        // searches for a start marker from the beginning again.
        s.replace(stretch, replacement);
    }
}

} // namespace common
