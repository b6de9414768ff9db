/*
 * Tests the wildcard matcher: wildcardMatch against a table of patterns and texts,
 * WildcardPattern's validity check on malformed patterns, and isWildcardFilter, which decides
 * whether a filter string is a pattern or a plain substring. The match rows fix the syntax: * for
 * any run, ? for one character, # for one digit, bracket lists and ranges with ! for negation,
 * with case counting and the pattern required to cover the whole text. Malformed patterns are
 * expected to match nothing at all.
 */
#include "common/text/wildcard.h"

#include <QTest>

class TestWildcard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data();
    void match();
    void malformedMatchesNothing_data();
    void malformedMatchesNothing();
    void filterKind();
};

void TestWildcard::match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // # matches exactly one digit, so 31 fails in the next row.
    QTest::newRow("digit one") << "*/12/#.html" << "http://host/book/12/3.html" << true;
    QTest::newRow("digit not two") << "*/12/#.html" << "http://host/book/12/31.html" << false;
    QTest::newRow("star any") << "*/12/*.html" << "http://host/book/12/31.html" << true;
    QTest::newRow("star none") << "*/12/*.html" << "http://host/book/12/.html" << true;
    QTest::newRow("case counts") << "*.HTML" << "http://host/a.html" << false;
    // The pattern must cover the whole text; matching a prefix isn't enough.
    QTest::newRow("whole href") << "*/12/" << "http://host/12/1.html" << false;
    QTest::newRow("prefix only") << "http*" << "http://h/x" << true;
    QTest::newRow("question one") << "a?c" << "abc" << true;
    QTest::newRow("question not zero") << "a?c" << "ac" << false;
    // ? stands for one character, here a single CJK character.
    QTest::newRow("question chinese") << "第?章" << "第一章" << true;
    QTest::newRow("list") << "[abc]x" << "bx" << true;
    QTest::newRow("list miss") << "[abc]x" << "dx" << false;
    QTest::newRow("range") << "p[a-c][0-9]" << "pb7" << true;
    QTest::newRow("range miss") << "p[a-c]" << "pd" << false;
    QTest::newRow("range case") << "[a-z]" << "Q" << false;
    QTest::newRow("negated") << "[!0-9]" << "x" << true;
    QTest::newRow("negated miss") << "[!0-9]" << "5" << false;
    // Inside brackets, *, ?, # and [ stand for themselves.
    QTest::newRow("literal star") << "a[*]b" << "a*b" << true;
    QTest::newRow("literal star not any") << "a[*]b" << "axb" << false;
    QTest::newRow("literal question") << "[?]" << "?" << true;
    QTest::newRow("literal hash") << "n[#]" << "n#" << true;
    QTest::newRow("literal bracket") << "[[]x" << "[x" << true;
    // A dash at the end of a list is literal rather than a range.
    QTest::newRow("dash at end") << "[a-]" << "-" << true;
    // ! is special only right after an opening bracket.
    QTest::newRow("bang outside list") << "a!*" << "a!b" << true;
    QTest::newRow("several stars") << "*a*b*c*" << "xxaxxbxxcxx" << true;
    QTest::newRow("several stars miss") << "*a*b*c*" << "xxaxxcxxbxx" << false;
    // The leading * must give back characters, since the first a tried isn't followed by b.
    QTest::newRow("star backtracks") << "*ab" << "aaab" << true;
    QTest::newRow("empty pattern empty text") << "" << "" << true;
    QTest::newRow("empty pattern text") << "" << "a" << false;
    // Stars can match nothing, so ** matches the empty text.
    QTest::newRow("star empty text") << "**" << "" << true;
}

void TestWildcard::match()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(common::wildcardMatch(pattern, text), expected);
}

void TestWildcard::malformedMatchesNothing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("unclosed") << "*[abc";
    QTest::newRow("unclosed bang") << "*[!";
    QTest::newRow("lone bang") << "*[!]*";
    QTest::newRow("empty list") << "*[]*";
    QTest::newRow("descending range") << "*[z-a]*";
}

void TestWildcard::malformedMatchesNothing()
{
    QFETCH(QString, pattern);
    // A malformed pattern still constructs; isValid reports it and matches must be false for every
    // text.
    const common::WildcardPattern p(pattern);
    QVERIFY(!p.isValid());
    // The texts include the bad patterns' own characters, so reading a broken pattern literally
    // would be caught.
    for (const char *text : {"", "a", "[abc", "[!]", "x[]y", "z-a", "anything at all"}) {
        QVERIFY2(!p.matches(QString::fromLatin1(text)), text);
    }
}

void TestWildcard::filterKind()
{
    QVERIFY(common::isWildcardFilter("*.html"));
    QVERIFY(common::isWildcardFilter("a?b"));
    // # alone is enough to make a pattern.
    QVERIFY(common::isWildcardFilter("/#/"));
    // Brackets alone do not make a pattern: the filter is then a plain substring.
    QVERIFY(!common::isWildcardFilter("[vip]/book"));
    // An empty filter isn't a pattern.
    QVERIFY(!common::isWildcardFilter(""));
}

QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
