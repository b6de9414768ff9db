/*
 * Reflows CR LF separated text in steps that each take a view and build a new string. forEachLine
 * is the one splitter every step uses, and the optional LineYield is called once per line, before
 * that line's work. ReflowText chains the steps in a fixed order, each step reading the previous
 * step's output.
 */
#include "common/text_tools.h"

namespace common {

namespace {

// Calls fn(line, isLast) for every CR LF separated line; the empty text has no lines.
template <typename Fn> void forEachLine(QStringView text, Fn &&fn)
{
    // With no text the callback never runs, so every step returns an empty string (dlcp returns
    // only kIndent).
    if (text.isEmpty()) {
        return;
    }
    qsizetype start = 0;
    while (true) {
        // Only CR LF splits: a lone LF stays inside its line. "a\r\n" gives ("a", false) and then
        // ("", true).
        const qsizetype at = text.indexOf(kCrLf, start);
        if (at < 0) {
            fn(text.mid(start), true);
            return;
        }
        fn(text.mid(start, at - start), false);
        start = at + 2;
    }
}

void appendWithoutSpaces(QString &out, QStringView line, QChar marker)
{
    for (QChar c : line) {
        if (isSpace(c)) {
            continue;
        }
        // The marker becomes a paragraph break: two CR LF and kIndent, the same separator dlcp
        // puts between lines.
        if (c == marker) {
            out += kCrLf;
            out += kCrLf;
            out += kIndent;
        } else {
            out += c;
        }
    }
}

template <typename Trim> QString trimEachLine(QStringView text, const LineYield &yield, Trim trim)
{
    QString out;
    out.reserve(text.size());
    forEachLine(text, [&](QStringView line, bool last) {
        if (yield) {
            yield();
        }
        out += trim(line);
        // CR LF goes only between lines, so the line count and a trailing empty line are kept.
        if (!last) {
            out += kCrLf;
        }
    });
    return out;
}

} // namespace

// Returns a view into s, so the text it views must outlive it.
QStringView leftTrimmed(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    return s.mid(i);
}

QStringView rightTrimmed(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && isSpace(s[n - 1])) {
        --n;
    }
    return s.left(n);
}

QStringView trimmed(QStringView s) { return rightTrimmed(leftTrimmed(s)); }

QString DelSpace(QStringView text, const LineYield &yield)
{
    QString out;
    out.reserve(text.size());
    forEachLine(text, [&](QStringView line, bool last) {
        if (yield) {
            yield();
        }
        // Only lines of zero length are dropped: a line of spaces stays, and DellSpace or
        // DelrSpace may empty it later.
        if (line.isEmpty()) {
            return;
        }
        out += line;
        if (!last) {
            out += kCrLf;
        }
    });
    return out;
}

QString DellSpace(QStringView text, const LineYield &yield) { return trimEachLine(text, yield, leftTrimmed); }

QString DelrSpace(QStringView text, const LineYield &yield) { return trimEachLine(text, yield, rightTrimmed); }

QString addSpace(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    forEachLine(text, [&](QStringView line, bool last) {
        out += line;
        if (!last) {
            out += kCrLf;
            // The indent follows each line break, so every line but the first is indented.
            out += kIndent;
        }
    });
    return out;
}

// Every non-blank line becomes one paragraph: spaces of both kinds removed, indented, and
// separated from the next by one empty line. A marker character already in the text also
// breaks a paragraph there.
QString dlcp(QStringView text, QChar marker)
{
    QString out;
    out.reserve(text.size() + text.size() / 4 + kIndent.size());
    // The first paragraph gets its indent here; later ones get theirs with their separator.
    out += kIndent;
    bool first = true;
    // For example, "a b\r\n  \r\nc" gives kIndent "ab", CR LF CR LF, kIndent "c".
    forEachLine(text, [&](QStringView line, bool) {
        if (trimmed(line).isEmpty()) {
            return;
        }
        if (!first) {
            out += kCrLf;
            out += kCrLf;
            out += kIndent;
        }
        first = false;
        appendWithoutSpaces(out, line, marker);
    });
    return out;
}

QString ReflowText(QStringView text, const ReflowOptions &options, QChar marker, const LineYield &yield)
{
    QString s = text.toString();
    // The order matters: empty lines go before trimming, so lines that trimming empties stay. The
    // indent comes after trimming, so trimming cannot strip it.
    if (options.deleteEmptyLines) {
        s = DelSpace(s, yield);
    }
    if (options.deleteLeadingSpaces) {
        s = DellSpace(s, yield);
    }
    if (options.deleteTrailingSpaces) {
        s = DelrSpace(s, yield);
    }
    if (options.indentAllLines) {
        s = addSpace(s);
    }
    if (options.onePerParagraph) {
        s = dlcp(s, marker);
    }
    return s;
}

} // namespace common
