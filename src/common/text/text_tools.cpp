#include "common/text/text_tools.h"

namespace common {

namespace {

// Position of the next CR LF at or after from, -1 when there is none. Searching for the CR
// alone uses Qt's vectorised character search.
qsizetype findCrLf(QStringView text, qsizetype from)
{
    while (true) {
        const qsizetype cr = text.indexOf(QChar(u'\r'), from);
        if (cr < 0 || cr + 1 >= text.size()) {
            return -1;
        }
        if (text[cr + 1] == QChar(u'\n')) {
            return cr;
        }
        from = cr + 1;
    }
}

// Calls fn(line, isLast) for every CR LF separated line; the empty text has no lines.
template <typename Fn> void forEachLine(QStringView text, Fn &&fn)
{
    if (text.isEmpty()) {
        return;
    }
    qsizetype start = 0;
    while (true) {
        const qsizetype at = findCrLf(text, start);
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
    const char16_t *p = line.utf16();
    const char16_t *end = p + line.size();
    const char16_t *run = p;
    const char16_t m = marker.unicode();
    // Copy the stretches between spaces and markers whole.
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c != u' ' && c != 0x3000 && c != m) {
            continue;
        }
        if (p != run) {
            out.append(reinterpret_cast<const QChar *>(run), p - run);
        }
        if (c == m) {
            out += kCrLf;
            out += kCrLf;
            out += kIndent;
        }
        run = p + 1;
    }
    if (p != run) {
        out.append(reinterpret_cast<const QChar *>(run), p - run);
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
        if (!last) {
            out += kCrLf;
        }
    });
    return out;
}

} // namespace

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
    out += kIndent;
    bool first = true;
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

// The tools only add or remove spaces and empty lines, and none of them can make or break a
// CR LF pair, so the pipeline runs as one pass over the lines instead of one pass per tool.
// dlcp drops blank lines and every space itself: with it on, the four before it cannot change
// its result.
QString ReflowText(QStringView text, const ReflowOptions &options, QChar marker, const LineYield &yield)
{
    if (options.onePerParagraph) {
        return dlcp(text, marker);
    }
    const QStringView separator = options.indentAllLines ? QStringView(u"\r\n    ") : kCrLf;
    QString out;
    out.reserve(text.size() + (options.indentAllLines ? text.size() / 8 : 0));
    forEachLine(text, [&](QStringView line, bool last) {
        if (yield) {
            yield();
        }
        if (options.deleteEmptyLines && line.isEmpty()) {
            return;
        }
        if (options.deleteLeadingSpaces) {
            line = leftTrimmed(line);
        }
        if (options.deleteTrailingSpaces) {
            line = rightTrimmed(line);
        }
        out += line;
        if (!last) {
            out += separator;
        }
    });
    return out;
}

} // namespace common
