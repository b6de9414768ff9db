/*
 * Tests the marker functions: FindStrMulti collects the text between start and end markers, and
 * DelBetween removes or replaces each start-to-end stretch. DelBetween is checked against
 * DelBetweenByPasses, named here the plain definition, first on hand-picked shapes and then on
 * random short texts. The random test uses seven marker sets, a four-character alphabet and a
 * fixed seed, and reports at most five differing cases before failing on the count.
 */
#include "common/text/markers.h"

#include <QRandomGenerator>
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
        // With an empty split the pieces are joined with nothing between them.
        QTest::newRow("all stretches") << "甲[a]乙[b]丙" << "[" << "]" << "" << "ab";
        QTest::newRow("joined by split") << "甲[a]乙[b]丙" << "[" << "]" << "|" << "a|b";
        // After a match the next search starts at the end marker, so it can serve as the next
        // start: a<b<c<d gives b, then c, then stops at the last < with no end after it.
        QTest::newRow("search resumes at end marker") << "a<b<c<d" << "<" << "<" << "" << "bc";
        QTest::newRow("start missing") << "abc" << "x" << "c" << "" << "";
        // An empty start means from the beginning, and an empty end means to the end.
        QTest::newRow("only end") << "abc" << "" << "c" << "" << "ab";
        QTest::newRow("only start") << "abc" << "a" << "" << "" << "bc";
        QTest::newRow("neither") << "abc" << "" << "" << "" << "abc";
        // Markers are matched case-sensitively, so <P> finds nothing in <p>.
        QTest::newRow("case counts") << "<p>x</p>" << "<P>" << "</P>" << "" << "";
        // A start with no end after it stops the search but keeps what was already found.
        QTest::newRow("start without end keeps earlier") << "[a][b" << "[" << "]" << "" << "a";
        // With an empty start but an end that never occurs, nothing is returned.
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
        // An unclosed start gives no value at all, unlike a text with no marker, which comes back
        // unchanged.
        QVERIFY(!DelBetween(QStringLiteral("a<b"), QStringLiteral("<"), QStringLiteral(">"), {}).has_value());
        // A replacement that brings the marker back would loop forever: the text stays.
        QCOMPARE(DelBetween(QStringLiteral("<a>"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<")).value(),
                 QStringLiteral("<a>"));
    }

    // The one pass gives what the plain definition gives, on the shapes where the two could
    // part: a stretch holding another start marker, copies of a stretch inside later ones,
    // joins that make a new start marker, multi-character and overlapping markers.
    void delBetweenMatchesThePlainDefinition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("tags") << "<p>一<b>二</b></p>" << "<" << ">" << "";
        QTest::newRow("same tag twice") << "<a>x<a>y<b>" << "<" << ">" << "[]";
        QTest::newRow("marker inside a stretch") << "a<b<c>d" << "<" << ">" << "";
        // The stretch <x> occurs again inside a later stretch that starts with an extra <.
        QTest::newRow("earlier stretch as a tail") << "<x>A<<x>B>" << "<" << ">" << "";
        QTest::newRow("copy joins two halves") << "<x><a<x>b>" << "<" << ">" << "";
        QTest::newRow("comment holding a tag") << "<b>1</b><!-- <b> -->2" << "<" << ">" << "";
        QTest::newRow("script comparison") << "<br>if(a<b)w('<br>');<i>" << "<" << ">" << "";
        QTest::newRow("start without end") << "<a>x<b" << "<" << ">" << "";
        QTest::newRow("end only") << "a>b>" << "<" << ">" << "";
        QTest::newRow("td cells") << "<tr><td class=a>1</td><td>2</td></tr>" << "<td" << ">" << "|";
        // Deleting <a> leaves x< followed by a>, which forms a fresh <a> stretch.
        QTest::newRow("join makes a marker") << "x<<a>a>" << "<a" << ">" << "";
        // The inserted < sits right before the second <a>, so the replacement meets the following
        // text.
        QTest::newRow("replacement ends a marker") << "<a><a>" << "<a" << ">" << "<";
        // The end --> begins inside the start <!--, an overlap both functions must treat alike.
        QTest::newRow("end inside start") << "<!-->x<!-- y -->z" << "<!--" << "-->" << "";
        // The start ab and the end b share b, so the end must be sought after the whole start.
        QTest::newRow("markers sharing a character") << "ab1ba2b" << "ab" << "b" << "";
        QTest::newRow("replacement holds the end") << "<a>b<c>" << "<" << ">" << ">";
        QTest::newRow("surrogates") << QString::fromUtf8("<𠀀>𠀀<𠀁>") << "<" << ">" << "";
    }
    void delBetweenMatchesThePlainDefinition()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, replacement);
        QCOMPARE(DelBetween(text, start, end, replacement), DelBetweenByPasses(text, start, end, replacement));
    }

    // Random texts over a few characters meet every shape the table names and more.
    void delBetweenMatchesOnRandomTexts()
    {
        struct Markers {
            const char *start;
            const char *end;
            const char *replacement;
        };
        const Markers markers[] = {{"<", ">", ""}, {"<", ">", "x"}, {"<a", ">", ""}, {"<a", ">", "a"},
                                   {"<", ">>", ""}, {"ab", "b", ""}, {"<", "a>", "<"}};
        const QString alphabet = QStringLiteral("<>ax");
        // A fixed seed makes the 7 × 4000 = 28000 texts the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator rng(27);
        int differing = 0;
        for (const Markers &m : markers) {
            for (int i = 0; i < 4000; ++i) {
                QString text;
                // Lengths run from 0 to 15, so the empty text is among the cases.
                const int n = int(rng.bounded(16));
                for (int k = 0; k < n; ++k) {
                    text += alphabet.at(int(rng.bounded(alphabet.size())));
                }
                const QString s = QString::fromLatin1(m.start);
                const QString e = QString::fromLatin1(m.end);
                const QString r = QString::fromLatin1(m.replacement);
                if (DelBetween(text, s, e, r) != DelBetweenByPasses(text, s, e, r)) {
                    // Only the first five differences are printed; the count still includes every
                    // one.
                    if (++differing <= 5) {
                        qWarning() << "differs:" << text << s << e << r;
                    }
                }
            }
        }
        QCOMPARE(differing, 0);
    }
};

QTEST_GUILESS_MAIN(TstMarkers)
#include "tst_markers.moc"
