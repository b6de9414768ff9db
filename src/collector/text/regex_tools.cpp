/*
 * Runs ECMAScript-style regular expressions on QRegularExpression. The pattern is rewritten
 * character by character where the two syntaxes differ, then compiled with CR-or-LF line ends and
 * the case and multi-line options. ecmaReplace walks the matches of a regex built by ecmaRegExp.
 * It copies the unmatched stretches between them and inserts expandReplacement's output for each
 * match, which resolves the ECMAScript dollar references.
 */
#include "collector/text/regex_tools.h"

namespace quillmoss::text {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Each escape is copied as a pair, so an escaped bracket or dollar is never read as syntax.
// inClass tracks an open bracket class, and inside one nothing but escapes is rewritten.
QString translate(const QString &p, bool multiLine)
{
    QString out;
    out.reserve(p.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < p.size()) {
            const QChar n = p[i + 1];
            if (n == u'u' && i + 5 < p.size() && isHex(p[i + 2]) && isHex(p[i + 3]) && isHex(p[i + 4])
                && isHex(p[i + 5])) {
                out += QStringLiteral("\\x{") + p.mid(i + 2, 4) + u'}';
                i += 5;
                continue;
            }
            out += c;
            out += n;
            ++i;
            continue;
        }
        if (inClass) {
            if (c == u']') {
                inClass = false;
            }
            out += c;
            continue;
        }
        if (c == u'[') {
            // ECMAScript reads [^] as any character and [] as matching nothing. The first becomes
            // a whitespace-or-not class; the second becomes a lookahead that can never succeed.
            if (p.mid(i, 3) == QLatin1String("[^]")) {
                out += QLatin1String("[\\s\\S]");
                i += 2;
                continue;
            }
            if (p.mid(i, 2) == QLatin1String("[]")) {
                out += QLatin1String("(?!)");
                i += 1;
                continue;
            }
            inClass = true;
            out += c;
            if (i + 1 < p.size() && p[i + 1] == u'^') {
                out += u'^';
                ++i;
            }
            continue;
        }
        // Without multi-line, PCRE2's $ also matches before a final newline. The lookahead for no
        // following character keeps the ECMAScript meaning of the very end only. With multiLine,
        // the $ is left to MultilineOption.
        if (c == u'$' && !multiLine) {
            out += QLatin1String("(?![\\s\\S])");
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QRegularExpression ecmaRegExp(const QString &pattern, EcmaFlags flags)
{
    QRegularExpression::PatternOptions opts = QRegularExpression::NoPatternOption;
    if (flags.ignoreCase) {
        opts |= QRegularExpression::CaseInsensitiveOption;
    }
    if (flags.multiLine) {
        opts |= QRegularExpression::MultilineOption;
    }
    // ECMAScript ends a line at CR or LF; PCRE2 by default only at LF.
    return QRegularExpression(QStringLiteral("(*ANYCRLF)") + translate(pattern, flags.multiLine), opts);
}

QString expandReplacement(QStringView rep, const QRegularExpressionMatch &match, QStringView subject)
{
    // captureCount decides which $n references name real groups.
    const int groups = match.regularExpression().captureCount();
    QString out;
    out.reserve(rep.size());
    for (qsizetype i = 0; i < rep.size(); ++i) {
        const QChar c = rep[i];
        // A $ that ends the replacement is copied as it stands.
        if (c != u'$' || i + 1 >= rep.size()) {
            out += c;
            continue;
        }
        const QChar n = rep[i + 1];
        if (n == u'$') {
            out += u'$';
            ++i;
        } else if (n == u'&') {
            out += match.capturedView(0);
            ++i;
        } else if (n == u'`') {
            out += subject.left(match.capturedStart(0));
            ++i;
        } else if (n == u'\'') {
            out += subject.mid(match.capturedEnd(0));
            ++i;
        } else if (n.isDigit() && n.unicode() < 128) {
            const int one = n.unicode() - u'0';
            int two = -1;
            // Two digits win only when they name an existing group. With 12 groups, $12 is group
            // 12. With 3 groups, $12 is group 1 followed by a literal "2". $0 stays literal "$0".
            if (i + 2 < rep.size() && rep[i + 2].unicode() >= u'0' && rep[i + 2].unicode() <= u'9') {
                two = one * 10 + (rep[i + 2].unicode() - u'0');
            }
            if (two >= 1 && two <= groups) {
                out += match.capturedView(two);
                i += 2;
            } else if (one >= 1 && one <= groups) {
                out += match.capturedView(one);
                i += 1;
            } else {
                out += c; // no such group: the "$" stays literal
            }
        } else if (n == u'<' && !match.regularExpression().namedCaptureGroups().join(QString()).isEmpty()) {
            const qsizetype close = rep.indexOf(u'>', i + 2);
            if (close < 0) {
                out += c;
                continue;
            }
            const QString name = rep.mid(i + 2, close - i - 2).toString();
            out += match.capturedView(name);
            // i lands on the ">" and the loop's increment steps past it.
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

QString ecmaReplace(const QString &subject, const QRegularExpression &re, QStringView replacement, bool global)
{
    QString out;
    qsizetype last = 0;
    // last marks where the previous match ended. Each pass copies the gap before the match and
    // then the expansion; without global, the loop stops after the first match.
    auto it = re.globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(subject).mid(last, m.capturedStart(0) - last);
        out += expandReplacement(replacement, m, subject);
        last = m.capturedEnd(0);
        if (!global) {
            break;
        }
    }
    // Appends the text after the last replaced match, or the whole subject when nothing matched.
    out += QStringView(subject).mid(last);
    return out;
}

} // namespace quillmoss::text
