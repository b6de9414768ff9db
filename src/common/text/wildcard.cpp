/*
 * Matches text against a pattern of * (any run), ? (one character), # (one digit), [..] sets with
 * ranges and a leading ! for negation, and literal characters. The constructor compiles the
 * pattern into tokens once and marks it invalid on an unclosed, empty or reversed set. matches
 * then walks the tokens with a single backtrack point and rejects every text for an invalid
 * pattern. wildcardMatch compiles the pattern anew on each call.
 */
#include "common/text/wildcard.h"

namespace common {

WildcardPattern::WildcardPattern(const QString &pattern)
{
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = pattern[i].unicode();
        Token t;
        switch (c) {
        case u'*':
            // Runs of stars are one star; it keeps the matcher's backtracking small.
            if (!m_tokens.isEmpty() && m_tokens.last().kind == Token::AnyRun) {
                continue;
            }
            t.kind = Token::AnyRun;
            break;
        case u'?':
            t.kind = Token::AnyOne;
            break;
        case u'#':
            t.kind = Token::Digit;
            break;
        case u'[': {
            // The set ends at the first ] after the [, so a ] cannot be listed: "[]" gives an
            // empty list and makes the pattern invalid.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                m_valid = false;
                return;
            }
            QStringView list = QStringView(pattern).mid(i + 1, close - i - 1);
            t.kind = Token::Set;
            if (list.startsWith(u'!')) {
                t.negated = true;
                list = list.mid(1);
            }
            if (list.isEmpty()) {
                m_valid = false;
                return;
            }
            for (qsizetype k = 0; k < list.size(); ++k) {
                const char16_t from = list[k].unicode();
                // A "-" between two characters makes a range; at either end it is itself.
                if (k + 2 < list.size() && list[k + 1] == u'-') {
                    const char16_t to = list[k + 2].unicode();
                    if (to < from) {
                        m_valid = false;
                        return;
                    }
                    t.ranges.append({from, to});
                    k += 2;
                } else {
                    t.ranges.append({from, from});
                }
            }
            i = close;
            break;
        }
        default:
            t.kind = Token::Literal;
            t.ch = c;
            break;
        }
        m_tokens.append(t);
    }
}

bool WildcardPattern::tokenMatches(const Token &t, char16_t c) const
{
    switch (t.kind) {
    case Token::Literal:
        return t.ch == c;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= u'0' && c <= u'9';
    case Token::Set: {
        bool in = false;
        for (const Range &r : t.ranges) {
            if (c >= r.from && c <= r.to) {
                in = true;
                break;
            }
        }
        // For a negated set the result flips: with "[!0-9]", '5' is in the ranges and so fails.
        return in != t.negated;
    }
    case Token::AnyRun:
        // A star consumes nothing by itself; matches handles it directly.
        break;
    }
    return false;
}

bool WildcardPattern::matches(QStringView text) const
{
    if (!m_valid) {
        return false;
    }
    // Greedy scan that, on a mismatch, lets the last star swallow one more character.
    // Every other token takes exactly one character, so this is complete.
    const qsizetype nt = m_tokens.size();
    const qsizetype ns = text.size();
    qsizetype ti = 0;
    qsizetype si = 0;
    qsizetype starTok = -1;
    qsizetype starText = 0;
    while (si < ns) {
        // The star is recorded at the current text position, so it first takes nothing.
        if (ti < nt && m_tokens[ti].kind == Token::AnyRun) {
            starTok = ti++;
            starText = si;
        } else if (ti < nt && tokenMatches(m_tokens[ti], text[si].unicode())) {
            ++ti;
            ++si;
        } else if (starTok >= 0) {
            ti = starTok + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest; ti == nt then means every token was used, so pattern
    // "ab" fails on text "a".
    while (ti < nt && m_tokens[ti].kind == Token::AnyRun) {
        ++ti;
    }
    return ti == nt;
}

bool isWildcardFilter(const QString &filter)
{
    // Only these three characters count; a filter whose only special part is a [..] set is not
    // seen as a wildcard here.
    return filter.contains(QLatin1Char('*')) || filter.contains(QLatin1Char('?')) || filter.contains(QLatin1Char('#'));
}

bool wildcardMatch(const QString &pattern, QStringView text)
{
    return WildcardPattern(pattern).matches(text);
}

} // namespace common
