/*
 * Tests the density scoring that picks a chapter's main text from page blocks, plus the title and
 * result helpers around it. isCandidate filters blocks by tag and length, and measure counts
 * characters, punctuation, tags, links and hyphens. isAccepted applies limits to those counts, and
 * scoreElement turns them into a "score|density|share|TAG" record. DensityScorer steps through a
 * page's blocks with these functions and keeps the best text. Further tests cover rounding, number
 * formatting, title cleaning and composing the final text.
 */
#include "extractor/core/scoring.h"
#include "extractor/core/title.h"

#include <QTest>

using namespace tendril::core;
using common::ElementInfo;

namespace {

// An element whose text is `length` characters long: `punct` full-width commas, `dashes`
// hyphens, the rest filler; its HTML has `tags` ">" of which `links` open "<a".
ElementInfo element(const QString &tag, int length, int punct, int tags, int dashes = 0, int links = 0)
{
    QString text = QString(punct, QChar(0xFF0C)) + QString(dashes, QChar(u'-'));
    text += QString(length - text.size(), QChar(0x5B57));
    QString html = QString("<a>").repeated(links) + QString("<i>").repeated(tags - links);
    return ElementInfo{tag, text, html};
}

QString body(int length) // holds both "，" and "。"
{
    return QString::fromUtf8("，。") + QString(length - 2, QChar(0x6587));
}

} // namespace

