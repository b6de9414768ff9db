#include "common/text/markers.h"

#include <unordered_set>

namespace common {

QString FindStrMulti(const QString &Strall, const QString &FirstStr, const QString &EndStr, const QString &SplitStr)
{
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

namespace {

// One pass holds to the plain definition when the markers share no character and the start
// marker's first character does not come back inside it: then a stretch's start marker is
// the only place where removing other stretches could make the search go otherwise. Two
// things are checked on the way, and either hands the text to the plain definition:
// - a start marker inside a stretch whose tail equals a stretch met before: the plain
//   definition removes that tail first (it replaces every copy of a stretch at once);
// - a start marker in the result: one made by joining what was left on both sides.
bool onePassApplies(const QString &startMarker, const QString &endMarker)
{
    for (QChar c : startMarker) {
        if (endMarker.contains(c)) {
            return false;
        }
    }
    return startMarker.indexOf(startMarker.front(), 1) < 0;
}

quint64 stretchKey(quint64 hash, qsizetype length)
{
    return hash ^ (quint64(length) * 0x9E3779B97F4A7C15ull);
}

enum class OnePass { Done, Failed, NotExact };

OnePass delBetweenOnePass(const QString &text, const QString &startMarker, const QString &endMarker,
                          const QString &replacement, QString &out)
{
    constexpr quint64 kBase = 1000003;
    const QChar first = startMarker.front();
    const QStringView view(text);
    // Stretches met so far, by a hash of their text (a false match only costs time).
    std::unordered_set<quint64> seen;
    out.clear();
    out.reserve(text.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype a = text.indexOf(startMarker, from);
        if (a < 0) {
            out += view.mid(from);
            break;
        }
        const qsizetype b = text.indexOf(endMarker, a + 1);
        if (b < 0) {
            return OnePass::Failed;
        }
        const qsizetype end = b + endMarker.size();
        // Hash of text[x, end) for every x, from the end backwards.
        quint64 hash = 0;
        quint64 power = 1;
        for (qsizetype x = end - 1; x >= a; --x) {
            hash += quint64(text.at(x).unicode()) * power;
            power *= kBase;
            if (x > a && text.at(x) == first && view.mid(x).startsWith(startMarker)
                && seen.count(stretchKey(hash, end - x)) != 0) {
                return OnePass::NotExact;
            }
        }
        seen.insert(stretchKey(hash, end - a));
        out += view.mid(from, a - from);
        out += replacement;
        from = end;
    }
    return out.contains(startMarker) ? OnePass::NotExact : OnePass::Done;
}

} // namespace

std::optional<QString> DelBetween(const QString &text, const QString &startMarker, const QString &endMarker,
                                  const QString &replacement)
{
    // An empty marker or a replacement that brings the start marker back would never end.
    if (startMarker.isEmpty() || endMarker.isEmpty() || replacement.contains(startMarker)) {
        return text;
    }
    if (onePassApplies(startMarker, endMarker)) {
        QString out;
        switch (delBetweenOnePass(text, startMarker, endMarker, replacement, out)) {
        case OnePass::Done:
            return out;
        case OnePass::Failed:
            return std::nullopt;
        case OnePass::NotExact:
            break;
        }
    }
    return DelBetweenByPasses(text, startMarker, endMarker, replacement);
}

std::optional<QString> DelBetweenByPasses(const QString &text, const QString &startMarker, const QString &endMarker,
                                          const QString &replacement)
{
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
        s.replace(stretch, replacement);
    }
}

} // namespace common
