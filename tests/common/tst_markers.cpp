/*
 * Checks the marker helpers. FindStrMulti collects every stretch between a start and an end marker
 * and joins them with the split text. DelBetween removes each marked stretch and gives no value
 * when a start marker has no end. An empty start marker means the beginning of the text and an
 * empty end marker means its end. Matching is case-sensitive, and a missing marker yields an empty
 * result.
 */
#include "common/markers.h"

#include <QTest>

using namespace common;

class TstMarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findStrMulti_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all stretches") << "甲[a]乙[b]丙" << "[" << "]" << "" << "ab";
        QTest::newRow("joined by split") << "甲[a]乙[b]丙" << "[" << "]" << "|" << "a|b";
        // In a<b<c<d the markers at positions 1 and 3 give b. The search restarts at the end
        // marker itself, so positions 3 and 5 give c. The last < has no end, which leaves bc.
        QTest::newRow("search resumes at end marker") << "a<b<c<d" << "<" << "<" << "" << "bc";
        QTest::newRow("start missing") << "abc" << "x" << "c" << "" << "";
        QTest::newRow("only end") << "abc" << "" << "c" << "" << "ab";
        QTest::newRow("only start") << "abc" << "a" << "" << "" << "bc";
        QTest::newRow("neither") << "abc" << "" << "" << "" << "abc";
        QTest::newRow("case counts") << "<p>x</p>" << "<P>" << "</P>" << "" << "";
        QTest::newRow("start without end keeps earlier") << "[a][b" << "[" << "]" << "" << "a";
        QTest::newRow("only end missing") << "abc" << "" << "x" << "" << "";
    }
    void findStrMulti()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, end);
        QFETCH(QString, split);
        QFETCH(QString, expected);
        QCOMPARE(FindStrMulti(text, first, end, split), expected);
    }

    void delBetween()
    {
        QCOMPARE(DelBetween(QStringLiteral("<p>一<b>二</b></p>"), QStringLiteral("<"), QStringLiteral(">"), {}).value(),
                 QStringLiteral("一二"));
        QCOMPARE(DelBetween(QStringLiteral("plain"), QStringLiteral("<"), QStringLiteral(">"), {}).value(),
                 QStringLiteral("plain"));
        // A start marker with no end marker after it yields no value at all, not the text
        // unchanged.
        QVERIFY(!DelBetween(QStringLiteral("a<b"), QStringLiteral("<"), QStringLiteral(">"), {}).has_value());
        // A replacement that brings the marker back would loop forever: the text stays.
        QCOMPARE(DelBetween(QStringLiteral("<a>"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<")).value(),
                 QStringLiteral("<a>"));
    }
};

QTEST_GUILESS_MAIN(TstMarkers)
#include "tst_markers.moc"