class TstTendrilScoring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A 120-character DIV with six full-width marks and twelve tags. Density is 120 / 12 = 10, and
    // share is 6 / 300 = 0.02 against the 300 passed to scoreElement. The first field, 10300,
    // equals 10000 + 10 × 10 + 10000 × 0.02.
    void recordOfTypicalDiv()
    {
        QString text = QString(3, QChar(0xFF0C)) + QString(3, QChar(0x3002));
        text += QString(120 - 6, QChar(0x5B57));
        const ElementInfo e{"DIV", text, QString("<p>").repeated(12)};
        QVERIFY(isCandidate(e));
        const ElementMeasures m = measure(e, PunctuationClass::FullWidth);
        QCOMPARE(m.textLength, 120);
        QCOMPARE(m.punctuation, 6);
        QCOMPARE(m.tags, 12);
        QVERIFY(isAccepted(m));
        const auto r = scoreElement(m, 300);
        QVERIFY(r);
        QCOMPARE(r->density, 10.0);
        QCOMPARE(r->share, 0.02);
        QCOMPARE(r->text(), QString("10300|10|0.02|DIV"));
    }

    // Limits shown by the rows: length, tags and punctuation must exceed 100, 10 and 5. Up to 18
    // hyphens and up to 4 links still pass, while 19 hyphens or 5 links fail.
    void acceptance_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("punct");
        QTest::addColumn<int>("tags");
        QTest::addColumn<int>("dashes");
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all above the limits") << 101 << 6 << 11 << 0 << 0 << true;
        QTest::newRow("exactly 100 characters") << 100 << 6 << 11 << 0 << 0 << false;
        QTest::newRow("exactly 10 tags") << 200 << 6 << 10 << 0 << 0 << false;
        QTest::newRow("exactly 5 punctuation marks") << 200 << 5 << 11 << 0 << 0 << false;
        QTest::newRow("18 hyphens pass") << 200 << 6 << 11 << 18 << 0 << true;
        QTest::newRow("19 hyphens fail") << 200 << 6 << 11 << 19 << 0 << false;
        QTest::newRow("4 links pass") << 200 << 6 << 11 << 0 << 4 << true;
        QTest::newRow("5 links fail") << 200 << 6 << 11 << 0 << 5 << false;
    }
    void acceptance()
    {
        QFETCH(int, length);
        QFETCH(int, punct);
        QFETCH(int, tags);
        QFETCH(int, dashes);
        QFETCH(int, links);
        QFETCH(bool, accepted);
        const ElementInfo e = element("DIV", length, punct, tags, dashes, links);
        QCOMPARE(isAccepted(measure(e, PunctuationClass::FullWidth)), accepted);
    }

    void measuresCountExactly()
    {
        // Upper-case <A is not a link; hyphens halve with ties to even.
        ElementInfo e{"TD", QString(60, QChar(u'x')), "<A href=1>x</A><a>"};
        QCOMPARE(measure(e, PunctuationClass::FullWidth).links, 1);
        // 1, 3 and 5 halve to 0.5, 1.5 and 2.5, which round to 0, 2 and 2; 19 gives 9.5, rounded
        // to 10.
        const int dashes[] = {1, 3, 5, 18, 19};
        const int halves[] = {0, 2, 2, 9, 10};
        for (int i = 0; i < 5; ++i) {
            e.innerText = QString(dashes[i], QChar(u'-'));
            QCOMPARE(measure(e, PunctuationClass::FullWidth).hyphens, halves[i]);
        }
    }

    void punctuationClass()
    {
        // "，" with "。" gives FullWidth, "，" with a half-width comma gives HalfWidth, and "。" alone
        // gives Paragraphs.
        QCOMPARE(punctuationClassOf(QString::fromUtf8("甲，乙。")), PunctuationClass::FullWidth);
        QCOMPARE(punctuationClassOf(QString::fromUtf8("甲，乙, c")), PunctuationClass::HalfWidth);
        QCOMPARE(punctuationClassOf(QString::fromUtf8("甲。乙")), PunctuationClass::Paragraphs);
        const ElementInfo e{"DIV", QString::fromUtf8("a, b. c，d。"), "<P>x</P><p>y</p></P>"};
        QCOMPARE(measure(e, PunctuationClass::FullWidth).punctuation, 2);
        QCOMPARE(measure(e, PunctuationClass::HalfWidth).punctuation, 2);
        QCOMPARE(measure(e, PunctuationClass::Paragraphs).punctuation, 2);
    }

    void candidates()
    {
        const QString text(200, QChar(0x5B57));
        // Only TD and DIV, in any letter case, are candidates; the other tags fail even with 200
        // characters.
        for (const char *tag : {"TABLE", "P", "SPAN", "BODY"}) {
            QVERIFY2(!isCandidate(ElementInfo{tag, text, {}}), tag);
        }
        QVERIFY(isCandidate(ElementInfo{"td", text, {}}));
        QVERIFY(isCandidate(ElementInfo{"Div", text, {}}));
        // Only half-width spaces are trimmed before the length test.
        QVERIFY(!isCandidate(ElementInfo{"DIV", QString(30, ' ') + QString(50, 'x') + QString(30, ' '), {}}));
        // Ideographic spaces are not trimmed, so 30 of them plus 50 letters make 80 characters.
        // With 50 letters failing and 51 passing, the trimmed length must exceed 50.
        QVERIFY(isCandidate(ElementInfo{"DIV", QString(30, QChar(0x3000)) + QString(50, 'x'), {}}));
        QVERIFY(isCandidate(ElementInfo{"DIV", QString(51, 'x'), {}}));
    }

    // roundedRatio keeps four decimals, sends exact halves to the even digit, and gives no value
    // when dividing by zero.
    void rounding()
    {
        QCOMPARE(*roundedRatio(1, 8), 0.125);
        QCOMPARE(*roundedRatio(1, 20000), 0.0);     // exact half, to even 0
        QCOMPARE(*roundedRatio(3, 20000), 0.0002);  // exact half, to even 2
        // 0.00025 is another exact half and goes to the even 2.
        QCOMPARE(*roundedRatio(5, 20000), 0.0002);
        QCOMPARE(*roundedRatio(5, 3), 1.6667);
        QCOMPARE(*roundedRatio(1, 3), 0.3333);
        QVERIFY(!roundedRatio(1, 0));
    }

    void numbers()
    {
        QCOMPARE(formatNumber(10325), QString("10325"));
        QCOMPARE(formatNumber(12.5), QString("12.5"));
        QCOMPARE(formatNumber(0.02), QString("0.02"));
        // 0.3333 × 100 is not exactly 33.33 in binary, yet it prints as 33.33; 1e16 prints in
        // full, without an exponent.
        QCOMPARE(formatNumber(0.3333 * 100), QString("33.33"));
        QCOMPARE(formatNumber(0), QString("0"));
        QCOMPARE(formatNumber(1e16), QString("10000000000000000"));
        // 1 of 8 steps is 12.5%, shown after the title and the in-progress text.
        QCOMPARE(progressCaption("题", 1, 8), QString::fromUtf8("题 - 正在处理中 12.5%"));
        QCOMPARE(progressCaption("题", 0, 8), QString::fromUtf8("题 - 正在处理中 0%"));
    }

    void recordsSortAsText()
    {
        // "|" sorts after ".", and "1000..." before "1032...".
        const QString log = candidateLogEntry("10325|12.5|0.02|DIV", "A") +
                            candidateLogEntry("10325.5|12.5|0.02|DIV", "B") +
                            candidateLogEntry("100000|9000|0.02|TD", "C");
        // Records compare as plain text, so the greatest is "10325|12.5|0.02|DIV". Its log entry
        // "A" is returned between CRLFs, and with no records the result is empty.
        QCOMPARE(bestCandidateText({"10325.5|12.5|0.02|DIV", "10325|12.5|0.02|DIV", "100000|9000|0.02|TD"}, log),
                 QString("\r\nA\r\n"));
        QCOMPARE(bestCandidateText({}, log), QString());
        QCOMPARE(candidateLogEntry("1|2|3|DIV", "t"), "1|2|3|DIV:\r\nt\r\n" + QString(60, '-') + "\r\n");
    }

    void scorerPicksBestInDocumentOrder()
    {
        // Same measures twice: the first one's text wins. A later, denser TD beats both,
        // and an outer DIV holding it is scored on its own.
        ElementInfo first = element("DIV", 200, 10, 20);
        ElementInfo twin = first;
        first.innerText.replace(199, 1, "A");
        twin.innerText.replace(199, 1, "B");
        {
            // The TABLE block is not a candidate, so only two of the three steps return a value.
            // The twins' records are equal, which leaves the first one's text as the result.
            DensityScorer s(body(1000), {first, ElementInfo{"TABLE", first.innerText, first.innerHTML}, twin});
            int candidates = 0;
            while (!s.atEnd()) {
                candidates += s.step() ? 1 : 0;
            }
            QCOMPARE(candidates, 2);
            QCOMPARE(s.records(), QStringList({"10200|10|0.01|DIV", "10200|10|0.01|DIV"}));
            QCOMPARE(s.result(), "\r\n" + first.innerText + "\r\n");
        }
        const ElementInfo inner = element("TD", 300, 10, 12);
        // The outer DIV gains one character and the two ">" of its td tags: 301 / 14 = 21.5
        // against the inner TD's 300 / 12 = 25. Both shares are 10 / 1000.
        const ElementInfo outer{"DIV", inner.innerText + "x", "<td>" + inner.innerHTML + "</td>"};
        DensityScorer s(body(1000), {outer, inner, first});
        while (!s.atEnd()) {
            s.step();
        }
        QCOMPARE(s.records().size(), 3);
        QCOMPARE(s.result(), "\r\n" + inner.innerText + "\r\n"); // 10 × 300/12 = 250 beats 301/14
        // The log begins with the first block in document order, not with the winner.
        QVERIFY(s.candidateLog().startsWith("10315|21.5|0.01|DIV:\r\n"));
    }

    void noCandidateGivesEmptyText()
    {
        // A 60-character DIV is a candidate by length but fails the 100-character limit, so it
        // yields neither a result nor a log entry.
        DensityScorer s(body(100), {element("DIV", 60, 1, 3)});
        while (!s.atEnd()) {
            s.step();
        }
        QCOMPARE(s.result(), QString());
        QCOMPARE(s.candidateLog(), QString());
    }

    void titleCleaning_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        // Everything up to a "\" or ">" and everything from a "_" or "-" is removed. Here
        // "卷一\第3章>正文_站点-首页" loses "卷一\", then "第3章>", then "_站点-首页". The swap rows replace
        // characters that Windows forbids in file names with look-alikes.
        QTest::newRow("all cuts") << QString::fromUtf8("卷一\\第3章>正文_站点-首页") << QString::fromUtf8("正文");
        QTest::newRow("swaps") << "a:b?c" << QString::fromUtf8("a∶b？c");
        QTest::newRow("every swap") << "\"|*/<"
                                    << QString::fromUtf8("'│×╱＜");
        QTest::newRow("plain") << QString::fromUtf8("第一章 开始") << QString::fromUtf8("第一章 开始");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("underscore before dash") << "a-b_c" << "a";
    }
    void titleCleaning()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanTitle(title), cleaned);
    }

    void titleOnTop()
    {
        const QString text = "\r\nbody\r\n";
        // The five cases fit one rule. Empty text gives the title and a CRLF. Text that already
        // holds the title gets four spaces in its place. Otherwise the title and a CRLF go before
        // the text.
        QCOMPARE(composeResult("T", text, false), QString("T\r\n\r\nbody\r\n"));
        QCOMPARE(composeResult("body", text, false), QString("    \r\nbody\r\n"));
        QCOMPARE(composeResult("T", "", false), QString("T\r\n"));
        QCOMPARE(composeResult("", "", false), QString("\r\n"));
        QCOMPARE(composeResult("", "x", false), QString("    x"));
        // Reflow: empty lines go, each paragraph is indented.
        const QString reflowed = composeResult("T", "\r\n  one\r\n\r\ntwo\r\n", true);
        QVERIFY2(!reflowed.contains("\r\n\r\n\r\n"), qPrintable(reflowed));
        QVERIFY(reflowed.contains("one"));
        QVERIFY(reflowed.startsWith("    T") || reflowed.startsWith("T"));
    }
};

QTEST_GUILESS_MAIN(TstTendrilScoring)
#include "tst_tendril_scoring.moc"
