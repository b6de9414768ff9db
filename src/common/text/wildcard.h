#pragma once

#include <QList>
#include <QString>

namespace common {

// A Basic-style "Like" pattern matched against a whole text, letter case counting:
//   *  any run of characters, also none       ?  any one character
//   #  any one digit 0-9                      [abc] [a-z]  one character of the list
//   [!abc]  one character not in the list     everything else stands for itself
// "[*]", "[?]" and "[#]" match those characters themselves. A malformed pattern (an
// unclosed "[", an empty list, a list that is only "!", a descending range) matches nothing.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern);

    bool isValid() const { return m_valid; }
    bool matches(QStringView text) const;

private:
    struct Range {
        char16_t from;
        char16_t to;
    };
    struct Token {
        enum Kind { Literal, AnyRun, AnyOne, Digit, Set } kind = Literal;
        char16_t ch = 0;
        bool negated = false;
        QList<Range> ranges;
    };
    bool tokenMatches(const Token &t, char16_t c) const;

    QList<Token> m_tokens;
    bool m_valid = true;
};

// True when the filter is to be read as a pattern: it holds "*", "?" or "#".
bool isWildcardFilter(const QString &filter);

// One-off match of text against pattern (see WildcardPattern).
bool wildcardMatch(const QString &pattern, QStringView text);

} // namespace common
